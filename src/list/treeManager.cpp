/*
 * Connects a list control to the queue it shows and turns chosen files into queue items. The
 * constructor finds the control's queue, or makes one, and binds the handlers; the destructor
 * unbinds those that need the manager. AddItems pairs file paths with the choices buffered in
 * GItemManager, while MakeItemNode adds a single ready item. Both append to the queue, and nodes
 * are looked up from it, not made here.
 */
#include "list/treeManager.h"

#include "list/itemManager.h"

#include <stdexcept>
#include <utility>

TTreeManager* GTreeManager = nullptr;

TTreeManager::TTreeManager(TVirtualStringTree* ATree)
{
    // Tree and Queue stay null then, which is what the destructor and AddItems test for.
    if (!ATree)
        return;
    Tree = ATree;
    // A list of its own (a dialog's, a test's) shows a queue of its own.
    if (!QueueOf(Tree)) {
        // The queue comes first because the view keeps hold of it; declared in the same order, the
        // two are destroyed view first.
        FOwnQueue = std::make_unique<TQueue>();
        FOwnView = std::make_unique<TQueueView>(Tree, *FOwnQueue);
    }
    Queue = QueueOf(Tree);
    // The handlers down to OnBeforeCellPaint capture the manager, so each one bound here needs its
    // line in the destructor.
    Tree->OnResize = [this](TObject* Sender) { TreeResize(Sender); };
    Tree->OnGetImageIndex = [this](TObject* Sender, PVirtualNode Node, TVTImageKind Kind, int Column, bool& Ghosted, int& ImageIndex) {
        TreeGetImageIndex(Sender, Node, Kind, Column, Ghosted, ImageIndex);
    };
    Tree->OnGetText = [this](TObject* Sender, PVirtualNode Node, int Column, TVSTTextType TextType, QString& CellText) {
        TreeGetText(Sender, Node, Column, TextType, CellText);
    };
    Tree->OnGetHint
        = [this](TObject* Sender, PVirtualNode Node, int Column, QString& HintText) { TreeGetHint(Sender, Node, Column, HintText); };
    Tree->OnGetPopupMenu = [this](TObject* Sender, PVirtualNode Node, int Column, const QPoint& P, bool& AskParent,
                               TPopupMenu*& PopupMenu) { TreeGetPopupMenu(Sender, Node, Column, P, AskParent, PopupMenu); };
    Tree->OnColumnDblClick
        = [this](TObject* Sender, int Column, Qt::KeyboardModifiers Shift) { TreeColumnDblClick(Sender, Column, Shift); };
    Tree->OnBeforeCellPaint
        = [this](TObject* Sender, TCanvas* TargetCanvas, PVirtualNode Node, int Column, TVTCellPaintMode CellPaintMode, TRect CellRect,
              TRect& ContentRect) { TreeBeforeCellPaint(Sender, TargetCanvas, Node, Column, CellPaintMode, CellRect, ContentRect); };
    // Read from the records alone, so that it still answers once the
    // manager is gone and the list is being taken down.
    Tree->AccessibleColumns
        = {QStringLiteral("file name"), QStringLiteral("format"), QStringLiteral("output folder"), QStringLiteral("status")};
    Tree->OnGetAccessibleText = [ATree](TObject*, PVirtualNode Node, int Column, QString& Text) {
        if (const TItemNodeData* data = ATree->GetNodeData<TItemNodeData>(Node))
            Text = ItemAccessibleText(*data, Column, Node);
    };
}

TTreeManager::~TTreeManager()
{
    if (!Tree)
        return;
    // The control outlives the manager; only handlers that do not need the
    // manager stay bound.
    Tree->OnResize = nullptr;
    Tree->OnGetImageIndex = nullptr;
    Tree->OnGetText = nullptr;
    Tree->OnGetHint = nullptr;
    Tree->OnGetPopupMenu = nullptr;
    Tree->OnColumnDblClick = nullptr;
    Tree->OnBeforeCellPaint = nullptr;
}

void TTreeManager::AddItems(const QStringList* Files)
{
    if (!Files || Files->isEmpty() || !Queue)
        return;
    {
        // The inner block ends the update as soon as the last item is in.
        const TQueueUpdate update(*Queue);
        for (qsizetype i = 0; i < Files->size(); ++i) {
            TItemData item;
            item.FileName = (*Files)[i];
            // Files and buffer share one index, so the buffer must hold an entry for each file; a
            // missing one raises EListError.
            item.FormatIndex = GItemManager->ItemFormat(int(i));
            item.SavePath = GItemManager->ItemPath(int(i));
            Queue->Append(std::move(item));
        }
    }
    // Positions must start at 0 again: a leftover entry would be taken for the next batch's first
    // file.
    GItemManager->ClearItems();
}

PVirtualNode MakeItemNode(TVirtualStringTree* Tree, TItemData Item)
{
    TQueue* queue = QueueOf(Tree);
    if (!queue)
        throw std::logic_error("items are added to a list that shows a queue");
    queue->Append(std::move(Item));
    // The appended item is the last: with five items its node is at position 4.
    return NodeOf(Tree, queue->Count() - 1);
}
