/*
 * Drives the global queue runner against a shell script that plays the encoder and picks its
 * behaviour from the source's name. Each test function, and each data row, gets its own program
 * folder, catalogue, tree, queue, view and runner from init, and cleanup takes them down in the
 * opposite direction. Items go into the queue, are read back through the tree, and the runner's
 * callbacks record percents, finished runs and ticks in the fields. Tests then compare these
 * records with the statuses, the files in convert/ and the arguments the script logged. The
 * sources under /in/ needn't exist, since the script looks only at their names.
 */
#include "core/commandManager.h"
#include "core/overwriteManager.h"
#include "engine/_consts.h"
#include "engine/command.h"
#include "platform/application.h"
#include "platform/messagebox.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {
// The fake encoder: what it does depends on the source's name. It logs its
// arguments, one per line, each run closed by "--", and creates its output.
const char FakeEncoder[]
    = "#!/bin/sh\n"
      "here=$(dirname \"$0\")\n"
      "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$here/../args.log\"\n"
      "echo -- >> \"$here/../args.log\"\n"
      "src=$2\n"
      "for out; do :; done\n"
      "case \"$src\" in\n"
      "  *exit3*) echo \"Unknown encoder 'libfoo'\"; exit 3 ;;\n"
      "  *progress*) echo '  Duration: 00:01:40.00, start: 0.000000, bitrate: 1 kb/s'; "
      "printf 'frame=  1 fps=0.0 q=0.0 size=0kB time=00:00:42.00 bitrate=N/A speed=1x\\r'; "
      "echo part > \"$out\"; echo $$ > \"$here/../sleeping.pid\"; exec sleep 600 ;;\n"
      "  *partial*) echo part > \"$out\"; exit 1 ;;\n"
      "  *nothing*) exit 0 ;;\n"
      "  *empty*) : > \"$out\"; exit 0 ;;\n"
      "  *diskfull*) echo part > \"$out\"; echo \"Error writing trailer of $out: No space left on device\"; exit 0 ;;\n"
      "  *sleep*) echo part > \"$out\"; echo $$ > \"$here/../sleeping.pid\"; exec sleep 600 ;;\n"
      "  *segv*) kill -SEGV $$ ;;\n"
      "  *chatty*) yes 'frame=  100 fps= 25 q=28.0 size=    1024kB time=00:00:04.00 bitrate=2097.2kbits/s' | tr '\\n' "
      "'\\r' | head -c 52428800 ;;\n"
      "esac\n"
      "echo converted > \"$out\"\n"
      "exit 0\n";

// Tests pick a profile by its position: 0 is Fake MP4, 1 is Fake AVI, and -1 or 2 are out of
// range. The first one's parameters hold both kinds of quotes, so that commandLineAndOutputNames
// can check how they are split.
const char Catalogue[]
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<profiles>\n"
      "  <profile><format>Fake MP4</format><params>-c:v copy -metadata \"title=a b\" -x 'c d'</params><ext>mp4</ext></profile>\n"
      "  <profile><format>Fake AVI</format><params>-f avi</params><ext>avi</ext></profile>\n"
      "</profiles>\n";

} // namespace

// The sources are never real media: a word such as "exit3", "sleep" or "partial" in the file name
// selects what the script does, and other names convert at once.
class TestCommand : public QObject
{
    Q_OBJECT

    std::unique_ptr<TProgramFolder> FFolder;
    // The view refers to both the tree and the queue, so it is made after them and destroyed
    // before them.
    std::unique_ptr<TVirtualStringTree> FTree;
    std::unique_ptr<TQueue> FQueue;
    std::unique_ptr<TQueueView> FView;
    // One percent per ended item, whatever its result; values within an item go to OnPosition
    // instead.
    std::vector<int> FProgress;
    // One entry per finished run, holding its stopped flag, so the size also counts the runs.
    std::vector<bool> FDone;
    int FTicks = 0;
    // Once set it stays set until the next init, so one check at the end of a test covers all
    // callbacks before it.
    bool FWrongSender = false;

    QString Folder() const { return FFolder->Path(); }

