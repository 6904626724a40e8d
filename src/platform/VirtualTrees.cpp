/*
 * Implements a flat list control with single selection and rows of one height, whose texts,
 * pictures and hints come from event handlers. FNodes holds the nodes in row order, and a node
 * caches its index, so geometry, hit testing and key moves are arithmetic on index and scroll
 * position. Adding, deleting and clearing end in NodesChanged, which refreshes the view unless an
 * update is open; the outermost EndUpdate then does it. The record type must be settled before the
 * first node, because it decides how node blocks are laid out and released.
 */
#include "platform/VirtualTrees.h"

#include "platform/accessible.h"
#include "platform/hints.h"
#include "platform/imagelist.h"
#include "platform/menus.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {
// A node and its record share one block, the record after the node: one
// allocation per item instead of two. The type cannot change while nodes
// exist, so the release always matches the allocation.
bool HasRecord(const TNodeDataType& type)
{
    // A size without a constructor does not count: the node then carries the caller's pointer, or
    // null, as its Data.
    return type.Size > 0 && type.Construct;
}

std::size_t RecordOffset(const TNodeDataType& type)
{
    // Rounds the node's size up to the stricter of the two alignments: a node of 24 bytes with an
    // alignment of 16 would put the record at (24 + 15) / 16 * 16 = 32.
    const std::size_t align = std::max(type.Align, alignof(TVirtualNode));
    return (sizeof(TVirtualNode) + align - 1) / align * align;
}

std::size_t BlockSize(const TNodeDataType& type)
{
    return HasRecord(type) ? RecordOffset(type) + type.Size : sizeof(TVirtualNode);
}

// Ordinary new already gives the usual alignment; the aligned form takes a
// slower path through the allocator, so it is kept for records that ask for
// more, outside the pool.
bool OverAligned(const TNodeDataType& type)
{
    return HasRecord(type) && type.Align > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}

// Blocks come from the list's own pool, so a long import costs a few heap
// calls, not one per item.
void* AllocateBlock(TBlockPool& pool, const TNodeDataType& type)
{
    if (OverAligned(type))
        return ::operator new(BlockSize(type), std::align_val_t(type.Align));
    return pool.Allocate(BlockSize(type));
}

void ReleaseBlock(TBlockPool& pool, void* block, const TNodeDataType& type)
{
    // Must take the same branch and size as AllocateBlock; both follow from the type alone, so it
    // has to be the type the block was made with.
    if (OverAligned(type))
        ::operator delete(block, std::align_val_t(type.Align));
    else
        pool.Release(block, BlockSize(type));
}
} // namespace

TVirtualStringTree::TVirtualStringTree(QWidget* parent)
    : QAbstractScrollArea(parent)
    , FRoot(new TVirtualNode)
{
    InstallPlatformAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // The provider and the timer's slot both call back into this object: RowHint collects the
    // hint, and ShowHintError reports a handler's error later.
    SetHintProvider(this, [this](const QPoint& pos, QString& hint, QRect& cursorRect) { return RowHint(pos, hint, cursorRect); });
    FHintErrorTimer.setSingleShot(true);
    QObject::connect(&FHintErrorTimer, &QTimer::timeout, this, [this] { ShowHintError(); });
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setSingleStep(DefaultNodeHeight);
}

TVirtualStringTree::~TVirtualStringTree()
{
    // The records go with the control, even when nobody deleted the nodes.
    try {
        Clear();
    } catch (...) {
        // A handler's failure cannot leave a destructor; the records are freed anyway.
    }
    // The root comes from plain new, not from the pool, and is not in FNodes, so Clear does not
    // reach it.
    delete FRoot;
}

void TVirtualStringTree::SetNodeDataType(const TNodeDataType& type)
{
    if (!FNodes.empty())
        throw std::logic_error("the node record type cannot change while nodes exist");
    FDataType = type;
    // Marks the question as answered, so OnGetNodeDataSize is no longer raised.
    FDataTypeKnown = true;
}

void TVirtualStringTree::EnsureDataType()
{
    if (FDataTypeKnown)
        return;
    // Set before the event, so the handler is asked at most once, even if it leads back here.
    FDataTypeKnown = true;
    Raise(OnGetNodeDataSize, this, FDataType);
}

PVirtualNode TVirtualStringTree::RootNode() const
{
    return FRoot;
}

