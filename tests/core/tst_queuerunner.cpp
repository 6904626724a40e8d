#include "core/commandManager.h"
#include "core/overwriteManager.h"
#include "core/queue.h"
#include "core/queuerunner.h"
#include "support/fixtures.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {
// The fake encoder records when each item starts and ends in a log, so that
// a test sees how many ran at once; "wait" items run until a file appears.
const QByteArray FakeEncoder = R"sh(#!/bin/sh
src=$2
for out; do :; done
log="${0%/bin/ffmpeg}/log"
name=${src##*/}
echo "start $name" >> "$log"
case "$name" in
  *fail*) echo "end $name" >> "$log"; echo "$src: Invalid data found when processing input"; exit 1 ;;
  *slow*) echo part > "$out"; exec sleep 600 ;;
  *wait*) while [ ! -e "${0%/bin/ffmpeg}/go" ]; do sleep 0.05; done ;;
esac
echo converted > "$out"
echo "end $name" >> "$log"
exit 0
)sh";

const QByteArray Catalogue = "<profiles><profile><format>Copy</format><params>-c copy</params><ext>mp4</ext></profile></profiles>";
} // namespace

// The runner both programs use, on a queue of its own: no widget, no window.
class TestQueueRunner : public QObject
{
    Q_OBJECT

    std::unique_ptr<TProgramFolder> FFolder;
    std::unique_ptr<TCommandManager> FCatalogue;
    std::unique_ptr<TQueue> FQueue;
    TOverwriteManager FNames;
    std::unique_ptr<TQueueRunner> FRunner;
    std::vector<std::size_t> FStarted;
    std::vector<std::size_t> FEnded;
    std::vector<bool> FDone;
    std::size_t FMostAtOnce = 0;

    void Add(const QString& name)
    {
        TItemData item;
        item.FileName = FFolder->FilePath(QStringLiteral("in/") + name);
        FQueue->Append(item);
        QVERIFY(FFolder->Write(QStringLiteral("in/") + name, "SOURCE"));
    }

