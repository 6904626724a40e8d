/*
 * Answers a screen reader's questions about the platform controls and sends it notices of change.
 * PlatformFactory picks an interface for an object; the list and menu interfaces then make their
 * rows, cells and items on first request and register them with Qt's cache, keeping the ids. The
 * free functions at the end are called by the controls: for a list they look up its interface in
 * Lists() and do nothing if none exists. A list entry is keyed by node address, so a freed node
 * has to be reported before its address can be used again.
 */
#include "platform/accessible.h"

#include "platform/VirtualTrees.h"
#include "platform/canvas.h"
#include "platform/label.h"
#include "platform/menus.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <vector>

namespace {

class TListAccessible;

// Filled by the constructor of TListAccessible and emptied by its destructor, so a notice can find
// a list's interface without making one.
QHash<const TVirtualStringTree*, TListAccessible*>& Lists()
{
    static QHash<const TVirtualStringTree*, TListAccessible*> lists;
    return lists;
}

// Null means that no interface for this tree exists at the moment; a notice then costs one hash
// lookup.
TListAccessible* ListOf(const TVirtualStringTree* tree)
{
    return Lists().value(tree, nullptr);
}

// Interfaces without an object of their own are ours to delete; one the
// cache already let go of is left alone.
void ForgetId(QAccessible::Id id)
{
    // Zero marks a slot whose interface was not made yet.
    if (id != 0 && QAccessible::accessibleInterface(id))
        QAccessible::deleteAccessibleInterface(id);
}

// Takes null, so callers can pass the result of Row, Cell or child straight in without testing it.
void Announce(QAccessibleInterface* iface, QAccessible::Event type)
{
    if (!iface)
        return;
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

// A label: static text that reads its caption, or a link when Tab reaches
// it, pressed as Enter does.
class TLabelAccessible : public QAccessibleWidget
{
public:
    explicit TLabelAccessible(TLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    TLabel* Label() const { return static_cast<TLabel*>(widget()); }

    // Worked out at each question, so a label whose TabStop changes later is reported with its
    // present role, whatever the constructor passed to the base.
    QAccessible::Role role() const override { return Label()->TabStop() ? QAccessible::Link : QAccessible::StaticText; }

    QStringList actionNames() const override
    {
        if (!Label()->TabStop())
            return QAccessibleWidget::actionNames();
        // The press action is put ahead of the ones the base class names.
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && Label()->TabStop()) {
            // After the reader's call has returned, as the buttons do.
            TLabel* label = Label();
            // The label is also the context object: if it is destroyed before the event loop gets
            // here, Qt drops the queued call and the captured pointer is not used.
            QMetaObject::invokeMethod(
                label, [label] { Raise(label->OnClick, label); }, Qt::QueuedConnection);
        } else
            QAccessibleWidget::doAction(name);
    }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins; the caption, without its markers, stands in when there is
        // none.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return AccessibleCaption(static_cast<TLabel*>(widget())->Caption());
        return QAccessibleWidget::text(t);
    }
};

// One row of the list: named by its first cell, the other cells as its
// description; its cells are its children.
class TListRowAccessible : public QAccessibleInterface
{
public:
    // Holds plain pointers to the list and the node. That works because the list deletes the row
    // in NodeFreed, or in its own destructor.
    TListRowAccessible(TListAccessible* list, PVirtualNode node)
        : FList(list)
        , FNode(node)
    {
    }

    bool isValid() const override;
    // With no object to watch, Qt's cache can't tell when the row should go, so the list has to
    // delete it by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Row; }
    QAccessible::State state() const override;

    PVirtualNode Node() const { return FNode; }

private:
    TListAccessible* FList;
    PVirtualNode FNode;
};

// One cell: its text is the name.
class TListCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // Takes the column as an index into the list's accessible columns, which Cell has already
    // checked against columnCount().
    TListCellAccessible(TListAccessible* list, PVirtualNode node, int column)
        : FList(list)
        , FNode(node)
        , FColumn(column)
    {
    }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the table cell side through this cast; for other interface types the cell
        // offers nothing.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FColumn; }
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