PVirtualNode TVirtualStringTree::AddChild(PVirtualNode Parent, void* Record)
{
    // Has to come before the test below, which reads the type.
    EnsureDataType();
    if (HasRecord(FDataType))
        throw std::logic_error("the list makes its records itself");
    return AddNode(Parent, Record);
}

PVirtualNode TVirtualStringTree::AddChild(PVirtualNode Parent)
{
    return AddNode(Parent, nullptr);
}

PVirtualNode TVirtualStringTree::AddNode(PVirtualNode Parent, void* Record)
{
    // A null parent means the root.
    if (Parent && Parent != FRoot)
        throw std::invalid_argument("the list is flat: nodes are added to the root only");
    // An OnFreeNode handler that added a node would change FNodes while Clear is walking through
    // it.
    if (FDeleting)
        throw std::logic_error("nodes cannot be added while nodes are being freed");
    EnsureDataType();

    // Room first, so that the node is never made without its place.
    if (FNodes.size() == FNodes.capacity())
        FNodes.reserve(std::max<std::size_t>(16, FNodes.capacity() * 2));
    void* block = AllocateBlock(FNodePool, FDataType);
    auto* node = ::new (block) TVirtualNode;
    if (HasRecord(FDataType)) {
        void* storage = static_cast<char*>(block) + RecordOffset(FDataType);
        try {
            // The node is not in FNodes yet, so when the record's constructor throws, giving the
            // block back is enough and the list stays as it was.
            FDataType.Construct(storage);
        } catch (...) {
            ReleaseBlock(FNodePool, block, FDataType);
            throw;
        }
        node->Data = storage;
    } else {
        node->Data = Record;
    }
    // Right even while earlier indexes are stale, since the new node takes the last place.
    node->Index = static_cast<unsigned>(FNodes.size());
    FNodes.push_back(node);
    NodesChanged();
    return node;
}

unsigned TVirtualStringTree::GetNodeLevel(PVirtualNode) const
{
    // The root gives 0 as well, so a caller that wants rows only must test for RootNode itself.
    return 0;
}

void TVirtualStringTree::BeginUpdate()
{
    ++FUpdateCount;
}

void TVirtualStringTree::EndUpdate()
{
    // A surplus call is ignored, so the count cannot run below zero.
    if (FUpdateCount == 0)
        return;
    // Updates nest: after two BeginUpdate calls the first EndUpdate only lowers the count to 1,
    // and the second refreshes.
    if (--FUpdateCount == 0) {
        UpdateScrollRange();
        viewport()->update();
        AccessibleListRowsChanged(this);
    }
}

void TVirtualStringTree::InvalidateNode(PVirtualNode Node)
{
    if (!Node || Node == FRoot)
        return;
    // What a row shows may have changed: a screen reader hears of it too.
    AccessibleListNodeChanged(this, Node);
    // The repaint can wait, because EndUpdate repaints the whole view.
    if (FUpdateCount > 0)
        return;
    QRect r = GetDisplayRect(Node);
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
}

void TVirtualStringTree::Renumber() const
{
    // Indexes below FStaleFrom are right already. After row 2 of five is deleted, only the
    // remaining rows 2 and 3 are rewritten.
    for (std::size_t i = FStaleFrom; i < FNodes.size(); ++i)
        FNodes[i]->Index = static_cast<unsigned>(i);
    FStaleFrom = FNodes.size();
}

unsigned TVirtualStringTree::IndexOf(PVirtualNode Node) const
{
    // The cached index counts only if that place really holds the node; otherwise the stale part
    // is renumbered first. The node must be one of the list's rows, not the root or a freed one.
    if (Node->Index < FNodes.size() && FNodes[Node->Index] == Node)
        return Node->Index;
    Renumber();
    return Node->Index;
}

PVirtualNode TVirtualStringTree::GetFirst() const
{
    return FNodes.empty() ? nullptr : FNodes.front();
}

PVirtualNode TVirtualStringTree::GetLast() const
{
    return FNodes.empty() ? nullptr : FNodes.back();
}

PVirtualNode TVirtualStringTree::GetNext(PVirtualNode Node) const
{
    if (!Node || Node == FRoot)
        return nullptr;
    return GetNodeAtIndex(IndexOf(Node) + 1);
}

unsigned TVirtualStringTree::GetNodeIndex(PVirtualNode Node) const
{
    // The same answer as for the first row, so the caller has to rule out null and the root
    // beforehand.
    if (!Node || Node == FRoot)
        return 0;
    return IndexOf(Node);
}

