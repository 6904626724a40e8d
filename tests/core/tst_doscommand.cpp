#include "core/DosCommand.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {
// Child processes of this test that are left as zombies.
int ZombieChildren()
{
    int zombies = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // pid (comm) state ppid ...
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1() && fields[0] == "Z")
            ++zombies;
    }
    return zombies;
}

// A runner with a log of its events.
struct TRun
{
    std::unique_ptr<TDosCommand> Command = std::make_unique<TDosCommand>();
    std::vector<std::string> Lines;
    std::vector<std::uint32_t> Codes;
    std::size_t Bytes = 0;
    bool WrongSender = false;

    explicit TRun(const std::string& commandLine)
    {
        Command->CommandLine = commandLine;
        Command->OnNewLine = [this](TObject* sender, const std::string& line, TOutputType type) {
            WrongSender |= sender != Command.get();
            if (type == otEntireLine) {
                Bytes += line.size();
                if (Lines.size() < 1000)
                    Lines.push_back(line);
            }
        };
        Command->OnTerminated = [this](TObject* sender, std::uint32_t code) {
            WrongSender |= sender != Command.get();
            Codes.push_back(code);
        };
    }
};
} // namespace

class TestDosCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    std::string Script(const QString& name, const QByteArray& body)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path.toStdString();
    }

