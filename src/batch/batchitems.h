#pragma once

// The items clipmill-batch reads from its list files, and what became of each.

#include "core/exceptions.h"
#include "core/itemconversion.h"

#include <QString>
#include <QStringList>

#include <vector>

// One item of the lists and, once it has run, what became of it.
struct TBatchItem
{
    // Counted from 1 over all the lists, in order.
    int Number = 0;
    QString FileName;
    int FormatIndex = -1;
    QString SavePath;

    TItemState Status = TItemState::Waiting;
    // The file the encoder was told to write; empty when none was started.
    QString Output;
    double Seconds = 0;
    // Why the item failed; an item whose name cannot be used is failed from
    // the start.
    QString Message;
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
std::vector<TBatchItem> ReadBatchLists(const QStringList& Files);
