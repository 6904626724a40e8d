#include "list/saveManager.h"

#include "core/SimpleXML.h"
#include "core/exceptions.h"
#include "core/listfile.h"
#include "core/listwriter.h"
#include "engine/queueview.h"
#include "platform/VirtualTrees.h"

#include <QFileInfo>
#include <QStringList>

#include <stdexcept>
#include <utility>

TSaveManager* GSaveManager = nullptr;

namespace {
// Empties the document in one step and gives it the list file's own
// declaration and root name, whatever an import left behind, so that other
// readers always get the format they know.
void ResetToListFormat(TJclSimpleXML& document)
{
    document.Clear();
    document.Prolog().SetVersion("1.0");
    document.Prolog().SetEncoding("UTF-8");
    document.Root().SetName("list");
}

TQueue& ShownQueue(const TVirtualStringTree* Tree)
{
    TQueue* queue = QueueOf(Tree);
    if (!queue)
        throw std::logic_error("list files need a list that shows a queue");
    return *queue;
}
} // namespace

TSaveManager::TSaveManager(TVirtualStringTree* ATree)
    : Tree(ATree)
    , Document(std::make_unique<TJclSimpleXML>())
{
    ResetToListFormat(*Document);
}

TSaveManager::~TSaveManager() = default;

void TSaveManager::SaveList(const QString& FileName)
{
    // The document is left as after any export: empty, in the list format.
    ResetToListFormat(*Document);
    WriteListFile(FileName, ShownQueue(Tree));
}

void TSaveManager::LoadList(const QString& FileName)
{
    if (!QFileInfo::exists(FileName))
        return;
    // The read items are dropped once they are in the list, whatever happens.
    TListFile list(*Document);
    QStringList refused;
    try {
        list.LoadFromFile(FileName);
        TQueue& queue = ShownQueue(Tree);
        // The items reach the list as one addition, however many they are.
        const TQueueUpdate update(queue);
        queue.Reserve(queue.Count() + list.Count());
        TFolderNames folders;
        list.ForEachItem([&](const TListFileItem& item) {
            QString refusal;
            TItemData data = QueueItemOf(item, folders, refusal);
            if (!refusal.isEmpty()) {
                refused.push_back(refusal);
                return;
            }
            queue.Append(std::move(data));
        });
    } catch (...) {
        ResetToListFormat(*Document);
        throw;
    }
    ResetToListFormat(*Document);
    // The other items are in; these are named rather than lost in silence.
    if (!refused.isEmpty())
        throw Exception(refused.join(QLatin1Char('\n')));
}
