// What a screen reader is told of the platform's own controls, read through
// Qt's accessibility interfaces as the desktop bridge reads them.
#include "platform/VirtualTrees.h"
#include "platform/accessible.h"
#include "platform/hints.h"
#include "platform/label.h"
#include "platform/menus.h"

#include <QAccessible>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The data of one node. The tree holds it in its own node storage, so a row is filled through
// GetNodeData after the node exists.
struct TRow
{
    QString Name;
    QString Status;
};

// A list of rows with a name and a status, read as two named columns.
struct TList
{
    // The handlers set in the constructor capture this object, so a TList has to stay where it was
    // made; moving it would leave them pointing at the old place.
    std::unique_ptr<TVirtualStringTree> Tree = std::make_unique<TVirtualStringTree>();

    TList()
    {
        // Must be set before the first Add, which writes a TRow into the new node's data straight
        // away.
        Tree->OnGetNodeDataSize = [](TObject*, TNodeDataType& type) { type = TNodeDataType::Of<TRow>(); };
        // The drawn text. It answers for column 0 and leaves the text as handed in for the others,
        // which withoutNamedColumnsTheDrawnTextsAreRead relies on.
        Tree->OnGetText = [this](TObject*, PVirtualNode node, int column, TVSTTextType, QString& text) {
            if (column == 0)
                text = Tree->GetNodeData<TRow>(node)->Name;
        };
        // These names are read out too: the second becomes the "status: " in front of a row's
        // description.
        Tree->AccessibleColumns = {QStringLiteral("name"), QStringLiteral("status")};
        // The read text, kept apart from the drawn one. Both columns are filled here, so the
        // status is readable although OnGetText has nothing for it.
        Tree->OnGetAccessibleText = [this](TObject*, PVirtualNode node, int column, QString& text) {
            const TRow* row = Tree->GetNodeData<TRow>(node);
            text = column == 0 ? row->Name : row->Status;
        };
        Tree->resize(300, 200);
        Tree->setAccessibleName(QStringLiteral("queue"));
    }

    // Appends at the top level, so rows are numbered in the order of the calls. The node returned
    // is good until it is deleted or the tree is cleared.
    PVirtualNode Add(const QString& name, const QString& status = QStringLiteral("waiting"))
    {
        PVirtualNode node = Tree->AddChild(nullptr);
        *Tree->GetNodeData<TRow>(node) = {name, status};
        return node;
    }

    // Qt's accessibility cache owns the interface; callers must not delete it, nor use it once the
    // tree is gone.
    QAccessibleInterface* Iface() const { return QAccessible::queryAccessibleInterface(Tree.get()); }
};

// The names of the direct children in child order. A nameless child still gives an empty string,
// so positions in the list match child indices. Serves the table (one name per row) and a row (one
// per cell).
QStringList Names(QAccessibleInterface* parent)
{
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i)
        names << parent->child(i)->text(QAccessible::Name);
    return names;
}

} // namespace