    // The item is appended to the queue, but the node comes from the tree, which the view keeps in
    // step with the queue.
    PVirtualNode AddItem(const QString& fileName, int format = 0, const QString& savePath = {})
    {
        TItemData data;
        data.FileName = fileName;
        data.FormatIndex = format;
        data.SavePath = savePath;
        FQueue->Append(data);
        return FTree->GetLast();
    }

    // The index must be that of an existing row; the node found for it is used without a check.
    TItemNodeData& Item(unsigned index) const { return *FTree->GetNodeData<TItemNodeData>(FTree->GetNodeAtIndex(index)); }

    std::vector<int> Statuses() const
    {
        std::vector<int> statuses;
        for (PVirtualNode node = FTree->GetFirst(); node; node = FTree->GetNext(node))
            statuses.push_back(FTree->GetNodeData<TItemNodeData>(node)->Status);
        return statuses;
    }

    // The argument lists the fake encoder was started with.
    std::vector<QStringList> Runs() const
    {
        // Starts with one open list. Each "--" closes it and opens the next, so the lines "-i",
        // "x", "--" leave a full list and an empty one, and the empty one is dropped at the end.
        // Blank lines are skipped, so an empty argument wouldn't show up here. Without a log the
        // result is empty.
        std::vector<QStringList> runs(1);
        QFile log(Folder() + QStringLiteral("args.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line == "--")
                runs.emplace_back();
            else if (!line.isEmpty())
                runs.back().push_back(QString::fromUtf8(line));
        }
        runs.pop_back();
        return runs;
    }

    // The count is taken before the start, so the function works for later runs as well as the
    // first. It gives false if no further run has ended within a minute.
    bool RunToEnd()
    {
        const std::size_t before = FDone.size();
        GCommand->StartQueue();
        return QTest::qWaitFor([&] { return FDone.size() > before; }, 60000);
    }

private Q_SLOTS:
    // Installed once for all test functions; unusableEncoderShowsABoxPerItem counts the boxes.
    void initTestCase() { InstallFailedStartBox(); }

    void init()
    {
        // The script and the catalogue are in place before the objects that work with them are
        // made.
        FFolder = std::make_unique<TProgramFolder>();
        QVERIFY(FFolder->WriteEncoder(FakeEncoder));
        QVERIFY(FFolder->WriteCatalogue(Catalogue));
        GCommandManager = new TCommandManager;
        FTree = std::make_unique<TVirtualStringTree>();
        FQueue = std::make_unique<TQueue>();
        FView = std::make_unique<TQueueView>(FTree.get(), *FQueue);
        GCommand = new TCommand(FTree.get());
        // Qt Test uses a single object of this class for all functions and rows, so the records of
        // the last one must be cleared.
        FProgress.clear();
        FDone.clear();
        FTicks = 0;
        FWrongSender = false;
        // The senders are compared with the runner's own process and timer objects, not with the
        // runner itself.
        GCommand->OnProgress = [this](TObject* sender, int percent) {
            FWrongSender |= sender != GCommand->Process;
            FProgress.push_back(percent);
        };
        GCommand->OnQueueDone = [this](TObject* sender, bool stopped) {
            FWrongSender |= sender != GCommand->Process;
            FDone.push_back(stopped);
        };
        GCommand->OnTick = [this](TObject* sender) {
            FWrongSender |= sender != GCommand->Timer.get();
            ++FTicks;
        };
    }

    void cleanup()
    {
        // The runner goes first, while the tree it was given still exists. In
        // destroyingTheRunnerKillsTheEncoder the pointer is already null here, and deleting null
        // does nothing.
        delete GCommand;
        GCommand = nullptr;
        FView.reset();
        FQueue.reset();
        FTree.reset();
        delete GCommandManager;
        GCommandManager = nullptr;
        FFolder.reset();
    }

    void runMarksEveryItem_data()
    {
        // Percents are ended items times 100 divided by all items, rounded down: with three items
        // 33, 66, 100, and with seven the fifth gives 500 / 7 = 71. Failed items count like the
        // others.
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<std::vector<int>>("percents");
        QTest::addColumn<std::vector<int>>("statuses");
        QTest::newRow("one item") << QStringList{"/in/a.avi"} << std::vector<int>{100} << std::vector<int>{isDone};
        QTest::newRow("three, the second fails") << QStringList{"/in/a.avi", "/in/exit3.avi", "/in/c.avi"} << std::vector<int>{33, 66, 100}
                                                 << std::vector<int>{isDone, isFailed, isDone};
        QTest::newRow("seven") << QStringList{"/in/1.avi", "/in/2.avi", "/in/3.avi", "/in/4.avi", "/in/5.avi", "/in/6.avi", "/in/7.avi"}
                               << std::vector<int>{14, 28, 42, 57, 71, 85, 100} << std::vector<int>(7, isDone);
        QTest::newRow("a crash fails the item only")
            << QStringList{"/in/segv.avi", "/in/b.avi"} << std::vector<int>{50, 100} << std::vector<int>{isFailed, isDone};
        // The script prints 52428800 bytes of status text ended by carriage returns, without a
        // line feed, before it writes its output. If nobody read the pipe, it would fill up and
        // the encoder would hang.
        QTest::newRow("50 MB of output") << QStringList{"/in/chatty.avi"} << std::vector<int>{100} << std::vector<int>{isDone};
    }

    void runMarksEveryItem()
    {
        QFETCH(QStringList, sources);
        QFETCH(std::vector<int>, percents);
        QFETCH(std::vector<int>, statuses);
        for (const QString& source : sources)
            AddItem(source);
        GCommand->StartQueue();
        // No event loop has run since the start, so these checks show that StartQueue itself marks
        // and selects the first item.
        QVERIFY(!GCommand->Idle);
        QCOMPARE(Item(0).Status, isConverting);
        QVERIFY(Item(0).Data.Running);
        QVERIFY(FTree->Selected(FTree->GetFirst()));
        QTRY_VERIFY_WITH_TIMEOUT(!FDone.empty(), 60000);
        // False means the run reached its end; failed items don't make it a stopped one.
        QCOMPARE(FDone, std::vector<bool>{false});
        QCOMPARE(FProgress, percents);
        QCOMPARE(Statuses(), statuses);
        // A finished run leaves the runner as it was before: first index, clock at 0, timer off,
        // and no marker on any row, failed ones included.
        QVERIFY(GCommand->Idle);
        QCOMPARE(GCommand->CurrentIndex, 0u);
        QCOMPARE(GCommand->ElapsedSeconds, 0);
        QVERIFY(!GCommand->Timer->Enabled());
        for (unsigned i = 0; i < FTree->TotalCount(); ++i) {
            QVERIFY(!Item(i).Data.Running);
            QCOMPARE(Item(i).Data.MarqueePos, 0u);
        }
        QVERIFY(!FWrongSender);
    }

    void commandLineAndOutputNames()
    {
        // Four names for four rules: a plain one, one with two dots that loses only its last
        // suffix, one without a suffix, and one with a leading dash, spaces, quotes and a letter
        // outside ASCII. The third also has a save path without a closing slash.
        AddItem(QStringLiteral("/in/talk.wmv"), 1);
        AddItem(QStringLiteral("/in/a.b.avi"), 0, Folder() + QStringLiteral("own/"));
        AddItem(QStringLiteral("/in/clip"), 0, Folder() + QStringLiteral("noslash"));
        AddItem(QStringLiteral("/in/-x: \"q\" 'ü'.avi"), 0);
        QVERIFY(RunToEnd());
        const QString convert = Folder() + QStringLiteral("convert/");
        const std::vector<QStringList> runs = Runs();
        // The encoder is started for all four, including the two whose folders don't exist.
        QCOMPARE(runs.size(), size_t(4));
        const QString encoder = Folder() + QStringLiteral("bin/ffmpeg");
        // The output is claimed before the encoder starts, which may then
        // write over that claim; a folder that takes no claim gets no -y.
        QCOMPARE(runs[0], (QStringList{"-i", "/in/talk.wmv", "-f", "avi", "-y", convert + "talk.avi"}));
        // The quotes of the catalogue are gone and "title=a b" and "c d" each arrive as one
        // argument.
        QCOMPARE(
            runs[1], (QStringList{"-i", "/in/a.b.avi", "-c:v", "copy", "-metadata", "title=a b", "-x", "c d", Folder() + "own/a.b.mp4"}));
        // The missing slash between folder and name has been added.
        QCOMPARE(runs[2].last(), Folder() + QStringLiteral("noslash/clip.mp4"));
        QCOMPARE(runs[3].last(), convert + QStringLiteral("-x: \"q\" 'ü'.mp4"));
        // This is the text form of the last item's command: quotes inside the names aren't escaped
        // and the parameters look as they do in the catalogue. The list the encoder really
        // received is the one checked through Runs().
        QCOMPARE(GCommand->Process->CommandLine,
            QString("\"" + encoder + "\" -i \"/in/-x: \"q\" 'ü'.avi\" -c:v copy -metadata \"title=a b\" -x 'c d' -y \"" + convert
                + "-x: \"q\" 'ü'.mp4\""));
        QCOMPARE(GCommand->EncoderPath, encoder);
        // Folders that do not exist are not made: those items fail.
        QCOMPARE(Statuses(), (std::vector<int>{isDone, isFailed, isFailed, isDone}));
    }

    void existingOutputsAreKept()
    {
        // The same finished item is converted again by each run. A taken name gets "_2" added, and
        // again if that is taken too, so the third output is a_2_2.mp4 and not a_3.mp4.
        AddItem(QStringLiteral("/in/a.avi"));
        for (int run = 0; run < 3; ++run)
            QVERIFY(RunToEnd());
        const QStringList outputs = QDir(Folder() + QStringLiteral("convert")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(outputs, (QStringList{"a.mp4", "a_2.mp4", "a_2_2.mp4"}));
    }

    void outputDecidesTheResult_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("status");
        // Given without the "_2" it ends up with; empty means that the item leaves nothing behind.
        QTest::addColumn<QString>("output"); // what the convert folder holds afterwards
        QTest::addColumn<QString>("reason"); // the start of the row's reason
        QTest::newRow("converted") << "/in/a.avi" << isDone << "a.mp4"
                                   << "";
        QTest::newRow("exit 0, nothing written") << "/in/nothing.avi" << isFailed << ""
                                                 << "output missing or empty";
        QTest::newRow("exit 0, empty output") << "/in/empty.avi" << isFailed << ""
                                              << "output missing or empty";
        // The script leaves a file with content and exits with 0, so only the message it printed
        // can reveal the failure.
        QTest::newRow("exit 0, write failure reported") << "/in/diskfull.avi" << isFailed << ""
                                                        << "Error writing trailer of /";
        // This script prints nothing, so the reason falls back to the exit code. In the next row a
        // message was printed, and it is used instead of code 3.
        QTest::newRow("failed with a fragment") << "/in/partial.avi" << isFailed << ""
                                                << "the encoder ended with code 1";
        QTest::newRow("failed before writing") << "/in/exit3.avi" << isFailed << ""
                                               << "Unknown encoder 'libfoo'";
        QTest::newRow("crashed") << "/in/segv.avi" << isFailed << ""
                                 << "the encoder crashed (signal 11, segmentation fault)";
    }

    void outputDecidesTheResult()
    {
        QFETCH(QString, source);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, reason);
        // A file of the output's name was there first: it is never touched.
        const QString convert = Folder() + QStringLiteral("convert/");
        // Takes the name the item would get, as convert/a.mp4 for /in/a.avi, so that a successful
        // output has to go to a_2.mp4.
        const QString earlier = convert + QFileInfo(source).completeBaseName() + QStringLiteral(".mp4");
        QVERIFY(FFolder->Write(QStringLiteral("convert/") + QFileInfo(earlier).fileName(), "earlier"));
        AddItem(source);
        QVERIFY(RunToEnd());
        QCOMPARE(Statuses(), std::vector<int>{status});
        const QString failReason = Item(0).Data.FailReason;
        // An empty reason needs its own branch, since any text starts with the empty string. Only
        // the start is compared because a reason can go on with the folder's path.
        QVERIFY2(reason.isEmpty() ? failReason.isEmpty() : failReason.startsWith(reason), qPrintable(failReason));
        // The earlier file is in the list for every row, so a failed item may leave that file and
        // no other.
        QStringList expected{QFileInfo(earlier).fileName()};
        if (!output.isEmpty())
            expected.push_back(QFileInfo(output).completeBaseName() + QStringLiteral("_2.mp4"));
        QCOMPARE(QDir(convert).entryList(QDir::Files, QDir::Name), expected);
        QFile first(earlier);
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("earlier"));
    }

    void progressMovesTheBarDuringAnItem()
    {
        // Filled by OnPosition, which reports movement within an item, whereas FProgress gets a
        // value only when an item ends.
        std::vector<int> positions;
        GCommand->OnPosition = [&](TObject* sender, int position) {
            FWrongSender |= sender != GCommand->Process;
            positions.push_back(position);
        };
        AddItem(QStringLiteral("/in/b.avi"));
        AddItem(QStringLiteral("/in/progress.avi"));
        // For the second source the script prints a duration of 1:40, which is 100 seconds, and a
        // time of 42 seconds, so the item stands at 0.42 and the run at (1 + 0.42) / 2 = 0.71. The
        // time line ends in a carriage return only, so it must be read without waiting for a line
        // feed.
        GCommand->StartQueue();
        // 42 % of the second of two items: 50 + 21.
        QTRY_COMPARE(positions, std::vector<int>{71});
        // Just the first item's end so far; the position above didn't add a percent.
        QCOMPARE(FProgress, std::vector<int>{50});
        QCOMPARE(GCommand->ItemFraction(), 0.42);
        QCOMPARE(GCommand->RunFraction(), 0.71);
        GCommand->StopQueue();
        QTRY_COMPARE(FDone.size(), size_t(1));
        // An item's end gives the whole-item value, as without progress lines.
        QCOMPARE(FProgress, (std::vector<int>{50, 100}));
        QCOMPARE(Item(1).Data.FailReason, QStringLiteral("Stopped"));
        QVERIFY(Item(0).Data.FailReason.isEmpty());
        // With no item under way the fraction is -1, outside the range of 0 to 1.
        QCOMPARE(GCommand->ItemFraction(), -1.0);
        QVERIFY(!FWrongSender);
    }

    void stopDuringTheFirstItem()
    {
        AddItem(QStringLiteral("/in/sleep.avi"));
        AddItem(QStringLiteral("/in/b.avi"));
        AddItem(QStringLiteral("/in/c.avi"));
        GCommand->StartQueue();
        // The script writes its fragment before the pid file, so once this file exists there is an
        // output for the stop to remove.
        QTRY_VERIFY(QFile::exists(Folder() + QStringLiteral("sleeping.pid")));
        // The second call comes while the first is still taking effect and must not end the run
        // twice.
        GCommand->StopQueue();
        GCommand->StopQueue();
        // Edits stay refused until the run has ended.
        QVERIFY(!GCommand->Idle);
        QTRY_COMPARE(FDone.size(), size_t(1));
        // True because items were left unconverted. The stopped item still counts as ended, giving
        // 100 / 3 = 33, while the other two stay waiting.
        QCOMPARE(FDone[0], true);
        QCOMPARE(FProgress, std::vector<int>{33});
        QCOMPARE(Statuses(), (std::vector<int>{isStopped, isWaiting, isWaiting}));
        QVERIFY(GCommand->Idle);
        QCOMPARE(GCommand->CurrentIndex, 0u);
        QCOMPARE(GCommand->ElapsedSeconds, 0);
        // Shows that the encoder was never started for the second and third items.
        QCOMPARE(Runs().size(), size_t(1));
        // The stopped item's fragment is gone.
        QCOMPARE(QDir(Folder() + QStringLiteral("convert")).entryList(QDir::Files), QStringList());
    }

    void stopDuringTheLastItem()
    {
        AddItem(QStringLiteral("/in/a.avi"));
        AddItem(QStringLiteral("/in/sleep.avi"));
        GCommand->StartQueue();
        QTRY_VERIFY(QFile::exists(Folder() + QStringLiteral("sleeping.pid")));
        QCOMPARE(GCommand->CurrentIndex, 1u);
        GCommand->StopQueue();
        QTRY_COMPARE(FDone.size(), size_t(1));
        // Stopping the last item leaves nothing unstarted, so the run counts as complete and only
        // the item's status tells of the stop.
        QCOMPARE(FDone[0], false);
        QCOMPARE(FProgress, (std::vector<int>{50, 100}));
        QCOMPARE(Statuses(), (std::vector<int>{isDone, isStopped}));
    }

    void stopWhileIdleDoesNothing()
    {
        AddItem(QStringLiteral("/in/a.avi"));
        // A stop without a run must not be remembered, or the next run would end as stopped.
        GCommand->StopQueue();
        WaitForNothingMore();
        QVERIFY(FDone.empty());
        QVERIFY(GCommand->Idle);
        // A run after it is not taken for stopped.
        QVERIFY(RunToEnd());
        QCOMPARE(FDone, std::vector<bool>{false});
    }

    void markerAndClock()
    {
        AddItem(QStringLiteral("/in/sleep.avi"));
        GCommand->StartQueue();
        QVERIFY(GCommand->Timer->Enabled());
        QCOMPARE(GCommand->Timer->Interval(), 1000);
        // With the real timer off, the number of ticks is exactly the number of calls made here.
        GCommand->Timer->SetEnabled(false); // ticks are driven below
        for (int i = 0; i < 80; ++i)
            GCommand->TimerTick(GCommand->Timer.get());
        // The marker's position isn't a plain count of ticks: after 80 it is at 5, while the clock
        // has gone on to 80.
        QCOMPARE(Item(0).Data.MarqueePos, 5u);
        QCOMPARE(GCommand->ElapsedSeconds, 80);
        QCOMPARE(FTicks, 80);
        QTRY_VERIFY(QFile::exists(Folder() + QStringLiteral("sleeping.pid")));
        GCommand->StopQueue();
        QTRY_COMPARE(FDone.size(), size_t(1));
        QCOMPARE(Item(0).Data.MarqueePos, 0u);
        QVERIFY(!Item(0).Data.Running);
        QCOMPARE(GCommand->ElapsedSeconds, 0);
        // A second run starts at the first item and counts from 0.
        QFile::remove(Folder() + QStringLiteral("sleeping.pid"));
        // The old pid file was removed so that it can't be taken for one from this run. The script
        // sleeps again, and this run is still going when the test ends; deleting the runner in
        // cleanup ends it.
        GCommand->StartQueue();
        QCOMPARE(GCommand->CurrentIndex, 0u);
        QCOMPARE(Item(0).Status, isConverting);
        GCommand->TimerTick(GCommand->Timer.get());
        QCOMPARE(GCommand->ElapsedSeconds, 1);
        QCOMPARE(Item(0).Data.MarqueePos, 1u);
        QVERIFY(!FWrongSender);
    }

    void unusableEncoderShowsABoxPerItem_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text"); // "@" stands for the program folder
        // A missing encoder is reported with the whole command line of the item, one without
        // execute permission with its path alone.
        QTest::newRow("missing") << false << "\"@bin/ffmpeg\" -i \"/in/b.avi\" -f avi -y \"@convert/b.avi\" doesn't exist.";
        QTest::newRow("not executable") << true << "@bin/ffmpeg is not executable.";
    }

    void unusableEncoderShowsABoxPerItem()
    {
        QFETCH(bool, present);
        QFETCH(QString, text);
        const QString encoder = Folder() + QStringLiteral("bin/ffmpeg");
        // Either takes away the execute permission or removes the file, so the start fails in two
        // different ways.
        QVERIFY(present ? QFile::setPermissions(encoder, QFile::ReadOwner | QFile::WriteOwner) : QFile::remove(encoder));
        // Records each box in Calls, so that the test can count them and read their texts.
        TMessageBoxSeam seam;
        AddItem(QStringLiteral("/in/a.avi"), 1);
        AddItem(QStringLiteral("/in/b.avi"), 1);
        AddItem(QStringLiteral("/in/c.avi"), 1);
        QVERIFY(RunToEnd());
        // Even with every item failing, the run goes through to its end and isn't marked as
        // stopped.
        QCOMPARE(FDone, std::vector<bool>{false});
        QCOMPARE(Statuses(), (std::vector<int>{isFailed, isFailed, isFailed}));
        QCOMPARE(seam.Calls.size(), size_t(3));
        // The second box is the one compared, because the missing encoder's text has to name
        // b.avi, the item it belongs to.
        QCOMPARE(seam.Calls[1].Text, text.replace(QLatin1Char('@'), Folder()));
        QCOMPARE(seam.Calls[1].Caption, ApplicationTitle());
        QCOMPARE(seam.Calls[1].Flags, unsigned(MB_OK | MB_ICONSTOP));
    }

    void unknownProfileFailsTheItemOnly()
    {
        // The catalogue has two profiles, so -1 lies below and 2 just above the valid indexes 0
        // and 1.
        TMessageBoxSeam seam;
        AddItem(QStringLiteral("/in/a.avi"), -1);
        AddItem(QStringLiteral("/in/b.avi"), 2);
        AddItem(QStringLiteral("/in/c.avi"), 0);
        QVERIFY(RunToEnd());
        QCOMPARE(Statuses(), (std::vector<int>{isFailed, isFailed, isDone}));
        QCOMPARE(FProgress, (std::vector<int>{33, 66, 100}));
        // Only the third item reached the encoder. The other two failed earlier, yet each of them
        // moved the progress.
        QCOMPARE(Runs().size(), size_t(1));
        QVERIFY(seam.Calls.empty());
    }

    void startNeedsAnIdleRunnerAndItems()
    {
        // The queue is still empty, so the runner stays idle.
        GCommand->StartQueue();
        QVERIFY(GCommand->Idle);
        AddItem(QStringLiteral("/in/sleep.avi"));
        GCommand->StartQueue();
        QTRY_VERIFY(QFile::exists(Folder() + QStringLiteral("sleeping.pid")));
        // A start during a run is ignored: after the stop there is one finished run and one logged
        // encoder start.
        GCommand->StartQueue();
        GCommand->StopQueue();
        QTRY_COMPARE(FDone.size(), size_t(1));
        QCOMPARE(Runs().size(), size_t(1));
    }

    void destroyingTheRunnerKillsTheEncoder()
    {
        AddItem(QStringLiteral("/in/sleep.avi"));
        GCommand->StartQueue();
        const QString pidFile = Folder() + QStringLiteral("sleeping.pid");
        // The shell creates the pid file before it writes the number, so the size is checked as
        // well. The script then turns into sleep through exec, which keeps the same process
        // number.
        QTRY_VERIFY(QFile::exists(pidFile) && QFileInfo(pidFile).size() > 0);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString pid = QString::fromLatin1(file.readAll().trimmed());
        const QString fragment = Folder() + QStringLiteral("convert/sleep.mp4");
        QVERIFY(QFile::exists(fragment));
        delete GCommand;
        // Cleared at once, because cleanup deletes this pointer again.
        GCommand = nullptr;
        QVERIFY(!GOverwriteManager);
        QVERIFY(!QFile::exists(fragment));
        WaitForNothingMore();
        // The deleted runner reports neither progress nor an end, even after events have had time
        // to arrive.
        QVERIFY(FDone.empty());
        QVERIFY(FProgress.empty());
        // A killed process keeps its entry in /proc until its parent has collected it, so a
        // missing entry shows that the encoder was both ended and waited for.
        QVERIFY(!QFile::exists(QStringLiteral("/proc/") + pid));
    }
};

QTEST_MAIN(TestCommand)
#include "tst_command.moc"
