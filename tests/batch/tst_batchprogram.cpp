/*
 * Runs the batch program as a child process, with small shell scripts in place of the encoder, and
 * checks its exit status, its two output streams and the files left in convert/. The tests share
 * one folder: it is filled once, and before each test or data row its outputs are cleared and the
 * catalogue and the copying encoder are put back, so a test may replace or delete them. Source
 * files hold a few known bytes, which show in an output where it came from. The statuses expected
 * are 0 for success, 1 when a run had failures, 2 when nothing could start and 130 after an
 * interrupt.
 */
#include "batchfixture.h"
#include "core/version.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Makes its output from the source as an encoder would, over an existing
// file only when given -y; a source named "bad..." fails with an encoder's
// message.
const QByteArray CopyingEncoder = R"(#!/bin/sh
src=$2
for out; do :; done
case "$src" in */bad*) echo "$src: Invalid data found when processing input"; exit 1;; esac
case " $* " in *" -y "*) ;; *) set -C;; esac
cat "$src" > "$out" || exit 1
)";

// The one profile here is format 0, the number list items get when they name no other. Its ext
// gives the .mp4 of the expected outputs, and a number such as 7 finds nothing.
const QByteArray Catalogue = "<profiles><profile><format>Copy</format><params>-c copy</params><ext>mp4</ext></profile></profiles>";
} // namespace

// The batch program as a whole: what it converts, what it prints and how it
// ends, on a fake encoder that shows each case plainly.
class TestBatchProgram : public QObject
{
    Q_OBJECT

