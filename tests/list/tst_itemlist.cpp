/*
 * Checks how files travel from the item manager's buffer into the queue and from there into the
 * list control. Items are first added to TItemManager with their format and path; AddItems of
 * TTreeManager then turns them into waiting rows and leaves the buffer empty. The fixture sets up
 * the two global managers over one tree and takes them down again, so each test that uses it
 * starts with an empty list. The later tests change or delete the queue directly and watch the
 * rows follow.
 */
#include "core/exceptions.h"
#include "engine/_consts.h"
#include "list/itemManager.h"
#include "list/treeManager.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {
// The process-wide buffer and list view controller over one list control,
// which shows the manager's own queue.
struct TFixture
{
    // As a member it is destroyed after the destructor's body has run, so the control still exists
    // while the managers are deleted.
    std::unique_ptr<TVirtualStringTree> Tree = std::make_unique<TVirtualStringTree>();

    TFixture()
    {
        GItemManager = new TItemManager;
        GTreeManager = new TTreeManager(Tree.get());
    }

    // The pointers are reset so that nothing left over reaches the next test. A test may delete
    // GTreeManager early if it sets it to null, as deleting null does nothing.
    ~TFixture()
    {
        delete GTreeManager;
        GTreeManager = nullptr;
        delete GItemManager;
        GItemManager = nullptr;
    }

    // Both steps are needed, in this order: the buffer supplies format and path for the rows that
    // AddItems makes from the file names.
    void Add(const QStringList& files, int format, const QString& path)
    {
        for (const QString& file : files)
            GItemManager->AddItem(file, format, path);
        GTreeManager->AddItems(&files);
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (PVirtualNode node = Tree->GetFirst(); node; node = Tree->GetNext(node))
            rows << Tree->GetNodeData<TItemNodeData>(node)->Data.FileName;
        return rows;
    }

    // Returns the addresses of the nodes' own records, not copies, so they are good only as long
    // as the rows exist.
    std::vector<TItemNodeData*> Records() const
    {
        std::vector<TItemNodeData*> records;
        for (PVirtualNode node = Tree->GetFirst(); node; node = Tree->GetNext(node))
            records.push_back(Tree->GetNodeData<TItemNodeData>(node));
        return records;
    }
};
} // namespace

class TestItemList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bufferHoldsPendingItems()
    {
        // A manager of its own, apart from the global one, as this test needs no list.
        TItemManager manager;
        manager.AddItem("/v/a.avi", 3, "/out/");
        // A format of -1 is kept as given; the buffer does not check it against a catalogue.
        manager.AddItem("/v/b.avi", -1, "");
        manager.AddItem("/v/c.avi", 0, "");
        QCOMPARE(manager.Count(), 3);
        QCOMPARE(manager.ItemFormat(0), 3);
        QCOMPARE(manager.ItemFormat(1), -1);
        QCOMPARE(manager.ItemPath(0), QString("/out/"));
        QCOMPARE(manager.ItemPath(2), QString());
        // Three items have the indexes 0 to 2, so 3 is the first one that must raise.
        QVERIFY_THROWS_EXCEPTION(EListError, manager.ItemFormat(3));
        manager.ClearItems();
        QCOMPARE(manager.Count(), 0);
    }

    void addItemsMakesWaitingNodesInOrder()
    {
        TFixture f;
        f.Add({"/v/first.avi"}, 0, "");
        f.Add({"/v/a.avi", "/v/Ünï b.mov", "/v/c.mpg"}, 2, "/out/");
        // The hand-over empties the buffer; otherwise the second batch would bring the first one
        // along again.
        QCOMPARE(GItemManager->Count(), 0);
        const auto records = f.Records();
        QCOMPARE(records.size(), size_t(4));
        QCOMPARE(f.Tree->TotalCount(), 4u);
        const QStringList names{"/v/first.avi", "/v/a.avi", "/v/Ünï b.mov", "/v/c.mpg"};
        // Row 0 comes from the first batch and rows 1 to 3 from the second, hence the two sets of
        // expected values. It also shows that a later batch is appended and leaves earlier rows
        // alone.
        for (int i = 0; i < 4; ++i) {
            const TItemNodeData& r = *records[size_t(i)];
            QCOMPARE(r.Data.FileName, names[i]);
            QCOMPARE(r.Status, isWaiting);
            QVERIFY(!r.Data.Running);
            QCOMPARE(r.Data.MarqueePos, 0u);
            QCOMPARE(r.Data.FormatIndex, i == 0 ? 0 : 2);
            QCOMPARE(r.Data.SavePath, i == 0 ? QString() : QStringLiteral("/out/"));
        }
    }

    void noFilesTouchNothing()
    {
        TFixture f;
        // One item is left waiting on purpose: a call with an empty or null list must neither make
        // a row of it nor clear it.
        GItemManager->AddItem("/v/x.avi", 1, "");
        const QStringList none;
        GTreeManager->AddItems(&none);
        GTreeManager->AddItems(nullptr);
        QCOMPARE(f.Tree->TotalCount(), 0u);
        QCOMPARE(GItemManager->Count(), 1);
    }

    // The rows are the queue's items: what goes from the queue goes from
    // the list, and the list's nodes hold the queue's own records.
    void theListShowsTheQueue()
    {
        TFixture f;
        f.Add({"/v/a.avi", "/v/b.avi", "/v/c.avi"}, 0, "");
        // Stays in the buffer, outside the queue, and so must outlast the Clear() at the end.
        GItemManager->AddItem("/v/pending.avi", 0, "");
        TQueue& queue = *GTreeManager->Queue;
        QCOMPARE(QueueOf(f.Tree.get()), &queue);
        // Compares addresses, not contents: a row and its queue entry have to be one and the same
        // record.
        for (unsigned i = 0; i < 3; ++i)
            QCOMPARE(f.Tree->GetNodeData<TItemNodeData>(f.Tree->GetNodeAtIndex(i)), &queue.At(i));
        // Selects the row about to be removed, since a selection count that ignored the removal
        // would stay at 1.
        f.Tree->SetSelected(f.Tree->GetNodeAtIndex(1), true);
        queue.Remove(1);
        QCOMPARE(f.Rows(), (QStringList{"/v/a.avi", "/v/c.avi"}));
        QCOMPARE(f.Tree->SelectedCount(), 0u);
        // Only indexes 0 and 1 are left. An index past the end is ignored without an error.
        queue.Remove(7);
        QCOMPARE(f.Rows(), (QStringList{"/v/a.avi", "/v/c.avi"}));
        queue.Clear();
        QCOMPARE(f.Tree->TotalCount(), 0u);
        QCOMPARE(GItemManager->Count(), 1);
    }

    // A list that the manager gave a queue of its own is emptied when the
    // manager goes: no node is left pointing at records that went with it.
    void theManagersOwnQueueGoesWithIt()
    {
        TFixture f;
        f.Add({"/v/a.avi", "/v/b.avi"}, 0, "/o/");
        // Deleted ahead of the fixture while the control lives on, which is the only way to look
        // at the list afterwards.
        delete GTreeManager;
        GTreeManager = nullptr;
        QCOMPARE(f.Tree->TotalCount(), 0u);
        QCOMPARE(QueueOf(f.Tree.get()), nullptr);
    }

    void managerWithoutControlHooksNothing()
    {
        // Null is a valid argument: the manager is built and destroyed without a control to hook
        // into.
        TTreeManager manager(nullptr);
        QVERIFY(!manager.Tree);
    }
};

QTEST_MAIN(TestItemList)
#include "tst_itemlist.moc"
