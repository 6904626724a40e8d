/*
 * Drives the main window through its handlers, buttons, labels, menus and drops, and checks the
 * list, the counter, the message boxes and the conversion run that result. A shell script stands
 * in for the encoder: it logs what it was started with and, by the item's name, converts, fails or
 * keeps running. Message boxes, file dialogs, modal forms and the browser are reached through seam
 * objects that record calls and give prepared answers, so a seam must exist before the action that
 * needs it. The window is built anew for each test and each data row, while the folder with its
 * files lasts for the whole program. Runs go on in the event loop, so their results are polled
 * for.
 */
#include "app/mainForm.h"
#include "app/uihook.h"
#include "controls/FSProgressBar.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/imagebutton.h"
#include "controls/menuDraw.h"
#include "core/commandManager.h"
#include "core/settings.h"
#include "engine/command.h"
#include "list/addForm.h"
#include "list/itemManager.h"
#include "list/saveManager.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/label.h"
#include "platform/messagebox.h"
#include "support/fixtures.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A caption label shows by its colour whether its button can be used: blue for enabled, grey for
// disabled. The two state checks below compare these colours together with the buttons.
constexpr TColor CaptionBlue = RGB(21, 66, 139);
constexpr TColor CaptionGrey = RGB(141, 141, 141);

// Signal 0 sends nothing and only asks whether the process exists. That also succeeds for an ended
// child waiting to be reaped, so the state in /proc has the last word.
bool Alive(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    // A child that has ended but is not reaped yet counts as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process can vanish between the two checks; a stat file that no longer opens therefore
    // means gone, not an error.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state letter follows the program's name in brackets: "4711 (sleep) S ..." is alive,
    // "4711 (sleep) Z ..." has ended. Looking for the bracket as well keeps a Z elsewhere in the
    // line from counting.
    return !stat.readAll().contains(") Z ");
}
} // namespace

