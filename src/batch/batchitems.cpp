/*
 * Loads list files into the queue, then builds one report entry for each queued record. Each file
 * is read and queued in turn, and a failure stops the whole call. Items is filled only after the
 * last file, so a failure leaves it untouched while Queue may already hold earlier items.
 */
#include "batch/batchitems.h"

#include "core/SimpleXML.h"
#include "core/codepage.h"
#include "core/listfile.h"

#include <QFileInfo>

void ReadBatchLists(const QStringList& Files, TQueue& Queue, std::vector<TBatchItem>& Items)
{
    TJclSimpleXML document;
    for (const QString& file : Files) {
        if (QFileInfo(file).isDir())
            throw EBatchInput(QStringLiteral("Cannot read the list file \"%1\": it is a folder").arg(file));
        TListFile list(document);
        try {
            list.LoadFromFile(file);
        } catch (const EJclSimpleXMLError& error) {
            throw EBatchInput(error.WithContext(QStringLiteral("Cannot read the list file \"%1\"").arg(file)).Message());
        } catch (const Exception& error) {
            throw EBatchInput(error.Message());
        }
        int inFile = 0;
        TFolderNames folders;
        Queue.Reserve(Queue.Count() + list.Count());
        try {
            list.ForEachItem([&](const TListFileItem& read) {
                ++inFile;
                QString refusal;
                TItemData data = QueueItemOf(read, folders, refusal);
                // A refused item is queued all the same, already failed with its reason, so that
                // it still takes a number in the report.
                data.FailReason = refusal;
                Queue.Append(std::move(data), refusal.isEmpty() ? isWaiting : isFailed);
            });
        } catch (const Exception& error) {
            // inFile counts the items already handed over, so when reading breaks after 4 of them
            // the message names item 5.
            throw EBatchInput(
                QStringLiteral("Cannot read the list file \"%1\", item %2: %3").arg(file).arg(inFile + 1).arg(error.Message()));
        }
        // An empty file reads as a well-formed list of nothing; asking to
        // convert it is a mistake worth saying, not a success.
        if (inFile == 0)
            throw EBatchInput(QStringLiteral("%1: no items").arg(file));
    }
    // The records stay where they are: the entries point at them.
    Items.reserve(Queue.Count());
    for (std::size_t i = Items.size(); i < Queue.Count(); ++i)
        Items.push_back({int(i) + 1, &Queue.At(i), {}, 0});
}
