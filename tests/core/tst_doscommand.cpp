/*
 * Runs small shell scripts through the command runner and checks what it reports, and feeds tables
 * of text to the word and line splitters. A process test writes a script into a temporary folder,
 * starts it through TRun, then lets the event loop turn until TRun's log holds the expected lines
 * or exit code. What became of the processes is read from /proc, so these tests need Linux. The
 * program can also start itself again with --hold, to act as a parent that gets killed while its
 * child runs.
 */
#include "core/DosCommand.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {
struct TProcessState
{
    qint64 Pid;
    char State;
};

// The processes whose parent is `parent`, with their states.
std::vector<TProcessState> ChildrenOf(qint64 parent)
{
    // This is a snapshot taken one process at a time. Processes may start or end while it is
    // built, so callers that wait for a change call it again.
    std::vector<TProcessState> children;
    const QByteArray wanted = QByteArray::number(parent);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        // /proc also holds entries that are no processes, such as "self" or "meminfo". Only names
        // that are whole numbers pass.
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // A process may end between the listing and this open; it is then skipped like one that
        // was never there.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The name in parentheses may itself hold blanks or a ")", so fields are counted from the
        // last ")". From "42 (a b) S 7 1" the rest is "S 7 1": the state is fields[0] and the
        // parent fields[1].
        const QByteArray text = stat.readAll();
        // pid (comm) state ppid ...
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == wanted && !fields[0].isEmpty())
            children.push_back({entry.toLongLong(), fields[0].at(0)});
    }
    return children;
}

// Child processes of this test that are left as zombies.
int ZombieChildren()
{
    int zombies = 0;
    // A child stays in state Z from its end until its parent waits for it. A count of 0 after a
    // run therefore shows that the runner has collected what it started.
    for (const TProcessState& child : ChildrenOf(QCoreApplication::applicationPid()))
        zombies += child.State == 'Z';
    return zombies;
}

// Whether a process is gone, or dead and waiting to be reaped by whoever
// adopted it.
bool Ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means that the process has already been collected, which counts as ended.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // Used for processes that are not children of this test: their new parent decides when the
    // entry goes, so waiting for it to vanish could take longer than the process lived.
    return text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

