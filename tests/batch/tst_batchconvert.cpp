#include "batchfixture.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace {
// A clip made by the encoder itself, with picture and sound.
bool Generate(const QString& path, const QString& seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=" + seconds, "-f", "lavfi",
            "-i", "sine=frequency=440:duration=" + seconds, "-shortest", "-c:v", "mpeg4", "-c:a", "libmp3lame", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// The processes whose parent is `parent`.
QList<qint64> ChildrenOf(qint64 parent)
{
    QList<qint64> children;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool number = false;
        const qint64 pid = it.fileName().toLongLong(&number);
        if (!number)
            continue;
        QFile stat(it.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children << pid;
    }
    return children;
}

// Whether the process is gone, or dead and only waiting to be reaped.
bool Ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state == "Z" || state == "X";
}
} // namespace

// The batch program with the real encoder: stopped by a signal mid-encode,
// spread by GNU parallel, and watched from a terminal.
class TestBatchConvert : public QObject
{
    Q_OBJECT

    TBatchFolder FFolder;

    QString Source(const QString& name) const { return FFolder.FilePath(QStringLiteral("in/") + name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FFolder.InstallProgram());
        QVERIFY(FFolder.LinkRealEncoder());
        QVERIFY(QDir().mkpath(FFolder.FilePath(QStringLiteral("in"))));
        // The profile follows the source's own pace, so that an encode runs
        // as long as its clip, however fast the machine.
        QVERIFY(FFolder.WriteCatalogue(
            "<profiles>"
            "<profile><format>Slow</format><params>-map 0:v:0 -vf realtime -c:v mpeg4 -an -flush_packets 1</params><ext>avi</ext></profile>"
            "<profile><format>MP3</format><params>-map 0:a:0 -c:a libmp3lame -q:a 2</params><ext>mp3</ext></profile>"
            "</profiles>"));
        QVERIFY(Generate(Source(QStringLiteral("long.avi")), QStringLiteral("60")));
        QVERIFY(QDir().mkpath(Source(QStringLiteral("other"))));
        QVERIFY(QFile::copy(Source(QStringLiteral("long.avi")), Source(QStringLiteral("other/long.avi"))));
        QVERIFY(Generate(Source(QStringLiteral("short.avi")), QStringLiteral("0.4")));
        QVERIFY(Generate(Source(QStringLiteral("six.avi")), QStringLiteral("6")));
    }

    void init() { FFolder.ClearOutputs(); }

