#pragma once

// The list view: the list control's events answered from the item records (TTreeManager).

#include "core/tobject.h"
#include "engine/_consts.h"
#include "engine/queueview.h"
#include "platform/VirtualTrees.h"

#include <QStringList>

#include <memory>

// Answers the list control's events from the node records and turns the
// pending additions into list nodes.
class TTreeManager : public TObject
{
public:
    // Hooks the list control's events; with no control nothing is stored or hooked.
    explicit TTreeManager(TVirtualStringTree* ATree);
    ~TTreeManager() override;

    TVirtualStringTree* Tree = nullptr;
    // The queue the list shows: the window's, or one of the manager's own
    // for a list that showed none.
    TQueue* Queue = nullptr;

    // One node per file, in order, with the profile and folder that
    // GItemManager holds for the same position; empties GItemManager.
    // Nothing happens for no files.
    void AddItems(const QStringList* Files);

    // The list view's handlers of the control's events.
    void TreeResize(TObject* Sender);
    void TreeGetImageIndex(TObject* Sender, PVirtualNode Node, TVTImageKind Kind, int Column, bool& Ghosted, int& ImageIndex);
    void TreeGetText(TObject* Sender, PVirtualNode Node, int Column, TVSTTextType TextType, QString& CellText);
    void TreeGetHint(TObject* Sender, PVirtualNode Node, int Column, QString& HintText);
    void TreeGetPopupMenu(TObject* Sender, PVirtualNode Node, int Column, const QPoint& P, bool& AskParent, TPopupMenu*& PopupMenu);
    void TreeColumnDblClick(TObject* Sender, int Column, Qt::KeyboardModifiers Shift);
    void TreeBeforeCellPaint(TObject* Sender, TCanvas* TargetCanvas, PVirtualNode Node, int Column, TVTCellPaintMode CellPaintMode,
        TRect CellRect, TRect& ContentRect);

    // Opens the Item Property dialog for a top-level node and writes a
    // confirmed choice back into its record while the list may be changed.
    void ShowProperties(PVirtualNode Node);

private:
    std::unique_ptr<TQueue> FOwnQueue;
    std::unique_ptr<TQueueView> FOwnView;
};

// The row's hint: file, profile name and folder on three lines. A profile
// index outside the catalogue raises the list's range error.
QString ItemHint(const TItemData& Item);
// The line a row's hint adds: how far the converting item has come
// ("Converting: 42%, about 35 s left"), or why a failed item failed; empty
// when there is nothing to tell. Fraction and SecondsLeft are negative when
// unknown.
QString ItemStateLine(const TItemNodeData& Data, double Fraction, double SecondsLeft);

// What a screen reader reads in a row's cells: 0 the file name, 1 the
// format's name, 2 the output folder, 3 the status (ItemStatusText). Node is
// the row's node, to find whether it is the converting one.
QString ItemAccessibleText(const TItemNodeData& Data, int Column, PVirtualNode Node);
// "waiting", "converting 42 %" ("converting" while the share is not known,
// Fraction negative), "done", "failed: reason" ("failed" without one).
QString ItemStatusText(const TItemNodeData& Data, double Fraction);

// The progress frame of a row's second cell, with the marker block while the
// item converts.
void PaintProgressFrame(TCanvas& Canvas, const TRect& CellRect, const TItemData& Item);

// Appends Item, waiting, to the queue that the list shows, and returns its node.
PVirtualNode MakeItemNode(TVirtualStringTree* Tree, TItemData Item);

extern TTreeManager* GTreeManager;