    TBatchFolder FFolder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FFolder.InstallProgram());
        QVERIFY(FFolder.Write(QStringLiteral("in/a.avi"), "A"));
        QVERIFY(FFolder.Write(QStringLiteral("in/b.avi"), "B"));
        QVERIFY(FFolder.Write(QStringLiteral("in/c.avi"), "C"));
        // The name decides the failure, not the content: the copying encoder rejects a path in
        // which a slash is followed by "bad".
        QVERIFY(FFolder.Write(QStringLiteral("in/bad.avi"), "?"));
        // A name whose bytes are not text.
        const int fd = ::open(QByteArray(QFile::encodeName(FFolder.Path()) + "in/odd\xff.avi").constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The byte 0xff occurs in no valid UTF-8. System calls make this folder and the file
        // above, because a QString could not carry such a name to the disk unchanged.
        QVERIFY(::mkdir(QByteArray(QFile::encodeName(FFolder.Path()) + "out\xff").constData(), 0755) == 0);
    }

    // Names that are not text are removed by their bytes: the toolkit's walk
    // would not see them.
    void cleanupTestCase()
    {
        ::unlink(QByteArray(QFile::encodeName(FFolder.Path()) + "in/odd\xff.avi").constData());
        ::rmdir(QByteArray(QFile::encodeName(FFolder.Path()) + "out\xff").constData());
    }

    // Qt Test calls this before each test function and each data row, so what one row deletes or
    // leaves behind does not reach the next.
    void init()
    {
        FFolder.ClearOutputs();
        // One row puts a folder where the catalogue file belongs. It has to go before the
        // catalogue is written again below, since a file cannot be written over a folder.
        if (const QString folder = FFolder.FilePath(QStringLiteral("command")); QFileInfo(folder).isDir())
            QVERIFY(QDir(folder).removeRecursively());
        // A pipe left from an earlier row would make mkfifo fail, as that call does not replace an
        // existing name.
        QFile::remove(FFolder.FilePath(QStringLiteral("fifo")));
        QFile::remove(FFolder.FilePath(QStringLiteral("huge.zfl")));
        QVERIFY(FFolder.WriteCatalogue(Catalogue));
        QVERIFY(FFolder.WriteEncoder(CopyingEncoder));
    }

    void exitStatus_data()
    {
        QTest::addColumn<QList<QByteArray>>("lists"); // written as 1.zfl, 2.zfl, ...
        QTest::addColumn<QStringList>("arguments");
        // The value "/" is used as well: it puts a folder in the catalogue's place.
        QTest::addColumn<QByteArray>("catalogue"); // empty: the one of the fixture; "-": none
        QTest::addColumn<bool>("encoder");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("outputs"); // in convert/ afterwards
        QTest::addColumn<QStringList>("out"); // lines or parts of lines on standard output
        QTest::addColumn<QString>("err"); // part of standard error; empty: nothing there

        const QByteArray abc = ListFile({{"in/a.avi"}, {"in/b.avi"}, {"in/c.avi"}});
        const QStringList all{"a.mp4", "b.mp4", "c.mp4"};
        const QString convert = FFolder.FilePath(QStringLiteral("convert/"));

        // The expected texts are parts of lines because the seconds between them vary from run to
        // run. In "[1/3]" the first number is the item's place in the lists, the second the number
        // of items they hold.
        QTest::newRow("every item converted") << QList<QByteArray>{abc} << QStringList{"1.zfl"} << QByteArray() << true << 0 << all
                                              << QStringList{"[1/3] done ", " s -> " + convert + "a.mp4", "[3/3] done ",
                                                     "Summary: 3 converted, 0 failed, 0 stopped, 0 not started of 3 items in "}
                                              << QString();
        // Numbers run on from list to list: 1.zfl holds three items, so the single item of 2.zfl
        // is number 4. It has the same source as item 1, which has already taken a.mp4, and so it
        // becomes a_2.mp4.
        QTest::newRow("two lists number on") << QList<QByteArray>{abc, ListFile({{"in/a.avi"}})} << QStringList{"-j", "2", "1.zfl", "2.zfl"}
                                             << QByteArray() << true << 0 << QStringList{"a.mp4", "a_2.mp4", "b.mp4", "c.mp4"}
                                             << QStringList{"[4/4] done ", convert + "a_2.mp4", "of 4 items"} << QString();
        // A failed item does not hold up those after it: item 3 is still converted. The status is
        // 1, and the last line names the failed item in the form that --items takes.
        QTest::newRow("an item failed") << QList<QByteArray>{ListFile({{"in/a.avi"}, {"in/bad.avi"}, {"in/c.avi"}})} << QStringList{"1.zfl"}
                                        << QByteArray() << true << 1 << QStringList{"a.mp4", "c.mp4"}
                                        << QStringList{"[2/3] failed ",
                                               "bad.mp4: " + FFolder.FilePath("in/bad.avi") + ": Invalid data found when processing input",
                                               "[3/3] done ", "Summary: 2 converted, 1 failed", "Not converted: --items 2"}
                                        << QString();
        // Of the chosen items 2 to 5 only item 3 converts. The failed ones are 2, 4 and 5, and
        // neighbours are joined, which gives "2,4-5". Item 6 names a source that was not made, but
        // it lies outside the range and so does no harm.
        QTest::newRow("chosen items, some failed")
            << QList<QByteArray>{ListFile({{"in/a.avi"}, {"in/bad.avi"}, {"in/c.avi"}, {"in/bad2.avi"}, {"in/bad3.avi"}, {"in/f.avi"}})}
            << QStringList{"--items", "2-5", "1.zfl"} << QByteArray() << true << 1 << QStringList{"c.mp4"}
            << QStringList{"Summary: 1 converted, 3 failed", "Not converted: --items 2,4-5"} << QString();
        // An unknown format number fails its own item with status 1. It does not count as bad
        // input, which would refuse the whole run with status 2.
        QTest::newRow("a format the catalogue lacks")
            << QList<QByteArray>{ListFile({{"in/a.avi", 7}, {"in/b.avi"}})} << QStringList{"1.zfl"} << QByteArray() << true << 1
            << QStringList{"b.mp4"} << QStringList{"[1/2] failed 0.0 s: no format 7 in the format catalogue", "Not converted: --items 1"}
            << QString();
        QTest::newRow("an output folder that does not exist")
            << QList<QByteArray>{ListFile({{"in/a.avi", 0, FFolder.FilePath("nowhere/")}, {"in/b.avi"}})} << QStringList{"1.zfl"}
            << QByteArray() << true << 1 << QStringList{"b.mp4"} << QStringList{"[1/2] failed ", "Not converted: --items 1"} << QString();
        // Without an encoder no item could succeed, so the run ends with status 2 and a single
        // message, not with three failed items.
        QTest::newRow("no encoder") << QList<QByteArray>{abc} << QStringList{"1.zfl"} << QByteArray() << false << 2 << QStringList{}
                                    << QStringList{}
                                    << "The encoder " + FFolder.FilePath("bin/ffmpeg") + " cannot be run: no item can be converted.";
        // The XML is written out by hand to hold the raw byte 0xff. The message shows that byte as
        // the character U+00FF, and the next item is converted all the same.
        QTest::newRow("a name that is not text")
            << QList<QByteArray>{"<list><item><filename>in/odd\xff.avi</filename><format>0</format></item>"
                                 "<item><filename>in/b.avi</filename><format>0</format></item></list>"}
            << QStringList{"1.zfl"} << QByteArray() << true << 1 << QStringList{"b.mp4"}
            << QStringList{"[1/2] failed 0.0 s: in/odd\u00ff.avi cannot be used: its name is not valid text", "[2/2] done ",
                   "Not converted: --items 1"}
            << QString();
        // The slash after \xff also ends the escape, as the dot does in the row before. A hex
        // escape takes in as many hex digits as follow, so a name that went on with a digit or a
        // letter from a to f would need its string literal split there.
        QTest::newRow("a folder name that is not text")
            << QList<QByteArray>{"<list><item><filename>in/a.avi</filename><format>0</format><path>out\xff/</path></item>"
                                 "<item><filename>in/b.avi</filename><format>0</format></item></list>"}
            << QStringList{"1.zfl"} << QByteArray() << true << 1 << QStringList{"b.mp4"}
            << QStringList{"[1/2] failed 0.0 s: out\u00ff/ cannot be used: its name is not valid text", "[2/2] done ",
                   "Not converted: --items 1"}
            << QString();
        // Chosen items keep their numbers from the full lists: "1,3-" of three items prints [1/3]
        // and [3/3]. Only the summary counts the chosen ones, here 2.
        QTest::newRow("chosen items") << QList<QByteArray>{abc} << QStringList{"--items", "1,3-", "1.zfl"} << QByteArray() << true << 0
                                      << QStringList{"a.mp4", "c.mp4"} << QStringList{"[1/3] done ", "[3/3] done ", "of 2 items"}
                                      << QString();
        QTest::newRow("help") << QList<QByteArray>{} << QStringList{"--help"} << QByteArray() << true << 0 << QStringList{}
                              << QStringList{"Usage: clipmill-batch [-j N] [--items RANGE] [--check] [--profiles FILE] [--] LIST.zfl..."}
                              << QString();
        QTest::newRow("version") << QList<QByteArray>{} << QStringList{"--version"} << QByteArray() << true << 0 << QStringList{}
                                 << QStringList{QStringLiteral("clipmill-batch %1\n").arg(QLatin1String(ProgramVersion()))} << QString();

        // Bad input: a message, and nothing converted, not even from the good list before.
        QTest::newRow("a list that is not well-formed")
            << QList<QByteArray>{abc, "<list><item><filename>in/a.avi</file></item></list>"} << QStringList{"1.zfl", "2.zfl"}
            << QByteArray() << true << 2 << QStringList{} << QStringList{} << "Cannot read the list file \"2.zfl\": ";
        QTest::newRow("a format that is not a number")
            << QList<QByteArray>{"<list><item><filename>in/a.avi</filename><format>two</format></item></list>"} << QStringList{"1.zfl"}
            << QByteArray() << true << 2 << QStringList{} << QStringList{} << "\"1.zfl\", item 1: 'two' is not a valid integer value";
        QTest::newRow("a list that does not exist") << QList<QByteArray>{abc} << QStringList{"1.zfl", "none.zfl"} << QByteArray() << true
                                                    << 2 << QStringList{} << QStringList{} << "Cannot open file \"none.zfl\"";
        QTest::newRow("a folder for a list") << QList<QByteArray>{} << QStringList{"in"} << QByteArray() << true << 2 << QStringList{}
                                             << QStringList{} << "\"in\": it is a folder";
        // A list with nothing to convert is a mistake, not a success.
        const std::pair<const char*, QByteArray> empties[]{{"<list/>", "<list/>"}, {"0 bytes", ""}, {"blanks", " \r\n\t"},
            {"a declaration only", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"}};
        // The list before holds three good items, but they do not make up for the one without any:
        // the run is refused and the message names 2.zfl. The same message is expected for no
        // bytes at all, for blanks and for XML without items.
        for (const auto& [name, empty] : empties)
            QTest::addRow("a list with no items: %s", name)
                << QList<QByteArray>{abc, empty} << QStringList{"1.zfl", "2.zfl"} << QByteArray() << true << 2 << QStringList{}
                << QStringList{} << "2.zfl: no items";
        QTest::newRow("no catalogue") << QList<QByteArray>{abc} << QStringList{"1.zfl"} << QByteArray("-") << true << 2 << QStringList{}
                                      << QStringList{} << "The format catalogue \"" + FFolder.FilePath("command") + "\" is missing";
        QTest::newRow("a catalogue that is a folder")
            << QList<QByteArray>{abc} << QStringList{"1.zfl"} << QByteArray("/") << true << 2 << QStringList{} << QStringList{}
            << "The format catalogue \"" + FFolder.FilePath("command") + "\" is a folder";
        // This catalogue is well-formed and can be read, so the message differs from those for a
        // missing or a broken one.
        QTest::newRow("an empty catalogue") << QList<QByteArray>{abc} << QStringList{"1.zfl"} << QByteArray("<profiles/>") << true << 2
                                            << QStringList{} << QStringList{}
                                            << "The format catalogue \"" + FFolder.FilePath("command") + "\" holds no formats";
        // What is not a file of bytes is not read at all: an endless device
        // would fill the memory, a pipe without a writer would wait forever.
        QTest::newRow("a device for a list") << QList<QByteArray>{abc} << QStringList{"1.zfl", "/dev/zero"} << QByteArray() << true << 2
                                             << QStringList{} << QStringList{} << "\"/dev/zero\". It is not a regular file";
        QTest::newRow("a list over the limit") << QList<QByteArray>{abc} << QStringList{"1.zfl", "huge.zfl"} << QByteArray() << true << 2
                                               << QStringList{} << QStringList{} << "\"huge.zfl\". It is larger than 1 GiB";
        QTest::newRow("a pipe for a list") << QList<QByteArray>{abc} << QStringList{"fifo"} << QByteArray() << true << 2 << QStringList{}
                                           << QStringList{} << "\"fifo\". It is not a regular file";
        QTest::newRow("a catalogue the reader rejects")
            << QList<QByteArray>{abc} << QStringList{"1.zfl"} << QByteArray("<profiles><profile>") << true << 2 << QStringList{}
            << QStringList{} << "Cannot read the format catalogue \"" + FFolder.FilePath("command") + "\"";
        QTest::newRow("an unknown option") << QList<QByteArray>{abc} << QStringList{"--fast", "1.zfl"} << QByteArray() << true << 2
                                           << QStringList{} << QStringList{} << "unknown option '--fast'";
        QTest::newRow("a bad range") << QList<QByteArray>{abc} << QStringList{"--items", "3-1", "1.zfl"} << QByteArray() << true << 2
                                     << QStringList{} << QStringList{} << "bad item range '3-1'";
        // The range starts inside the lists but ends at 4 where there are 3 items. It is refused
        // as a whole and not cut to 2-3.
        QTest::newRow("a range beyond the lists")
            << QList<QByteArray>{abc} << QStringList{"--items", "2-4", "1.zfl"} << QByteArray() << true << 2 << QStringList{}
            << QStringList{} << "there is no item 4: the lists hold 3 items";
        QTest::newRow("no list") << QList<QByteArray>{} << QStringList{"-j", "2"} << QByteArray() << true << 2 << QStringList{}
                                 << QStringList{} << "no list file given";
    }

    void exitStatus()
    {
        QFETCH(QList<QByteArray>, lists);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, catalogue);
        QFETCH(bool, encoder);
        QFETCH(int, status);
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, out);
        QFETCH(QString, err);
        // The files are numbered from 1, so lists[0] becomes 1.zfl, the name that the arguments
        // use.
        for (int i = 0; i < lists.size(); ++i)
            QVERIFY(FFolder.Write(QStringLiteral("%1.zfl").arg(i + 1), lists[i]));
        // Both special values first take away the file that init wrote. For "/" a folder then
        // takes its name, which could not be made while the file was there.
        if (catalogue == "-" || catalogue == "/")
            QVERIFY(QFile::remove(FFolder.FilePath(QStringLiteral("command"))));
        else if (!catalogue.isEmpty())
            QVERIFY(FFolder.WriteCatalogue(catalogue));
        if (catalogue == "/")
            QVERIFY(QDir().mkpath(FFolder.FilePath(QStringLiteral("command"))));
        if (arguments.contains(QStringLiteral("huge.zfl"))) {
            // Sparse: it takes no room, and it is refused before any byte is read.
            QFile huge(FFolder.FilePath(QStringLiteral("huge.zfl")));
            // The size is 2^30 + 1 = 1073741825 bytes, one more than 1 GiB, the smallest size that
            // has to be refused.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(1) << 30) + 1));
        }
        if (arguments.contains(QStringLiteral("fifo")))
            QVERIFY(::mkfifo(QFile::encodeName(FFolder.FilePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
        // Deleting the script is enough, as init writes it again before the next row.
        if (!encoder)
            QVERIFY(QFile::remove(FFolder.FilePath(QStringLiteral("bin/ffmpeg"))));

        const TBatchRun run = FFolder.Run(arguments);
        const QString stdOut = QString::fromUtf8(run.Out);
        const QString stdErr = QString::fromUtf8(run.Err);
        QVERIFY2(run.Exit == status, qPrintable(QStringLiteral("status %1\n%2%3").arg(run.Exit).arg(stdOut, stdErr)));
        // The names are compared in order, so a row has to give them sorted, as in a.mp4, a_2.mp4,
        // b.mp4.
        QCOMPARE(FFolder.Outputs(), outputs);
        for (const QString& part : out)
            QVERIFY2(stdOut.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + stdOut));
        // Which items to run again comes last, and only when there are any.
        const QStringList again = out.filter(QStringLiteral("Not converted: "));
        if (again.isEmpty())
            QVERIFY2(!stdOut.contains(QLatin1String("Not converted")), qPrintable(stdOut));
        else
            QVERIFY2(stdOut.endsWith(again.front() + QLatin1Char('\n')), qPrintable(stdOut));
        // A row without an expected error demands that standard error stays empty, failed items
        // included: those are reported on standard output. A row with one demands the opposite, a
        // message under the program's name and nothing on standard output.
        if (err.isEmpty()) {
            QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
        } else {
            QVERIFY2(stdErr.startsWith(QLatin1String("clipmill-batch: ")) && stdErr.contains(err), qPrintable(stdErr));
            QVERIFY2(stdOut.isEmpty(), qPrintable(stdOut));
        }
        // No live line without a terminal.
        QVERIFY(!run.Err.contains('\r') && !run.Out.contains('\r'));
        // The content follows from the name: its first letter in upper case is what the source
        // held. So a_2.mp4 must hold "A" and c.mp4 must hold "C", which shows a mix-up between
        // items.
        for (const QString& name : outputs)
            QCOMPARE(FFolder.Read(QStringLiteral("convert/") + name), QByteArray(1, name.at(0).toUpper().toLatin1()));
    }

    // Items of the same source name that convert side by side each get a
    // name of their own, past a file that was there before: a name is taken
    // when its item starts, before its encoder has made the file.

    // Lines that never reach their reader (standard output closed, or a full
    // disk behind it) make the exit non-zero, as the standard tools do: 1
    // after a run, 2 when nothing started. The outputs are still made.
    void linesThatAreLostAreNoSuccess_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // In the shell ">&-" starts the program with standard output closed. /dev/full can be
        // opened but fails each write as if the disk were full, so the two rows break at different
        // points.
        QTest::newRow("closed, a run") << ">&-" << QStringList{"1.zfl"} << 1;
        QTest::newRow("full, a run") << ">/dev/full" << QStringList{"1.zfl"} << 1;
        QTest::newRow("full, --version") << ">/dev/full" << QStringList{"--version"} << 2;
        QTest::newRow("closed, --help") << ">&-" << QStringList{"--help"} << 2;
        // This row starts the program in the same way but with a reader that takes everything. It
        // shows that the other statuses come from the lost lines and not from the shell.
        QTest::newRow("a reader, a run") << ">/dev/null" << QStringList{"1.zfl"} << 0;
    }

    void linesThatAreLostAreNoSuccess()
    {
        QFETCH(QString, redirect);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QVERIFY(FFolder.Write(QStringLiteral("1.zfl"), ListFile({{"in/a.avi"}, {"in/b.avi"}})));
        QProcess shell;
        // After "sh -c" and its script the next word becomes $0 and the rest $1, $2 and so on. For
        // one argument the script reads exec "$0" "$1" >/dev/full, so paths need no quoting and
        // only the redirection is shell text. With exec the program takes the shell's place, and
        // its exit status is the one seen.
        QStringList words{QStringLiteral("exec \"$0\"")};
        for (int i = 0; i < arguments.size(); ++i)
            words << QStringLiteral("\"$%1\"").arg(i + 1);
        shell.setWorkingDirectory(FFolder.Path());
        shell.setProcessEnvironment(TBatchFolder::Environment());
        shell.start(QStringLiteral("/bin/sh"),
            QStringList{"-c", words.join(QLatin1Char(' ')) + QLatin1Char(' ') + redirect, FFolder.Program()} + arguments);
        QVERIFY(shell.waitForFinished(300000));
        QCOMPARE(shell.exitCode(), status);
        // The lost lines must not cost the conversions: both outputs have to be there, whatever
        // the status.
        if (arguments.contains(QStringLiteral("1.zfl")))
            QCOMPARE(FFolder.Outputs(), (QStringList{"a.mp4", "b.mp4"}));
    }
    void sameSourceNameSideBySide()
    {
        // The three sources share the name clip.avi but hold X, Y and Z, so each output can be
        // traced to its folder.
        for (const char* folder : {"x", "y", "z"})
            QVERIFY(FFolder.Write(QStringLiteral("in/%1/clip.avi").arg(QLatin1String(folder)), QByteArray(folder).toUpper()));
        QVERIFY(FFolder.Write(QStringLiteral("convert/clip.mp4"), "OLD"));
        // Each encoder waits until all three run, so none has written when
        // the others start.
        const QByteArray folder = QFile::encodeName(FFolder.Path());
        // The raw string has the delimiter sh because the script itself contains a closing
        // parenthesis followed by a quote, which would end a plain one. Each encoder leaves a file
        // named after its process number and waits until three are there. It gives up after 6000
        // pauses of 0.01 s, about a minute, so a failure ends the test instead of hanging it.
        const QByteArray barrier = R"sh(#!/bin/sh
src=$2
for out; do :; done
: > "FOLDER/started.$$"
tries=0
while [ "$(ls "FOLDER" | grep -c '^started\.')" -lt 3 ]; do
  tries=$((tries + 1)); [ $tries -gt 6000 ] && { echo "the others never started"; exit 3; }
  sleep 0.01
done
case " $* " in *" -y "*) ;; *) set -C;; esac
cat "$src" > "$out" || exit 1
)sh";
        QVERIFY(FFolder.WriteEncoder(QByteArray(barrier).replace("FOLDER", folder)));
        QVERIFY(FFolder.Write(QStringLiteral("same.zfl"), ListFile({{"in/x/clip.avi"}, {"in/y/clip.avi"}, {"in/z/clip.avi"}})));

        // The three jobs are needed: with fewer, the encoders running would wait in vain for the
        // others and then fail.
        const TBatchRun run = FFolder.Run({"-j", "3", "same.zfl"});
        QVERIFY2(run.Exit == 0, run.Out.constData());
        // A taken name gets "_2" added to the name tried last, not a higher number: clip is there
        // already, so the items become clip_2, clip_2_2 and clip_2_2_2.
        QCOMPARE(FFolder.Outputs(), (QStringList{"clip.mp4", "clip_2.mp4", "clip_2_2.mp4", "clip_2_2_2.mp4"}));
        QCOMPARE(FFolder.Read(QStringLiteral("convert/clip.mp4")), QByteArray("OLD"));
        // Items start in the order of the list, even side by side, so the source in x gets the
        // first free name.
        QCOMPARE(FFolder.Read(QStringLiteral("convert/clip_2.mp4")), QByteArray("X"));
        QCOMPARE(FFolder.Read(QStringLiteral("convert/clip_2_2.mp4")), QByteArray("Y"));
        QCOMPARE(FFolder.Read(QStringLiteral("convert/clip_2_2_2.mp4")), QByteArray("Z"));
        // The marks lie beside convert/ and not in it. If they stayed, another run with this
        // encoder would count them and no longer wait.
        for (const QString& file : QDir(FFolder.Path()).entryList({"started.*"}))
            QFile::remove(FFolder.FilePath(file));
    }

    // Two runs into one folder at once, and items that reach one folder by
    // two paths: every output reported done is still there at the end, with
    // its own source's content, and the file that was there before is as it
    // was.
    void runsSideBySideKeepEveryOutput()
    {
        // The pause keeps the encoders of both runs busy at the same time, so the runs compete for
        // the same names. With set -C the shell refuses to redirect into an existing file, which
        // the script allows only when it is given -y.
        QVERIFY(FFolder.WriteEncoder(R"sh(#!/bin/sh
src=$2
for out; do :; done
sleep 0.2
case " $* " in *" -y "*) ;; *) set -C;; esac
cat "$src" > "$out" || exit 1
)sh"));
        QVERIFY(FFolder.Write(QStringLiteral("convert/a.mp4"), "OLD"));
        const QString link = FFolder.FilePath(QStringLiteral("out"));
        QFile::remove(link);
        // The link makes convert/ reachable as out/ too. The same output then has two different
        // paths, and comparing paths as text would not show that a name is taken.
        QVERIFY(QFile::link(FFolder.FilePath(QStringLiteral("convert")), link));
        QVERIFY(FFolder.Write(QStringLiteral("one.zfl"), ListFile({{"in/a.avi"}, {"in/b.avi"}, {"in/a.avi", 0, link + "/"}})));
        QVERIFY(FFolder.Write(QStringLiteral("two.zfl"), ListFile({{"in/a.avi", 0, link + "/"}, {"in/c.avi"}, {"in/a.avi"}})));
        QProcess one;
        QProcess two;
        // Both are started before either is waited for. Waiting in between would make the runs
        // follow each other and test nothing.
        FFolder.Start(one, {"-j", "2", "one.zfl"});
        FFolder.Start(two, {"-j", "2", "two.zfl"});
        QVERIFY(one.waitForFinished(60000) && two.waitForFinished(60000));
        QCOMPARE(one.exitCode(), 0);
        QCOMPARE(two.exitCode(), 0);
        QStringList outputs;
        for (QProcess* run : {&one, &two}) {
            for (const QByteArray& line : run->readAllStandardOutput().split('\n')) {
                // An output's name is taken from its "done" line: the four characters of " -> "
                // are skipped and the folder is dropped, because the path may lead through
                // convert/ or through out/.
                const int arrow = line.indexOf(" -> ");
                if (!line.contains("] done ") || arrow < 0)
                    continue;
                const QString name = QFileInfo(QString::fromUtf8(line.mid(arrow + 4))).fileName();
                outputs.push_back(name);
                QCOMPARE(FFolder.Read(QStringLiteral("convert/") + name), name.left(1).toUpper().toUtf8());
            }
        }
        // Two lists of three items make six lines. Without this count the loop could find no line
        // at all and still pass.
        QCOMPARE(outputs.size(), 6);
        // With the old a.mp4 the folder must hold exactly seven files. A name reported twice, or
        // an output that another one replaced, would make the two sorted lists differ.
        outputs.push_back(QStringLiteral("a.mp4"));
        outputs.sort();
        QCOMPARE(FFolder.Outputs(), outputs);
        QCOMPARE(FFolder.Read(QStringLiteral("convert/a.mp4")), QByteArray("OLD"));
        QFile::remove(link);
    }

    // Names that hold a line break stay on their one line, and a long reason
    // keeps its end.
    void eachItemKeepsToOneLine()
    {
        QVERIFY(FFolder.Write(QStringLiteral("in/two\nlines.avi"), "T"));
        // The folder name has 3 + 250 = 253 characters, just within the 255 bytes that Linux file
        // systems commonly allow for one name. As it starts with "bad" the encoder fails, and its
        // message repeats the long path.
        const QString deep = QStringLiteral("in/bad") + QString(250, QLatin1Char('d')) + QStringLiteral("/x.avi");
        QVERIFY(FFolder.Write(deep, "?"));
        QVERIFY(FFolder.Write(QStringLiteral("odd.zfl"), ListFile({{"in/two\nlines.avi"}, {deep}})));
        const TBatchRun run = FFolder.Run({"odd.zfl"});
        QCOMPARE(run.Exit, 1);
        // Trimming takes off the last line break, which would otherwise add an empty fifth part to
        // the split.
        const QList<QByteArray> lines = run.Out.trimmed().split('\n');
        QCOMPARE(lines.size(), 4); // two items, the summary, what to run again
        // The name is printed in the shell's $'...' form, with the line break as a backslash and
        // an n, so it can be pasted into a shell.
        QVERIFY2(lines[0].endsWith(QByteArray("-> $'" + QFile::encodeName(FFolder.FilePath("convert/")) + "two\\nlines.mp4'")),
            lines[0].constData());
        QVERIFY2(lines[1].endsWith(": Invalid data found when processing input"), lines[1].constData());
        // The dots show that the line was shortened, while the check above shows that the reason
        // at its end was kept.
        QVERIFY2(lines[1].contains("..."), lines[1].constData());
        // Only the printed name is escaped. The file on the disk has a real line break in its
        // name.
        QCOMPARE(FFolder.Read(QStringLiteral("convert/two\nlines.mp4")), QByteArray("T"));
    }

    // A name that a failed item gave up is free again for the next one.
    void failedItemGivesItsNameBack()
    {
        QVERIFY(FFolder.Write(QStringLiteral("in/bad/a.avi"), "?"));
        QVERIFY(FFolder.Write(QStringLiteral("again.zfl"), ListFile({{"in/bad/a.avi"}, {"in/a.avi"}})));
        // Without -j one item runs at a time, so the first has failed before the second picks its
        // name. Both sources would give a.mp4; if the name were still held, the second would
        // become a_2.mp4.
        const TBatchRun run = FFolder.Run({"again.zfl"});
        QCOMPARE(run.Exit, 1);
        QCOMPARE(FFolder.Outputs(), QStringList{"a.mp4"});
    }

    // Ctrl-C on a terminal goes to the whole process group: the encoder may
    // end of it before the program has seen its own signal. The item still
    // ends as stopped, and no other item starts.
    void terminalInterruptStopsTheRun()
    {
        // The trap is set before the byte is written, so once the output has content the encoder
        // is ready for the signal. The sleep runs in the background because a shell puts off a
        // trap until its foreground command ends, whereas wait is broken off at once.
        QVERIFY(FFolder.WriteEncoder(R"sh(#!/bin/sh
trap 'exit 255' INT
for out; do :; done
printf x > "$out"
sleep 600 & wait
)sh"));
        QVERIFY(FFolder.Write(QStringLiteral("two.zfl"), ListFile({{"in/a.avi"}, {"in/b.avi"}})));
        // The order in which the two ends are seen varies from run to run.
        for (int round = 0; round < 10; ++round) {
            QProcess batch;
            batch.setWorkingDirectory(FFolder.Path());
            batch.setProcessEnvironment(TBatchFolder::Environment());
            // A process group of its own, as a terminal gives a command.
            batch.start(QStringLiteral("setsid"), {FFolder.Program(), "two.zfl"});
            QVERIFY(batch.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(FFolder.FilePath(QStringLiteral("convert/a.mp4"))).size() > 0, 60000);
            // A negative number sends the signal to the whole process group. setsid starts the
            // program in its own place, so the process number QProcess knows is the number of that
            // group too, and encoder and program are both reached.
            QVERIFY(::kill(-pid_t(batch.processId()), SIGINT) == 0);
            QVERIFY(batch.waitForFinished(60000));
            const QByteArray out = batch.readAllStandardOutput();
            // 130 is 128 + 2, the shell's way to report SIGINT. The program has to return it by
            // itself: being ended by the signal would show as a crash exit here.
            QVERIFY2(batch.exitStatus() == QProcess::NormalExit && batch.exitCode() == 130, out.constData());
            QVERIFY2(out.contains("Summary: 0 converted, 0 failed, 1 stopped, 1 not started of 2 items in "), out.constData());
            // The stopped item and the one that never started are both named, so the line covers
            // everything still to be done.
            QVERIFY2(out.endsWith(" s\nNot converted: --items 1-2\n"), out.constData());
            // The half-made a.mp4 must be gone. The next round depends on that as well, since it
            // waits for a file of this name to get content.
            QCOMPARE(FFolder.Outputs(), QStringList());
        }
    }

    // Killed outright during an item, the program leaves its unfinished
    // output; the next start removes it, says so, and converts anew under the
    // same name.
    void aKilledRunLeavesNoStub()
    {
        // For the slow source the script writes a few bytes and then becomes a long sleep, which
        // leaves a partial output for as long as the test needs. Other sources are copied at once.
        QVERIFY(FFolder.WriteEncoder(R"sh(#!/bin/sh
for out; do :; done
case "$2" in *slow*) printf part > "$out"; exec sleep 600;; esac
cat "$2" > "$out"
)sh"));
        QVERIFY(FFolder.Write(QStringLiteral("in/slow.avi"), "S"));
        QVERIFY(FFolder.Write(QStringLiteral("slow.zfl"), ListFile({{"in/slow.avi"}})));
        QTemporaryDir state;
        QProcessEnvironment environment = TBatchFolder::Environment();
        // Both starts get the same state folder, so the second can find what the first left there.
        // It is new for this test, which keeps out traces of other runs.
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        QProcess batch;
        batch.setWorkingDirectory(FFolder.Path());
        batch.setProcessEnvironment(environment);
        batch.start(FFolder.Program(), {"slow.zfl"});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(FFolder.FilePath(QStringLiteral("convert/slow.mp4"))).size() > 0, 60000);
        // On Unix this sends SIGKILL, which a program cannot catch, so it has no chance to tidy
        // up.
        batch.kill();
        QVERIFY(batch.waitForFinished(60000));
        // The stub has to be there at this point, or its removal below would prove nothing.
        QCOMPARE(FFolder.Outputs(), QStringList{"slow.mp4"});

        QVERIFY(FFolder.WriteEncoder(CopyingEncoder));
        QProcess again;
        again.setWorkingDirectory(FFolder.Path());
        again.setProcessEnvironment(environment);
        again.start(FFolder.Program(), {"slow.zfl"});
        QVERIFY(again.waitForFinished(60000));
        // Removing the stub is reported on standard error, but it is a notice and not a failure:
        // the status stays 0.
        QCOMPARE(again.exitCode(), 0);
        const QByteArray err = again.readAllStandardError();
        QVERIFY2(
            err.contains(QStringLiteral("clipmill-batch: removed \"%1\", the unfinished output of a conversion of \"%2\"")
                             .arg(FFolder.FilePath(QStringLiteral("convert/slow.mp4")), FFolder.FilePath(QStringLiteral("in/slow.avi")))
                             .toUtf8()),
            err.constData());
        // The stub is removed before the new output gets its name. Otherwise the name would be
        // taken and the result would be slow_2.mp4.
        QCOMPARE(FFolder.Outputs(), QStringList{"slow.mp4"});
        QCOMPARE(FFolder.Read(QStringLiteral("convert/slow.mp4")), QByteArray("S"));
    }

    // The program draws nothing, so it must not need the libraries that do.
    void linksNoDisplayLibrary()
    {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {"-d", FFolder.Program()});
        QVERIFY(readelf.waitForFinished(60000) && readelf.exitCode() == 0);
        const QByteArray needed = readelf.readAllStandardOutput();
        // Finding the core library shows that readelf listed what was expected. An empty listing
        // would pass the check below without saying anything.
        QVERIFY2(needed.contains("libQt6Core"), needed.constData());
        QVERIFY2(!needed.contains("libQt6Gui") && !needed.contains("libQt6Widgets"), needed.constData());
    }

    // The user's own formats: listed with the shipped ones, named in lists by
    // their own numbers, converted with their own words, read from another
    // file for a list made elsewhere.
    void userProfiles()
    {
        // Records its arguments, then makes its output as the copying one does.
        QVERIFY(FFolder.WriteEncoder("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/../args.txt\"\n" + CopyingEncoder.mid(10)));
        // The encoder appends a line with each call, so the file is removed first to keep out
        // lines from before.
        QFile::remove(FFolder.FilePath(QStringLiteral("args.txt")));
        // Four profiles, of which only Mine is usable. The others are each left out for one
        // reason: Bad names a further input, Huge has a number above 999999999, and Out has an
        // extension that leads to another folder. The argument sets the words of Mine, so the two
        // files written below can be told apart.
        const auto profiles = [](const QByteArray& params) -> QByteArray {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n"
                   "<profile><format>Mine</format><params>"
                + params
                + "</params><ext>mkv</ext><number>1000</number><base>0</base></profile>\n"
                  "<profile><format>Bad</format><params>-c copy -i /etc/passwd</params><ext>mkv</ext><number>1003</number></profile>\n"
                  "<profile><format>Huge</format><params>-c copy</params><ext>mkv</ext><number>2147483647</number></profile>\n"
                  "<profile><format>Out</format><params>-c copy</params><ext>../../x</ext><number>1004</number></profile>\n"
                  "<next>1005</next>\n</profiles>\n";
        };
        QVERIFY(FFolder.Write(QStringLiteral("config/clipmill/profiles.xml"), profiles("-c copy -metadata title=mine")));
        QVERIFY(FFolder.Write(QStringLiteral("elsewhere.xml"), profiles("-c copy -metadata title=theirs")));

        const TBatchRun listed = FFolder.Run({"--list-profiles"});
        // Profiles that are left out do not make listing fail. They are reported on standard
        // error, and standard output holds the usable ones alone, so it is compared whole.
        QCOMPARE(listed.Exit, 0);
        QCOMPARE(listed.Out, QByteArray("    0  mp4    Copy\n 1000  mkv    Mine\n"));
        QVERIFY2(listed.Err.contains(QByteArray("The profile \"Bad\" in \"" + FFolder.FilePath("config/clipmill/profiles.xml").toUtf8()
                     + "\" is left out: \"-i\" would make the encoder read another input.")),
            listed.Err.constData());
        QVERIFY2(listed.Err.contains("\"Huge\"") && listed.Err.contains("no number from 1000 to 999999999"), listed.Err.constData());
        QVERIFY2(listed.Err.contains("extension \"../../x\" is not a plain file extension"), listed.Err.constData());

        // The items take one of the user's formats, one that was left out and the shipped format
        // 0. Only the second may fail.
        QVERIFY(FFolder.Write(QStringLiteral("1.zfl"), ListFile({{"in/a.avi", 1000}, {"in/b.avi", 1003}, {"in/c.avi"}})));
        const TBatchRun run = FFolder.Run({"1.zfl"});
        QCOMPARE(run.Exit, 1);
        QCOMPARE(FFolder.Outputs(), (QStringList{"a.mkv", "c.mp4"}));
        // Here the message names the profiles file, where an unknown number like 7 is said to be
        // missing from the format catalogue.
        QVERIFY2(run.Out.contains(QByteArray(QByteArray("[2/3] failed 0.0 s: no format 1003 among the profiles of ")
                     + FFolder.FilePath("config/clipmill/profiles.xml").toUtf8())),
            run.Out.constData());
        // The profile's words come before -y and the output path comes last. The scripts rely on
        // that, as they take the last argument for the output.
        QVERIFY(FFolder.Read(QStringLiteral("args.txt"))
                    .contains(QByteArray(QByteArray("-c copy -metadata title=mine -y ") + FFolder.FilePath("convert/a.mkv").toUtf8())));

        FFolder.ClearOutputs();
        QVERIFY(FFolder.Write(QStringLiteral("2.zfl"), ListFile({{"in/a.avi", 1000}})));
        QCOMPARE(FFolder.Run({"--profiles", "elsewhere.xml", "2.zfl"}).Exit, 0);
        // The lines of the first run are still in the file, but they say title=mine, so this text
        // can only come from the run with --profiles. The number 1000 is in both files, and the
        // one named in the arguments wins.
        QVERIFY(FFolder.Read(QStringLiteral("args.txt")).contains("-metadata title=theirs"));
        const TBatchRun missing = FFolder.Run({"--profiles", "nowhere.xml", "2.zfl"});
        // A profiles file given by name has to exist. The run is refused with status 2 and does
        // not fall back on the user's own file, which has the format too.
        QCOMPARE(missing.Exit, 2);
        QVERIFY(missing.Err.contains("the profiles file \"nowhere.xml\" does not exist"));
    }
};

QTEST_GUILESS_MAIN(TestBatchProgram)
#include "tst_batchprogram.moc"