    void signalStopsTheRun_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("group");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("summary");
        QTest::newRow("SIGINT, two encoders") << int(SIGINT) << false << 2 << "0 converted, 0 failed, 2 stopped, 0 not started of 2 items";
        QTest::newRow("SIGTERM, one encoder") << int(SIGTERM) << false << 1 << "0 converted, 0 failed, 1 stopped, 1 not started of 2 items";
        // A terminal's Ctrl-C reaches the encoders too, and they end on their own.
        QTest::newRow("SIGINT to the process group")
            << int(SIGINT) << true << 1 << "0 converted, 0 failed, 1 stopped, 1 not started of 2 items";
    }

    // A signal stops the encoders at work, leaves none of them behind and
    // none of their unfinished files, and still prints the summary.
    void signalStopsTheRun()
    {
        QFETCH(int, signal);
        QFETCH(bool, group);
        QFETCH(int, jobs);
        QFETCH(QString, summary);
        QVERIFY(FFolder.Write(QStringLiteral("long.zfl"), ListFile({{Source("long.avi")}, {Source("other/long.avi")}})));

        QProcess batch;
        const QStringList arguments{"-j", QString::number(jobs), "long.zfl"};
        if (group) {
            // A process group of its own, as a terminal gives a command.
            batch.setWorkingDirectory(FFolder.Path());
            batch.setProcessEnvironment(TBatchFolder::Environment());
            batch.start(QStringLiteral("setsid"), QStringList{FFolder.Program()} + arguments);
        } else {
            FFolder.Start(batch, arguments);
        }
        QVERIFY(batch.waitForStarted());
        const QStringList names = jobs == 2 ? QStringList{"long.avi", "long_2.avi"} : QStringList{"long.avi"};
        for (const QString& name : names)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(FFolder.FilePath("convert/" + name)).size() > 0, 120000);
        const QList<qint64> encoders = ChildrenOf(batch.processId());
        QCOMPARE(encoders.size(), jobs);

        QVERIFY(::kill(group ? -pid_t(batch.processId()) : pid_t(batch.processId()), signal) == 0);
        QVERIFY(batch.waitForFinished(120000));
        const QByteArray out = batch.readAllStandardOutput();
        QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
        QVERIFY2(batch.exitCode() == 130, out.constData());
        for (qint64 encoder : encoders)
            QTRY_VERIFY_WITH_TIMEOUT(Ended(encoder), 10000);
        QCOMPARE(FFolder.Outputs(), QStringList());
        QVERIFY2(out.contains("[1/2] stopped "), out.constData());
        QVERIFY2(out.contains(summary.toUtf8()), out.constData());
    }

    // The README's way of spreading a list over machines, on this machine alone.
    void gnuParallelSpreadsTheList()
    {
        const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
        QVERIFY2(!parallel.isEmpty(), "GNU parallel is missing: scripts/deps.sh installs it");
        QList<TListEntry> entries;
        for (const char* name : {"p1", "p2", "p3", "p4", "p5"}) {
            const QString source = Source(QLatin1String(name) + QStringLiteral(".avi"));
            QVERIFY(QFile::exists(source) || QFile::copy(Source(QStringLiteral("short.avi")), source));
            entries << TListEntry(source, 1);
        }
        const QString list = FFolder.FilePath(QStringLiteral("spread.zfl"));
        QVERIFY(FFolder.Write(QStringLiteral("spread.zfl"), ListFile(entries)));

        QProcess run;
        run.setWorkingDirectory(FFolder.Path());
        run.setProcessEnvironment(TBatchFolder::Environment());
        run.start(parallel, {"--will-cite", "--sshlogin", ":", FFolder.Program(), "--items", "{}", list, ":::", "1-2", "3-4", "5"});
        QVERIFY(run.waitForFinished(300000));
        const QByteArray out = run.readAllStandardOutput();
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, QByteArray(out + run.readAllStandardError()).constData());
        QCOMPARE(FFolder.Outputs(), (QStringList{"p1.mp3", "p2.mp3", "p3.mp3", "p4.mp3", "p5.mp3"}));
        for (const QString& name : FFolder.Outputs())
            QVERIFY(QFileInfo(FFolder.FilePath("convert/" + name)).size() > 0);
        QCOMPARE(out.count("Summary: "), 3);
        for (const char* line : {"[1/5] done ", "[2/5] done ", "[3/5] done ", "[4/5] done ", "[5/5] done "})
            QVERIFY2(out.contains(line), out.constData());
    }

    // On a terminal a live line tells the item's part done and time left,
    // and gives way to each item line.
    void liveLineOnATerminal()
    {
        QVERIFY(FFolder.Write(QStringLiteral("six.zfl"), ListFile({{Source("six.avi")}})));
        // script(1) gives the program a terminal and copies what it shows.
        QProcess terminal;
        terminal.setWorkingDirectory(FFolder.Path());
        terminal.setProcessEnvironment(TBatchFolder::Environment());
        terminal.start(QStringLiteral("script"), {"-qefc", FFolder.Program() + QStringLiteral(" six.zfl"), "/dev/null"});
        QVERIFY(terminal.waitForFinished(120000));
        const QByteArray shown = terminal.readAllStandardOutput();
        QVERIFY2(terminal.exitCode() == 0, shown.constData());
        const QRegularExpression live(QStringLiteral("\r\033\\[K\\[1/1\\] \\d+% about \\d+ s left  \\(0 of 1 ended\\)"));
        QVERIFY2(live.match(QString::fromUtf8(shown)).hasMatch(), shown.toPercentEncoding(" /[]()%").constData());
        // The item line starts at the line's beginning, the live line cleared first.
        QVERIFY2(shown.contains("\r\033[K[1/1] done "), shown.toPercentEncoding(" /[]()%").constData());
    }
};

QTEST_GUILESS_MAIN(TestBatchConvert)
#include "tst_batchconvert.moc"