    QStringList Log() const
    {
        QFile file(FFolder->FilePath(QStringLiteral("log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                              : QStringList();
    }

    std::vector<std::int32_t> Statuses() const
    {
        std::vector<std::int32_t> statuses;
        for (const TItemNodeData& item : FQueue->Snapshot())
            statuses.push_back(item.Status);
        return statuses;
    }

    QStringList Outputs() const { return QDir(FFolder->FilePath(QStringLiteral("convert"))).entryList(QDir::Files, QDir::Name); }

private Q_SLOTS:
    void init()
    {
        FFolder = std::make_unique<TProgramFolder>();
        QVERIFY(FFolder->WriteEncoder(FakeEncoder));
        QVERIFY(FFolder->WriteCatalogue(Catalogue));
        FCatalogue = std::make_unique<TCommandManager>();
        FQueue = std::make_unique<TQueue>();
        FStarted.clear();
        FEnded.clear();
        FDone.clear();
        FMostAtOnce = 0;
        FRunner = std::make_unique<TQueueRunner>(*FQueue, FNames);
        FRunner->OnItemStarted = [this](TObject*, std::size_t index) {
            FStarted.push_back(index);
            FMostAtOnce = std::max(FMostAtOnce, FRunner->ConvertingItems().size());
        };
        FRunner->OnItemEnded = [this](TObject*, std::size_t index, const TItemConversion&) { FEnded.push_back(index); };
        FRunner->OnQueueDone = [this](TObject*, bool stopped) { FDone.push_back(stopped); };
    }

    void cleanup()
    {
        FRunner.reset();
        FCatalogue.reset();
        FFolder.reset();
    }

    // Items start in queue order as slots free up, never more at once than
    // the jobs, and a failure ends only its own item.
    void itemsRunInOrderUpToJobsAtOnce_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<std::vector<std::int32_t>>("statuses");
        QTest::newRow("one at a time") << 1 << QStringList{"a.avi", "fail.avi", "c.avi"}
                                       << std::vector<std::int32_t>{isDone, isFailed, isDone};
        QTest::newRow("two at once") << 2 << QStringList{"a.avi", "fail.avi", "c.avi", "d.avi", "e.avi"}
                                     << std::vector<std::int32_t>{isDone, isFailed, isDone, isDone, isDone};
        QTest::newRow("more jobs than items") << 8 << QStringList{"a.avi", "b.avi"} << std::vector<std::int32_t>{isDone, isDone};
    }

    void itemsRunInOrderUpToJobsAtOnce()
    {
        QFETCH(int, jobs);
        QFETCH(QStringList, names);
        QFETCH(std::vector<std::int32_t>, statuses);
        for (const QString& name : names)
            Add(name);
        FRunner->SetJobs(jobs);
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < FQueue->Count(); ++i)
            all.push_back(i);
        FRunner->Start(FCatalogue.get(), all);
        QVERIFY(FRunner->Running());
        QCOMPARE(FRunner->ConvertingItems().size(), std::min<std::size_t>(std::size_t(jobs), all.size()));
        QTRY_COMPARE_WITH_TIMEOUT(FDone.size(), std::size_t(1), 60000);
        QCOMPARE(FDone.front(), false);
        QCOMPARE(FStarted, all);
        QCOMPARE(Statuses(), statuses);
        QVERIFY(FMostAtOnce <= std::size_t(jobs));
        QCOMPARE(FRunner->Ended(), all.size());
        for (const TItemNodeData& item : FQueue->Snapshot()) {
            QVERIFY(!item.Data.Running);
            QCOMPARE(item.Data.FailReason.isEmpty(), item.Status == isDone);
        }
        QTest::qWait(50);
        QCOMPARE(FDone.size(), std::size_t(1));
    }

    // Items of the same name running at once never share an output: each
    // claims a name no file and no other item has.
    void namesAreUniqueAcrossSlots()
    {
        for (const char* folder : {"x", "y", "z"}) {
            TItemData item;
            item.FileName = FFolder->FilePath(QStringLiteral("in/%1/wait.avi").arg(QLatin1String(folder)));
            FQueue->Append(item);
            QVERIFY(FFolder->Write(QStringLiteral("in/%1/wait.avi").arg(QLatin1String(folder)), "SOURCE"));
        }
        FRunner->SetJobs(3);
        FRunner->Start(FCatalogue.get(), {0, 1, 2});
        QCOMPARE(FRunner->ConvertingItems(), (std::vector<std::size_t>{0, 1, 2}));
        QVERIFY(FFolder->Write(QStringLiteral("go"), ""));
        QTRY_COMPARE_WITH_TIMEOUT(FDone.size(), std::size_t(1), 60000);
        QCOMPARE(Outputs(), (QStringList{"wait.mp4", "wait_2.mp4", "wait_2_2.mp4"}));
        QCOMPARE(Statuses(), (std::vector<std::int32_t>{isDone, isDone, isDone}));
    }

    // Stop with several items running: all of them end stopped and leave no
    // output, the rest never start, and the end comes once, as stopped.
    void stopEndsEveryRunningItem()
    {
        for (const char* name : {"slow1.avi", "slow2.avi", "c.avi", "d.avi"})
            Add(QLatin1String(name));
        FRunner->SetJobs(2);
        FRunner->Start(FCatalogue.get(), {0, 1, 2, 3});
        QCOMPARE(FRunner->ConvertingItems(), (std::vector<std::size_t>{0, 1}));
        QTRY_VERIFY_WITH_TIMEOUT(Log().size() == 2, 30000);
        FRunner->Stop();
        FRunner->Stop();
        QTRY_COMPARE_WITH_TIMEOUT(FDone.size(), std::size_t(1), 60000);
        QCOMPARE(FDone.front(), true);
        QCOMPARE(Statuses(), (std::vector<std::int32_t>{isStopped, isStopped, isWaiting, isWaiting}));
        QCOMPARE(FQueue->At(0).Data.FailReason, QStringLiteral("Stopped"));
        QCOMPARE(FStarted, (std::vector<std::size_t>{0, 1}));
        QCOMPARE(Outputs(), QStringList());
        QVERIFY(!FRunner->Running());
    }

    // A stop during the last items leaves none unstarted: the run ended as
    // a whole run does.
    void stopDuringTheLastItemsIsNoStoppedRun()
    {
        Add(QStringLiteral("a.avi"));
        Add(QStringLiteral("slow.avi"));
        FRunner->SetJobs(2);
        FRunner->Start(FCatalogue.get(), {0, 1});
        QTRY_COMPARE_WITH_TIMEOUT(FEnded.size(), std::size_t(1), 30000);
        FRunner->Stop();
        QTRY_COMPARE_WITH_TIMEOUT(FDone.size(), std::size_t(1), 60000);
        QCOMPARE(FDone.front(), false);
        QCOMPARE(Statuses(), (std::vector<std::int32_t>{isDone, isStopped}));
    }

    // An item passed over in its turn counts as ended and is not touched;
    // a run of no items ends at once.
    void skippedItemsAndEmptyRuns()
    {
        Add(QStringLiteral("a.avi"));
        Add(QStringLiteral("b.avi"));
        FRunner->OnTake = [](TObject*, std::size_t index, bool& skip) { skip = index == 0; };
        FRunner->Start(FCatalogue.get(), {0, 1});
        QTRY_COMPARE_WITH_TIMEOUT(FDone.size(), std::size_t(1), 60000);
        QCOMPARE(Statuses(), (std::vector<std::int32_t>{isWaiting, isDone}));
        QCOMPARE(FRunner->Ended(), std::size_t(2));

        FRunner->Start(FCatalogue.get(), {});
        QCOMPARE(FDone, (std::vector<bool>{false, false}));
        QVERIFY(!FRunner->Running());
    }

    // The run's part done weighs each item by its source's length; one whose
    // length is not known counts as the average of the others.
    void progressWeighsItemsByTheirLength()
    {
        const float lengths[] = {30, 10, -1, 20};
        for (float seconds : lengths) {
            Add(QStringLiteral("%1.avi").arg(FQueue->Count()));
            TMediaFacts& facts = FQueue->At(FQueue->Count() - 1).Data.Facts;
            if (seconds > 0) {
                facts.Probe = TMediaFacts::TProbe::Media;
                facts.Duration = seconds;
            }
        }
        std::vector<int> percents;
        FRunner->OnItemEnded = [&](TObject*, std::size_t, const TItemConversion&) { percents.push_back(FRunner->EndedPercent()); };
        FRunner->Start(FCatalogue.get(), {0, 1, 2, 3});
        QCOMPARE(FRunner->ReachablePercent(), 37); // 30 of 80
        QTRY_COMPARE_WITH_TIMEOUT(FDone.size(), std::size_t(1), 60000);
        QCOMPARE(percents, (std::vector<int>{37, 50, 75, 100}));
    }
};

QTEST_GUILESS_MAIN(TestQueueRunner)
#include "tst_queuerunner.moc"
