#pragma once

// The list control (TVirtualStringTree): nodes with records, painted a visible row at a time.

#include "core/blockpool.h"
#include "core/tobject.h"
#include "platform/canvas.h"
#include "platform/color.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>
#include <vector>

class TImageList;
class TPopupMenu;

// A node of the list control; only the control looks inside it.
struct TVirtualNode
{
    // Position among the siblings; trusted only while the control's list
    // holds this node at that position.
    unsigned Index = 0;
    void* Data = nullptr;
};
using PVirtualNode = TVirtualNode*;

// The record every node carries: its size and how it is made (value-initialised)
// and released. The control asks for it once, before it makes its first node.
struct TNodeDataType
{
    std::size_t Size = 0;
    std::size_t Align = alignof(std::max_align_t);
    const std::type_info* Type = nullptr;
    void (*Construct)(void* storage) = nullptr;
    void (*Destroy)(void* storage) = nullptr;

    template<typename T> static TNodeDataType Of()
    {
        return {sizeof(T), alignof(T), &typeid(T), [](void* storage) { ::new (storage) T(); },
            [](void* storage) { static_cast<T*>(storage)->~T(); }};
    }
    // Records of type T that live elsewhere: each node is given its record
    // when it is added (AddChild with a record) and never releases it.
    template<typename T> static TNodeDataType Held() { return {0, alignof(T), &typeid(T), nullptr, nullptr}; }
};

enum TVTImageKind { ikNormal, ikSelected, ikState, ikOverlay };
enum TVSTTextType { ttNormal, ttStatic };
enum TVTCellPaintMode { cpmPaint, cpmGetContentMargin };
enum THintMode { hmDefault, hmHint, hmHintAndDefault, hmTooltip };

struct TVirtualTreeColumn
{
    int Width = 50;
};

struct TVTHeader
{
    std::vector<TVirtualTreeColumn> Columns;
    int AutoSizeIndex = -1;
    bool Visible = false;
};

// The queue's list control: a flat list of nodes under a hidden root, each
// node carrying one record. Indexes among siblings and the node count are
// O(1); only the rows in view are painted.
class TVirtualStringTree : public QAbstractScrollArea, public TObject
{
public:
    explicit TVirtualStringTree(QWidget* parent = nullptr);
    // Raises OnFreeNode for every node still in the list.
    ~TVirtualStringTree() override;

    // Settings.
    TVTHeader Header;
    TColor Color = clWindow;
    int DefaultNodeHeight = 18;
    QImage Background;
    int BackgroundOffsetX = 0;
    int BackgroundOffsetY = 0;
    // With hmHint each row's hint comes from OnGetHint, shown for the first
    // column only; the control must also show hints.
    THintMode HintMode = hmDefault;
    // The pictures that OnGetImageIndex picks from; not owned.
    const TImageList* Images = nullptr;
    // The font of the rows; its colour is the text colour.
    TFont Font;
    // Space from a cell's left edge to its picture, between picture and
    // text, and before the text.
    int Margin = 4;
    int ImagesMargin = 2;
    int TextMargin = 4;
    // Selection colours, with the tree focused and not.
    TColor FocusedSelectionColor = clHighlight;
    TColor FocusedSelectionBorderColor = clHighlight;
    TColor UnfocusedSelectionColor = clBtnFace;
    TColor UnfocusedSelectionBorderColor = clBtnFace;
    // The text of the selected row while the tree has the focus, readable
    // on the highlight; without the focus UnfocusedSelectionTextColor, or
    // Font's colour when that is clNone.
    TColor SelectionTextColor = clHighlightText;
    TColor UnfocusedSelectionTextColor = clNone;
    // Opacity of the selection blended over a selected row, of 255.
    int SelectionBlendFactor = 128;

    // A band of BorderColor on every side of the client area.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Width);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);

    // The record type may also be set directly, before the first node exists.
    void SetNodeDataType(const TNodeDataType& type);
    const TNodeDataType& NodeDataType() const { return FDataType; }

    // Model.
    PVirtualNode RootNode() const;
    // Appends a node after the last one. The list is flat: Parent must be
    // none or the hidden root.
    PVirtualNode AddChild(PVirtualNode Parent);
    // Appends a node whose record is Record, held elsewhere (TNodeDataType::Held).
    PVirtualNode AddChild(PVirtualNode Parent, void* Record);
    // The node's record, or nullptr for no node, the hidden root, or a T
    // that is not the record type.
    template<typename T> T* GetNodeData(PVirtualNode Node) const { return static_cast<T*>(NodeData(Node, typeid(T))); }
    void* NodeData(PVirtualNode Node, const std::type_info& type) const
    {
        if (!Node || Node == FRoot || !Node->Data || !FDataType.Type || *FDataType.Type != type)
            return nullptr;
        return Node->Data;
    }
    unsigned GetNodeLevel(PVirtualNode Node) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void InvalidateNode(PVirtualNode Node);