void TVirtualStringTree::FreeNode(PVirtualNode Node)
{
    // Everything that still points to the node is cleared before its memory goes. The callers have
    // taken the node out of FNodes by then.
    if (Node == FHintErrorNode) {
        FHintErrorNode = nullptr;
        FHintError = nullptr;
        FHintErrorTimer.stop();
    }
    if (Node == FFocused)
        FFocused = nullptr;
    if (Node == FSelected)
        FSelected = nullptr;
    // Told while the node and its record are still intact.
    AccessibleListNodeFreed(this, Node);
    // Goes by Destroy alone: a record the caller supplied is destroyed too if the type names a
    // Destroy.
    if (Node->Data && FDataType.Destroy)
        FDataType.Destroy(Node->Data);
    Node->~TVirtualNode();
    ReleaseBlock(FNodePool, Node, FDataType);
}

void TVirtualStringTree::DeleteNode(PVirtualNode Node)
{
    if (!Node || Node == FRoot || FDeleting)
        return;
    // Stays valid across the handler, because FDeleting turns away adding, deleting and clearing
    // meanwhile.
    unsigned index = IndexOf(Node);
    FDeleting = true;
    try {
        Raise(OnFreeNode, this, Node);
    } catch (...) {
        // A handler that throws keeps its node: nothing has been removed yet, and the list can be
        // changed again.
        FDeleting = false;
        throw;
    }
    FDeleting = false;
    FNodes.erase(FNodes.begin() + index);
    // The rows behind the deleted one have moved up by one place, so their cached indexes are
    // stale from here.
    FStaleFrom = std::min<std::size_t>(FStaleFrom, index);
    FreeNode(Node);
    // Only after FreeNode, which still returns the last block to the pool.
    if (FNodes.empty())
        FNodePool.Reset();
    NodesChanged();
}

void TVirtualStringTree::DeleteSelectedNodes()
{
    // At most one row is selected; with none, DeleteNode gets null and does nothing.
    DeleteNode(FSelected);
}

