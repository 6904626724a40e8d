/*
 * Tests TVirtualStringTree: how it stores and types the record of a node, keeps order and indexes,
 * deletes, selects, nests updates and paints the focus of an empty list. Most tests build a
 * TFixture, whose callbacks give the tree its record type and log the number of a record as it is
 * freed. They add numbered nodes, act on the tree, then compare the walk, the counts or the log
 * with the expected numbers. Two tests use a bare tree instead, one without a record type and one
 * with a type set directly.
 */
#include "platform/VirtualTrees.h"

#include <QtTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {
struct TRecord
{
    int Number = 0;
    QString Text;
    bool Flag = false;
};

// A tree whose records are TRecord and which logs every freed record.
struct TFixture
{
    // Declared first: the tree's destruction still logs into it.
    std::vector<int> Freed;
    // Counts the tree's questions for its record type.
    int Asked = 0;
    std::unique_ptr<TVirtualStringTree> Tree = std::make_unique<TVirtualStringTree>();

    TFixture()
    {
        // Both callbacks capture this, so a fixture has to stay where it was built: a moved one
        // would leave them writing to the old object.
        Tree->OnGetNodeDataSize = [this](TObject*, TNodeDataType& type) {
            ++Asked;
            type = TNodeDataType::Of<TRecord>();
        };
        // The record must still be intact when OnFreeNode runs, since the log reads its Number.
        Tree->OnFreeNode = [this](TObject* sender, PVirtualNode node) {
            auto* tree = static_cast<TVirtualStringTree*>(sender);
            Freed.push_back(tree->GetNodeData<TRecord>(node)->Number);
        };
    }

    // The number is what identifies the node later, in Walk() and in Freed.
    PVirtualNode Add(int number)
    {
        PVirtualNode node = Tree->AddChild(nullptr);
        Tree->GetNodeData<TRecord>(node)->Number = number;
        return node;
    }

    // The tests add nodes in one flat list, so the count of numbers gathered so far is also the
    // index the next node should have. Nested nodes would break that and come out as -1.
    std::vector<int> Walk() const
    {
        std::vector<int> numbers;
        for (PVirtualNode node = Tree->GetFirst(); node; node = Tree->GetNext(node)) {
            // A wrong index among siblings shows as -1 in the walk.
            bool indexRight = Tree->GetNodeIndex(node) == numbers.size();
            numbers.push_back(indexRight ? Tree->GetNodeData<TRecord>(node)->Number : -1);
        }
        return numbers;
    }
};
} // namespace

