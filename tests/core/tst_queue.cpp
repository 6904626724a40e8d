#include "core/queue.h"

#include <QtTest>

#include <vector>

// The store both programs keep their items in, and what it tells its view.
class TestQueue : public QObject
{
    Q_OBJECT

    TQueue FQueue;
    QStringList FEvents;

    static TItemData Item(const QString& name)
    {
        TItemData item;
        item.FileName = name;
        return item;
    }

    QStringList Names() const
    {
        QStringList names;
        for (const TItemNodeData& item : FQueue.Snapshot())
            names << item.Data.FileName;
        return names;
    }

private Q_SLOTS:
    void init()
    {
        FQueue.Clear();
        FEvents.clear();
        FQueue.OnAdded
            = [this](TObject*, std::size_t first, std::size_t count) { FEvents << QStringLiteral("added %1+%2").arg(first).arg(count); };
        FQueue.OnRemoving = [this](TObject*, std::size_t index) {
            FEvents << QStringLiteral("removing %1 %2").arg(index).arg(FQueue.At(index).Data.FileName);
        };
        FQueue.OnClearing = [this](TObject*) { FEvents << QStringLiteral("clearing %1").arg(FQueue.Count()); };
        FQueue.OnChanged = [this](TObject*, std::size_t index) { FEvents << QStringLiteral("changed %1").arg(index); };
    }

    // Each change is told once, an addition inside an update as one; a
    // removal tells of additions held back first, so that the view holds
    // what it is told to drop.
    void changesAreTold()
    {
        FQueue.Append(Item(QStringLiteral("a")));
        {
            const TQueueUpdate outer(FQueue);
            const TQueueUpdate inner(FQueue);
            FQueue.Append(Item(QStringLiteral("b")), isDone);
            FQueue.Append(Item(QStringLiteral("c")));
        }
        {
            const TQueueUpdate update(FQueue);
            FQueue.Append(Item(QStringLiteral("d")));
            FQueue.Remove(0);
        }
        FQueue.Changed(1);
        FQueue.Changed(9);
        FQueue.Remove(9);
        FQueue.Clear();
        FQueue.Clear();
        QCOMPARE(FEvents, (QStringList{"added 0+1", "added 1+2", "added 3+1", "removing 0 a", "changed 1", "clearing 3"}));
        QVERIFY(FQueue.Empty());
    }

    // Records stay where they are while others come and go: a view's
    // handles stay good.
    void recordsStayPut()
    {
        std::vector<const TItemNodeData*> records;
        for (int i = 0; i < 100; ++i)
            records.push_back(&FQueue.Append(Item(QString::number(i)), i % 4));
        FQueue.Remove(0);
        FQueue.Remove(50);
        for (int i = 100; i < 1000; ++i)
            FQueue.Append(Item(QString::number(i)));
        QCOMPARE(&FQueue.At(0), records[1]);
        QCOMPARE(&FQueue.At(49), records[50]);
        QCOMPARE(&FQueue.At(50), records[52]);
        QCOMPARE(FQueue.At(50).Status, 52 % 4);
        QCOMPARE(FQueue.Count(), std::size_t(998));
        QCOMPARE(Names().mid(48, 3), (QStringList{"49", "50", "52"}));
    }
};

QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
