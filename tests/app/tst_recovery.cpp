#include "app/mainForm.h"
#include "app/queuerecovery.h"
#include "app/uihook.h"
#include "core/paths.h"
#include "engine/_consts.h"
#include "engine/command.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"
#include "platform/label.h"
#include "platform/messagebox.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString Title = QStringLiteral("Zavo Clipmill");

QByteArray ListFile(const QStringList& names)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n";
    for (const QString& name : names)
        xml += "  <item>\r\n    <filename>" + name.toUtf8() + "</filename>\r\n    <format>0</format>\r\n    <path/>\r\n  </item>\r\n";
    return xml + "</list>\r\n";
}

QStringList QueueFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("queue-*.zfl")}, QDir::Files);
}

QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether another process holds the lock of name.
bool IsLocked(const QString& name)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

bool WriteAll(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The queue files in folder, read whole, one after the other.
QByteArray QueueText(const QString& folder)
{
    QByteArray text;
    for (const QString& name : QueueFiles(folder))
        text += ReadAll(folder + name);
    return text;
}

// The child of the crash during a run: a window whose controller keeps the
// queue in Folder, converting List with the encoder of the program folder
// Program, until it is killed.
int ConvertUntilKilled(const QString& program, const QString& folder, const QString& list)
{
    SetProgramFolderForTesting(program);
    TmainDlg form;
    form.UIHook()->StartRecovery(folder);
    form.UIHook()->OpenPaths({list});
    form.UIHook()->ConvertClick(nullptr);
    return QCoreApplication::exec();
}
} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    std::unique_ptr<QTemporaryDir> FState;
    std::unique_ptr<TmainDlg> FForm;
    std::vector<std::unique_ptr<QProcess>> FPrograms;

    // The recovery folder under the test's own XDG_STATE_HOME.
    QString Folder() const { return FState->path() + QStringLiteral("/clipmill/"); }
    TVirtualStringTree* Tree() const { return FForm->VirtualStringTree1; }

    // The window program, as a user starts it, with the files named.
    QProcess& StartProgram(const QStringList& arguments)
    {
        auto& program = FPrograms.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), FState->path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(QStringLiteral(CLIPMILL_PROGRAM), arguments);
        return *program;
    }

    void Kill(QProcess& program, int signal)
    {
        QVERIFY(::kill(pid_t(program.processId()), signal) == 0);
        QVERIFY(program.waitForFinished(30000));
    }

    QStringList FMounts;

    // Mounts over Folder for this test (root only); false when not allowed.
    bool Mount(const QString& folder, const QStringList& arguments)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"), arguments);
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            return false;
        FMounts.push_back(folder);
        return true;
    }

    // A window of this test's own, as the program starts a second time.
    void StartWindow()
    {
        FForm = std::make_unique<TmainDlg>();
        FForm->UIHook()->StartRecovery(Folder());
    }

    QStringList Items() const
    {
        QStringList items;
        for (PVirtualNode node = Tree()->GetFirst(); node; node = Tree()->GetNextSibling(node)) {
            const auto* data = Tree()->GetNodeData<TItemNodeData>(node);
            items << QStringLiteral("%1|%2|%3").arg(ExtractFileName(data->Data.FileName)).arg(data->Status).arg(data->Data.FailReason);
        }
        return items;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FFolder.CopyShippedCatalogue());
        QVERIFY(FFolder.WriteEncoder("#!/bin/sh\ncase \"${2##*/}\" in *slow*) echo $$ > '" + FFolder.FilePath("slow.pid").toLocal8Bit()
            + "'; exec sleep 600;; esac\nfor out; do :; done\necho converted > \"$out\"\nexit 0\n"));
        QVERIFY(FFolder.Write(QStringLiteral("list.zfl"), ListFile({"/v/caf&#233; &#8211; 5&#8364;.avi", "/v/b.avi"})));
    }

    void init()
    {
        FState = std::make_unique<QTemporaryDir>();
        QVERIFY(FState->isValid());
    }

    void cleanup()
    {
        FForm.reset();
        for (auto& program : FPrograms) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(30000);
            }
        }
        FPrograms.clear();
        while (!FMounts.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {FMounts.takeLast()});
        FState.reset();
    }

    // The program killed after an import: the next start asks about its
    // items; Yes brings them back, No sets the file aside, and a question
    // dismissed (Escape, the box closed) keeps it for the start after.
    void crashAfterImportOffersTheQueue_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("keptAs"); // empty: the file goes
        QTest::newRow("yes") << int(IDYES) << QStringList{QStringLiteral("caf\u00e9 \u2013 5\u20ac.avi|0|"), "b.avi|0|"} << QString();
        QTest::newRow("no") << int(IDNO) << QStringList() << ".declined";
        QTest::newRow("dismissed") << int(IDCANCEL) << QStringList() << "";
    }

    void crashAfterImportOffersTheQueue()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, items);
        QFETCH(QString, keptAs);
        QProcess& program = StartProgram({FFolder.FilePath("list.zfl")});
        QTRY_VERIFY_WITH_TIMEOUT(QueueText(Folder()).contains("b.avi"), 60000);
        Kill(program, SIGKILL);
        const QStringList left = QueueFiles(Folder());
        QCOMPARE(left.size(), 1);
        const QByteArray bytes = ReadAll(Folder() + left.front());

        StartWindow();
        {
            TMessageBoxSeam boxes(answer);
            FForm->UIHook()->RestoreLeftQueues();
            QCOMPARE(boxes.Calls.size(), size_t(1));
            QCOMPARE(boxes.Calls[0].Text, QStringLiteral("Zavo Clipmill ended before its queue was saved. Restore its 2 items?"));
            QCOMPARE(boxes.Calls[0].Caption, Title);
            QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
        }
        QCOMPARE(Items(), items);
        QCOMPARE(FForm->lbCount->Caption(),
            answer == IDYES ? QStringLiteral("2 files, finished 0 of 2") : QStringLiteral("0 files finished 0 of 0"));
        const bool kept = answer == IDCANCEL;
        QCOMPARE(QueueFiles(Folder()).contains(left.front()), kept);
        if (!keptAs.isEmpty())
            QCOMPARE(ReadAll(Folder() + left.front() + keptAs), bytes);
        // Restored items are this window's queue now.
        if (answer == IDYES)
            QVERIFY(ReadAll(FForm->UIHook()->Recovery()->FileName()).contains("b.avi"));

        // The next start asks again only about a queue that was kept.
        FForm.reset();
        StartWindow();
        TMessageBoxSeam again(IDYES);
        FForm->UIHook()->RestoreLeftQueues();
        QCOMPARE(again.Calls.size(), size_t(kept ? 1 : 0));
        QCOMPARE(Items().size(), kept ? 2 : 0);
    }

    // A signal that ends the program while it asks (a logout, a closed
    // terminal) answers nothing: the queue stays whole for the next start.
    void aSignalWhileAskingKeepsTheQueue_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aSignalWhileAskingKeepsTheQueue()
    {
        QFETCH(int, signal);
        QVERIFY(QDir().mkpath(Folder()));
        const QString left = Folder() + QStringLiteral("queue-1-1.zfl");
        QVERIFY(WriteAll(left, ListFile({"/v/a.avi", "/v/b.avi"})));
        QProcess& program = StartProgram({});
        // The lock of the left queue is held from its claim until it is
        // answered: the program is asking.
        QTRY_VERIFY_WITH_TIMEOUT(IsLocked(Folder() + QStringLiteral("queue-1-1.lock")), 60000);
        QTest::qWait(200);
        Kill(program, signal);
        QCOMPARE(program.exitCode(), 128 + signal);
        QCOMPARE(ReadAll(left), ListFile({"/v/a.avi", "/v/b.avi"}));
        QCOMPARE(QDir(Folder()).entryList({QStringLiteral("*.declined*")}, QDir::Files), QStringList());
    }

    // A file set aside goes after 30 days, counted from the day it was set
    // aside; queue files and younger ones stay.
    void setAsideFilesGoAfterThirtyDays()
    {
        QVERIFY(QDir().mkpath(Folder()));
        const QDateTime now = QDateTime::currentDateTime();
        const struct
        {
            const char* name;
            int age;
            bool stays;
        } files[] = {{"queue-1-1.zfl.declined", 31, false}, {"queue-1-2.zfl.damaged-2", 40, false}, {"queue-1-3.zfl.declined", 29, true},
            {"queue-1-4.zfl", 90, true}, {"notes.txt", 90, true}};
        for (const auto& file : files) {
            QFile f(Folder() + QLatin1String(file.name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<list/>");
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(now.addDays(-file.age), QFileDevice::FileModificationTime));
        }
        StartWindow();
        for (const auto& file : files)
            QVERIFY2(QFileInfo::exists(Folder() + QLatin1String(file.name)) == file.stays, file.name);
    }

    // Killed while converting: what was done stays done, the item that was
    // converting failed, "interrupted", its unfinished output removed, the
    // rest waits.
    void crashDuringARunKeepsTheStates()
    {
        QVERIFY(FFolder.Write(
            QStringLiteral("run.zfl"), ListFile({FFolder.FilePath("a.avi"), FFolder.FilePath("slow.avi"), FFolder.FilePath("c.avi")})));
        // The check before the run would stop at a missing source.
        for (const char* name : {"a.avi", "slow.avi", "c.avi"})
            QVERIFY(FFolder.Write(QLatin1StringView(name), "SOURCE"));
        QFile::remove(FFolder.FilePath("slow.pid"));
        QProcess& child = FPrograms.emplace_back(std::make_unique<QProcess>()).operator*();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            QCoreApplication::applicationFilePath(), {"--convert-until-killed", FFolder.Path(), Folder(), FFolder.FilePath("run.zfl")});
        QTRY_VERIFY_WITH_TIMEOUT(
            QueueText(Folder()).contains("<status>done</status>") && QueueText(Folder()).contains("<status>converting</status>"), 60000);
        Kill(child, SIGKILL);
        // The encoder outlives the program; it is not this test's subject.
        if (const pid_t encoder = ReadAll(FFolder.FilePath("slow.pid")).trimmed().toInt(); encoder > 0)
            ::kill(encoder, SIGKILL);

        StartWindow();
        TMessageBoxSeam boxes(IDYES);
        FForm->UIHook()->RestoreLeftQueues();
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QCOMPARE(boxes.Calls[0].Text, QStringLiteral("Zavo Clipmill ended before its queue was saved. Restore its 3 items?"));
        // The output the killed program claimed for the converting item was
        // never finished: it is gone, and the row says so.
        QCOMPARE(Items(), (QStringList{"a.avi|2|", "slow.avi|3|interrupted; its unfinished output was removed", "c.avi|0|"}));
        QCOMPARE(QDir(FFolder.FilePath(QStringLiteral("convert"))).entryList({QStringLiteral("slow*")}, QDir::Files), QStringList());
        QCOMPARE(QDir(Folder()).entryList({QStringLiteral("output-*")}, QDir::Files), QStringList());
    }

    // Closed in order (here by SIGTERM, as a session's end does), the
    // program leaves nothing, and the next start asks nothing.
    void normalExitLeavesNothing()
    {
        QProcess& program = StartProgram({FFolder.FilePath("list.zfl")});
        QTRY_VERIFY_WITH_TIMEOUT(QueueText(Folder()).contains("b.avi"), 60000);
        Kill(program, SIGTERM);
        QCOMPARE(QDir(Folder()).entryList(QDir::Files), QStringList());

        StartWindow();
        TMessageBoxSeam boxes;
        FForm->UIHook()->RestoreLeftQueues();
        QCOMPARE(boxes.Calls.size(), size_t(0));
    }

    // Two programs at once each keep their own queue, and neither is taken
    // for one left behind.
    void twoProgramsKeepSeparateQueues()
    {
        QVERIFY(FFolder.Write(QStringLiteral("other.zfl"), ListFile({"/v/other.avi"})));
        QProcess& first = StartProgram({FFolder.FilePath("list.zfl")});
        QProcess& second = StartProgram({FFolder.FilePath("other.zfl")});
        QTRY_VERIFY_WITH_TIMEOUT(
            QueueFiles(Folder()).size() == 2 && QueueText(Folder()).contains("b.avi") && QueueText(Folder()).contains("other.avi"), 60000);
        for (const QString& name : QueueFiles(Folder()))
            QVERIFY(ReadAll(Folder() + name).contains("b.avi") != ReadAll(Folder() + name).contains("other.avi"));

        StartWindow();
        TMessageBoxSeam boxes;
        FForm->UIHook()->RestoreLeftQueues();
        QCOMPARE(boxes.Calls.size(), size_t(0));
        QCOMPARE(QueueFiles(Folder()).size(), 2);

        Kill(first, SIGTERM);
        Kill(second, SIGTERM);
        QCOMPARE(QueueFiles(Folder()), QStringList());
    }

    // A queue file that cannot be read is reported once and set aside, never
    // dropped; one without items goes without a word.
    void unreadableQueuesAreSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // empty: nothing to report
        QTest::newRow("empty file") << QByteArray() << "the file is empty";
        QTest::newRow("cut short") << QByteArray("<?xml version=\"1.0\"?>\r\n<list>\r\n  <item>\r\n    <filena")
                                   << "Invalid XML document: ";
        QTest::newRow("format not a number") << QByteArray("<list><item><filename>a</filename><format>x</format></item></list>")
                                             << "'x' is not a valid integer value";
        QTest::newRow("no items") << QByteArray("<?xml version=\"1.0\"?>\r\n<list/>\r\n") << QString();
    }

    void unreadableQueuesAreSetAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(Folder()));
        const QString left = Folder() + QStringLiteral("queue-1-1.zfl");
        QVERIFY(WriteAll(left, bytes));

        StartWindow();
        TMessageBoxSeam boxes;
        FForm->UIHook()->RestoreLeftQueues();
        QCOMPARE(Items(), QStringList());
        QVERIFY(!QFileInfo::exists(left));
        QCOMPARE(QueueFiles(Folder()), QStringList());
        if (reason.isEmpty()) {
            QCOMPARE(boxes.Calls.size(), size_t(0));
            QCOMPARE(QDir(Folder()).entryList({QStringLiteral("*.damaged*")}, QDir::Files), QStringList());
            return;
        }
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QCOMPARE(boxes.Calls[0].Caption, Title);
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
        QVERIFY2(boxes.Calls[0].Text.contains(reason), qPrintable(boxes.Calls[0].Text));
        QVERIFY2(boxes.Calls[0].Text.contains(left + QStringLiteral(".damaged")), qPrintable(boxes.Calls[0].Text));
        QCOMPARE(ReadAll(left + QStringLiteral(".damaged")), bytes);
    }

    // A state folder that cannot hold the queue is told once per start, in
    // words; a left queue in a folder that cannot be changed is still
    // offered, and what cannot be done with it is told.
    void aFolderThatCannotBeMadeIsTold()
    {
        QVERIFY(WriteAll(FState->path() + QStringLiteral("/file"), "not a folder"));
        TmainDlg form;
        form.UIHook()->StartRecovery(FState->path() + QStringLiteral("/file/clipmill/"));
        TMessageBoxSeam boxes;
        form.UIHook()->RestoreLeftQueues();
        form.UIHook()->RestoreLeftQueues();
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QCOMPARE(boxes.Calls[0].Text,
            QStringLiteral("The queue cannot be kept for recovery: the folder %1/file/clipmill/ cannot be made").arg(FState->path()));
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    }

    void aReadOnlyFolderStillOffersItsQueue_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("cannot");
        QTest::addColumn<int>("restored");
        QTest::newRow("yes") << int(IDYES) << "removed" << 2;
        QTest::newRow("no") << int(IDNO) << "set aside" << 0;
    }

    void aReadOnlyFolderStillOffersItsQueue()
    {
        QFETCH(int, answer);
        QFETCH(QString, cannot);
        QFETCH(int, restored);
        QVERIFY(QDir().mkpath(Folder()));
        const QString left = Folder() + QStringLiteral("queue-1-1.zfl");
        QVERIFY(WriteAll(left, ListFile({"/v/a.avi", "/v/b.avi"})));
        if (!Mount(Folder(), {"--bind", Folder(), Folder()}) || !Mount(Folder(), {"-o", "remount,bind,ro", Folder()}))
            QSKIP("this machine lets the test mount nothing");
        StartWindow();
        TMessageBoxSeam boxes(answer);
        FForm->UIHook()->RestoreLeftQueues();
        QCOMPARE(boxes.Calls.size(), size_t(3));
        QVERIFY2(boxes.Calls[0].Text.startsWith(
                     QStringLiteral("The queue cannot be kept for recovery: the folder %1 cannot be written: Read-only file system")
                         .arg(Folder())),
            qPrintable(boxes.Calls[0].Text));
        QCOMPARE(boxes.Calls[1].Text, QStringLiteral("Zavo Clipmill ended before its queue was saved. Restore its 2 items?"));
        QCOMPARE(boxes.Calls[2].Text,
            QStringLiteral(
                "The queue that Zavo Clipmill kept before it ended cannot be %1: its folder %2 cannot be changed. It will be offered "
                "again at the next start.")
                .arg(cannot, QDir::cleanPath(Folder())));
        QCOMPARE(Items().size(), restored);
        QCOMPARE(ReadAll(left), ListFile({"/v/a.avi", "/v/b.avi"}));
    }

    // A full disk: the write fails, the user hears of it once, and the file
    // on disk is the last whole queue, never a cut one.
    void aFullFolderKeepsTheLastWholeQueue()
    {
        QVERIFY(QDir().mkpath(Folder()));
        if (!Mount(Folder(), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", Folder()}))
            QSKIP("this machine lets the test mount nothing");
        StartWindow();
        TQueueRecovery& recovery = *FForm->UIHook()->Recovery();
        TItemData item;
        for (int i = 0; i < 10; ++i) {
            item.FileName = QStringLiteral("/v/%1.avi").arg(i);
            MakeItemNode(Tree(), item);
        }
        TMessageBoxSeam boxes;
        recovery.WriteNow();
        QCOMPARE(boxes.Calls.size(), size_t(0));
        const QByteArray whole = ReadAll(recovery.FileName());
        QCOMPARE(whole.count("<item>"), 10);
        for (int i = 0; i < 2000; ++i) {
            item.FileName = QStringLiteral("/v/%1/a rather long name that fills the little disk soon.avi").arg(i);
            MakeItemNode(Tree(), item);
        }
        recovery.WriteNow();
        recovery.Changed();
        QTRY_VERIFY(recovery.Writes() >= 3);
        QCOMPARE(boxes.Calls.size(), size_t(1));
        QVERIFY2(
            boxes.Calls[0].Text.startsWith(QStringLiteral("The queue cannot be kept for recovery: ")), qPrintable(boxes.Calls[0].Text));
        QVERIFY2(boxes.Calls[0].Text.endsWith(QStringLiteral("; its last whole copy stays in place, without the latest changes")),
            qPrintable(boxes.Calls[0].Text));
        QCOMPARE(ReadAll(recovery.FileName()), whole);
        FForm.reset();
    }

    // A state folder that cannot be made: the program works as before,
    // without copying or writing its queue.
    void aFolderThatCannotBeMadeCostsNothing()
    {
        QVERIFY(WriteAll(FState->path() + QStringLiteral("/file"), "not a folder"));
        TmainDlg form;
        form.UIHook()->StartRecovery(FState->path() + QStringLiteral("/file/clipmill/"));
        TQueueRecovery& recovery = *form.UIHook()->Recovery();
        TItemData item;
        item.FileName = QStringLiteral("/v/a.avi");
        MakeItemNode(form.VirtualStringTree1, item);
        recovery.Changed();
        recovery.WriteNow();
        QTest::qWait(100);
        QCOMPARE(recovery.Writes(), 0);
        QCOMPARE(QDir(FState->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"file"});
    }

    // However often the queue changes, it is written at most once a second,
    // and the last change is always written.
    void writesAreAtMostOneASecond()
    {
        StartWindow();
        TQueueRecovery& recovery = *FForm->UIHook()->Recovery();
        TItemData item;
        item.FileName = QStringLiteral("/v/a.avi");
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 300; ++i) {
            MakeItemNode(Tree(), item);
            recovery.Changed();
            QTest::qWait(5);
        }
        const qint64 seconds = clock.elapsed() / 1000;
        QTRY_VERIFY(ReadAll(recovery.FileName()).count("<item>") == 300);
        QVERIFY2(recovery.Writes() <= seconds + 2, qPrintable(QString::number(recovery.Writes())));
    }
};

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    if (argc == 5 && qstrcmp(argv[1], "--convert-until-killed") == 0)
        return ConvertUntilKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