class TestUIHook : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    // Held by pointer so that a test can end the window midway. Assigning a new window over a
    // living one would build the second before the first is destroyed, and both would deal with
    // the same globals; reset it first.
    std::unique_ptr<TmainDlg> FForm;

    // Dereferences the window, as the state and counter helpers below do, so none of them may be
    // called between a reset of FForm and the next window.
    TVirtualStringTree* Tree() const { return FForm->VirtualStringTree1; }
    // Gets one line for each slow item started. The script appends, so the number of line ends is
    // the number of slow items that have run since init removed the file.
    QString PidFile() const { return FFolder.FilePath(QStringLiteral("pids")); }

    // The shell creates the file before it writes the number: a slow item has
    // started once its whole line is there.
    bool SlowItemStarted() const { return ReadFile(QStringLiteral("pids")).endsWith('\n'); }

    // Items whose name holds "slow" keep the fake encoder running until it is
    // killed; items whose name holds "bad" fail.
    void AddItems(const QStringList& names)
    {
        // The check inside returns from this helper alone. If a file cannot be written, the test
        // is marked as failed but goes on with a shorter list.
        for (const QString& name : names) {
            TItemData item;
            item.FileName = FFolder.FilePath(name);
            // The check before a run refuses a source that is missing.
            QVERIFY(FFolder.Write(name, "SOURCE"));
            // Puts the row straight into the tree, without the Add Files dialog, so tests of a run
            // need no dialog seams.
            MakeItemNode(Tree(), item);
        }
    }

    void ShowForm()
    {
        // Mouse clicks need a window that is really on the screen. Tests that call a handler
        // directly can leave it hidden.
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    }

    bool IsIdleState() const
    {
        // Checks all three buttons and all three captions. This is not the opposite of the busy
        // check: a window switched over halfway, say with Stop grey but still enabled, fails both.
        return FForm->btnAdd->Enabled() && FForm->btnConvert->Enabled() && !FForm->btnStop->Enabled()
            && FForm->lbAdd->Font().Color == CaptionBlue && FForm->lbConvert->Font().Color == CaptionBlue
            && FForm->lbStop->Font().Color == CaptionGrey;
    }

    bool IsBusyState() const
    {
        // Holds from the click on Convert until the runner has ended, which includes the time
        // after Stop while the encoder is still going down.
        return !FForm->btnAdd->Enabled() && !FForm->btnConvert->Enabled() && FForm->btnStop->Enabled()
            && FForm->lbAdd->Font().Color == CaptionGrey && FForm->lbConvert->Font().Color == CaptionGrey
            && FForm->lbStop->Font().Color == CaptionBlue;
    }

    QString Counter() const { return FForm->lbCount->Caption(); }

    QByteArray ReadFile(const QString& name) const
    {
        // A file that is missing reads as empty. That lets a test poll for the process numbers
        // before the script has made the file, and lets an absent log stand for "nothing was
        // started".
        QFile file(FFolder.FilePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Like the other helpers with a check, a failure here ends the helper and not the calling
    // test.
    void WriteCatalogue(const QByteArray& text) { QVERIFY(FFolder.WriteCatalogue(text)); }

private Q_SLOTS:
    void initTestCase()
    {
        // The script takes its second argument for the source and its last for the output: the
        // empty loop leaves the last argument in "out". From "/tmp/x/slow.avi" it logs "slow.avi".
        // The slow branch writes the shell's own process number and then uses exec, so sleep takes
        // over that number; without exec, killing the number would leave a separate sleep running.
        // A name holding both words counts as slow, as that pattern stands first.
        QVERIFY(FFolder.WriteEncoder("#!/bin/sh\necho \"${2##*/}\" >> '" + FFolder.FilePath(QStringLiteral("started")).toLocal8Bit()
            + "'\ncase \"${2##*/}\" in *slow*) echo $$ >> '" + PidFile().toLocal8Bit()
            + "'; exec sleep 60;; *bad*) exit 1;; esac\nfor out; do :; done\necho converted > \"$out\"\nexit 0\n"));
    }

    // Runs before each data row too. The log named "started" is not removed here, so a test that
    // reads it has to clear it itself.
    void init()
    {
        // The catalogue has to be in place before the window, because the window reads it while it
        // is being built. Copying it again also undoes what a catalogue test wrote.
        QVERIFY(FFolder.CopyShippedCatalogue());
        QFile::remove(PidFile());
        FForm = std::make_unique<TmainDlg>();
        // There is no controller when the catalogue was rejected. Failing here keeps the test from
        // running into a null pointer.
        QVERIFY(FForm->UIHook());
    }

    // Runs after a failed test as well. Destroying the window ends an encoder that is still
    // running, so a slow item does not stay behind for its 60 seconds. A window that the test has
    // already ended is no problem, as resetting an empty pointer does nothing.
    void cleanup() { FForm.reset(); }

    void singletonsLiveAsLongAsTheController()
    {
        QVERIFY(GCommandManager && GItemManager && GMenuDraw && GTreeManager && GCommand && GSaveManager);
        // The globals must belong to this very window, so addresses are compared: the menu and the
        // tree have to be the ones of the form just built.
        QCOMPARE(GMenuDraw->Menu(), &FForm->PopupMenu1);
        QCOMPARE(GTreeManager->Tree, Tree());
        QCOMPARE(GSaveManager->Tree, Tree());
        QVERIFY(IsIdleState());
        // The text a new window starts with has no comma after "files"; once the counter is
        // rewritten it has one, as in "0 files, finished 0 of 0" after Clear. The difference tells
        // an untouched counter from a rewritten one.
        QCOMPARE(Counter(), QStringLiteral("0 files finished 0 of 0"));
        FForm.reset();
        QVERIFY(!GCommandManager && !GItemManager && !GMenuDraw && !GTreeManager && !GCommand && !GSaveManager);
    }

    // A catalogue with which nothing could be converted is told at start,
    // once; a usable one says nothing.
    void unusableCatalogueIsToldAtStart_data()
    {
        QTest::addColumn<QByteArray>("catalogue"); // "-": none, "/": a folder
        QTest::addColumn<QString>("problem"); // empty: none
        // An empty catalogue text leaves the shipped one that init has copied.
        QTest::newRow("usable") << QByteArray() << QString();
        QTest::newRow("missing") << QByteArray("-") << "is missing: no item can be converted.";
        QTest::newRow("a folder") << QByteArray("/") << "is a folder, not a file: no item can be converted.";
        // Well-formed XML without any format. The controller is still made and gives this warning
        // when asked, unlike the broken XML of the next test, which leaves the window without a
        // controller.
        QTest::newRow("no formats") << QByteArray("<profiles/>") << "holds no formats: no item can be converted.";
    }

    void unusableCatalogueIsToldAtStart()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QString, problem);
        // The window that init made has read the good catalogue; it has to go before the file is
        // changed and a second window is built.
        FForm.reset();
        const QString path = FFolder.FilePath(QStringLiteral("command"));
        // The folder row removes the file as well, since no folder can be made under a name that a
        // file holds.
        if (catalogue == "-" || catalogue == "/")
            QVERIFY(QFile::remove(path));
        else if (!catalogue.isEmpty())
            WriteCatalogue(catalogue);
        if (catalogue == "/")
            QVERIFY(QDir().mkpath(path));
        // In place before the window is built, so a box shown during construction would be counted
        // along with the warning.
        TMessageBoxSeam boxes;
        FForm = std::make_unique<TmainDlg>();
        FForm->UIHook()->WarnAboutCatalogue();
        // Removes the folder of the "/" row, which would be in the way when init copies the
        // catalogue again. It stands before the comparisons because a failed one returns at once.
        // In the other rows there is no folder of that name and nothing happens.
        QDir(path).removeRecursively();
        QCOMPARE(boxes.Calls.size(), size_t(problem.isEmpty() ? 0 : 1));
        if (problem.isEmpty())
            return;
        QCOMPARE(boxes.Calls[0].Text, QStringLiteral("The format catalogue \"%1\" ").arg(path) + problem);
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    }

    void rejectedCatalogueOpensTheWindowWithNothingBound()
    {
        FForm.reset();
        // Neither element is closed, so parsing fails, and the box has to come from the window's
        // constructor.
        WriteCatalogue("<profiles><profile>");
        TMessageBoxSeam boxes;
        FForm = std::make_unique<TmainDlg>();
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONERROR));
        const QString named
            = QStringLiteral("Cannot read the format catalogue \"%1\": Invalid XML document: ").arg(FFolder.FilePath("command"));
        QVERIFY2(boxes.Calls[0].Text.startsWith(named), qPrintable(boxes.Calls[0].Text));
        QVERIFY(!FForm->UIHook());
        QVERIFY(!GCommandManager && !GItemManager && !GMenuDraw && !GTreeManager && !GCommand && !GSaveManager);
        // Without a controller the handlers stay unset, so a click leads nowhere instead of into a
        // missing object.
        QVERIFY(!FForm->btnAdd->OnClick && !FForm->btnConvert->OnClick && !FForm->btnImport->OnClick);
        QVERIFY(!FForm->lbAdd->OnMouseUp && !FForm->pmiDelete->OnClick && !Tree()->OnGetPopupMenu);
        FForm.reset(); // closes normally
        QCOMPARE(boxes.Calls.size(), size_t(1));
    }

    void convertWithAnEmptyListChangesNothing()
    {
        // The handlers are called with no sender here and in other tests, so they must work
        // without one.
        FForm->UIHook()->ConvertClick(nullptr);
        QVERIFY(IsIdleState());
        QVERIFY(GCommand->Idle);
    }

    void runEndsWithAnHonestMessage_data()
    {
        // Failed and stopped items count as finished, so a run that reaches its end shows all of
        // them and 100 percent. The message names the converted number even when it is 0, but
        // failed and stopped items only when there are some.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("stop"); // once the slow item runs
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("progress");
        QTest::newRow("all converted") << QStringList{"a.avi", "b.avi"} << false << "Congratulations, works done!"
                                       << "2 files, finished 2 of 2" << 100;
        QTest::newRow("some failed") << QStringList{"a.avi", "bad1.avi", "b.avi", "bad2.avi", "c.avi"} << false
                                     << "Works done: 3 converted, 2 failed."
                                     << "5 files, finished 5 of 5" << 100;
        QTest::newRow("all failed") << QStringList{"bad.avi"} << false << "Works done: 0 converted, 1 failed."
                                    << "1 files, finished 1 of 1" << 100;
        // The stopped item is counted, the two behind it are not: 1 of 3, and 100 * 1 / 3 cut to
        // 33. As the run did not reach its last item, no box follows.
        QTest::newRow("stopped before the last item")
            << QStringList{"slow.avi", "b.avi", "c.avi"} << true << QString() << "3 files, finished 1 of 3" << 33;
        // The run reaches its end; the stopped item was not converted.
        QTest::newRow("failed, then stopped during the last item")
            << QStringList{"bad.avi", "a.avi", "slow.avi"} << true << "Works done: 1 converted, 1 failed, 1 stopped."
            << "3 files, finished 3 of 3" << 100;
        QTest::newRow("stopped during the last item") << QStringList{"a.avi", "slow.avi"} << true << "Works done: 1 converted, 1 stopped."
                                                      << "2 files, finished 2 of 2" << 100;
    }

    void runEndsWithAnHonestMessage()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, stop);
        QFETCH(QString, message);
        QFETCH(QString, counter);
        QFETCH(int, progress);
        AddItems(names);
        TMessageBoxSeam boxes;
        FForm->btnConvert->OnClick(FForm->btnConvert);
        // Must hold as soon as the click returns, before any event is handled. Otherwise a second
        // click could find Convert still enabled.
        QVERIFY(IsBusyState());
        if (stop) {
            // Stopping earlier could hit an item before the slow one. With "bad.avi", "a.avi",
            // "slow.avi" the run would then end short of 3 of 3.
            QTRY_VERIFY(SlowItemStarted());
            FForm->UIHook()->StopClick(nullptr);
            // The buttons wait for the runner's end.
            QVERIFY(IsBusyState());
        }
        QTRY_VERIFY(IsIdleState());
        // The box may come after the buttons have changed, and a second one would be wrong, so the
        // boxes are counted after a further wait.
        WaitForNothingMore();
        QCOMPARE(boxes.Calls.size(), size_t(message.isEmpty() ? 0 : 1));
        if (!message.isEmpty()) {
            QCOMPARE(boxes.Calls[0].Text, message);
            QCOMPARE(boxes.Calls[0].Caption, QStringLiteral("Zavo Clipmill"));
            QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONINFORMATION));
        }
        QCOMPARE(Counter(), counter);
        QCOMPARE(FForm->ProgressBar1->Position(), progress);
    }

    // Two at once: both first rows convert, each with its status picture and
    // moving marker; a failure stops neither; the end box comes once, and
    // Stop ends every running item.
    void twoFilesAtOnce_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("counter");
        QTest::addColumn<std::vector<int>>("statuses");
        // The two slow items are killed from outside, which counts as a failure and not as a stop.
        // With "bad.avi" that makes 3 failed, and "d.avi" is the one converted.
        QTest::newRow("to the end") << QStringList{"slow1.avi", "slow2.avi", "bad.avi", "d.avi"} << false
                                    << "Works done: 1 converted, 3 failed."
                                    << "4 files, finished 4 of 4" << std::vector<int>{isFailed, isFailed, isFailed, isDone};
        // Both running items are stopped and counted, giving 2 of 3. The third was never started
        // and keeps its waiting status.
        QTest::newRow("stopped") << QStringList{"slow1.avi", "slow2.avi", "c.avi"} << true << QString() << "3 files, finished 2 of 3"
                                 << std::vector<int>{isStopped, isStopped, isWaiting};
    }

    void twoFilesAtOnce()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, stop);
        QFETCH(QString, message);
        QFETCH(QString, counter);
        QFETCH(std::vector<int>, statuses);
        AddItems(names);
        SetJobsForThisStart(2);
        TMessageBoxSeam boxes;
        FForm->btnConvert->OnClick(FForm->btnConvert);
        // The number of jobs is read when the run starts, so it can be taken back right away.
        // Doing so before the first check keeps a failure from leaving two jobs set for later
        // tests.
        SetJobsForThisStart(0);
        // A slow item does not end by itself within the time waited here, so two lines mean that
        // both are running at the same moment.
        QTRY_COMPARE(ReadFile(QStringLiteral("pids")).count('\n'), 2);
        const auto item = [this](unsigned i) { return Tree()->GetNodeData<TItemNodeData>(Tree()->GetNodeAtIndex(i)); };
        for (unsigned i = 0; i < 2; ++i) {
            QCOMPARE(item(i)->Status, isConverting);
            QVERIFY(item(i)->Data.Running);
            QVERIFY(GCommand->Converting(Tree()->GetNodeAtIndex(i)));
        }
        // Both places are taken, so the third row must not have begun.
        QCOMPARE(item(2)->Status, isWaiting);
        // The tick is called by hand rather than waited for. One tick has to move the marker of
        // both running items.
        GCommand->TimerTick(GCommand->Timer.get());
        QCOMPARE(item(0)->Data.MarqueePos, 1u);
        QCOMPARE(item(1)->Data.MarqueePos, 1u);
        // Splitting at line ends leaves an empty part after the last one. It has to be skipped: it
        // would turn into 0, and a signal to process 0 goes to the sender's whole process group,
        // this test included.
        if (stop) {
            FForm->UIHook()->StopClick(nullptr);
        } else {
            // The slow items are ended from outside: the others go on.
            for (const QByteArray& pid : ReadFile(QStringLiteral("pids")).split('\n'))
                if (!pid.isEmpty())
                    ::kill(pid.toInt(), SIGKILL);
        }
        QTRY_VERIFY_WITH_TIMEOUT(IsIdleState(), 30000);
        WaitForNothingMore();
        QCOMPARE(boxes.Calls.size(), size_t(message.isEmpty() ? 0 : 1));
        if (!message.isEmpty())
            QCOMPARE(boxes.Calls[0].Text, message);
        QCOMPARE(Counter(), counter);
        for (unsigned i = 0; i < names.size(); ++i) {
            QCOMPARE(item(i)->Status, statuses[i]);
            QVERIFY(!item(i)->Data.Running);
        }
        // The buttons being idle does not show that the encoders are gone, so each recorded
        // process is looked up. This polls, because an ended process may take a moment to
        // disappear.
        for (const QByteArray& pid : ReadFile(QStringLiteral("pids")).split('\n'))
            if (!pid.isEmpty())
                QTRY_VERIFY(!Alive(pid.toInt()));
    }

    // With items done, Convert asks whether to convert only the others: Yes
    // converts those, in order, and counts only them; No converts all; Cancel
    // nothing.
    void convertAsksToSkipWhatIsDone_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QList<int>>("progress");
        const QStringList all{"a.avi", "bad1.avi", "b.avi", "bad2.avi", "c.avi"};
        // The list holds 5 files but the run has 2, so the counter reads "finished 2 of 2" and the
        // percentages are taken from the 2: 50, then 100. With No all 5 run, in steps of 20.
        // Cancel leaves the counter of the first run.
        QTest::newRow("yes") << int(IDYES) << QStringList{"bad1.avi", "bad2.avi"} << "5 files, finished 2 of 2" << QList<int>{50, 100};
        QTest::newRow("no") << int(IDNO) << all << "5 files, finished 5 of 5" << QList<int>{20, 40, 60, 80, 100};
        QTest::newRow("cancel") << int(IDCANCEL) << QStringList() << "5 files, finished 5 of 5" << QList<int>();
    }

    void convertAsksToSkipWhatIsDone()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, started);
        QFETCH(QString, counter);
        QFETCH(QList<int>, progress);
        AddItems({"a.avi", "bad1.avi", "b.avi", "bad2.avi", "c.avi"});
        {
            // The first run sets up the mixture: a, b and c are done, the two bad ones failed. The
            // braces end this seam before the one with the row's answer is made.
            TMessageBoxSeam boxes;
            FForm->UIHook()->ConvertClick(nullptr);
            QTRY_VERIFY(IsIdleState());
            QCOMPARE(boxes.Calls.size(), size_t(1)); // only the end of the run
        }
        const QString log = FFolder.FilePath(QStringLiteral("started"));
        // The log already holds the five names of the first run, and files last from test to test.
        // Without this the comparison would see them too.
        QFile::remove(log);
        QList<int> percents;
        // Takes the place of the controller's handler, so it passes each value on; otherwise the
        // counter and the bar would stand still.
        GCommand->OnProgress = [&](TObject* Sender, int Percent) {
            percents << Percent;
            FForm->UIHook()->RunnerProgress(Sender, Percent);
        };

        TMessageBoxSeam boxes(answer);
        FForm->UIHook()->ConvertClick(nullptr);
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QCOMPARE(boxes.Calls[0].Text, QStringLiteral("3 of 5 items are converted already. Convert only the other 2?"));
        QCOMPARE(boxes.Calls[0].Caption, QStringLiteral("Zavo Clipmill"));
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        QTRY_VERIFY(IsIdleState());
        WaitForNothingMore();
        QCOMPARE(QString::fromUtf8(ReadFile(QStringLiteral("started"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts), started);
        QCOMPARE(percents, progress);
        QCOMPARE(Counter(), counter);
        // The question is the only box after Cancel. After Yes or No the box at the end of the run
        // is the second.
        QCOMPARE(boxes.Calls.size(), size_t(started.isEmpty() ? 1 : 2));
    }

    void convertWithEveryItemDoneAsksToConvertAllAgain_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("started");
        QTest::newRow("yes") << int(IDYES) << QStringList{"a.avi", "b.avi"};
        // With nothing left to convert, No means nothing at all, whereas in the mixed list above
        // it means all items. The question therefore offers no Cancel.
        QTest::newRow("no") << int(IDNO) << QStringList();
    }

    void convertWithEveryItemDoneAsksToConvertAllAgain()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, started);
        AddItems({"a.avi", "b.avi"});
        // Sets the status by hand, which spares a first run. The question depends on the status of
        // the rows, not on what was really converted.
        for (PVirtualNode node = Tree()->GetFirst(); node; node = Tree()->GetNext(node))
            Tree()->GetNodeData<TItemNodeData>(node)->Status = isDone;
        const QString log = FFolder.FilePath(QStringLiteral("started"));
        QFile::remove(log);
        TMessageBoxSeam boxes(answer);
        FForm->UIHook()->ConvertClick(nullptr);
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QCOMPARE(boxes.Calls[0].Text, QStringLiteral("All 2 items are converted already. Convert them again?"));
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
        QTRY_VERIFY(IsIdleState());
        QTRY_VERIFY(GCommand->Idle);
        WaitForNothingMore();
        QCOMPARE(QString::fromUtf8(ReadFile(QStringLiteral("started"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts), started);
    }

    void listCommandsWaitForTheRunToEnd()
    {
        AddItems({QStringLiteral("slow.avi"), QStringLiteral("b.avi")});
        // Delete needs a selected row; without one it would do nothing anyway and the check would
        // prove little.
        Tree()->SetSelected(Tree()->GetFirst(), true);
        TFileDialogSeam dialogs;
        // Answers for Import and Export in case they did open a dialog. The empty call list below
        // shows that neither came that far.
        dialogs.QueueFiles({FFolder.FilePath(QStringLiteral("x.zfl"))});
        dialogs.QueueFiles({FFolder.FilePath(QStringLiteral("x.zfl"))});
        FForm->UIHook()->ConvertClick(nullptr);
        QTRY_VERIFY(SlowItemStarted());
        const QString counter = Counter();
        // The first pass happens while the encoder runs and presses Stop at its end. No events are
        // handled in between, so the second pass meets a run that is stopping but not over.
        for (int stopped = 0; stopped < 2; ++stopped) {
            // Running, then stopping: nothing may touch the list yet.
            FForm->UIHook()->DeleteClick(nullptr);
            FForm->UIHook()->ClearClick(nullptr);
            FForm->UIHook()->ImportClick(nullptr);
            FForm->UIHook()->ExportClick(nullptr);
            QCOMPARE(Tree()->TotalCount(), 2u);
            QCOMPARE(dialogs.Calls.size(), size_t(0));
            QCOMPARE(Counter(), counter);
            // The handler is given a null menu and must leave it null, so that no popup opens on
            // the list during a run.
            TPopupMenu* menu = nullptr;
            bool askParent = true;
            Tree()->OnGetPopupMenu(Tree(), Tree()->GetFirst(), 0, QPoint(), askParent, menu);
            QVERIFY(!menu);
            if (!stopped)
                FForm->UIHook()->StopClick(nullptr);
        }
        TMessageBoxSeam boxes;
        QTRY_VERIFY(GCommand->Idle);
    }

    void deleteClearAndImportRewriteTheCounter()
    {
        AddItems({QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi")});
        TMessageBoxSeam boxes;
        FForm->UIHook()->ConvertClick(nullptr);
        QTRY_VERIFY(IsIdleState());
        QCOMPARE(Counter(), QStringLiteral("3 files, finished 3 of 3"));

        Tree()->SetFocusedNode(Tree()->GetFirst());
        Tree()->SetSelected(Tree()->GetFirst(), true);
        FForm->pmiDelete->OnClick(FForm->pmiDelete);
        QCOMPARE(Tree()->TotalCount(), 2u);
        // Changing the list starts the count afresh: the two rows left were converted, yet the
        // counter says 0 of 2.
        QCOMPARE(Counter(), QStringLiteral("2 files, finished 0 of 2"));

        TFileDialogSeam dialogs;
        const QString list = FFolder.FilePath(QStringLiteral("two.zfl"));
        dialogs.QueueFiles({list});
        FForm->btnExport->OnClick(FForm->btnExport);
        QVERIFY(QFile::exists(list));
        QCOMPARE(Counter(), QStringLiteral("2 files, finished 0 of 2")); // export does not count

        dialogs.QueueCancel();
        FForm->btnImport->OnClick(FForm->btnImport);
        QCOMPARE(Counter(), QStringLiteral("2 files, finished 0 of 2"));
        dialogs.QueueFiles({list});
        FForm->btnImport->OnClick(FForm->btnImport);
        // Import appends to the list and replaces nothing: the 2 rows present and the 2 just
        // exported make 4.
        QCOMPARE(Tree()->TotalCount(), 4u);
        QCOMPARE(Counter(), QStringLiteral("4 files, finished 0 of 4"));
        // The export, the cancelled import and the import that went through.
        QCOMPARE(dialogs.Calls.size(), size_t(3));
        for (const TFileDialogCall& call : dialogs.Calls)
            QCOMPARE(call.Filter, QStringLiteral("Zavo File List File (*.zfl)|*.zfl"));

        FForm->pmiClear->OnClick(FForm->pmiClear);
        QCOMPARE(Tree()->TotalCount(), 0u);
        QCOMPARE(Counter(), QStringLiteral("0 files, finished 0 of 0"));
        // Nothing to export: no dialog.
        FForm->UIHook()->ExportClick(nullptr);
        // Still 3, so exporting the empty list did not ask for a name.
        QCOMPARE(dialogs.Calls.size(), size_t(3));
    }

    void failedImportStillRewritesTheCounter_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("counter");
        // The 2 rows present and the item before the faulty one make 3. The item with the bad
        // format is not kept and the one behind it is not reached.
        QTest::newRow("format not a number, second item") << QByteArray("<item><filename>/v/c.avi</filename><format>0</format></item>"
                                                                        "<item><filename>/v/d.avi</filename><format>x</format></item>"
                                                                        "<item><filename>/v/e.avi</filename><format>0</format></item>")
                                                          << "'x' is not a valid integer value."
                                                          << "3 files, finished 0 of 3";
        // Broken XML is found before any row is made, so the counter stays at the 2 rows present.
        QTest::newRow("not well-formed") << QByteArray("<item><filename>/v/c.avi</filename></itm>") << "Invalid XML document: "
                                         << "2 files, finished 0 of 2";
    }

    void failedImportStillRewritesTheCounter()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, error);
        QFETCH(QString, counter);
        QVERIFY(FFolder.Write(QStringLiteral("bad.zfl"), "<list>" + items + "</list>"));
        AddItems({QStringLiteral("a.avi"), QStringLiteral("b.avi")});
        TFileDialogSeam dialogs;
        dialogs.QueueFiles({FFolder.FilePath(QStringLiteral("bad.zfl"))});
        TMessageBoxSeam boxes;
        QString counterWhenShown;
        // Notes the counter at the moment the box opens. Reading it only afterwards would not show
        // whether it was already right while the user reads the error.
        boxes.OnShow = [&](const TMessageBoxCall&) { counterWhenShown = Counter(); };
        GuardedCall([this] { FForm->btnImport->OnClick(FForm->btnImport); });
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QVERIFY2(boxes.Calls[0].Text.startsWith(error), qPrintable(boxes.Calls[0].Text));
        QCOMPARE(counterWhenShown, counter);
        QCOMPARE(Counter(), counter);
    }

    void exportAppendsTheListExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "list"
                                      << "list.zfl";
        QTest::newRow("own extension") << "list.zfl"
                                       << "list.zfl";
        // The comparison is exact, so ".ZFL" is not taken for the extension and the name gets a
        // second one.
        QTest::newRow("letter case counts") << "list.ZFL"
                                            << "list.ZFL.zfl";
        QTest::newRow("other extension") << "list.txt"
                                         << "list.txt.zfl";
        // Only a dot in the last part of the path could begin an extension; the one in "my.lists"
        // must not.
        QTest::newRow("dot in a folder only") << "my.lists/list"
                                              << "my.lists/list.zfl";
    }

    void exportAppendsTheListExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(ListFileName(chosen), written);
        // The export writes into a folder that exists, so the one named in the last row is made
        // first.
        QDir(FFolder.Dir.path()).mkpath(QStringLiteral("my.lists"));
        AddItems({QStringLiteral("a.avi")});
        TFileDialogSeam dialogs;
        dialogs.QueueFiles({FFolder.FilePath(chosen)});
        FForm->UIHook()->ExportClick(nullptr);
        QVERIFY(QFile::exists(FFolder.FilePath(written)));
        // The first two rows write the same name. Removing the file lets each row show that it
        // wrote the file itself.
        QVERIFY(QFile::remove(FFolder.FilePath(written)));
    }

    void exportAsksBeforeReplacingAFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("written"); // empty: nothing
        // The user chose "list" in the dialog, which could not warn about "list.zfl". The program
        // appended the extension, so it has to ask by itself.
        QTest::newRow("appended name exists, yes") << "list" << int(IDYES) << true << "list.zfl";
        QTest::newRow("appended name exists, no") << "list" << int(IDNO) << true << QString();
        QTest::newRow("appended name is new") << "other" << int(IDNO) << false << "other.zfl";
        // The dialog itself asks about the name it returns.
        QTest::newRow("chosen name exists") << "list.zfl" << int(IDNO) << false << "list.zfl";
    }

    void exportAsksBeforeReplacingAFile()
    {
        QFETCH(QString, chosen);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, written);
        const QByteArray earlier = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list/>\r\n";
        QVERIFY(FFolder.Write(QStringLiteral("list.zfl"), earlier));
        const QDir folder(FFolder.Dir.path());
        // After No the folder must hold the same names as before, so a half-written or temporary
        // file would be noticed too.
        const QStringList filesBefore = folder.entryList(QDir::Files);
        AddItems({QStringLiteral("a.avi"), QStringLiteral("b.avi")});
        TFileDialogSeam dialogs;
        TMessageBoxSeam boxes(answer);
        dialogs.QueueFiles({FFolder.FilePath(chosen)});
        FForm->btnExport->OnClick(FForm->btnExport);

        QCOMPARE(dialogs.Calls.size(), size_t(1));
        // The dialog is told to ask about the name it returns. That is why the program asks only
        // when the name has changed since, and the user is not asked twice.
        QVERIFY(dialogs.Calls[0].Options & ofOverwritePrompt);
        QCOMPARE(boxes.Calls.size(), size_t(asked));
        if (asked) {
            QCOMPARE(boxes.Calls[0].Text, QStringLiteral("list.zfl already exists.\nDo you want to replace it?"));
            QCOMPARE(boxes.Calls[0].Caption, QStringLiteral("Zavo Clipmill"));
            // No is the preset button, so pressing Enter without reading does not replace the
            // file.
            QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
        }
        QCOMPARE(Tree()->TotalCount(), 2u);
        if (written.isEmpty())
            QCOMPARE(folder.entryList(QDir::Files), filesBefore);
        else
            QVERIFY(ReadFile(written).contains("b.avi</filename>"));
        // Where the export went elsewhere or was refused, the earlier file must be the same byte
        // for byte.
        if (written != QLatin1String("list.zfl"))
            QCOMPARE(ReadFile(QStringLiteral("list.zfl")), earlier);
        QFile::remove(FFolder.FilePath(QStringLiteral("list.zfl")));
        QFile::remove(FFolder.FilePath(QStringLiteral("other.zfl")));
    }

    void clockShowsHoursMinutesSeconds_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << "timestamp: 00:00:59";
        QTest::newRow("one hour") << qint64(3600) << "timestamp: 01:00:00";
        // Hours are not cut at a day and may take more than two digits: 360000 / 3600 = 100.
        QTest::newRow("100 hours") << qint64(360000) << "timestamp: 100:00:00";
        QTest::newRow("mixed") << qint64(3 * 3600 + 25 * 60 + 7) << "timestamp: 03:25:07";
    }

    void clockShowsHoursMinutesSeconds()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // The elapsed time is set and the tick handler called directly, so the text is checked
        // without a run or a wait.
        GCommand->ElapsedSeconds = seconds;
        GCommand->OnTick(GCommand->Timer.get());
        QCOMPARE(FForm->lbTimer->Caption(), text);
        GCommand->ElapsedSeconds = 0;
    }

    void barFollowsTheItemAndTellsTheTimeLeft_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("secondsLeft");
        QTest::addColumn<QString>("hint");
        // 170 seconds are 2.8 minutes, told as about 3.
        QTest::newRow("with an estimate") << 42 << 170.0 << QStringLiteral("42% \u2014 about 3 min left");
        // A negative time means that there is no estimate yet, and the hint then holds the
        // percentage alone.
        QTest::newRow("too early to tell") << 3 << -1.0 << "3%";
    }

    void barFollowsTheItemAndTellsTheTimeLeft()
    {
        QFETCH(int, percent);
        QFETCH(double, secondsLeft);
        QFETCH(QString, hint);
        QCOMPARE(RunProgressHint(percent, secondsLeft), hint);
        GCommand->OnPosition(GCommand->Process, percent);
        // Polled, because a position reaches the bar with a short delay, as the next test shows.
        QTRY_COMPARE(FForm->ProgressBar1->Position(), percent);
    }

    void barTakesAFewPositionsASecondAndItemEndsAtOnce()
    {
        FForm->ProgressBar1->SetPosition(0);
        QElapsedTimer clock;
        clock.start();
        // An encoder's lines in quick succession: the bar does not repaint
        // for each, it shows the latest a moment later.
        for (int percent = 1; percent <= 30; ++percent)
            GCommand->OnPosition(GCommand->Process, percent);
        // Checked only if the loop was quick enough. On a slow machine the delay may have passed
        // already, and the bar may then rightly have moved.
        if (clock.elapsed() < 200)
            QCOMPARE(FForm->ProgressBar1->Position(), 0);
        QTRY_COMPARE(FForm->ProgressBar1->Position(), 30);
        QVERIFY(clock.elapsed() >= 200);
        // An item's end shows at once, and the position still waiting before
        // it never comes after it.
        GCommand->OnPosition(GCommand->Process, 45);
        GCommand->OnProgress(GCommand, 50);
        QCOMPARE(FForm->ProgressBar1->Position(), 50);
        // Longer than the delay of a position. If the 45 were still waiting it would show by now
        // and move the bar back from 50.
        QTest::qWait(400);
        QCOMPARE(FForm->ProgressBar1->Position(), 50);
        FForm->ProgressBar1->SetPosition(0);
    }

    void captionLabelsActAsTheirButtons()
    {
        ShowForm();
        AddItems({QStringLiteral("slow.avi")});
        // The grey label of the disabled Stop button does nothing.
        QTest::mouseClick(FForm->lbStop, Qt::LeftButton);
        // The label gets the click although its button is disabled, so the label itself has to
        // look at the button's state.
        QVERIFY(GCommand->Idle);
        // A click on the Convert label is one click of the button.
        QTest::mouseClick(FForm->lbConvert, Qt::LeftButton);
        QVERIFY(IsBusyState());
        QTRY_VERIFY(SlowItemStarted());
        QTest::mouseClick(FForm->lbStop, Qt::LeftButton);
        TMessageBoxSeam boxes;
        QTRY_VERIFY(IsIdleState());
        QFile pids(PidFile());
        QVERIFY(pids.open(QIODevice::ReadOnly));
        // A click that reached both the label's and the button's handler would have started two
        // encoders and left two lines.
        QCOMPARE(pids.readAll().count('\n'), 1); // one run started
        // Pointing at a label is pointing at its button.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(FForm->lbConvert, &enter);
        QVERIFY(FForm->btnConvert->Hover());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(FForm->lbConvert, &leave);
        QVERIFY(!FForm->btnConvert->Hover());
    }

    void addFlowThroughTheButtonAndItsLabel()
    {
        ShowForm();
        TFileDialogSeam dialogs;
        TModalSeam forms;
        dialogs.QueueFiles({FFolder.FilePath(QStringLiteral("a.avi")), FFolder.FilePath(QStringLiteral("b.avi"))});
        // Runs in place of the user while the form is shown and presses OK. The cast relies on the
        // Add Files dialog being the form that opens.
        forms.Actions.push_back([](QDialog* dialog) { static_cast<TaddDlg*>(dialog)->btnOkClick(); });
        QTest::mouseClick(FForm->lbAdd, Qt::LeftButton);
        QCOMPARE(dialogs.Calls.size(), size_t(1));
        QCOMPARE(forms.Shown, 1);
        QCOMPARE(Tree()->TotalCount(), 2u);
        QCOMPARE(Counter(), QStringLiteral("2 files, finished 0 of 2"));
        // A cancelled file dialog still rewrites the counter.
        FForm->lbCount->SetCaption(QString());
        // The caption was emptied because the right text is the same as before; without that, a
        // counter left alone would pass too.
        dialogs.QueueCancel();
        FForm->btnAdd->OnClick(FForm->btnAdd);
        QCOMPARE(forms.Shown, 1);
        QCOMPARE(Counter(), QStringLiteral("2 files, finished 0 of 2"));
    }

    // Drops go through the Add Files dialog as files from the file dialog do;
    // list files are imported first.
    void dropsOpenFilesFoldersAndLists_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("files") << QStringList{"drop/x.avi", "drop/y.txt"} << true << 1 << QStringList{"drop/x.avi", "drop/y.txt"};
        // A folder is searched with its subfolders and filtered by extension whatever the letter
        // case: "w.MP4" is taken, "y.txt" is not. The row above shows that a text file dropped by
        // itself is taken.
        QTest::newRow("a folder") << QStringList{"drop"} << true << 1 << QStringList{"drop/x.avi", "drop/z/w.MP4"};
        // The list is dropped last, but its row comes first.
        QTest::newRow("a list and files") << QStringList{"drop/x.avi", "one.zfl"} << true << 1
                                          << QStringList{"/v/listed.avi", "drop/x.avi"};
        QTest::newRow("a remote address") << QStringList{"http://example.org/x.avi"} << false << 0 << QStringList{};
    }

    void dropsOpenFilesFoldersAndLists()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, accepted);
        QFETCH(int, dialogs);
        QFETCH(QStringList, rows);
        QVERIFY(FFolder.Write(QStringLiteral("drop/x.avi"), "x"));
        QVERIFY(FFolder.Write(QStringLiteral("drop/y.txt"), "y"));
        QVERIFY(FFolder.Write(QStringLiteral("drop/z/w.MP4"), "w"));
        QVERIFY(FFolder.Write(QStringLiteral("one.zfl"),
            "<?xml version=\"1.0\"?><list><item><filename>/v/listed.avi</filename><format>0</format><path/></item></list>"));
        ShowForm();
        TModalSeam forms;
        forms.Actions.push_back([](QDialog* dialog) { static_cast<TaddDlg*>(dialog)->btnOkClick(); });
        QList<QUrl> urls;
        // A colon marks an address; the other names are paths inside the test's folder.
        for (const QString& path : dropped)
            urls.push_back(path.contains(QLatin1Char(':')) ? QUrl(path) : QUrl::fromLocalFile(FFolder.FilePath(path)));
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = FForm->VirtualStringTree1->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(FForm.get(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(FForm.get(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        // The rows may appear after the drop event has returned, so they are polled for. A refused
        // drop has no result to wait for, so there the test waits a while and then checks that
        // nothing came.
        if (accepted)
            QTRY_COMPARE(Tree()->TotalCount(), unsigned(rows.size()));
        else
            WaitForNothingMore();
        QCOMPARE(forms.Shown, dialogs);
        QStringList names;
        // The replacement changes the name held by the row itself, so after this loop the rows no
        // longer carry full paths. Names from the list file lie outside the folder and stay as
        // they are.
        for (PVirtualNode node = Tree()->GetFirst(); node; node = Tree()->GetNext(node))
            names.push_back(Tree()->GetNodeData<TItemNodeData>(node)->Data.FileName.replace(FFolder.Path(), QString()));
        QCOMPARE(names, rows);
        if (accepted)
            QCOMPARE(Counter(), QStringLiteral("%1 files, finished 0 of %1").arg(rows.size()));
    }

    // Opening several things at once: a list that cannot be read, and a name
    // that is not valid text, are each named in a box; the rest still opens.
    void badArgumentsAreNamedAndCostNothingElse()
    {
        QVERIFY(FFolder.Write(QStringLiteral("good.avi"), "g"));
        QVERIFY(FFolder.Write(QStringLiteral("bad.zfl"), "<list><item><filename>x</file></item></list>"));
        // The bytes FF and FE never occur in valid UTF-8. The file is made with the system call,
        // as a name held as text could not carry them.
        const QByteArray undecodable = QFile::encodeName(FFolder.Path()) + "bad\xff\xfe.avi";
        const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        ShowForm();
        TModalSeam forms;
        forms.Actions.push_back([](QDialog* dialog) { static_cast<TaddDlg*>(dialog)->btnOkClick(); });
        TMessageBoxSeam boxes;
        FForm->UIHook()->OpenPaths(
            {FFolder.FilePath(QStringLiteral("bad.zfl")), FFolder.FilePath(QStringLiteral("good.avi")), QFile::decodeName(undecodable)});
        // One box for the list and one for the name, in that order. The good file between them in
        // the call causes none.
        QCOMPARE(boxes.Calls.size(), size_t(2));
        QVERIFY2(boxes.Calls[0].Text.startsWith(QStringLiteral("Cannot read the list file \"%1\": ").arg(FFolder.FilePath("bad.zfl"))),
            qPrintable(boxes.Calls[0].Text));
        QVERIFY2(
            boxes.Calls[1].Text.contains(QStringLiteral(" cannot be used: its name is not valid text")), qPrintable(boxes.Calls[1].Text));
        // The Add Files dialog opens once, for what is left after the bad arguments are taken out.
        QCOMPARE(forms.Shown, 1);
        QCOMPARE(Tree()->TotalCount(), 1u);
        QCOMPARE(Tree()->GetNodeData<TItemNodeData>(Tree()->GetFirst())->Data.FileName, FFolder.FilePath(QStringLiteral("good.avi")));
        ::unlink(undecodable.constData());
    }

    // Names in a folder that are not valid text, and files given that are
    // missing or empty, are named in one box each; the rest still opens.
    void skippedNamesAreTold()
    {
        QVERIFY(FFolder.Write(QStringLiteral("walk/ok.avi"), "o"));
        QVERIFY(FFolder.Write(QStringLiteral("walk/sub/also.mp4"), "a"));
        QVERIFY(FFolder.Write(QStringLiteral("empty.avi"), ""));
        const QByteArray undecodable = QFile::encodeName(FFolder.Path()) + "walk/sub/odd\xff.avi";
        const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        // One byte keeps the file from being empty, so its name is the only reason to leave it
        // out.
        QVERIFY(::write(fd, "x", 1) == 1);
        ::close(fd);
        ShowForm();
        TModalSeam forms;
        forms.Actions.push_back([](QDialog* dialog) { static_cast<TaddDlg*>(dialog)->btnOkClick(); });
        TMessageBoxSeam boxes;
        FForm->UIHook()->OpenPaths({FFolder.FilePath(QStringLiteral("walk")), FFolder.FilePath(QStringLiteral("gone.avi")),
            FFolder.FilePath(QStringLiteral("empty.avi"))});
        ::unlink(undecodable.constData());
        QCOMPARE(boxes.Calls.size(), size_t(2));
        // The byte that cannot be decoded is shown as the replacement character, so the user still
        // recognises the file.
        QVERIFY2(boxes.Calls[0].Text.contains(QStringLiteral("odd\ufffd.avi cannot be used: its name is not valid text")),
            qPrintable(boxes.Calls[0].Text));
        QCOMPARE(boxes.Calls[1].Text,
            QStringLiteral("These files were not opened:\n%1: it does not exist\n%2: it is empty")
                .arg(FFolder.FilePath(QStringLiteral("gone.avi")), FFolder.FilePath(QStringLiteral("empty.avi"))));
        QCOMPARE(forms.Shown, 1);
        // The two readable files in the folder, one of them in its subfolder.
        QCOMPARE(Tree()->TotalCount(), 2u);
    }

    void dropIsRefusedDuringARun()
    {
        ShowForm();
        AddItems({QStringLiteral("slow.avi")});
        FForm->btnConvert->OnClick(FForm->btnConvert);
        QVERIFY(!GCommand->Idle);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(FFolder.FilePath(QStringLiteral("a.avi")))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(FForm.get(), &enter);
        QVERIFY(!enter.isAccepted());
        // Paths can also come in without a drag, so this way has to refuse them during a run as
        // well.
        FForm->UIHook()->OpenPaths({FFolder.FilePath(QStringLiteral("a.avi"))});
        QCOMPARE(Tree()->TotalCount(), 1u);
        FForm->btnStop->OnClick(FForm->btnStop);
        // Stopping the last item still brings the box at the end of the run. The seam has to be
        // there before events are handled again.
        TMessageBoxSeam boxes;
        QTRY_VERIFY(GCommand->Idle);
    }

    void propertiesOpenForTheFocusedRowOnly()
    {
        QFile source(FFolder.FilePath(QStringLiteral("p.avi")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("12345");
        source.close();
        AddItems({QStringLiteral("p.avi")});
        TModalSeam forms;
        // No row has the focus yet, so neither the double click nor the menu item has anything to
        // show.
        Tree()->OnColumnDblClick(Tree(), 0, Qt::NoModifier);
        FForm->pmiProperties->OnClick(FForm->pmiProperties);
        QCOMPARE(forms.Shown, 0);
        Tree()->SetFocusedNode(Tree()->GetFirst());
        Tree()->OnColumnDblClick(Tree(), 1, Qt::NoModifier);
        QCOMPARE(forms.Shown, 1);
        FForm->pmiProperties->OnClick(FForm->pmiProperties);
        QCOMPARE(forms.Shown, 2);
    }

    void tabsSwitchThePages()
    {
        // The window is not shown in this test, so nothing in it is visible. Asking whether a part
        // is hidden tells its own state apart from the window's.
        QVERIFY(!FForm->btnOption->isHidden() && !FForm->lbOption->isHidden() && FForm->LinePanel2->isHidden());
        FForm->btnOption->OnClick(FForm->btnOption);
        QVERIFY(Tree()->isHidden() && !FForm->LinePanel2->isHidden());
        FForm->btnList->OnClick(FForm->btnList);
        QVERIFY(!Tree()->isHidden() && FForm->LinePanel2->isHidden());
    }

    void webPagesLieOnTheMakersSite()
    {
        TOpenUrlSeam urls;
        TMessageBoxSeam boxes;
        FForm->btnSupport->OnClick(FForm->btnSupport);
        FForm->lbUpdate->OnClick(FForm->lbUpdate);
        // The order is that of the clicks: the support page first, then the program's own.
        QCOMPARE(urls.Urls,
            QStringList({QLatin1String(MakerSite) + QStringLiteral("/support.html"),
                QLatin1String(MakerSite) + QStringLiteral("/clipmill/index.html")}));
        QCOMPARE(boxes.Calls.size(), size_t(0));
    }

    // Without a browser the user learns where the page is.
    void aPageNoBrowserOpensIsNamedInABox()
    {
        // Makes opening the address fail, as on a system without a browser.
        TOpenUrlSeam urls(false);
        TMessageBoxSeam boxes;
        FForm->lbUpdate->OnClick(FForm->lbUpdate);
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QCOMPARE(boxes.Calls[0].Text,
            QStringLiteral("No web browser could be started. The page is %1/clipmill/index.html.").arg(QLatin1String(MakerSite)));
        QCOMPARE(boxes.Calls[0].Caption, QStringLiteral("Zavo Clipmill"));
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    }

    void closingDuringARunEndsTheEncoder()
    {
        AddItems({QStringLiteral("slow.avi")});
        FForm->UIHook()->ConvertClick(nullptr);
        QTRY_VERIFY(SlowItemStarted());
        QFile pids(PidFile());
        QVERIFY(pids.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pids.readAll().trimmed().toInt());
        // A number that could not be read turns into 0, which names no single process, so it is
        // ruled out before the process is looked up.
        QVERIFY(pid > 0 && Alive(pid));
        TMessageBoxSeam boxes;
        FForm.reset();
        QTRY_VERIFY(!Alive(pid));
        // The run was cut off by closing, so no message about its end may appear for a window that
        // is gone.
        QCOMPARE(boxes.Calls.size(), size_t(0));
    }
};

int main(int argc, char** argv)
{
    InstallHandCursor();
    TApplication app(argc, argv);
    // The same text that the tests expect as the caption of the message boxes.
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    TestUIHook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uihook.moc"