class TestVirtualTrees : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty list has no row to show its focus: a dotted frame inside it
    // does, and goes with the focus or with the first row.
    void emptyListShowsItsFocusAsADottedFrame()
    {
        TFixture f;
        f.Tree->resize(200, 100);
        f.Tree->show();
        QApplication::setActiveWindow(f.Tree.get());
        QVERIFY(QTest::qWaitForWindowActive(f.Tree.get()));
        // Activating the window may already have given the tree the focus, and the plain picture
        // has to be taken without it.
        f.Tree->clearFocus();
        const QImage plain = f.Tree->viewport()->grab().toImage();
        f.Tree->setFocus(Qt::TabFocusReason);
        QVERIFY(f.Tree->hasFocus());
        const QImage focused = f.Tree->viewport()->grab().toImage();
        const int w = plain.width(), h = plain.height();
        // The points follow the dotted pattern: (1, 1) and (3, 1) are dots, (2, 1) is the gap
        // between them. The corner (0, 0) lies outside the frame and the centre inside it, so both
        // must stay as they were.
        for (QPoint dot : {QPoint(1, 1), QPoint(3, 1), QPoint(w - 2, 3), QPoint(1, h - 2)})
            QVERIFY2(focused.pixel(dot) != plain.pixel(dot), qPrintable(QStringLiteral("%1,%2").arg(dot.x()).arg(dot.y())));
        for (QPoint between : {QPoint(2, 1), QPoint(0, 0), QPoint(w / 2, h / 2)})
            QCOMPARE(focused.pixel(between), plain.pixel(between));
        // The new row may change pixels at the top, so the vanished frame is checked at the bottom
        // left dot, which one row is expected not to reach.
        f.Add(1);
        QVERIFY(f.Tree->viewport()->grab().toImage().pixel(QPoint(1, h - 2)) == plain.pixel(QPoint(1, h - 2)));
        f.Tree->Clear();
        QVERIFY(f.Tree->viewport()->grab().toImage() == focused);
        f.Tree->clearFocus();
        QVERIFY(f.Tree->viewport()->grab().toImage() == plain);
    }

    void recordsAreValueInitialisedAndTyped()
    {
        TFixture f;
        PVirtualNode node = f.Tree->AddChild(nullptr);
        // Naming the hidden root as the parent must work like passing nullptr. The type is asked
        // for once, at the first node, and kept for the second.
        f.Tree->AddChild(f.Tree->RootNode());
        QCOMPARE(f.Asked, 1);
        TRecord* record = f.Tree->GetNodeData<TRecord>(node);
        QVERIFY(record);
        QCOMPARE(record->Number, 0);
        QVERIFY(record->Text.isEmpty());
        QVERIFY(!record->Flag);
        QCOMPARE(f.Tree->GetNodeLevel(node), 0u);
        QCOMPARE(f.Tree->NodeDataType().Size, sizeof(TRecord));
        // No record for no node, the hidden root, or another type.
        QVERIFY(!f.Tree->GetNodeData<TRecord>(nullptr));
        QVERIFY(!f.Tree->GetNodeData<TRecord>(f.Tree->RootNode()));
        QVERIFY(!f.Tree->GetNodeData<int>(node));
        QCOMPARE(f.Tree->TotalCount(), 2u);
    }

    void walkingVisitsNodesInOrder()
    {
        TFixture f;
        QVERIFY(!f.Tree->GetFirst());
        for (int i = 0; i < 5; ++i)
            f.Add(i);
        QCOMPARE(f.Walk(), (std::vector<int>{0, 1, 2, 3, 4}));
        // Access by index and stepping through the list must lead to the same node, not just to
        // equal records.
        QCOMPARE(f.Tree->GetNodeAtIndex(3), f.Tree->GetNext(f.Tree->GetNodeAtIndex(2)));
        QVERIFY(!f.Tree->GetNext(f.Tree->GetLast()));
    }

    void deletingKeepsIndexesRight()
    {
        TFixture f;
        std::vector<PVirtualNode> nodes;
        for (int i = 0; i < 6; ++i)
            nodes.push_back(f.Add(i));
        f.Tree->SetSelected(nodes[2], true);
        f.Tree->SetFocusedNode(nodes[2]);
        f.Tree->DeleteSelectedNodes();
        QCOMPARE(f.Freed, std::vector<int>{2});
        QVERIFY(!f.Tree->FocusedNode());
        QCOMPARE(f.Tree->SelectedCount(), 0u);
        // With node 2 gone, node 5 moves from index 5 to 4, while node 1 stands before the gap and
        // keeps its index.
        QCOMPARE(f.Tree->GetNodeIndex(nodes[5]), 4u);
        QCOMPARE(f.Tree->GetNodeIndex(nodes[1]), 1u);
        f.Tree->DeleteNode(nodes[0]);
        f.Add(6);
        QCOMPARE(f.Walk(), (std::vector<int>{1, 3, 4, 5, 6}));
        QCOMPARE(f.Tree->TotalCount(), 5u);
        // Nothing selected: nothing deleted.
        f.Tree->DeleteSelectedNodes();
        QCOMPARE(f.Tree->TotalCount(), 5u);
    }

    void clearAndDestructionFreeEveryRecord()
    {
        TFixture f;
        for (int i = 0; i < 3; ++i)
            f.Add(i);
        f.Tree->Clear();
        QCOMPARE(f.Freed, (std::vector<int>{0, 1, 2}));
        QCOMPARE(f.Tree->TotalCount(), 0u);
        // Emptied so that the last comparison sees only what the destruction of the tree frees.
        f.Freed.clear();
        f.Add(7);
        f.Add(8);
        f.Tree.reset();
        QCOMPARE(f.Freed, (std::vector<int>{7, 8}));
    }

    void selectionIsSingle()
    {
        TFixture f;
        PVirtualNode a = f.Add(0);
        PVirtualNode b = f.Add(1);
        f.Tree->SetSelected(a, true);
        f.Tree->SetSelected(b, true);
        QVERIFY(!f.Tree->Selected(a));
        QVERIFY(f.Tree->Selected(b));
        QCOMPARE(f.Tree->GetFirstSelected(), b);
        f.Tree->SetSelected(b, false);
        QCOMPARE(f.Tree->SelectedCount(), 0u);
        // Focus and selection are separate: a takes the focus while nothing is selected.
        f.Tree->SetFocusedNode(a);
        QCOMPARE(f.Tree->FocusedNode(), a);
    }

    void updatesNest()
    {
        TFixture f;
        f.Tree->BeginUpdate();
        f.Tree->BeginUpdate();
        f.Add(0);
        f.Tree->InvalidateNode(f.Tree->GetFirst());
        f.Tree->EndUpdate();
        QCOMPARE(f.Tree->UpdateCount(), 1);
        f.Tree->EndUpdate();
        // One EndUpdate more than BeginUpdate: the count has to stop at 0 and not fall to -1, or
        // the next BeginUpdate would not hold updates back.
        f.Tree->EndUpdate();
        QCOMPARE(f.Tree->UpdateCount(), 0);
    }

    void withoutRecordTypeNodesCarryNone()
    {
        TVirtualStringTree tree;
        PVirtualNode node = tree.AddChild(nullptr);
        QVERIFY(!tree.GetNodeData<TRecord>(node));
        QCOMPARE(tree.TotalCount(), 1u);
    }

    void overAlignedRecordsKeepTheirAlignment()
    {
        // An alignment of 64 is more than plain operator new usually promises, so the tree must
        // allocate with the alignment of the type. Eight nodes make it unlikely that all of them
        // fit by luck.
        struct alignas(64) TWide
        {
            char Bytes[64] = {};
        };
        TVirtualStringTree tree;
        tree.SetNodeDataType(TNodeDataType::Of<TWide>());
        std::vector<PVirtualNode> nodes;
        for (int i = 0; i < 8; ++i)
            nodes.push_back(tree.AddChild(nullptr));
        for (PVirtualNode node : nodes) {
            TWide* record = tree.GetNodeData<TWide>(node);
            QVERIFY(record);
            QCOMPARE(reinterpret_cast<std::uintptr_t>(record) % alignof(TWide), std::uintptr_t(0));
            QCOMPARE(record->Bytes[63], '\0');
        }
        // Freed as allocated (the sanitizer build checks the pairing).
        tree.DeleteNode(nodes[3]);
        tree.Clear();
        QCOMPARE(tree.TotalCount(), 0u);
    }

    void manyNodesStayCheap()
    {
        // A walk after deletions stays linear: indexes are renumbered once.
        TFixture f;
        for (int i = 0; i < 100000; ++i)
            f.Add(i);
        // Deleting the first node shifts the index of each one left. Renumbering them all at each
        // step of the walk would cost about 100000 * 100000 steps, which would show as a very long
        // run.
        f.Tree->DeleteNode(f.Tree->GetFirst());
        unsigned count = 0;
        for (PVirtualNode node = f.Tree->GetFirst(); node; node = f.Tree->GetNext(node))
            ++count;
        QCOMPARE(count, 99999u);
        QCOMPARE(f.Tree->GetNodeIndex(f.Tree->GetLast()), 99998u);
    }
};

QTEST_MAIN(TestVirtualTrees)
#include "tst_virtualtrees.moc"
