#pragma once

// The items clipmill-batch reads from its list files, and what became of each.

#include "core/exceptions.h"
#include "core/itemconversion.h"
#include "core/queue.h"

#include <QString>
#include <QStringList>

#include <vector>

// One item of the lists, as the report tells of it: its record in the
// program's queue (file, format, folder, state, why it failed) and what the
// run made of it.
struct TBatchItem
{
    // Counted from 1 over all the lists, in order: its queue position + 1.
    int Number = 0;
    TItemNodeData* Record = nullptr;
    // The file the encoder was told to write; empty when none was started.
    QString Output;
    double Seconds = 0;

    TItemState Status() const { return TItemState(Record->Status); }
    const QString& FileName() const { return Record->Data.FileName; }
    // Why the item failed; an item whose name cannot be used is failed from
    // the start.
    const QString& Message() const { return Record->Data.FailReason; }
};

// A list file the batch program cannot take; the message names the file.
class EBatchInput : public Exception
{
public:
    using Exception::Exception;
};

// The items of every list, in order, by the list files' reading rules. Any
// list that cannot be read in whole (missing, unreadable, not well-formed, a
// format that is not a number, no items at all) raises EBatchInput: half a queue is not what
// the user asked to convert.
// Appends them to Queue, and their report entries to Items.
void ReadBatchLists(const QStringList& Files, TQueue& Queue, std::vector<TBatchItem>& Items);