    int Column() const { return FColumn; }

private:
    TListAccessible* FList;
    PVirtualNode FNode;
    int FColumn;
};

// The list control as a table. Rows and cells are made when a screen reader
// first asks for them and go with their node, so a long list costs nothing
// until it is read.
class TListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TListAccessible(TVirtualStringTree* tree)
        : QAccessibleWidget(tree, QAccessible::Table)
        , FTree(tree)
    {
        Lists().insert(tree, this);
    }

    ~TListAccessible() override
    {
        // Just the pointer's value is used here, as the tree may already be partly destroyed when
        // Qt deletes its interface.
        Lists().remove(FTree);
        // The loop runs over a copy, so it doesn't depend on FRows staying unchanged while
        // interfaces are deleted.
        const auto rows = FRows;
        for (const TRowEntry& entry : rows)
            Forget(entry);
    }

    TVirtualStringTree* Tree() const { return FTree; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Other types, such as the widget's actions, are left to the base class.
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The children are the rows, so this agrees with rowCount(); cells are reached through their
    // row or by cellAt.
    int childCount() const override { return int(FTree->TotalCount()); }

    // The sign is tested before the conversion, since -1 would turn into 4294967295 as an unsigned
    // index.
    QAccessibleInterface* child(int index) const override { return index < 0 ? nullptr : Row(FTree->GetNodeAtIndex(unsigned(index))); }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cast below relies on these tests: a child with the role Row whose parent is this
        // list was made by Entry. A row of another list gives -1.
        if (!child || child->role() != QAccessible::Row || child->parent() != this)
            return -1;
        return int(FTree->GetNodeIndex(static_cast<const TListRowAccessible*>(child)->Node()));
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The reader gives screen coordinates, while GetNodeAt is asked with a height inside the
        // viewport. Points outside the viewport, over a scroll bar for instance, belong to no row.
        const QPoint local = FTree->viewport()->mapFromGlobal(QPoint(x, y));
        if (!FTree->viewport()->rect().contains(local))
            return nullptr;
        return Row(FTree->GetNodeAt(local.y()));
    }

    QAccessibleInterface* focusChild() const override
    {
        // A list can keep a focused node while the keyboard is elsewhere; that row is not reported
        // as the focus.
        if (!FTree->hasFocus())
            return nullptr;
        return Row(FTree->FocusedNode());
    }

    // Table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // A row past the end is not tested here: Cell returns null when it gets no node.
        if (row < 0 || column < 0 || column >= columnCount())
            return nullptr;
        return Cell(FTree->GetNodeAtIndex(unsigned(row)), column);
    }
    // Counts the cells of the first selected row, the same ones selectedCells() returns: with 4
    // columns and a selection both give 4.
    int selectedCellCount() const override { return FTree->GetFirstSelected() ? columnCount() : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        if (PVirtualNode node = FTree->GetFirstSelected()) {
            for (int column = 0; column < columnCount(); ++column)
                cells.push_back(Cell(node, column));
        }
        return cells;
    }
    QString columnDescription(int column) const override { return FTree->AccessibleColumnName(column); }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(FTree->SelectedCount()); }
    int columnCount() const override { return FTree->AccessibleColumnCount(); }
    int rowCount() const override { return int(FTree->TotalCount()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        if (PVirtualNode node = FTree->GetFirstSelected())
            return {int(FTree->GetNodeIndex(node))};
        return {};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row >= 0 && FTree->Selected(FTree->GetNodeAtIndex(unsigned(row))); }
    bool selectRow(int row) override
    {
        PVirtualNode node = row < 0 ? nullptr : FTree->GetNodeAtIndex(unsigned(row));
        if (!node)
            return false;
        // Selecting through the reader moves the focused node too, so the keyboard goes on from
        // the row just chosen.
        FTree->SetFocusedNode(node);
        FTree->SetSelected(node, true);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        PVirtualNode node = row < 0 ? nullptr : FTree->GetNodeAtIndex(unsigned(row));
        // False tells the reader that nothing was changed, because the row was not selected.
        if (!FTree->Selected(node))
            return false;
        FTree->SetSelected(node, false);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Rows and cells follow their nodes; nothing is cached by position.
    void modelChange(QAccessibleTableModelChangeEvent*) override { }

    // Returns the row's interface, making its entry at the first request. The id stays in the
    // entry, so later questions about the same node reach the same object.
    QAccessibleInterface* Row(PVirtualNode node) const
    {
        if (!node)
            return nullptr;
        TRowEntry& entry = Entry(node);
        return QAccessible::accessibleInterface(entry.Row);
    }

    // Like Row, but a cell is made separately from its row and its neighbours. Null comes back for
    // a missing node or a column out of range, which lets child(), cellAt() and childAt() pass
    // their arguments on unchecked.
    QAccessibleInterface* Cell(PVirtualNode node, int column) const
    {
        if (!node || column < 0 || column >= columnCount())
            return nullptr;
        TRowEntry& entry = Entry(node);
        // Grows the slots as far as needed: if column 3 is asked for first, the size becomes 4 and
        // slots 0 to 2 stay 0, not made.
        if (entry.Cells.size() <= std::size_t(column))
            entry.Cells.resize(std::size_t(column) + 1, 0);
        // A reference, so the new id is written into the entry. It stays good because making the
        // cell doesn't touch FRows.
        QAccessible::Id& id = entry.Cells[std::size_t(column)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new TListCellAccessible(const_cast<TListAccessible*>(this), node, column));
        return QAccessible::accessibleInterface(id);
    }

    // The row's rectangle in screen coordinates, or an empty one when the tree has no display
    // rectangle for the node.
    QRect RowRect(PVirtualNode node) const
    {
        const QRect row = FTree->GetDisplayRect(node);
        if (row.isNull())
            return {};
        return QRect(FTree->viewport()->mapToGlobal(row.topLeft()), row.size());
    }

    // Cuts the cell out of its row by adding up the widths of the columns before it. With widths
    // 200, 80 and 100, column 2 starts 280 to the right of the row's left edge and is 100 wide.
    QRect CellRect(PVirtualNode node, int column) const
    {
        QRect row = RowRect(node);
        // Cells beyond the drawn columns have no place of their own.
        const auto& columns = FTree->Header.Columns;
        // With three drawn columns, column 3 gets the whole row's rectangle.
        if (row.isNull() || column >= int(columns.size()))
            return row;
        int left = 0;
        for (int c = 0; c < column; ++c)
            left += columns[std::size_t(c)].Width;
        return QRect(row.left() + left, row.top(), columns[std::size_t(column)].Width, row.height());
    }

    // Drops what was made for a node. It has to run for a freed node that was read, since a later
    // node at the same address would otherwise take over the old ids and texts.
    void NodeFreed(PVirtualNode node)
    {
        const auto it = FRows.find(node);
        if (it == FRows.end())
            return;
        // The entry is copied and taken out of the hash first, so FRows no longer holds the ids
        // when their interfaces are deleted.
        const TRowEntry entry = it.value();
        FRows.erase(it);
        Forget(entry);
    }

    // Announces every cell whose text is no longer what was read out.
    void NodeChanged(PVirtualNode node)
    {
        // A row without an entry was not read out yet, so there is nothing to correct. Its texts
        // are taken down when the entry is made.
        const auto it = FRows.find(node);
        if (it == FRows.end())
            return;
        const QStringList texts = Texts(node);
        // Old and new texts are settled before the first notice. A notice may bring the reader's
        // questions back into FRows, where an insertion can move the entries, so the iterator is
        // not used after this point.
        const QStringList before = it->Texts;
        it->Texts = texts;
        bool description = false;
        for (int column = 0; column < texts.size(); ++column) {
            // If "waiting" becomes "done" in column 2 and the rest stays, columns 0 and 1 are
            // skipped; cell 2 gets a name notice and the row a description notice.
            if (column < before.size() && before[column] == texts[column])
                continue;
            Announce(Cell(node, column), QAccessible::NameChanged);
            // The first cell's text is also the row's name, while the others make up its
            // description.
            if (column == 0)
                Announce(Row(node), QAccessible::NameChanged);
            else
                description = true;
        }
        // Sent once after the loop, however many of the other columns changed.
        if (description)
            Announce(Row(node), QAccessible::DescriptionChanged);
    }

    QStringList Texts(PVirtualNode node) const
    {
        QStringList texts;
        for (int column = 0; column < columnCount(); ++column)
            texts.push_back(FTree->AccessibleText(node, column));
        return texts;
    }

    // Rows added or removed: one notice once the current event is handled.
    void RowsChanged()
    {
        if (FRowsPending)
            return;
        FRowsPending = true;
        QPointer<TVirtualStringTree> tree = FTree;
        QTimer::singleShot(0, FTree, [tree] {
            // The interface is looked up again instead of capturing this, because it may have been
            // deleted while the tree lives on.
            TListAccessible* list = tree ? ListOf(tree) : nullptr;
            if (!list)
                return;
            // Cleared before the event goes out, so that a change made while it is handled starts
            // a new notice.
            list->FRowsPending = false;
            QAccessibleTableModelChangeEvent event(list, QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        });
    }

private:
    // What the list keeps for a node that was asked about. Ids are stored instead of pointers,
    // because the cache may drop an interface by itself, and an id can be checked.
    struct TRowEntry
    {
        QAccessible::Id Row = 0;
        // Indexed by column. It can be shorter than the column count, and 0 means the cell was not
        // made yet.
        std::vector<QAccessible::Id> Cells;
        // What was last read out, to tell a change.
        QStringList Texts;
    };

    // Finds or makes the entry for a node, which must not be null. The reference holds until FRows
    // is next changed, so callers use it at once.
    TRowEntry& Entry(PVirtualNode node) const
    {
        auto it = FRows.find(node);
        if (it == FRows.end()) {
            TRowEntry entry;
            entry.Row = QAccessible::registerAccessibleInterface(new TListRowAccessible(const_cast<TListAccessible*>(this), node));
            // The texts at the moment of the first request are what NodeChanged later compares
            // with.
            entry.Texts = Texts(node);
            it = FRows.insert(node, entry);
        }
        return it.value();
    }

    static void Forget(const TRowEntry& entry)
    {
        for (QAccessible::Id id : entry.Cells)
            ForgetId(id);
        ForgetId(entry.Row);
    }

    TVirtualStringTree* FTree;
    // Mutable because Qt's questions are const, yet answering them may add entries.
    mutable QHash<PVirtualNode, TRowEntry> FRows;
    bool FRowsPending = false;
};

// Follows the list's widget; a freed node needs no test here, since its row is deleted with it.
bool TListRowAccessible::isValid() const
{
    return FList->isValid();
}

QWindow* TListRowAccessible::window() const
{
    return FList->window();
}

QAccessibleInterface* TListRowAccessible::childAt(int x, int y) const
{
    // Columns are tried from the left. A cell beyond the drawn columns has the whole row as its
    // rectangle, but it comes after them, so a drawn cell under the point is found first.
    for (int column = 0; column < childCount(); ++column) {
        if (FList->CellRect(FNode, column).contains(x, y))
            return FList->Cell(FNode, column);
    }
    return nullptr;
}

QAccessibleInterface* TListRowAccessible::parent() const
{
    return FList;
}

QAccessibleInterface* TListRowAccessible::child(int index) const
{
    return FList->Cell(FNode, index);
}

int TListRowAccessible::childCount() const
{
    return FList->columnCount();
}

int TListRowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // As in the list's indexOfChild, the role and the parent are checked first to make the cast
    // below valid.
    if (!child || child->role() != QAccessible::Cell || child->parent() != this)
        return -1;
    return static_cast<const TListCellAccessible*>(child)->Column();
}

QString TListRowAccessible::text(QAccessible::Text t) const
{
    TVirtualStringTree* tree = FList->Tree();
    if (t == QAccessible::Name)
        return tree->AccessibleText(FNode, 0);
    if (t != QAccessible::Description)
        return {};
    // "format: MP4 video, output folder: /home/me/, status: waiting"
    QStringList parts;
    // Starts at 1 because column 0 is already the name. A column without a name adds its bare
    // value, with no colon.
    for (int column = 1; column < FList->columnCount(); ++column) {
        const QString name = tree->AccessibleColumnName(column);
        const QString value = tree->AccessibleText(FNode, column);
        parts.push_back(name.isEmpty() ? value : name + QStringLiteral(": ") + value);
    }
    return parts.join(QStringLiteral(", "));
}

QRect TListRowAccessible::rect() const
{
    return FList->RowRect(FNode);
}

QAccessible::State TListRowAccessible::state() const
{
    TVirtualStringTree* tree = FList->Tree();
    QAccessible::State state;
    state.selectable = true;
    state.focusable = true;
    state.selected = tree->Selected(FNode);
    // Needs both the tree's keyboard focus and the focused node, in line with focusChild() of the
    // list.
    state.focused = tree->hasFocus() && tree->FocusedNode() == FNode;
    state.active = state.focused;
    const QRect row = tree->GetDisplayRect(FNode);
    // Both rectangles are in viewport coordinates. An empty one intersects nothing, so a row
    // without a display rectangle counts as off screen.
    state.offscreen = !row.intersects(tree->viewport()->rect());
    state.invisible = !tree->isVisible();
    return state;
}

bool TListCellAccessible::isValid() const
{
    return FList->isValid();
}

QWindow* TListCellAccessible::window() const
{
    return FList->window();
}

QAccessibleInterface* TListCellAccessible::parent() const
{
    // Asks the list for the row by node instead of keeping a pointer to it, so the row is made if
    // it doesn't exist yet.
    return FList->Row(FNode);
}

QString TListCellAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return {};
    return FList->Tree()->AccessibleText(FNode, FColumn);
}