void TVirtualStringTree::Clear()
{
    // Also ends a call made from within an OnFreeNode handler.
    if (FDeleting || FNodes.empty())
        return;
    // Every record is released even when a handler throws; the first error
    // is passed on once the list is empty.
    std::exception_ptr error;
    FDeleting = true;
    // The handlers all run before the first node is freed, so each of them still finds the
    // complete list.
    for (PVirtualNode node : FNodes) {
        try {
            Raise(OnFreeNode, this, node);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    FDeleting = false;
    std::vector<PVirtualNode> nodes;
    // FNodes is empty before the first node is freed, so nothing that looks at the list meanwhile
    // meets a freed node.
    nodes.swap(FNodes);
    FStaleFrom = 0;
    for (PVirtualNode node : nodes)
        FreeNode(node);
    // An empty list holds no memory for nodes.
    FNodePool.Reset();
    NodesChanged();
    // Comes last, when the list, its scroll range and the accessibility side already agree that it
    // is empty.
    if (error)
        std::rethrow_exception(error);
}

void TVirtualStringTree::SetFocusedNode(PVirtualNode Node)
{
    // Focusing the root means no focus.
    if (Node == FRoot)
        Node = nullptr;
    if (Node == FFocused)
        return;
    PVirtualNode old = FFocused;
    FFocused = Node;
    // Both rows look different now; either may be null, which InvalidateNode ignores.
    InvalidateNode(old);
    InvalidateNode(Node);
    AccessibleListFocusChanged(this, Node);
}

void TVirtualStringTree::SetSelected(PVirtualNode Node, bool Value)
{
    if (!Node || Node == FRoot)
        return;
    // Selecting a row replaces the earlier selection. Clearing acts only on the selected row, so
    // asking it for another one changes nothing.
    if (Value) {
        if (Node == FSelected)
            return;
        PVirtualNode old = FSelected;
        FSelected = Node;
        InvalidateNode(old);
        InvalidateNode(Node);
        AccessibleListSelectionChanged(this, Node);
    } else if (Node == FSelected) {
        FSelected = nullptr;
        InvalidateNode(Node);
    }
}

void TVirtualStringTree::NodesChanged()
{
    // EndUpdate does the same three steps once the outermost update closes.
    if (FUpdateCount > 0)
        return;
    UpdateScrollRange();
    viewport()->update();
    AccessibleListRowsChanged(this);
}

void TVirtualStringTree::UpdateScrollRange()
{
    const int height = std::max(1, DefaultNodeHeight);
    // The scroll position counts pixels, not rows: 1000 rows of 20 in a view 300 high give a
    // maximum of 19700, and rows that all fit give 0. The product is taken in 64 bits and capped
    // at INT_MAX for the scroll bar.
    const qint64 total = qint64(FNodes.size()) * height;
    const int page = viewport()->height();
    const qint64 maximum = std::max<qint64>(0, total - page);
    verticalScrollBar()->setRange(0, int(std::min<qint64>(maximum, INT_MAX)));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(height);
}

QRect TVirtualStringTree::GetDisplayRect(PVirtualNode Node) const
{
    if (!Node || Node == FRoot)
        return {};
    const int height = std::max(1, DefaultNodeHeight);
    // Row 10 at a height of 20, scrolled by 150, starts at 200 - 150 = 50. A row above the view
    // has a negative top.
    const qint64 top = qint64(IndexOf(Node)) * height - verticalScrollBar()->value();
    // Rows this far away give an empty rectangle, which leaves room to add a height without
    // overflowing int.
    if (top > INT_MAX / 2 || top < INT_MIN / 2)
        return {};
    return QRect(0, int(top), viewport()->width(), height);
}

PVirtualNode TVirtualStringTree::GetNodeAt(int y) const
{
    if (y < 0)
        return nullptr;
    const int height = std::max(1, DefaultNodeHeight);
    // The reverse of GetDisplayRect: y = 55, scrolled by 150, with rows of 20 gives 205 / 20, row
    // 10. Below the last row the answer is null.
    const qint64 row = (qint64(y) + verticalScrollBar()->value()) / height;
    return row < qint64(FNodes.size()) ? FNodes[std::size_t(row)] : nullptr;
}

int TVirtualStringTree::ColumnAt(int x) const
{
    if (x < 0)
        return -1;
    // Without header columns the whole width counts as column 0, matching the one column PaintRows
    // makes up.
    if (Header.Columns.empty())
        return x < viewport()->width() ? 0 : -1;
    int left = 0;
    for (std::size_t i = 0; i < Header.Columns.size(); ++i) {
        left += Header.Columns[i].Width;
        // A column's right edge belongs to the next: with widths 200 and 100, x = 200 is column 1
        // and x = 300 is none.
        if (x < left)
            return int(i);
    }
    return -1;
}

void TVirtualStringTree::ScrollIntoView(PVirtualNode Node)
{
    QRect r = GetDisplayRect(Node);
    if (r.isNull())
        return;
    // Scrolls just far enough. In a view 100 high, a row whose bottom is at 119 moves the position
    // by 20 and then ends at 99. A row cut off at the top is handled first, so its upper edge
    // wins.
    if (r.top() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
    else if (r.bottom() >= viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() + 1 - viewport()->height());
}

void TVirtualStringTree::PaintRows(TCanvas& canvas, const QRect& area)
{
    canvas.ResetClip();
    canvas.Brush.Color = Color;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(TRect::FromQRect(area));
    // A static background lies still in the client area while rows scroll.
    // Only its part under the area is drawn: a row's repaint is most of them.
    if (!Background.isNull()) {
        const QRect whole(QPoint(BackgroundOffsetX, BackgroundOffsetY), PictureSize(Background));
        if (whole.intersects(area)) {
            canvas.IntersectClipRect(TRect::FromQRect(area));
            canvas.Draw(BackgroundOffsetX, BackgroundOffsetY, Background);
            canvas.ResetClip();
        }
    }

    std::vector<TVirtualTreeColumn> columns = Header.Columns;
    if (columns.empty())
        columns.push_back({viewport()->width()});
    // Only the rows that meet the area are asked for and painted.
    for (PVirtualNode node = GetNodeAt(std::max(0, area.top())); node; node = GetNext(node)) {
        const QRect row = GetDisplayRect(node);
        // Rows come from top to bottom, so the first one below the area ends the walk.
        if (row.top() > area.bottom())
            break;
        PaintNode(canvas, node, row, columns, area);
    }
    // With no row to show it, the focus is a dotted frame inside the list.
    if (hasFocus() && FNodes.empty()) {
        canvas.IntersectClipRect(TRect::FromQRect(area));
        canvas.DrawFocusRect(Rect(1, 1, viewport()->width() - 1, viewport()->height() - 1));
        canvas.ResetClip();
    }
}

void TVirtualStringTree::PaintNode(
    TCanvas& canvas, PVirtualNode Node, const QRect& Row, const std::vector<TVirtualTreeColumn>& Columns, const QRect& Area)
{
    // The selection band is as wide as the columns together, which may differ from the view's
    // width.
    int width = 0;
    for (const TVirtualTreeColumn& column : Columns)
        width += column.Width;

    // A full-row selection tints what lies beneath the row and is framed;
    // pictures and text are drawn over it, so they stay crisp.
    TColor cellColor = Color;
    TColor textColor = Font.Color;
    if (Selected(Node) && width > 0) {
        const bool focused = hasFocus();
        if (focused)
            textColor = SelectionTextColor;
        else if (UnfocusedSelectionTextColor != clNone)
            textColor = UnfocusedSelectionTextColor;
        const QRect band(0, Row.top(), width, Row.height());
        const QColor selection = ToQColor(focused ? FocusedSelectionColor : UnfocusedSelectionColor);
        const int alpha = std::clamp(SelectionBlendFactor, 0, 255);
        {
            // The block ends this painter before the canvas draws on the same image again; Qt
            // allows one active painter per image.
            QPainter painter(canvas.Image());
            QColor blend = selection;
            blend.setAlpha(alpha);
            painter.fillRect(band, blend);
        }
        const QColor base = ToQColor(Color);
        // Works out the tint as a solid colour for the cell handlers: from 255 towards 55 with an
        // alpha of 128 gives 255 - 100 = 155.
        auto mix = [alpha](int from, int to) { return from + (to - from) * alpha / 255; };
        cellColor = RGB(mix(base.red(), selection.red()), mix(base.green(), selection.green()), mix(base.blue(), selection.blue()));
        canvas.Brush.Color = focused ? FocusedSelectionBorderColor : UnfocusedSelectionBorderColor;
        canvas.Brush.Style = bsSolid;
        canvas.FrameRect(TRect::FromQRect(band));
    }

    int left = 0;
    for (std::size_t c = 0; c < Columns.size(); ++c) {
        const int column = int(c);
        const TRect cell = Rect(left, Row.top(), left + Columns[c].Width, Row.top() + Row.height());
        left = cell.Right;
        // A cell outside the area is neither asked for nor drawn.
        if (cell.IsEmpty() || !cell.ToQRect().intersects(Area))
            continue;
        // Keeps the handler, the picture and the text of one cell from running into its
        // neighbours.
        canvas.IntersectClipRect(cell);
        // A handler may leave its own pen behind, as PaintProgressFrame does, so each cell starts
        // with a fresh one.
        canvas.Pen = TPen();
        // The brush a cell handler finds: the row's background colour.
        canvas.Brush.Color = cellColor;
        canvas.Brush.Style = bsSolid;
        canvas.Font = Font;
        // Begins as the whole cell; the handler may narrow it, and the picture and text then keep
        // to what is left.
        TRect content = cell;
        Raise(OnBeforeCellPaint, this, &canvas, Node, column, cpmPaint, cell, content);

        int x = content.Left + Margin;
        if (Images) {
            // A handler that sets nothing leaves -1: no picture, and the text moves to its place.
            int index = -1;
            bool ghosted = false;
            Raise(OnGetImageIndex, this, Node, ikNormal, column, ghosted, index);
            if (index >= 0) {
                // Centred vertically: a picture 16 high in a content area of 20 starts 2 pixels
                // down.
                Images->Draw(canvas, x, content.Top + (content.Height() - Images->Height()) / 2, index);
                x += Images->Width() + ImagesMargin;
            }
        }
        QString text;
        Raise(OnGetText, this, Node, column, ttNormal, text);
        if (!text.isEmpty()) {
            // Set again because the cell handler had the canvas and may have changed its font.
            canvas.Font = Font;
            canvas.Font.Color = textColor;
            // A clear brush lets the selection tint and the background picture show behind the
            // letters.
            canvas.Brush.Style = bsClear;
            TRect r = Rect(x + TextMargin, content.Top, content.Right - TextMargin, content.Bottom);
            const QString shown = Font.Elided(text, r.Width());
            canvas.DrawText(shown, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        canvas.ResetClip();
    }
}

void TVirtualStringTree::paintEvent(QPaintEvent* event)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    // Rows are drawn into a picture and copied to the screen in one step, so half-painted rows are
    // not seen.
    QImage image = NewPicture(viewport()->size(), ratio, QImage::Format_RGB32);
    if (image.isNull())
        return;
    TCanvas canvas(&image);
    // A fractional ratio may round the area's edge onto a device pixel half
    // outside it: the rows are painted one logical pixel further all round.
    const QRect area = ratio == std::floor(ratio) ? event->rect() : event->rect().adjusted(-1, -1, 1, 1).intersected(viewport()->rect());
    FillPictureArea(image, area, ToQColor(Color));
    PaintRows(canvas, area);
    QPainter painter(viewport());
    // Only the requested part is copied, even when the rows were painted one pixel further.
    DrawPictureArea(painter, event->rect(), image);
}

void TVirtualStringTree::SetBorderWidth(int Width)
{
    FBorderWidth = std::max(0, Width);
    setViewportMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
}

void TVirtualStringTree::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    // The margins around the viewport show the scroll area's own background.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(Value));
    setPalette(pal);
    setAutoFillBackground(true);
}

void TVirtualStringTree::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page size depends on the view's height, so the range is put right before the handler
    // runs.
    UpdateScrollRange();
    Raise(OnResize, this);
}

void TVirtualStringTree::MoveFocusTo(PVirtualNode Node)
{
    if (!Node)
        return;
    SetFocusedNode(Node);
    SetSelected(Node, true);
    ScrollIntoView(Node);
}

int TVirtualStringTree::RowsPerPage() const
{
    // Counts whole rows only: 310 pixels at 20 each give 15. At least 1, so that the page keys
    // still move in a very low view.
    return std::max(1, viewport()->height() / std::max(1, DefaultNodeHeight));
}

void TVirtualStringTree::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    Raise(OnKeyDown, this, key, event->modifiers());
    // The handler swallows a key by setting it to 0. The moves further down read the event's own
    // key, so replacing it with another key does not redirect them.
    if (key == 0) {
        event->accept();
        return;
    }
    // Shift+F10 asks for the popup menu as the menu key does.
    if (key == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        // The position is left empty because contextMenuEvent works it out from the focused row
        // for a keyboard request.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos(), event->modifiers());
        contextMenuEvent(&request);
        event->accept();
        return;
    }
    // With rows guaranteed from here on, last is at least 0 and the clamp below has a valid range.
    if (FNodes.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const long last = long(FNodes.size()) - 1;
    // No focus counts as -1, so Down lands on row 0 by itself; the other relative moves ask for
    // row 0 explicitly.
    const long current = FFocused ? long(IndexOf(FFocused)) : -1;
    long target;
    switch (event->key()) {
    case Qt::Key_Up: target = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Down: target = current + 1; break;
    case Qt::Key_PageUp: target = current < 0 ? 0 : current - RowsPerPage(); break;
    case Qt::Key_PageDown: target = current < 0 ? 0 : current + RowsPerPage(); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = last; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // Moves past either end stop there: Page Down from row 95 of 100, with 10 rows per page, aims
    // at 105 and gets 99.
    MoveFocusTo(FNodes[std::size_t(std::clamp(target, 0L, last))]);
    event->accept();
}

void TVirtualStringTree::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The selected row has other colours while the list has the focus.
    InvalidateNode(FSelected);
    // An empty list shows its focus as a dotted frame, so it has to be repainted as a whole.
    if (FNodes.empty())
        viewport()->update();
    AccessibleListFocusChanged(this, FFocused);
}

int TVirtualStringTree::AccessibleColumnCount() const
{
    // The named columns take precedence and may outnumber the painted ones, so a screen reader can
    // be told more than the rows show.
    if (!AccessibleColumns.empty())
        return int(AccessibleColumns.size());
    return std::max(1, int(Header.Columns.size()));
}

QString TVirtualStringTree::AccessibleColumnName(int Column) const
{
    if (Column < 0 || Column >= int(AccessibleColumns.size()))
        return {};
    return AccessibleColumns[std::size_t(Column)];
}

QString TVirtualStringTree::AccessibleText(PVirtualNode Node, int Column)
{
    QString text;
    if (!Node || Node == FRoot || Column < 0 || Column >= AccessibleColumnCount())
        return text;
    // A screen reader asks at any time; a handler's failure leaves the cell empty.
    try {
        // Without a handler of its own, the cell reads as the text that would be painted.
        if (OnGetAccessibleText)
            Raise(OnGetAccessibleText, this, Node, Column, text);
        else
            Raise(OnGetText, this, Node, Column, ttNormal, text);
    } catch (...) {
        text.clear();
    }
    return text;
}

void TVirtualStringTree::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateNode(FSelected);
    if (FNodes.empty())
        viewport()->update();
}

void TVirtualStringTree::mousePressEvent(QMouseEvent* event)
{
    // Full-row selection; a right click selects too.
    PVirtualNode node = GetNodeAt(int(event->position().y()));
    // A press below the last row finds no node and leaves focus and selection as they are.
    if (node && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        SetFocusedNode(node);
        SetSelected(node, true);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TVirtualStringTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Raise(OnColumnDblClick, this, ColumnAt(int(event->position().x())), event->modifiers());
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TVirtualStringTree::contextMenuEvent(QContextMenuEvent* event)
{
    PVirtualNode node = nullptr;
    int column = -1;
    QPoint pos = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        node = FFocused;
        // From the keyboard the menu belongs to the focused row and opens at its lower left
        // corner, as if asked for in column 0. With no focused row the handler gets no node and
        // column -1.
        if (node) {
            column = 0;
            pos = GetDisplayRect(node).bottomLeft();
        }
    } else {
        node = GetNodeAt(pos.y());
        column = node ? ColumnAt(pos.x()) : -1;
    }
    TPopupMenu* menu = nullptr;
    bool askParent = true;
    Raise(OnGetPopupMenu, this, node, column, pos, askParent, menu);
    event->accept();
    if (menu) {
        const QPoint global = viewport()->mapToGlobal(pos);
        menu->Popup(global.x(), global.y());
    }
}

bool TVirtualStringTree::RowHint(const QPoint& pos, QString& hint, QRect& cursorRect)
{
    if (HintMode != hmHint)
        return false;
    // The position arrives in the control's coordinates, while rows are measured within the
    // viewport, which the border margins shift.
    const QPoint local = viewport()->mapFrom(this, pos);
    if (!viewport()->rect().contains(local))
        return false;
    PVirtualNode node = GetNodeAt(local.y());
    const int column = node ? ColumnAt(local.x()) : -1;
    // Leaving the row forgets its error, so the handler is asked anew when the pointer comes back.
    if (node != FHintErrorNode) {
        FHintErrorNode = nullptr;
        FHintError = nullptr;
        FHintErrorTimer.stop();
    }
    if (!node || column < 0)
        return false;
    // The handler has already failed for this row; it is not asked again while the pointer stays
    // there.
    if (node == FHintErrorNode)
        return false;
    QString text;
    try {
        Raise(OnGetHint, this, node, column, text);
    } catch (...) {
        // The hint machinery asks on every move; the error is shown once,
        // when the hint would have appeared.
        FHintErrorNode = node;
        FHintError = std::current_exception();
        FHintErrorTimer.start(THintManager::Instance()->HintPause);
        return false;
    }
    if (text.isEmpty())
        return false;
    // The rectangle covers one cell, found by adding up the columns before it: with widths 200 and
    // 100, column 1 starts at 200.
    int left = 0;
    for (int c = 0; c < column && c < int(Header.Columns.size()); ++c)
        left += Header.Columns[std::size_t(c)].Width;
    const int width = column < int(Header.Columns.size()) ? Header.Columns[std::size_t(column)].Width : viewport()->width();
    const QRect row = GetDisplayRect(node);
    cursorRect = QRect(viewport()->mapTo(this, QPoint(left, row.top())), QSize(width, row.height()));
    hint = text;
    return true;
}

void TVirtualStringTree::ShowHintError()
{
    if (!FHintError || !FHintErrorNode)
        return;
    // Only while the pointer still rests on that row.
    const QPoint local = viewport()->mapFromGlobal(HintCursorPos());
    if (!viewport()->rect().contains(local) || GetNodeAt(local.y()) != FHintErrorNode)
        return;
    std::exception_ptr error = FHintError;
    // Cleared before the throw, so the error is raised once; FHintErrorNode stays set and keeps
    // RowHint from asking again.
    FHintError = nullptr;
    std::rethrow_exception(error);
}

void TVirtualStringTree::scrollContentsBy(int, int)
{
    // The whole view is repainted, not shifted, because the background picture stays in place
    // while the rows move.
    viewport()->update();
}