    PVirtualNode GetFirst() const;
    PVirtualNode GetNext(PVirtualNode Node) const;
    PVirtualNode GetNextSibling(PVirtualNode Node) const { return GetNext(Node); }
    PVirtualNode GetLast() const;
    // Position among the siblings, 0 for the first.
    unsigned GetNodeIndex(PVirtualNode Node) const;
    // The node at a position, or nullptr when there is none.
    PVirtualNode GetNodeAtIndex(unsigned Index) const { return Index < FNodes.size() ? FNodes[Index] : nullptr; }
    unsigned TotalCount() const { return static_cast<unsigned>(FNodes.size()); }

    void DeleteNode(PVirtualNode Node);
    void DeleteSelectedNodes();
    void Clear();

    // One selected node at a time.
    PVirtualNode FocusedNode() const { return FFocused; }
    void SetFocusedNode(PVirtualNode Node);
    bool Selected(PVirtualNode Node) const { return Node && Node == FSelected; }
    void SetSelected(PVirtualNode Node, bool Value);
    PVirtualNode GetFirstSelected() const { return FSelected; }
    unsigned SelectedCount() const { return FSelected ? 1 : 0; }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // Geometry, in viewport coordinates.
    QRect GetDisplayRect(PVirtualNode Node) const;
    PVirtualNode GetNodeAt(int y) const;
    int ColumnAt(int x) const;
    void ScrollIntoView(PVirtualNode Node);

    // Events; the first argument is always the control.
    TNotifyEvent OnResize;
    TEvent<TNodeDataType& /*NodeDataType*/> OnGetNodeDataSize;
    TEvent<PVirtualNode> OnFreeNode;
    TEvent<PVirtualNode, TVTImageKind, int /*Column*/, bool& /*Ghosted*/, int& /*ImageIndex*/> OnGetImageIndex;
    TEvent<PVirtualNode, int /*Column*/, TVSTTextType, QString& /*CellText*/> OnGetText;
    TEvent<PVirtualNode, int /*Column*/, QString& /*HintText*/> OnGetHint;
    TEvent<PVirtualNode, int /*Column*/, const QPoint&, bool& /*AskParent*/, TPopupMenu*& /*PopupMenu*/> OnGetPopupMenu;
    TEvent<int /*Column*/, Qt::KeyboardModifiers> OnColumnDblClick;
    TEvent<TCanvas*, PVirtualNode, int /*Column*/, TVTCellPaintMode, TRect /*CellRect*/, TRect& /*ContentRect*/> OnBeforeCellPaint;
    // Every key pressed in the list, before the list's own keys; a handler
    // that acts on it sets Key to 0.
    TEvent<int& /*Key*/, Qt::KeyboardModifiers> OnKeyDown;

    // What a screen reader reads of each row: the columns it names, and each
    // cell's text from OnGetAccessibleText. Without names the drawn columns
    // are read, with the texts of OnGetText.
    std::vector<QString> AccessibleColumns;
    TEvent<PVirtualNode, int /*Column*/, QString& /*Text*/> OnGetAccessibleText;
    int AccessibleColumnCount() const;
    QString AccessibleColumnName(int Column) const;
    QString AccessibleText(PVirtualNode Node, int Column);

    // Paints the rows that intersect the given viewport rectangle onto a canvas
    // of the viewport's size.
    void PaintRows(TCanvas& canvas, const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void PaintNode(TCanvas& canvas, PVirtualNode Node, const QRect& Row, const std::vector<TVirtualTreeColumn>& Columns, const QRect& Area);
    // Focuses and selects Node as the only selected one and brings it into view.
    void MoveFocusTo(PVirtualNode Node);
    int RowsPerPage() const;
    // The hint of the row under a point of the control, for the hint machinery.
    bool RowHint(const QPoint& pos, QString& hint, QRect& cursorRect);
    void ShowHintError();
    void EnsureDataType();
    PVirtualNode AddNode(PVirtualNode Parent, void* Record);
    void FreeNode(PVirtualNode Node);
    void Renumber() const;
    unsigned IndexOf(PVirtualNode Node) const;
    void NodesChanged();
    void UpdateScrollRange();

    TNodeDataType FDataType;
    bool FDataTypeKnown = false;
    // Each node and its record are one block of this pool.
    TBlockPool FNodePool;
    std::vector<PVirtualNode> FNodes;
    // Nodes from this position on may carry stale cached indexes.
    mutable std::size_t FStaleFrom = 0;
    PVirtualNode FRoot;
    PVirtualNode FFocused = nullptr;
    PVirtualNode FSelected = nullptr;
    int FUpdateCount = 0;
    bool FDeleting = false;
    // A row whose hint failed: its error is shown once the pointer has
    // rested on the row for the hint pause.
    PVirtualNode FHintErrorNode = nullptr;
    std::exception_ptr FHintError;
    QTimer FHintErrorTimer;
    int FBorderWidth = 0;
    TColor FBorderColor = clBtnFace;
};

// Holds a list's repainting and scroll range back while it lives, so that a
// run of changes is worked out once; ends the update also when a change throws.
class TListUpdate
{
public:
    explicit TListUpdate(TVirtualStringTree* Tree)
        : FTree(Tree)
    {
        FTree->BeginUpdate();
    }
    ~TListUpdate() { FTree->EndUpdate(); }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    TVirtualStringTree* FTree;
};