QRect TListCellAccessible::rect() const
{
    return FList->CellRect(FNode, FColumn);
}

QAccessible::State TListCellAccessible::state() const
{
    // Selection and visibility are those of the row. Focus is taken away again, because it is the
    // row that gets the focus notices.
    QAccessible::State state = FList->Row(FNode)->state();
    state.focusable = false;
    state.focused = false;
    return state;
}

bool TListCellAccessible::isSelected() const
{
    return FList->Tree()->Selected(FNode);
}

int TListCellAccessible::rowIndex() const
{
    // Looked up at each question, so the index stays right when rows are added or removed above.
    return int(FList->Tree()->GetNodeIndex(FNode));
}

QAccessibleInterface* TListCellAccessible::table() const
{
    return FList;
}

// An item of an open popup menu: its caption, its hint as description.
class TMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // Keeps the window and a position, not the item itself. Item() looks the item up at each
    // question, so a window that is gone or a menu that got shorter gives null.
    TMenuItemAccessible(TPopupMenuWindow* window, int index)
        : FWindow(window)
        , FIndex(index)
    {
    }

    bool isValid() const override { return FWindow && Item(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FWindow ? FWindow->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FWindow); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const TMenuItem* item = Item();
        // A separator line has no text of its own, whichever kind is asked for.
        if (!item || item->IsLine())
            return {};
        if (t == QAccessible::Name)
            return AccessibleCaption(item->Caption);
        if (t == QAccessible::Description)
            return item->Hint;
        if (t == QAccessible::Accelerator && !item->Accelerator().isNull())
            return item->Accelerator();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!FWindow)
            return {};
        const QRect r = FWindow->ItemRect(FIndex);
        return QRect(FWindow->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        const TMenuItem* item = Item();
        return item && item->IsLine() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const TMenuItem* item = Item();
        if (!item)
            return state;
        state.disabled = !item->Enabled;
        state.focusable = !item->IsLine() && item->Enabled;
        // The highlighted item is reported as both focused and selected.
        state.focused = FWindow && FWindow->Selected() == FIndex;
        state.selected = state.focused;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const TMenuItem* item = Item();
        // The press action is offered for the same items that state() calls focusable: enabled
        // ones that are not lines.
        if (!item || item->IsLine() || !item->Enabled)
            return {};
        return {pressAction()};
    }
    void doAction(const QString& name) override
    {
        // An item may open a modal window: chosen after the call returns.
        if (name == pressAction() && FWindow) {
            TPopupMenuWindow* window = FWindow;
            const int index = FIndex;
            // With the window as context, the call is dropped if the menu's window is destroyed
            // first.
            QMetaObject::invokeMethod(
                window, [window, index] { window->ChooseItem(index); }, Qt::QueuedConnection);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The common check behind the other methods; they must be ready for null.
    const TMenuItem* Item() const
    {
        TPopupMenu* menu = FWindow ? FWindow->Menu() : nullptr;
        if (!menu || FIndex < 0 || FIndex >= menu->Count())
            return nullptr;
        return menu->Items(FIndex);
    }

    QPointer<TPopupMenuWindow> FWindow;
    int FIndex;
};

// An open popup menu with its items as children. Item interfaces are kept by position, made when
// first asked for and deleted together with this one.
class TMenuAccessible : public QAccessibleWidget
{
public:
    explicit TMenuAccessible(TPopupMenuWindow* window)
        : QAccessibleWidget(window, QAccessible::PopupMenu)
        , FWindow(window)
    {
    }

    ~TMenuAccessible() override
    {
        for (QAccessible::Id id : FItems)
            ForgetId(id);
    }

    int childCount() const override { return FWindow->Menu() ? FWindow->Menu()->Count() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Slots are added up to the index asked for; those skipped stay 0 until their own turn.
        if (FItems.size() <= std::size_t(index))
            FItems.resize(std::size_t(index) + 1, 0);
        QAccessible::Id& id = FItems[std::size_t(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new TMenuItemAccessible(FWindow, index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares identities among the items made so far. One that was not made can't be the
        // child in question.
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            if (FItems[i] != 0 && QAccessible::accessibleInterface(FItems[i]) == child)
                return int(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int index = FWindow->ItemAt(FWindow->mapFromGlobal(QPoint(x, y)));
        // A negative index means that no item lies under the point.
        return index < 0 ? nullptr : child(index);
    }
    QAccessibleInterface* focusChild() const override { return FWindow->Selected() < 0 ? nullptr : child(FWindow->Selected()); }

private:
    TPopupMenuWindow* FWindow;
    mutable std::vector<QAccessible::Id> FItems;
};

// Names of dynamic properties, which let a mark be put on a widget without a class of its own.
const char* const HiddenProperty = "clipmill_accessibleHidden";
const char* const RoleProperty = "clipmill_accessibleRole";

// The children a screen reader is shown: a control that only repeats what
// another one says (a caption lying over its button) is left out.
QList<QWidget*> ShownChildren(const QWidget* widget)
{
    QList<QWidget*> children;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Child widgets that are windows are left out here; the application's interface lists the
        // windows. An unset property reads as false, so a widget is shown unless it was marked.
        if (child && !child->isWindow() && !child->property(HiddenProperty).toBool())
            children.push_back(child);
    }
    return children;
}

// A plain widget: a window, a hint balloon or a part of a window, whose
// children are those a screen reader is shown.
class TContainerAccessible : public QAccessibleWidget
{
public:
    explicit TContainerAccessible(QWidget* widget)
        : QAccessibleWidget(widget, RoleOf(widget))
    {
    }

    // This method, child() and indexOfChild() number the same filtered list: of three children
    // with the second hidden, the third has index 1.
    int childCount() const override { return int(ShownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = ShownChildren(widget());
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The widget test comes before the cast, as an interface may have no object, or one that
        // is not a widget.
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(ShownChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    // Static because it is called while the base class is still being constructed. Parts of a
    // window, and windows of other types, end up as Client.
    static QAccessible::Role RoleOf(const QWidget* widget)
    {
        if (widget->windowType() == Qt::ToolTip)
            return QAccessible::ToolTip;
        if (widget->isWindow() && widget->windowType() == Qt::Window)
            return QAccessible::Window;
        return QAccessible::Client;
    }
};

// The application's windows as a screen reader sees them: only those on
// screen, an open popup menu among them; a hidden window (a hint balloon
// that has gone) is no part of the tree.
class TApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override { return int(Windows().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QObjectList windows = Windows();
        if (index < 0 || index >= windows.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(windows[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override { return child ? int(Windows().indexOf(child->object())) : -1; }

private:
    // Collected anew at each question, so an index holds just as long as no window is shown or
    // hidden.
    static QObjectList Windows()
    {
        QObjectList windows;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible() || window->type() == Qt::Desktop)
                continue;
            QAccessibleInterface* root = window->accessibleRoot();
            // Entries are the objects behind the windows' interfaces, not the QWindows, so that
            // indexOfChild can compare them with child->object().
            if (root && root->object())
                windows.push_back(root->object());
        }
        return windows;
    }
};

// Qt calls this with an object and a class name. The platform's own types are found by cast,
// whatever the name says; null leaves the object to Qt's other factories.
QAccessibleInterface* PlatformFactory(const QString& className, QObject* object)
{
    if (object == QCoreApplication::instance())
        return new TApplicationAccessible();
    if (auto* tree = dynamic_cast<TVirtualStringTree*>(object))
        return new TListAccessible(tree);
    if (auto* label = dynamic_cast<TLabel*>(object))
        return new TLabelAccessible(label);
    if (auto* menu = dynamic_cast<TPopupMenuWindow*>(object))
        return new TMenuAccessible(menu);
    // A plain widget made a window of its own is a window, not a part of one.
    if (className == QLatin1String("QWidget") && object->isWidgetType())
        return new TContainerAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

void InstallPlatformAccessibility()
{
    // A static initializer runs once, so repeated calls from controls install the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(PlatformFactory);
        return true;
    }();
    (void)installed;
}

void SetAccessibleHidden(QWidget* widget)
{
    // Read at each question by ShownChildren, so the mark also works on a widget that is already
    // in use.
    widget->setProperty(HiddenProperty, true);
}

void SetAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    widget->setProperty(RoleProperty, int(role));
}

QAccessible::Role AccessibleRoleOf(const QWidget* widget, QAccessible::Role fallback)
{
    const QVariant role = widget->property(RoleProperty);
    // An invalid variant means the role was not set, which differs from a stored role of 0.
    return role.isValid() ? QAccessible::Role(role.toInt()) : fallback;
}

QString AccessibleCaption(const QString& caption)
{
    // StripPrefix also reports the underlined position, which is not needed for reading out.
    int underlined = -1;
    return TCanvas::StripPrefix(caption, &underlined);
}

void NotifyAccessibleNameChanged(QObject* object)
{
    // The event names the object itself, so no interface has to be fetched here.
    QAccessibleEvent event(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleDescriptionChanged(QObject* object)
{
    QAccessibleEvent event(object, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void AccessibleListNodeChanged(TVirtualStringTree* tree, TVirtualNode* node)
{
    if (TListAccessible* list = ListOf(tree))
        list->NodeChanged(node);
}

void AccessibleListRowsChanged(TVirtualStringTree* tree)
{
    if (TListAccessible* list = ListOf(tree))
        list->RowsChanged();
}

void AccessibleListNodeFreed(const TVirtualStringTree* tree, TVirtualNode* node)
{
    // The tree serves just as a key for the lookup.
    if (TListAccessible* list = ListOf(tree))
        list->NodeFreed(node);
}

void AccessibleListFocusChanged(TVirtualStringTree* tree, TVirtualNode* node)
{
    TListAccessible* list = ListOf(tree);
    // Moving the focused node in a list without the keyboard focus stays silent. The row's
    // interface is made here if needed.
    if (list && node && tree->hasFocus())
        Announce(list->Row(node), QAccessible::Focus);
}

void AccessibleListSelectionChanged(TVirtualStringTree* tree, TVirtualNode* node)
{
    TListAccessible* list = ListOf(tree);
    // Unlike the focus notice, this one is sent even when the list lacks the keyboard focus.
    if (list && node)
        Announce(list->Row(node), QAccessible::Selection);
}

void AccessibleMenuSelectionChanged(TPopupMenuWindow* window, int index)
{
    if (index < 0)
        return;
    // Unlike the list notices, this makes the menu's interface if there is none. An index past the
    // last item gives a null child, which Announce ignores.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(window);
    if (menu)
        Announce(menu->child(index), QAccessible::Focus);
}
