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
// with a log of the records released on OnFreeNode.
struct TFixture
{
    std::vector<QString> Released;
    std::unique_ptr<TVirtualStringTree> Tree = std::make_unique<TVirtualStringTree>();

    TFixture()
    {
        GItemManager = new TItemManager;
        GTreeManager = new TTreeManager(Tree.get());
        auto release = Tree->OnFreeNode;
        Tree->OnFreeNode = [this, release](TObject* sender, PVirtualNode node) {
            auto* data = static_cast<TVirtualStringTree*>(sender)->GetNodeData<TItemNodeData>(node);
            const QString name = data->Data.FileName;
            release(sender, node);
            // The handler releases the strings: nothing is left in them.
            if (data->Data.FileName.isNull() && data->Data.SavePath.isNull())
                Released.push_back(name);
            else
                Released.push_back(QStringLiteral("<kept>"));
        };
    }

    ~TFixture()
    {
        delete GTreeManager;
        GTreeManager = nullptr;
        delete GItemManager;
        GItemManager = nullptr;
    }

    void Add(const QStringList& files, int format, const QString& path)
    {
        for (const QString& file : files)
            GItemManager->AddItem(file, format, path);
        GTreeManager->AddItems(&files);
    }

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
        TItemManager manager;
        manager.AddItem("/v/a.avi", 3, "/out/");
        manager.AddItem("/v/b.avi", -1, "");
        manager.AddItem("/v/c.avi", 0, "");
        QCOMPARE(manager.Count(), 3);
        QCOMPARE(manager.ItemFormat(0), 3);
        QCOMPARE(manager.ItemFormat(1), -1);
        QCOMPARE(manager.ItemPath(0), QString("/out/"));
        QCOMPARE(manager.ItemPath(2), QString());
        QVERIFY_THROWS_EXCEPTION(EListError, manager.ItemFormat(3));
        manager.ClearItems();
        QCOMPARE(manager.Count(), 0);
    }

    void addItemsMakesWaitingNodesInOrder()
    {
        TFixture f;
        f.Add({"/v/first.avi"}, 0, "");
        f.Add({"/v/a.avi", "/v/Ünï b.mov", "/v/c.mpg"}, 2, "/out/");
        QCOMPARE(GItemManager->Count(), 0);
        const auto records = f.Records();
        QCOMPARE(records.size(), size_t(4));
        QCOMPARE(f.Tree->TotalCount(), 4u);
        const QStringList names{"/v/first.avi", "/v/a.avi", "/v/Ünï b.mov", "/v/c.mpg"};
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
        GItemManager->AddItem("/v/x.avi", 1, "");
        const QStringList none;
        GTreeManager->AddItems(&none);
        GTreeManager->AddItems(nullptr);
        QCOMPARE(f.Tree->TotalCount(), 0u);
        QCOMPARE(GItemManager->Count(), 1);
    }

    void deletingReleasesRecords()
    {
        TFixture f;
        f.Add({"/v/a.avi", "/v/b.avi", "/v/c.avi"}, 0, "");
        GItemManager->AddItem("/v/pending.avi", 0, "");
        f.Tree->SetSelected(f.Tree->GetNodeAtIndex(1), true);
        f.Tree->DeleteSelectedNodes();
        QCOMPARE(f.Released, std::vector<QString>{"/v/b.avi"});
        f.Tree->Clear();
        QCOMPARE(f.Released, (std::vector<QString>{"/v/b.avi", "/v/a.avi", "/v/c.avi"}));
        QCOMPARE(GItemManager->Count(), 1);
    }

    void recordsGoWithTheControlAfterTheManager()
    {
        TFixture f;
        f.Add({"/v/a.avi", "/v/b.avi"}, 0, "/o/");
        delete GTreeManager;
        GTreeManager = nullptr;
        f.Tree.reset();
        QCOMPARE(f.Released, (std::vector<QString>{"/v/a.avi", "/v/b.avi"}));
    }

    void managerWithoutControlHooksNothing()
    {
        TTreeManager manager(nullptr);
        QVERIFY(!manager.Tree);
    }
};

QTEST_MAIN(TestItemList)
#include "tst_itemlist.moc"