// Qt Test runs the slots in the order they are declared, which is what keeps the application case
// first. The cases share no controls: every one builds its own and reads it back through
// QAccessible.
class TestAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the windows on screen belong to the application's tree: an open
    // popup menu does, a hint balloon that has gone does not. First, before
    // any other case asks for the application.
    void applicationListsItsWindowsOnScreen()
    {
        // Qt keeps the interface it makes at the first query for an object, so this has to come
        // before qApp is asked.
        InstallPlatformAccessibility();
        QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
        // Lists the objects behind the application's children. A child whose index does not lead
        // back to itself adds a null, so a broken indexOfChild fails the same comparison as a
        // wrong list.
        auto children = [app] {
            QList<QObject*> objects;
            for (int i = 0; i < app->childCount(); ++i) {
                objects << app->child(i)->object();
                if (app->indexOfChild(app->child(i)) != i)
                    objects << nullptr;
            }
            return objects;
        };
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        THintWindow hint;
        hint.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hint));
        QCOMPARE(QAccessible::queryAccessibleInterface(&hint)->role(), QAccessible::ToolTip);
        QCOMPARE(children(), QList<QObject*>({&window, &hint}));
        hint.hide();
        QCOMPARE(children(), QList<QObject*>({&window}));

        TPopupMenu menu;
        menu.Add(QStringLiteral("&Delete"));
        // Filled from the timer while the menu is up and checked after Popup has returned.
        QList<QObject*> whileOpen;
        QAccessible::Role second = QAccessible::NoRole;
        // Has to be queued before Popup, which handles events until the menu closes; code after
        // that call would find the menu gone.
        QTimer::singleShot(0, this, [&] {
            whileOpen = children();
            // With too short a list the role stays NoRole and the size check below fails, instead
            // of at(1) stopping the run.
            if (whileOpen.size() > 1)
                second = QAccessible::queryAccessibleInterface(whileOpen.at(1))->role();
            // Lets Popup return; without it the test would hang here.
            menu.ClosePopup();
        });
        menu.Popup(10, 10);
        QCOMPARE(whileOpen.size(), 2);
        QCOMPARE(whileOpen.at(0), &window);
        QCOMPARE(second, QAccessible::PopupMenu);
        QCOMPARE(children(), QList<QObject*>({&window}));
    }

    // A caption that repeats its control's name is left out; the control's
    // role may be set for its use.
    void hiddenCaptionsAndSetRoles()
    {
        QWidget window;
        auto* caption = new TLabel(&window);
        caption->SetCaption(QStringLiteral("List"));
        auto* other = new TLabel(&window);
        other->SetCaption(QStringLiteral("2 files"));
        SetAccessibleHidden(caption);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&window);
        // Two labels, one hidden: the count drops to 1 and the other label moves up to index 0.
        QCOMPARE(iface->childCount(), 1);
        QCOMPARE(iface->child(0)->text(QAccessible::Name), QStringLiteral("2 files"));
        // The hidden caption can still be queried by itself; it is only its parent that no longer
        // counts it.
        QCOMPARE(iface->indexOfChild(QAccessible::queryAccessibleInterface(caption)), -1);
        // The second argument is the role to fall back on. It comes back until SetAccessibleRole
        // stores one, which then wins over it.
        QCOMPARE(AccessibleRoleOf(other, QAccessible::Button), QAccessible::Button);
        SetAccessibleRole(other, QAccessible::PageTab);
        QCOMPARE(AccessibleRoleOf(other, QAccessible::Button), QAccessible::PageTab);
    }

    void listIsATableOfRowsAndCells()
    {
        TList list;
        list.Add(QStringLiteral("/v/a.avi"));
        list.Add(QStringLiteral("/v/b.avi"), QStringLiteral("done"));
        QAccessibleInterface* table = list.Iface();
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("queue"));
        // A row takes its name from the first column, here the file name.
        QCOMPARE(Names(table), QStringList({QStringLiteral("/v/a.avi"), QStringLiteral("/v/b.avi")}));

        QAccessibleInterface* row = table->child(1);
        QCOMPARE(row->role(), QAccessible::Row);
        QCOMPARE(row->parent(), table);
        QCOMPARE(table->indexOfChild(row), 1);
        // The description holds the remaining column with its name in front; the first column is
        // left out as it is already the row's name.
        QCOMPARE(row->text(QAccessible::Description), QStringLiteral("status: done"));
        QCOMPARE(Names(row), QStringList({QStringLiteral("/v/b.avi"), QStringLiteral("done")}));
        QCOMPARE(row->indexOfChild(row->child(1)), 1);
        // The same object every time it is asked for.
        QCOMPARE(table->child(1), row);

        QAccessibleTableInterface* t = table->tableInterface();
        QVERIFY(t);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->columnCount(), 2);
        QCOMPARE(t->columnDescription(1), QStringLiteral("status"));
        QAccessibleInterface* cell = t->cellAt(0, 1);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("waiting"));
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 0);
        QCOMPARE(cell->tableCellInterface()->columnIndex(), 1);
        QCOMPARE(cell->tableCellInterface()->table(), table);
        // Valid indices are 0 and 1 both ways, so row 2 and column 2 are the first ones outside
        // and must give null.
        QVERIFY(!t->cellAt(2, 0) && !t->cellAt(0, 2));

        // Selecting through the table selects and focuses the node.
        QVERIFY(!row->state().selected);
        QVERIFY(t->selectRow(1));
        QVERIFY(row->state().selected);
        // Row 1 is the second of two nodes and thus the last. Focus has to move with the
        // selection.
        QCOMPARE(list.Tree->FocusedNode(), list.Tree->GetLast());
        QCOMPARE(t->selectedRows(), QList<int>{1});
        QVERIFY(t->isRowSelected(1) && !t->isRowSelected(0));
    }

    void withoutNamedColumnsTheDrawnTextsAreRead()
    {
        TList list;
        // With both the names and the handler gone, cells can only come from the header's columns
        // and OnGetText.
        list.Tree->AccessibleColumns.clear();
        list.Tree->OnGetAccessibleText = nullptr;
        list.Tree->Header.Columns = {{100}, {50}};
        list.Add(QStringLiteral("/v/a.avi"));
        QAccessibleInterface* row = list.Iface()->child(0);
        // Two header columns make two cells. The second is empty because OnGetText writes nothing
        // for column 1.
        QCOMPARE(Names(row), QStringList({QStringLiteral("/v/a.avi"), QString()}));
    }

    // Rows and cells follow their nodes: a new status reads at once, and a
    // removed row leaves the table.
    void rowsFollowTheirNodes()
    {
        TList list;
        PVirtualNode first = list.Add(QStringLiteral("/v/a.avi"));
        list.Add(QStringLiteral("/v/b.avi"));
        QAccessibleInterface* table = list.Iface();
        // Held across the change on purpose: the same interface must give the new text, not one
        // remembered from the first reading.
        QAccessibleInterface* status = table->child(0)->child(1);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral("waiting"));
        list.Tree->GetNodeData<TRow>(first)->Status = QStringLiteral("converting 42 %");
        list.Tree->InvalidateNode(first);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral("converting 42 %"));
        QCOMPARE(table->child(0)->text(QAccessible::Description), QStringLiteral("status: converting 42 %"));

        list.Add(QStringLiteral("/v/c.avi"));
        // The status interface above belongs to this node and must not be used from here on.
        list.Tree->DeleteNode(first);
        QCOMPARE(Names(table), QStringList({QStringLiteral("/v/b.avi"), QStringLiteral("/v/c.avi")}));
        // The third file was row 2 and has moved up to row 1.
        QCOMPARE(table->tableInterface()->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("/v/c.avi"));
        list.Tree->Clear();
        QCOMPARE(table->childCount(), 0);
        // An emptied table answers null rather than an interface for a node that no longer exists.
        QVERIFY(!table->child(0));
        // The notice of the change comes once the events are handled.
        QCoreApplication::processEvents();
    }

    void focusedRowIsTheFocusChild()
    {
        TList list;
        list.Add(QStringLiteral("/v/a.avi"));
        list.Add(QStringLiteral("/v/b.avi"));
        list.Tree->show();
        // Key focus needs an active window, so activation is awaited before setFocus.
        QApplication::setActiveWindow(list.Tree.get());
        QVERIFY(QTest::qWaitForWindowActive(list.Tree.get()));
        list.Tree->setFocus();
        QVERIFY(list.Iface());
        // The tree itself has the focus but no row does yet, so there is no focus child until End
        // moves to the last row.
        QVERIFY(!list.Iface()->focusChild());
        QTest::keyClick(list.Tree.get(), Qt::Key_End);
        QCOMPARE(list.Iface()->focusChild()->text(QAccessible::Name), QStringLiteral("/v/b.avi"));
        QVERIFY(list.Iface()->focusChild()->state().focused);
    }

    void labelsReadTheirCaptionWithoutMarkers()
    {
        TLabel label;
        label.SetCaption(QStringLiteral("S&upport"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&label);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Support"));
        // Set after the interface was fetched, so the name must be read from the label at each
        // call.
        label.SetCaption(QStringLiteral("2 files, finished 0 of 2"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("2 files, finished 0 of 2"));
        // A label that can be reached with Tab counts as something to press, and the same
        // interface changes its role from text to link.
        label.SetTabStop(true);
        QCOMPARE(iface->role(), QAccessible::Link);
        int clicks = 0;
        label.OnClick = [&](TObject*) { ++clicks; };
        // The press runs after the reader's call has returned.
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Still 0 directly after doAction; the click arrives once events are handled, which
        // QTRY_COMPARE waits for.
        QCOMPARE(clicks, 0);
        QTRY_COMPARE(clicks, 1);
        QTest::keyClick(&label, Qt::Key_Return);
        QTest::keyClick(&label, Qt::Key_Space);
        // One click from the press action and one from each key. The keys act at once, so no
        // waiting is needed.
        QCOMPARE(clicks, 3);
    }

    void hintIsTheDescription()
    {
        QWidget control;
        SetControlHint(&control, QStringLiteral("load list from a disk file"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(&control)->text(QAccessible::Description), QStringLiteral("load list from a disk file"));
    }

    void openMenuListsItsItems()
    {
        TPopupMenu menu;
        menu.Add(QStringLiteral("&Delete"), QStringLiteral("delete selected item"));
        menu.Add(QStringLiteral("-"));
        TMenuItem* properties = menu.Add(QStringLiteral("&Properties"), QStringLiteral("show properties"));
        properties->Enabled = false;
        // Collected while the menu is open and compared afterwards: a failing QCOMPARE inside the
        // timer's function would leave only that function, before ClosePopup, and Popup would not
        // return.
        struct TSeen
        {
            QAccessible::Role Role = QAccessible::NoRole;
            QStringList Names, Descriptions;
            QList<bool> Disabled;
            QString Focused;
        } seen;
        QTimer::singleShot(0, this, [&] {
            TPopupMenuWindow* window = menu.PopupWindow();
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
            seen.Role = iface->role();
            for (int i = 0; i < iface->childCount(); ++i) {
                seen.Names << iface->child(i)->text(QAccessible::Name);
                seen.Descriptions << iface->child(i)->text(QAccessible::Description);
                seen.Disabled << iface->child(i)->state().disabled;
            }
            // Nothing is highlighted in the freshly opened menu, so one Down lands on the first
            // item.
            QTest::keyClick(window, Qt::Key_Down);
            seen.Focused = iface->focusChild() ? iface->focusChild()->text(QAccessible::Name) : QString();
            menu.ClosePopup();
        });
        menu.Popup(10, 10);
        QCOMPARE(seen.Role, QAccessible::PopupMenu);
        // The separator keeps its place with an empty name, so child indices equal item positions.
        QCOMPARE(seen.Names, QStringList({QStringLiteral("Delete"), QString(), QStringLiteral("Properties")}));
        QCOMPARE(seen.Descriptions, QStringList({QStringLiteral("delete selected item"), QString(), QStringLiteral("show properties")}));
        // Only the item switched off above reads as disabled; the separator does not.
        QCOMPARE(seen.Disabled, QList<bool>({false, false, true}));
        QCOMPARE(seen.Focused, QStringLiteral("Delete"));
    }
};

// Supplies main with the application object that widgets and qApp need.
QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
