#include "batch/batchitems.h"

#include "core/SimpleXML.h"
#include "core/codepage.h"
#include "core/listfile.h"

#include <QFileInfo>

std::vector<TBatchItem> ReadBatchLists(const QStringList& Files)
{
    std::vector<TBatchItem> items;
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
        items.reserve(items.size() + list.Count());
        try {
            list.ForEachItem([&](const TListFileItem& read) {
                ++inFile;
                TBatchItem item;
                item.Number = int(items.size()) + 1;
                TItemData queued = QueueItemOf(read, folders, item.Message);
                if (!item.Message.isEmpty())
                    item.Status = TItemState::Failed;
                item.FileName = std::move(queued.FileName);
                item.FormatIndex = queued.FormatIndex;
                item.SavePath = std::move(queued.SavePath);
                items.push_back(std::move(item));
            });
        } catch (const Exception& error) {
            throw EBatchInput(
                QStringLiteral("Cannot read the list file \"%1\", item %2: %3").arg(file).arg(inFile + 1).arg(error.Message()));
        }
        // An empty file reads as a well-formed list of nothing; asking to
        // convert it is a mistake worth saying, not a success.
        if (inFile == 0)
            throw EBatchInput(QStringLiteral("%1: no items").arg(file));
    }
    return items;
}