private Q_SLOTS:
    void splitWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks separate") << " -c:v  libx264\t-crf 23\n" << QStringList{"-c:v", "libx264", "-crf", "23"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only blanks") << "  \t " << QStringList{};
        QTest::newRow("double quotes group") << "-vf \"scale=640:-2, fps=25\"" << QStringList{"-vf", "scale=640:-2, fps=25"};
        QTest::newRow("single quotes group") << "-metadata 'title=a \"b\" c'" << QStringList{"-metadata", "title=a \"b\" c"};
        QTest::newRow("quotes join a word") << "a\"b c\"'d e'f" << QStringList{"ab cd ef"};
        QTest::newRow("empty quotes make a word") << "-x \"\" '' y" << QStringList{"-x", "", "", "y"};
        QTest::newRow("nothing is expanded") << "$HOME *.mp4 ~ `id` $(id)" << QStringList{"$HOME", "*.mp4", "~", "`id`", "$(id)"};
        QTest::newRow("backslash outside quotes") << "a\\ b c\\\\d \\'e" << QStringList{"a b", "c\\d", "'e"};
        QTest::newRow("backslash in double quotes") << "\"a\\\"b\" \"c\\d\" \"e\\$f\"" << QStringList{"a\"b", "c\\d", "e$f"};
        QTest::newRow("backslash in single quotes") << "'a\\b' 'c\\'" << QStringList{"a\\b", "c\\"};
        QTest::newRow("line continuation") << "a\\\nb \\\n c" << QStringList{"ab", "c"};
        QTest::newRow("unterminated double quote") << "a \"b c" << QStringList{"a", "b c"};
        QTest::newRow("unterminated single quote") << "a 'b c" << QStringList{"a", "b c"};
        QTest::newRow("trailing backslash") << "a\\" << QStringList{"a"};
        QTest::newRow("semicolon and pipe are text") << "a;b | c" << QStringList{"a;b", "|", "c"};
    }

    void splitWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QStringList got;
        for (const std::string& word : SplitWords(text.toStdString()))
            got.push_back(QString::fromStdString(word));
        QCOMPARE(got, words);
    }

    void lineSplitter_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("LF") << QStringList{"a\nb\n"} << QStringList{"E:a", "E:b"};
        QTest::newRow("CR LF is one end") << QStringList{"a\r\nb\r\n"} << QStringList{"E:a", "E:b"};
        QTest::newRow("CR alone ends a line") << QStringList{"frame=1\rframe=2\r"} << QStringList{"E:frame=1", "E:frame=2"};
        QTest::newRow("CR LF across chunks") << QStringList{"a\r", "\nb\n"} << QStringList{"E:a", "E:b"};
        QTest::newRow("empty lines") << QStringList{"\n\r\n\r"} << QStringList{"E:", "E:", "E:"};
        QTest::newRow("LF CR is two ends") << QStringList{"a\n\rb\n"} << QStringList{"E:a", "E:", "E:b"};
        QTest::newRow("started line") << QStringList{"ab", "c", "", "d\n"} << QStringList{"B:ab", "B:abc", "E:abcd"};
        QTest::newRow("unfinished line at the end") << QStringList{"a\nb"} << QStringList{"E:a", "B:b", "E:b"};
        QTest::newRow("NUL dropped") << QStringList{QString::fromLatin1("a\0b\n\0", 5)} << QStringList{"E:ab"};
    }

    void lineSplitter()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, events);
        QStringList got;
        TLineSplitter splitter;
        auto sink = [&](const std::string& line, TOutputType type) {
            got.push_back(QString::fromLatin1(type == otEntireLine ? "E:" : "B:") + QString::fromStdString(line));
        };
        for (const QString& chunk : chunks) {
            const QByteArray bytes = chunk.toLatin1();
            splitter.Feed(bytes.constData(), std::size_t(bytes.size()), sink);
        }
        splitter.Flush(sink);
        QCOMPARE(got, events);
    }

    void childEndsByItself_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("success with output on both channels") << QByteArray("printf 'one\\r\\ntwo\\rthree\\n'; printf 'err\\n' >&2; exit 0")
                                                              << 0u << QStringList{"one", "two", "three", "err"};
        QTest::newRow("own exit code") << QByteArray("exit 3") << 3u << QStringList{};
        QTest::newRow("signal gives non-zero") << QByteArray("kill -SEGV $$") << uint(128 + SIGSEGV) << QStringList{};
        // A question on the input is answered by its end at once.
        QTest::newRow("input is at its end") << QByteArray("if read answer; then echo \"got $answer\"; exit 0; else echo eof; exit 1; fi")
                                             << 1u << QStringList{"eof"};
    }

    void childEndsByItself()
    {
        QFETCH(QByteArray, body);
        QFETCH(uint, code);
        QFETCH(QStringList, lines);
        TRun run('"' + Script(QStringLiteral("child"), body) + '"');
        run.Command->Execute();
        QVERIFY(run.Codes.empty());
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Codes[0], code);
        QStringList got;
        for (const std::string& line : run.Lines)
            got.push_back(QString::fromStdString(line));
        QCOMPARE(got, lines);
        QVERIFY(!run.WrongSender);
        QVERIFY(!run.Command->IsRunning());
        run.Command->Stop(); // releases the finished child only
        WaitForNothingMore();
        QCOMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(ZombieChildren(), 0);
    }

    void argumentsGoUnchanged()
    {
        // Blanks, quotes, a leading "-" and non-ASCII letters reach the child as given.
        const std::string script = Script(QStringLiteral("args"), "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
        TRun run("display only");
        run.Command->Arguments = {script, "a b", "\"q\" 'r'", "-x", "$HOME", "Ünïcödé"};
        run.Command->Execute();
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Lines, (std::vector<std::string>{"[a b]", "[\"q\" 'r']", "[-x]", "[$HOME]", "[Ünïcödé]"}));
    }

    void stopKillsAtOnce()
    {
        TRun run('"' + Script(QStringLiteral("sleeper"), "echo started; exec sleep 600") + "\" ignored");
        run.Command->Execute();
        QTRY_COMPARE(run.Lines.size(), size_t(1));
        run.Command->Stop();
        run.Command->Stop();
        QVERIFY(run.Codes.empty()); // reported later, from the event loop
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Codes[0], STILL_ACTIVE);
        WaitForNothingMore();
        QCOMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(ZombieChildren(), 0);
    }

    void stopAfterTheChildEndedKeepsItsCode()
    {
        const QString pidFile = FDir.filePath(QStringLiteral("ended.pid"));
        TRun run('"' + Script(QStringLiteral("ender"), "echo $$ > '" + pidFile.toUtf8() + "'; exit 4") + '"');
        run.Command->Execute();
        // Without handling events, wait until the child has ended: its end
        // is then known to the system but not yet to the runner.
        QDeadlineTimer deadline(30000);
        auto ended = [&] {
            QFile file(pidFile);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray pid = file.readAll().trimmed();
            if (pid.isEmpty())
                return false;
            QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray text = stat.readAll();
            return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
        };
        while (!ended() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QVERIFY(!deadline.hasExpired());
        QVERIFY(run.Codes.empty());
        run.Command->Stop();
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Codes[0], 4u);
    }

    void startWhileRunningEndsTheFirst()
    {
        const std::string sleeper = '"' + Script(QStringLiteral("sleeper2"), "exec sleep 600") + '"';
        TRun run(sleeper);
        run.Command->Execute();
        run.Command->CommandLine = '"' + Script(QStringLiteral("quick"), "exit 5") + '"';
        run.Command->Execute();
        QCOMPARE(run.Codes, std::vector<std::uint32_t>{STILL_ACTIVE});
        QTRY_COMPARE(run.Codes.size(), size_t(2));
        QCOMPARE(run.Codes[1], 5u);
    }

    void missingProgramReachesTheHook_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("hooked");
        QTest::newRow("missing program") << QStringLiteral("\"/nonexistent/bin/ffmpeg\" -i \"a.avi\"") << true;
        QTest::newRow("no words") << QStringLiteral("   ") << true;
        QTest::newRow("no hook installed") << QStringLiteral("\"/nonexistent/bin/ffmpeg\"") << false;
    }

    void missingProgramReachesTheHook()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, hooked);
        std::vector<std::string> told;
        TRun run(commandLine.toStdString());
        if (hooked) {
            TDosCommand::SetFailedStartHook([&](const std::string& line) {
                // The end is reported only once the user has been told.
                QVERIFY(run.Codes.empty());
                told.push_back(line);
            });
        }
        const auto unhook = qScopeGuard([] { TDosCommand::SetFailedStartHook(nullptr); });
        run.Command->Execute();
        QVERIFY(told.empty());
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Codes[0], ExitCodeNotStarted);
        QCOMPARE(told, hooked ? std::vector<std::string>{commandLine.toStdString()} : std::vector<std::string>{});
        WaitForNothingMore();
        QCOMPARE(run.Codes.size(), size_t(1));
    }

    void emptyCommandLineDoesNothing()
    {
        TRun run("");
        run.Command->Execute();
        QVERIFY(!run.Command->IsRunning());
        WaitForNothingMore();
        QVERIFY(run.Codes.empty());
    }

    void destructionKillsWithoutEvents()
    {
        const QString marker = FDir.filePath(QStringLiteral("alive"));
        TRun run('"' + Script(QStringLiteral("victim"), "echo $$ > '" + marker.toUtf8() + "'; exec sleep 600") + '"');
        bool raised = false;
        run.Command->OnTerminated = [&](TObject*, std::uint32_t) { raised = true; };
        run.Command->Execute();
        QTRY_VERIFY(QFile::exists(marker) && QFileInfo(marker).size() > 0);
        QFile pidFile(marker);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const QByteArray pid = pidFile.readAll().trimmed();
        run.Command.reset();
        WaitForNothingMore();
        QVERIFY(!raised);
        QVERIFY(!QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)));
        QCOMPARE(ZombieChildren(), 0);
    }

    void muchOutputIsReadThroughout()
    {
        // 50 MB of progress lines separated by CR, as an encoder writes them.
        const QByteArray body = "yes 'frame=  100 fps= 25 q=28.0 size=    1024kB time=00:00:04.00 bitrate=2097.2kbits/s speed=1.0x' "
                                "| tr '\\n' '\\r' | head -c 52428800; exit 0";
        TRun run('"' + Script(QStringLiteral("chatty"), body) + '"');
        run.Command->Execute();
        QTRY_VERIFY_WITH_TIMEOUT(!run.Codes.empty(), 120000);
        QCOMPARE(run.Codes[0], 0u);
        // Every byte but the line ends arrives as line text.
        const std::size_t lineLength = 92;
        const std::size_t whole = 52428800 / (lineLength + 1);
        QCOMPARE(run.Bytes, whole * lineLength + 52428800 % (lineLength + 1));
        QCOMPARE(run.Lines[0].size(), lineLength);
    }
};

QTEST_MAIN(TestDosCommand)
#include "tst_doscommand.moc"