QStringList ReadLines(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty parts are skipped so that the newline after the last entry adds no line: "12\n13\n"
    // gives two.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int OpenDescriptors()
{
    // Pipes and sockets are listed only with QDir::System. The listing itself holds a descriptor
    // open, so compare two counts with each other and don't read one as an exact number.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// A runner with a log of its events.
struct TRun
{
    // Held by pointer so that a test can destroy the runner with reset() and still look at the
    // log.
    std::unique_ptr<TDosCommand> Command = std::make_unique<TDosCommand>();
    std::vector<std::string> Lines;
    std::vector<std::uint32_t> Codes;
    // Counts the text of all finished lines, also of those beyond the 1000 that Lines keeps.
    std::size_t Bytes = 0;
    bool WrongSender = false;

    explicit TRun(const std::string& commandLine)
    {
        Command->CommandLine = QString::fromStdString(commandLine);
        // Both handlers capture `this`, so a TRun has to stay where it was built; a copied or
        // moved one would log into the old object.
        Command->OnNewLine = [this](TObject* sender, const std::string& line, TOutputType type) {
            // Once set, the flag stays set, so one check at the end of a test covers all events
            // before it.
            WrongSender |= sender != Command.get();
            // Reports of a line still being written are left out, because its text comes again
            // with the finished line and would be counted twice.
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
        // A failure to create the file gives an empty string, and the test then fails at the start
        // of the command. Callers put the path in double quotes, as a blank in it would split it
        // into two words.
        const QString path = FDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\n" + body + "\n");
        // Closed before anyone starts it: the text must have left the buffer, and Linux refuses to
        // execute a file that is still open for writing.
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
        // Inside double quotes the backslash goes only before characters that are special there,
        // here the quote and the dollar sign. Before the "d" it is kept, so "c\d" comes out
        // unchanged.
        QTest::newRow("backslash in double quotes") << "\"a\\\"b\" \"c\\d\" \"e\\$f\"" << QStringList{"a\"b", "c\\d", "e$f"};
        // Single quotes leave the backslash as text even before the closing quote, so 'c\' is
        // complete and gives c\.
        QTest::newRow("backslash in single quotes") << "'a\\b' 'c\\'" << QStringList{"a\\b", "c\\"};
        // A backslash and the newline after it vanish together. Inside a word they join its halves
        // to "ab"; standing alone between blanks they must not leave an empty word.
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
        QCOMPARE(SplitWords(text), words);
    }

    void lineSplitter_data()
    {
        // In the expected events "E:" marks a finished line and "B:" the text so far of a line
        // that is still open.
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("LF") << QStringList{"a\nb\n"} << QStringList{"E:a", "E:b"};
        QTest::newRow("CR LF is one end") << QStringList{"a\r\nb\r\n"} << QStringList{"E:a", "E:b"};
        QTest::newRow("CR alone ends a line") << QStringList{"frame=1\rframe=2\r"} << QStringList{"E:frame=1", "E:frame=2"};
        // The CR ends the line at once, without waiting for the next chunk. The splitter has to
        // remember it across calls, or the LF that opens the second chunk would add an empty line.
        QTest::newRow("CR LF across chunks") << QStringList{"a\r", "\nb\n"} << QStringList{"E:a", "E:b"};
        // Read as LF, CR LF, CR: three ends and so three empty lines.
        QTest::newRow("empty lines") << QStringList{"\n\r\n\r"} << QStringList{"E:", "E:", "E:"};
        QTest::newRow("LF CR is two ends") << QStringList{"a\n\rb\n"} << QStringList{"E:a", "E:", "E:b"};
        // An open line is reported with all its text so far, not just the new part: "ab", then
        // "abc". The empty chunk changes nothing and reports nothing.
        QTest::newRow("started line") << QStringList{"ab", "c", "", "d\n"} << QStringList{"B:ab", "B:abc", "E:abcd"};
        // The second "b" comes from Flush, which turns the open line into a finished one.
        QTest::newRow("unfinished line at the end") << QStringList{"a\nb"} << QStringList{"E:a", "B:b", "E:b"};
        // The length 5 is passed because the literal holds NULs, at which a plain conversion would
        // stop. The last NUL must not open a new line either, so no "B:" event follows.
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
            // Latin-1 gives one byte for each character of the table, NUL included, so the chunks
            // are fed exactly as written there.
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
        // The lone CR after "two" ends a line as well. The line from the error channel is expected
        // last, as the script writes it, so the order across both channels is checked too.
        QTest::newRow("success with output on both channels") << QByteArray("printf 'one\\r\\ntwo\\rthree\\n'; printf 'err\\n' >&2; exit 0")
                                                              << 0u << QStringList{"one", "two", "three", "err"};
        QTest::newRow("own exit code") << QByteArray("exit 3") << 3u << QStringList{};
        // A death by signal is reported as 128 plus its number, as shells do: SIGSEGV is 11 on
        // Linux, which gives 139.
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
        // Execute must return before any end is reported, even for a script that ends at once.
        // Callers can rely on the report coming from the event loop.
        QVERIFY(run.Codes.empty());
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Codes[0], code);
        QStringList got;
        for (const std::string& line : run.Lines)
            got.push_back(QString::fromStdString(line));
        QCOMPARE(got, lines);
        QVERIFY(!run.WrongSender);
        QVERIFY(!run.Command->IsRunning());
        // A Stop after the end must not report again; a second report would raise the count below
        // to 2.
        run.Command->Stop(); // releases the finished child only
        WaitForNothingMore();
        QCOMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(ZombieChildren(), 0);
    }

    void argumentsGoUnchanged()
    {
        // Blanks, quotes, a leading "-" and non-ASCII letters reach the child as given.
        const std::string script = Script(QStringLiteral("args"), "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
        // The command line names no program that could run. The test passes only if Arguments,
        // when set, is what gets started, with its first entry as the program.
        TRun run("display only");
        run.Command->Arguments = {QString::fromStdString(script), "a b", "\"q\" 'r'", "-x", "$HOME", "Ünïcödé"};
        run.Command->Execute();
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        // The brackets show where each argument starts and ends: had "a b" been split, the lines
        // would be [a] and [b].
        QCOMPARE(run.Lines, (std::vector<std::string>{"[a b]", "[\"q\" 'r']", "[-x]", "[$HOME]", "[Ünïcödé]"}));
    }

    void stopKillsAtOnce()
    {
        // With exec the sleep takes over the shell's process, so the child itself is what has to
        // be killed. The word after the quoted path only reaches the script as an argument.
        TRun run('"' + Script(QStringLiteral("sleeper"), "echo started; exec sleep 600") + "\" ignored");
        run.Command->Execute();
        // Waiting for the line makes sure that the script is running before it is stopped.
        QTRY_COMPARE(run.Lines.size(), size_t(1));
        run.Command->Stop();
        // The second Stop meets a run that is already being stopped and must not lead to a second
        // report.
        run.Command->Stop();
        QVERIFY(run.Codes.empty()); // reported later, from the event loop
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Codes[0], STILL_ACTIVE);
        WaitForNothingMore();
        QCOMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(ZombieChildren(), 0);
    }

    // A wrapper (a packager's script, nice, ionice) starts the encoder as a
    // child of its own: a stop, an end of the wrapper and the runner's end
    // leave none of what it started running. A child that ignores the ask to
    // end is killed after the grace time.
    void nothingTheChildStartedOutlivesIt_data()
    {
        QTest::addColumn<QString>("ending"); // stop, exit, destroy
        QTest::addColumn<QByteArray>("children");
        QTest::addColumn<std::uint32_t>("code");
        QTest::newRow("stop") << "stop" << QByteArray("sleep 600") << STILL_ACTIVE;
        // An ignored signal stays ignored in programs started from that shell, so its sleeps
        // ignore TERM too and only the kill after the grace time ends them.
        QTest::newRow("stop, a child that ignores TERM")
            << "stop" << QByteArray("sh -c 'trap \"\" TERM; sleep 600; sleep 600'") << STILL_ACTIVE;
        QTest::newRow("the wrapper fails") << "exit" << QByteArray("sleep 600") << 3u;
        // The code in this row is not compared, since a destroyed runner reports nothing.
        QTest::newRow("the runner goes") << "destroy" << QByteArray("sleep 600") << 0u;
    }

    void nothingTheChildStartedOutlivesIt()
    {
        QFETCH(QString, ending);
        QFETCH(QByteArray, children);
        QFETCH(std::uint32_t, code);
        const QString pids = FDir.filePath(QStringLiteral("wrapper.pids"));
        // All rows use the same file. Process numbers left by an earlier row would end the wait
        // for three lines before this row's children exist.
        QFile::remove(pids);
        // "wait" keeps the wrapper alive for as long as its children run, so in the stop and
        // destroy rows it can't end first. In the exit row it leaves by itself with 3 while they
        // still sleep.
        QByteArray tail = "wait";
        if (ending == QLatin1String("exit"))
            tail = "while [ $(wc -l < '" + pids.toUtf8() + "') -lt 3 ]; do sleep 0.05; done; exit 3";
        TRun run('"'
            + Script(QStringLiteral("wrapper"), "for i in 1 2 3; do " + children + " & echo $! >> '" + pids.toUtf8() + "'; done; " + tail)
            + '"');
        run.Command->Execute();
        // Three lines mean that all three children have been started, so the ending below meets
        // the complete group.
        QTRY_COMPARE(ReadLines(pids).size(), 3);
        QElapsedTimer clock;
        clock.start();
        if (ending == QLatin1String("stop"))
            run.Command->Stop();
        else if (ending == QLatin1String("destroy"))
            run.Command.reset();
        if (ending != QLatin1String("destroy")) {
            QTRY_COMPARE_WITH_TIMEOUT(run.Codes.size(), size_t(1), 30000);
            QCOMPARE(run.Codes[0], code);
        }
        // The children belong to the wrapper, not to this test, so ZombieChildren would not see
        // them; each is looked up by the number the wrapper wrote down.
        for (const QString& pid : ReadLines(pids))
            QTRY_VERIFY2_WITH_TIMEOUT(Ended(pid.toLongLong()), qPrintable(pid), 30000);
        // A child that ignores TERM uses up the whole grace time before it is killed; the other 5
        // seconds are room for a slow machine.
        QVERIFY(clock.elapsed() < TDosCommand::StopGraceMs + 5000);
    }

    void stopAfterTheChildEndedKeepsItsCode()
    {
        const QString pidFile = FDir.filePath(QStringLiteral("ended.pid"));
        TRun run('"' + Script(QStringLiteral("ender"), "echo $$ > '" + pidFile.toUtf8() + "'; exit 4") + '"');
        run.Command->Execute();
        // Without handling events, wait until the child has ended: its end
        // is then known to the system but not yet to the runner.
        QDeadlineTimer deadline(30000);
        // No file or an empty one means that the script has not got that far, since the shell
        // creates the file before it writes to it. Once the number is known, a missing /proc entry
        // or the state Z means that it has ended.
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
        // QTRY_VERIFY would handle events while it waits, and the runner would then learn of the
        // end before Stop is called.
        while (!ended() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QVERIFY(!deadline.hasExpired());
        QVERIFY(run.Codes.empty());
        // The child had left with 4 before the stop, so 4 must be reported and not STILL_ACTIVE,
        // the code of a run that was cut short.
        run.Command->Stop();
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Codes[0], 4u);
    }

    void startWhileRunningEndsTheFirst()
    {
        const std::string sleeper = '"' + Script(QStringLiteral("sleeper2"), "exec sleep 600") + '"';
        TRun run(sleeper);
        run.Command->Execute();
        run.Command->CommandLine = QString::fromStdString('"' + Script(QStringLiteral("quick"), "exit 5") + '"');
        run.Command->Execute();
        // Checked without a turn of the event loop: the second Execute reports the first run's end
        // before it returns. The codes thus stay in the order of the starts.
        QCOMPARE(run.Codes, std::vector<std::uint32_t>{STILL_ACTIVE});
        QTRY_COMPARE(run.Codes.size(), size_t(2));
        QCOMPARE(run.Codes[1], 5u);
    }

    void failedStartReachesTheHook_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("program");
        // False means that the program's file exists but can't be run, so the hook must be given
        // NotExecutable instead of Missing.
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("hooked");
        QTest::newRow("missing program") << "\"/nonexistent/bin/ffmpeg\" -i \"a.avi\""
                                         << "/nonexistent/bin/ffmpeg" << true << true;
        QTest::newRow("missing program on the PATH") << "no-such-encoder-here -i a.avi"
                                                     << "no-such-encoder-here" << true << true;
        // Blanks alone are a failed start with an empty program name. A command line with nothing
        // in it starts nothing and reports nothing, see emptyCommandLineDoesNothing.
        QTest::newRow("no words") << "   "
                                  << "" << true << true;
        QTest::newRow("not executable") << "\"@plain\" -i a.avi"
                                        << "@plain" << false << true;
        QTest::newRow("a folder") << "\"@\" -i a.avi"
                                  << "@" << false << true;
        QTest::newRow("no hook installed") << "\"/nonexistent/bin/ffmpeg\""
                                           << "/nonexistent/bin/ffmpeg" << true << false;
    }

    void failedStartReachesTheHook()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, program);
        QFETCH(bool, executable);
        QFETCH(bool, hooked);
        // "@" stands for this test's folder, which holds a file without the right to run.
        QFile plain(FDir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("#!/bin/sh\nexit 0\n");
        plain.close();
        commandLine.replace(QLatin1Char('@'), FDir.path() + QLatin1Char('/'));
        program.replace(QLatin1Char('@'), FDir.path() + QLatin1Char('/'));
        std::vector<std::string> told;
        // Declared before the guard that removes the hook. Locals go in reverse order, so the
        // hook, which refers to `run` and `told`, is gone before they are.
        TRun run(commandLine.toStdString());
        if (hooked) {
            TDosCommand::SetFailedStartHook([&](const QString& line, const QString& name, TStartFailure why) {
                // The end is reported only once the user has been told.
                QVERIFY(run.Codes.empty());
                QCOMPARE(name, program);
                QCOMPARE(why, executable ? TStartFailure::Missing : TStartFailure::NotExecutable);
                told.push_back(line.toStdString());
            });
        }
        // The hook belongs to the class and not to one runner, so it would stay for the next test.
        // The guard also works when a failed check returns early.
        const auto unhook = qScopeGuard([] { TDosCommand::SetFailedStartHook(nullptr); });
        run.Command->Execute();
        // Like an exit code, the failure is told from the event loop and not from inside Execute.
        QVERIFY(told.empty());
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        QCOMPARE(run.Codes[0], ExitCodeNotStarted);
        // Without a hook nobody is told, but the end is still reported once with the same code.
        QCOMPARE(told, hooked ? std::vector<std::string>{commandLine.toStdString()} : std::vector<std::string>{});
        WaitForNothingMore();
        QCOMPARE(run.Codes.size(), size_t(1));
    }

    void failedStartsCostNoDescriptor()
    {
        TRun run("\"/nonexistent/bin/ffmpeg\" -i a.avi");
        // One failed start comes before the first count, so that descriptors opened once and then
        // kept are not taken for a leak.
        run.Command->Execute();
        QTRY_COMPARE(run.Codes.size(), size_t(1));
        const int before = OpenDescriptors();
        // Started back to back with no events handled in between. Each start still owes its own
        // report, which makes 1 + 10 = 11 codes.
        for (int i = 0; i < 10; ++i)
            run.Command->Execute();
        QTRY_COMPARE(run.Codes.size(), size_t(11));
        QCOMPARE(OpenDescriptors(), before);
    }

    void endlessLineIsCappedToItsEnd()
    {
        TLineSplitter splitter;
        std::vector<std::string> lines;
        std::size_t longest = 0;
        const auto sink = [&](const std::string& line, TOutputType type) {
            longest = std::max(longest, line.size());
            if (type == otEntireLine)
                lines.push_back(line);
        };
        // One line of 100 * 10000 = 1000000 characters without an end. The last character of each
        // chunk is i % 10, so the final chunk, i = 99, ends in "9".
        std::string chunk(10000, 'a');
        for (int i = 0; i < 100; ++i) {
            chunk.back() = char('0' + i % 10);
            splitter.Feed(chunk.data(), chunk.size(), sink);
        }
        splitter.Feed("!\nnext\n", 7, sink);
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[0].size(), TLineSplitter::MaxLineLength);
        // The end of an overlong line is what is kept: the last chunk's "9" and the "!" that came
        // after it.
        QVERIFY(lines[0].ends_with("9!"));
        QCOMPARE(lines[1], std::string("next"));
        // `longest` also covers the reports of the open line, so the limit holds while the line
        // grows and not just at its end.
        QVERIFY(longest <= TLineSplitter::MaxLineLength);
    }

    // The encoder ends with this process however it ends, here by SIGKILL: a
    // copy of this test holds an encoder, and is killed. The encoder prints
    // nothing, so no broken pipe ends it instead.
    void encoderDiesWithTheProgram()
    {
        // Started with QProcess and not with the runner under test, so that the runner inside the
        // copy is the only one that has to do with the encoder.
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
            QStringList{"--hold", CLIPMILL_FFMPEG, "-nostdin", "-nostats", "-loglevel", "quiet", "-re", "-f", "lavfi", "-i",
                "testsrc=duration=600", "-f", "null", "-"});
        QVERIFY(holder.waitForStarted());
        // Noted before the kill: once the copy is dead its children get another parent, and
        // ChildrenOf would no longer find them.
        std::vector<TProcessState> encoders;
        QTRY_VERIFY_WITH_TIMEOUT(!(encoders = ChildrenOf(holder.processId())).empty(), 30000);
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished());
        for (const TProcessState& encoder : encoders)
            QTRY_VERIFY_WITH_TIMEOUT(Ended(encoder.Pid), 10000);
    }

    void emptyCommandLineDoesNothing()
    {
        TRun run("");
        run.Command->Execute();
        // Nothing was started, so there is no end to report, now or later.
        QVERIFY(!run.Command->IsRunning());
        WaitForNothingMore();
        QVERIFY(run.Codes.empty());
    }

    void destructionKillsWithoutEvents()
    {
        const QString marker = FDir.filePath(QStringLiteral("alive"));
        // exec keeps the process number, so the number the shell writes is also that of the sleep
        // that follows.
        TRun run('"' + Script(QStringLiteral("victim"), "echo $$ > '" + marker.toUtf8() + "'; exec sleep 600") + '"');
        bool raised = false;
        // Replaces the handler set by TRun, so Codes stays empty here and only `raised` tells
        // whether an end was reported.
        run.Command->OnTerminated = [&](TObject*, std::uint32_t) { raised = true; };
        run.Command->Execute();
        // The shell creates the file before it writes the number, so its existence alone is not
        // enough.
        QTRY_VERIFY(QFile::exists(marker) && QFileInfo(marker).size() > 0);
        QFile pidFile(marker);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const QByteArray pid = pidFile.readAll().trimmed();
        run.Command.reset();
        WaitForNothingMore();
        QVERIFY(!raised);
        // Stricter than Ended: a zombie would still have its entry. The destructor must have
        // killed the child and waited for it.
        QVERIFY(!QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)));
        QCOMPARE(ZombieChildren(), 0);
    }

    void muchOutputIsReadThroughout()
    {
        // 50 MB of progress lines separated by CR, as an encoder writes them.
        const QByteArray body = "yes 'frame=  100 fps= 25 q=28.0 size=    1024kB time=00:00:04.00 bitrate=2097.2kbits/s speed=1.0x' "
                                "| tr '\\n' '\\r' | head -c 52428800; exit 0";
        // head cuts the stream at 52428800 bytes, in the middle of a line. The script's last
        // command then sets the exit code to 0, whatever becomes of "yes" when its pipe closes.
        TRun run('"' + Script(QStringLiteral("chatty"), body) + '"');
        run.Command->Execute();
        QTRY_VERIFY_WITH_TIMEOUT(!run.Codes.empty(), 120000);
        QCOMPARE(run.Codes[0], 0u);
        // Every byte but the line ends arrives as line text.
        const std::size_t lineLength = 92;
        // Each line takes 92 + 1 = 93 bytes: 563750 whole lines and 50 bytes of a cut one.
        // Expected are 563750 * 92 + 50 = 51865050, so the unfinished rest has to be delivered
        // too.
        const std::size_t whole = 52428800 / (lineLength + 1);
        QCOMPARE(run.Bytes, whole * lineLength + 52428800 % (lineLength + 1));
        QCOMPARE(run.Lines[0].size(), lineLength);
    }
};

// With --hold PROGRAM ARGS...: runs that command through a runner and waits
// to be killed.
int main(int argc, char** argv)
{
    // Looked at before Qt Test sees the arguments, as it would reject an option it doesn't know.
    // At least a program name must follow.
    if (argc > 2 && std::string_view(argv[1]) == "--hold") {
        QCoreApplication app(argc, argv);
        TDosCommand command;
        // Passed on as separate arguments, so nothing in them is split or unquoted a second time.
        for (int i = 2; i < argc; ++i)
            command.Arguments.push_back(QString::fromLocal8Bit(argv[i]));
        command.CommandLine = command.Arguments.front();
        command.Execute();
        // Nothing here quits the loop when the command ends, so the process stays until it is
        // killed from outside.
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestDosCommand test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_doscommand.moc"
