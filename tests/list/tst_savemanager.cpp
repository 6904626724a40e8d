/*
 * Qt Test cases for writing a conversion list to an XML file, reading it back, and keeping a
 * recovery queue file. Each case works on a new temporary folder, tree and pair of managers that
 * init() builds and cleanup() deletes, so no items carry over between cases. A case fills the tree
 * directly, runs an export or import under an error box recorder, then compares file bytes, tree
 * items and statuses. An empty list of box texts stands for success. Cases that need refused
 * access or a failing write change process-wide state, the effective user or the file size limit,
 * through guard objects that restore it when their scope ends.
 */
#include "core/SimpleXML.h"
#include "core/codepage.h"
#include "core/exceptions.h"
#include "core/listwriter.h"
#include "engine/_consts.h"
#include "list/saveManager.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"
#include "platform/messagebox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Ends each line with CR LF, the last one included, so {"<a>", "</a>"} becomes "<a>\r\n</a>\r\n".
// Comparisons against exported files are byte for byte and depend on that final line break.
QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A file that cannot be opened gives a marker instead of empty bytes, so a comparison fails with a
// telling value and is not mistaken for an empty file.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// True only if the file opened and the whole array was accepted. The QFile closes on return, so
// the next step can open the same name.
bool WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Root passes every permission check; the cases that need a refusal run
// their step as an ordinary user instead.
class TUnprivileged
{
public:
    // Changes the effective user alone. The process keeps root as its real user, which is what
    // allows the destructor to switch back.
    TUnprivileged()
    {
        if (geteuid() == 0)
            FSwitched = seteuid(65534) == 0;
    }
    ~TUnprivileged()
    {
        // Going on as the wrong user would make later cases fail for unrelated reasons, so the run
        // is aborted here.
        if (FSwitched && seteuid(0) != 0)
            qFatal("cannot return to the test's own user");
    }
    // False when refusals cannot be arranged here (root without the right
    // to change its effective user).
    bool Refusable() const { return FSwitched || geteuid() != 0; }

private:
    // Set only when the constructor really switched, so a run started by an ordinary user never
    // tries to become root at the end.
    bool FSwitched = false;
};

// Lets files grow to Limit bytes only, so that a write fails part-way as it
// does on a full disk.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        // By default SIGXFSZ ends the process. Once ignored, a write past the limit fails with
        // EFBIG instead, which the code under test can report.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        // Starting from a copy keeps the hard limit as it was; an ordinary process may raise its
        // soft limit again only up to that value.
        rlimit lower = FOld;
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~TFileSizeLimit()
    {
        // The limit goes back before the signal handler, so there is no moment when the low limit
        // applies and the signal could end the process.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};
} // namespace

// Qt Test calls the private slots as test functions. A slot with the suffix _data supplies the
// rows for the slot of the same name, which then runs once per row, with init() and cleanup()
// around each run.
class TestSaveManager : public QObject
{
    Q_OBJECT

private:
    // These four are owned by the fixture and valid between init() and cleanup(). Both managers
    // are built on FTree, so it has to outlive them.
    QTemporaryDir* FDir = nullptr;
    TVirtualStringTree* FTree = nullptr;
    TTreeManager* FTreeManager = nullptr;
    TSaveManager* FSave = nullptr;

    QString Path(const QString& name) const { return FDir->filePath(name); }

    // Puts an item into the tree without going through the import, so the export can be tested on
    // its own. Fields not set here keep the defaults of TItemData.
    void Add(const QString& fileName, int formatIndex, const QString& savePath)
    {
        TItemData item;
        item.FileName = fileName;
        item.FormatIndex = formatIndex;
        item.SavePath = savePath;
        MakeItemNode(FTree, item);
    }

    // "FileName|FormatIndex|SavePath" per item, the table's notation.
    void AddAll(const QStringList& items)
    {
        for (const QString& item : items) {
            // Empty parts are kept, so "/v/a.avi|2|" splits into three with an empty folder. An
            // entry needs both bars, because the three parts are indexed without a check.
            const QStringList parts = item.split(QLatin1Char('|'));
            Add(parts[0], parts[1].toInt(), parts[2]);
        }
    }

    // The reverse of AddAll: walks the top-level nodes in order and gives each in the same bar
    // notation, so a case can compare its input list with the tree directly.
    QStringList Items() const
    {
        QStringList items;
        for (PVirtualNode node = FTree->GetFirst(); node; node = FTree->GetNextSibling(node)) {
            const auto* data = FTree->GetNodeData<TItemNodeData>(node);
            items << QStringLiteral("%1|%2|%3").arg(data->Data.FileName).arg(data->Data.FormatIndex).arg(data->Data.SavePath);
        }
        return items;
    }

    // Runs in the same node order as Items(), so position i in both lists is the same item.
    QList<int> Statuses() const
    {
        QList<int> statuses;
        for (PVirtualNode node = FTree->GetFirst(); node; node = FTree->GetNextSibling(node))
            statuses << FTree->GetNodeData<TItemNodeData>(node)->Status;
        return statuses;
    }

    // The texts of the error boxes that fn's exceptions raise.
    template<typename Fn> QStringList ErrorBoxes(Fn&& fn)
    {
        // The recorder has to exist before the guarded call, since the texts are gathered from the
        // calls it has collected by the time fn ends.
        TMessageBoxSeam seam;
        GuardedCall(std::forward<Fn>(fn));
        QStringList texts;
        for (const TMessageBoxCall& call : seam.Calls)
            texts << call.Text;
        return texts;
    }

    // Returns the box texts, empty when the import raised none. The items themselves land in the
    // tree, where Items() reads them.
    QStringList Load(const QString& fileName)
    {
        return ErrorBoxes([&] { FSave->LoadList(fileName); });
    }

    QStringList Save(const QString& fileName)
    {
        return ErrorBoxes([&] { FSave->SaveList(fileName); });
    }

    // Hidden and system files count too, so a temporary file left behind by an export would show
    // up. A folder that does not exist gives an empty list.
    QStringList Entries(const QString& folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

private Q_SLOTS:
    void init()
    {
        FDir = new QTemporaryDir;
        QVERIFY(FDir->isValid());
        // An ordinary user has to reach the files of the permission cases.
        QFile::setPermissions(FDir->path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                | QFile::ExeGroup);
        // The tree comes first because both managers take it in their constructors.
        FTree = new TVirtualStringTree;
        FTreeManager = new TTreeManager(FTree);
        FSave = new TSaveManager(FTree);
    }

    // Reverse order of init(): the managers go before the tree they were given, and deleting the
    // QTemporaryDir last removes the folder with the files of the case.
    void cleanup()
    {
        delete FSave;
        delete FTreeManager;
        delete FTree;
        delete FDir;
    }

    // Each row pairs items in bar notation with the exact bytes the export must produce, down to
    // indentation, element order and line ends.
    void exportWritesTheFormatAndReadsBack_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("two items") << QStringList{"/v/a.avi|0|/out/", "/v/b c.mkv|-12|/x y/"}
                                   << Lines(
                                          {Declaration, "<list>", "  <item>", "    <filename>/v/a.avi</filename>", "    <format>0</format>",
                                              "    <path>/out/</path>", "  </item>", "  <item>", "    <filename>/v/b c.mkv</filename>",
                                              "    <format>-12</format>", "    <path>/x y/</path>", "  </item>", "</list>"});
        // An empty value is written as an empty element. The item with an empty file name still
        // survives reading back, unlike one whose filename element is absent. 2147483647 is the
        // largest format a signed 32-bit integer holds.
        QTest::newRow("no output folder, no file name")
            << QStringList{"/v/a.avi|2|", "|2147483647|/o/"}
            << Lines({Declaration, "<list>", "  <item>", "    <filename>/v/a.avi</filename>", "    <format>2</format>", "    <path/>",
                   "  </item>", "  <item>", "    <filename/>", "    <format>2147483647</format>", "    <path>/o/</path>", "  </item>",
                   "</list>"});
        // All five characters with predefined XML entities are escaped in text, quotes and
        // apostrophes included, although XML would allow those two to stand as they are.
        QTest::newRow("markup characters") << QStringList{"/v/Tom & Jerry's \"best\" <1>.avi|1|/a&b'/"}
                                           << Lines({Declaration, "<list>", "  <item>",
                                                  "    <filename>/v/Tom &amp; Jerry&apos;s &quot;best&quot; &lt;1&gt;.avi</filename>",
                                                  "    <format>1</format>", "    <path>/a&amp;b&apos;/</path>", "  </item>", "</list>"});
        // The literal is split after \x9C because a hexadecimal escape takes in every hex digit
        // that follows, and the b of "bung" would become part of it.
        QTest::newRow("characters beyond ASCII as UTF-8 text")
            << QStringList{QStringLiteral("/Videos/\u00DCbung & Test.avi|2|"),
                   QStringLiteral("/v/caf\u00E9 \u2013 5\u20AC.avi|-1|/\u00E9t\u00E9 \U0001F3AC/")}
            << Lines({Declaration, "<list>", "  <item>",
                   "    <filename>/Videos/\xC3\x9C"
                   "bung &amp; Test.avi</filename>",
                   "    <format>2</format>", "    <path/>", "  </item>", "  <item>",
                   "    <filename>/v/caf\xC3\xA9 \xE2\x80\x93 5\xE2\x82\xAC.avi</filename>", "    <format>-1</format>",
                   "    <path>/\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xAC/</path>", "  </item>", "</list>"});
        // With no items the root itself becomes an empty element, not an opening and closing pair.
        QTest::newRow("empty list") << QStringList{} << Lines({Declaration, "<list/>"});
    }

    void exportWritesTheFormatAndReadsBack()
    {
        QFETCH(QStringList, items);
        QFETCH(QByteArray, expected);
        AddAll(items);
        const QString file = Path("list.zfl");
        QCOMPARE(Save(file), QStringList());
        QCOMPARE(ReadAll(file), expected);
        // Exporting must leave the tree as it was.
        QCOMPARE(Items(), items);

        // Import appends to what is there, so the tree is emptied first; otherwise the items would
        // appear twice in the comparison below.
        FTreeManager->Queue->Clear();
        QCOMPARE(Load(file), QStringList());
        QCOMPARE(Items(), items);
        // The expected list holds isWaiting once per item, and for the empty row it is empty too.
        QCOMPARE(Statuses(), QList<int>(items.size(), isWaiting));
        for (PVirtualNode node = FTree->GetFirst(); node; node = FTree->GetNextSibling(node)) {
            const auto* data = FTree->GetNodeData<TItemNodeData>(node);
            // The file holds no progress data, so imported items must start out idle.
            QCOMPARE(data->Data.Running, false);
            QCOMPARE(data->Data.MarqueePos, 0u);
        }
    }

    // A list larger than the export's buffer, with names of every kind and
    // one longer than the buffer itself, comes out as the document writer
    // writes the same items.
    void longListMatchesTheDocumentWriter()
    {
        // The reference copy is built alongside the tree, item by item, and its prolog and root
        // name are set to what the export writes so that the two can match byte for byte.
        TJclSimpleXML document;
        document.Prolog().SetEncoding("UTF-8");
        document.Root().SetName("list");
        // Each of the 30000 ampersands is written as the five bytes of &amp;, so this one name
        // takes over 150000 bytes, more than the 131072 that 128 << 10 makes.
        const QString huge = QStringLiteral("/v/") + QString(30000, QLatin1Char('&')) + QStringLiteral(".avi");
        for (int i = 0; i < 3000; ++i) {
            QString name = QStringLiteral("/home/user/Videos/clip %1 <take> \"%2\".mp4").arg(i).arg(i * 7);
            // One name in five gets characters that take two and three bytes in UTF-8, so that
            // multi-byte text turns up at many different offsets in the output.
            if (i % 5 == 1)
                name += QStringLiteral(" caf\u00E9 \u4E2D");
            if (i == 1234)
                name = huge;
            // Every third path is empty, the others hold an apostrophe to escape. For i = 5 the
            // path is "/out/1's/", for i = 6 it is empty.
            const QString path = i % 3 ? QStringLiteral("/out/%1's/").arg(i % 4) : QString();
            // The format runs from -1 at i = 0 to 18 at i = 19 and then starts over, so negative,
            // one-digit and two-digit numbers are all covered.
            Add(name, i % 20 - 1, path);
            TJclSimpleXMLElem& item = document.Root().Items().Add("item");
            item.Items().Add("filename", WideToAnsi(name));
            item.Items().Add("format", std::to_string(i % 20 - 1));
            item.Items().Add("path", WideToAnsi(path));
        }
        const QString file = Path("long.zfl");
        QCOMPARE(Save(file), QStringList());
        const QByteArray written = ReadAll(file);
        // Guards the case itself: the output has to pass 262144 bytes, or the long-list path would
        // not have been put to work.
        QVERIFY(written.size() > 2 * (128 << 10));
        QCOMPARE(written, QByteArray::fromStdString(document.SaveToString()));
    }

    // Rows pair raw file bytes with the items they must yield; none of these files may raise an
    // error box.
    void importFollowsTheReaderRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("items");

        // Decimal 195 and 169 are hexadecimal C3 and A9, the two UTF-8 bytes of U+00E9. The three
        // spellings therefore each give the same single character, and entity names are matched in
        // any letter case.
        QTest::newRow("references in any letter case, hexadecimal and decimal")
            << QByteArray("<list><item><filename>/v/caf&#xc3;&#xa9;&#XC3;&#Xa9;&#195;&#169;.avi</filename>"
                          "<format>4</format><path>&AMP;&lt;&Gt;&apos;&QUOT;</path></item></list>")
            << QStringList{QStringLiteral("/v/caf\u00E9\u00E9\u00E9.avi|4|&<>'\"")};
        QTest::newRow("byte-order mark and blanks before the root")
            << QByteArray("\xEF\xBB\xBF\r\n <?xml version=\"1.0\"?>\r\n<list>\r\n  <item>\r\n    <filename>a</filename>\r\n"
                          "    <format>1</format>\r\n    <path/>\r\n  </item>\r\n</list>\r\n")
            << QStringList{"a|1|"};
        QTest::newRow("empty-element root") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list/>\r\n") << QStringList{};
        QTest::newRow("root without children") << QByteArray("<list></list>") << QStringList{};
        // A file of zero bytes counts as a list without items, not as a malformed document.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("upper-case names") << QByteArray(
            "<LIST><ITEM><FILENAME>/v/a.avi</FILENAME><Format>3</Format><PATH>/o/</PATH></ITEM></LIST>")
                                          << QStringList{"/v/a.avi|3|/o/"};
        // Only the element names inside an item matter here. The unknown note is passed over, and
        // of the two path elements the later one wins, so "/first/" gives way to "/last/".
        QTest::newRow("any root and item names, prolog entries, attributes, order, last one counts") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- saved --><!DOCTYPE queue>"
            "<queue version=\"2\"><entry id=\"1\"><path>/first/</path><format>1</format><note>x</note>"
            "<filename kind=\"video\">/v/a.avi</filename><path>/last/</path></entry></queue>") << QStringList{"/v/a.avi|1|/last/"};
        // Nothing is trimmed: leading blanks, a trailing line break and a lone tab are all part of
        // the value, since file names may contain them.
        QTest::newRow("values keep their blanks and line breaks")
            << QByteArray("<list><item><filename> /v/a b.avi\r\n</filename><format>-7</format><path>\t</path></item></list>")
            << QStringList{" /v/a b.avi\r\n|-7|\t"};
        // Text mixed with a child element, or a CDATA section, reads as an empty value. The second
        // item is still added, because its filename element is present even though its value is
        // empty.
        QTest::newRow("content other than one run of text gives the empty value")
            << QByteArray("<list><item><filename>/v/a.avi</filename><format>0</format><path>/o/<sub/></path></item>"
                          "<item><filename><![CDATA[x]]></filename><format>0</format><path></path></item></list>")
            << QStringList{"/v/a.avi|0|", "|0|"};
        // Four items go in and two come out: the first and the last have no filename element and
        // are skipped. An absent format gives -1, while a format element that is present but empty
        // is an error, as the error cases show.
        QTest::newRow("missing fields: no file name skips, no format is -1, no path is empty") << QByteArray(
            "<list><item><format>1</format><path>/o/</path></item><!-- note -->stray text"
            "<item><filename>/v/a.avi</filename><path>/o/</path></item>"
            "<item><filename>/v/b.avi</filename><format>5</format></item><item/></list>") << QStringList{"/v/a.avi|-1|/o/", "/v/b.avi|5|"};
    }

    void importFollowsTheReaderRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, items);
        const QString name = Path("in.zfl");
        QVERIFY(WriteAll(name, file));
        QCOMPARE(Load(name), QStringList());
        QCOMPARE(Items(), items);
        QCOMPARE(Statuses(), QList<int>(items.size(), isWaiting));
    }

    void importAppendsInFileOrder()
    {
        AddAll({"/v/1.avi|0|", "/v/2.avi|1|/o/", "/v/3.avi|2|"});
        // A status other than waiting on an existing item would reveal an import that resets or
        // rebuilds the items already in the tree.
        FTree->GetNodeData<TItemNodeData>(FTree->GetFirst())->Status = isDone;
        const QString name = Path("two.zfl");
        QVERIFY(WriteAll(name,
            Lines({Declaration, "<list>", "  <item>", "    <filename>/v/x.avi</filename>", "    <format>4</format>", "    <path/>",
                "  </item>", "  <item>", "    <filename>/v/y.avi</filename>", "    <format>5</format>", "    <path>/p/</path>", "  </item>",
                "</list>"})));
        QCOMPARE(Load(name), QStringList());
        // Loading the same file again adds its two items a second time; duplicates are neither
        // merged nor refused.
        QCOMPARE(Load(name), QStringList());
        QCOMPARE(Items(),
            (QStringList{
                "/v/1.avi|0|", "/v/2.avi|1|/o/", "/v/3.avi|2|", "/v/x.avi|4|", "/v/y.avi|5|/p/", "/v/x.avi|4|", "/v/y.avi|5|/p/"}));
        QCOMPARE(Statuses(), (QList<int>{isDone, isWaiting, isWaiting, isWaiting, isWaiting, isWaiting, isWaiting}));
    }

    // Every kind of list file reads as the same names: UTF-8 text, references
    // of code points as standard writers make them, this program's earlier
    // per-byte references and the oldest single-byte (Windows-1252) ones.
    // What it exports, another XML tool reads as those names, and what that
    // tool writes back reads here as the same items again.
    void listFilesReadTheSameEverywhere_data()
    {
        // The columns hold the raw text of the two elements and the one item expected from it. The
        // format is 3 in each row.
        QTest::addColumn<QByteArray>("filename");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("item");
        const QString cafe = QStringLiteral("/v/caf\u00E9 \u2013 5\u20AC.avi|3|/\u00DCbung/");
        QTest::newRow("UTF-8 text") << QByteArray("/v/caf\xC3\xA9 \xE2\x80\x93 5\xE2\x82\xAC.avi")
                                    << QByteArray("/\xC3\x9C"
                                                  "bung/")
                                    << cafe;
        // Each number is a whole code point: 233 is U+00E9, 8211 is U+2013 and 220 is U+00DC.
        QTest::newRow("code point references") << QByteArray("/v/caf&#233; &#8211; 5&#x20AC;.avi") << QByteArray("/&#220;bung/") << cafe;
        // Here a reference stands for one UTF-8 byte, so E2, 80 and 93 have to be joined before
        // they give the single character U+2013.
        QTest::newRow("per-byte references") << QByteArray("/v/caf&#xC3;&#xA9; &#xE2;&#x80;&#x93; 5&#xE2;&#x82;&#xAC;.avi")
                                             << QByteArray("/&#xC3;&#x9C;bung/") << cafe;
        // E9, 96 and 80 do not form UTF-8 here and are taken as Windows-1252, where 96 is U+2013
        // and 80 is the euro sign U+20AC.
        QTest::newRow("Windows-1252 references") << QByteArray("/v/caf&#xE9; &#x96; 5&#x80;.avi") << QByteArray("/&#xDC;bung/") << cafe;
        // U+1F3AC takes two UTF-16 units in a QString and four bytes in UTF-8, so both the
        // reference and the plain text must be put together into a pair.
        QTest::newRow("beyond the first plane")
            << QByteArray("/v/&#x1F3AC; \xF0\x9F\x8E\xAC.avi") << QByteArray() << QStringLiteral("/v/\U0001F3AC \U0001F3AC.avi|3|");
    }

    void listFilesReadTheSameEverywhere()
    {
        QFETCH(QByteArray, filename);
        QFETCH(QByteArray, path);
        QFETCH(QString, item);
        // The second opinion on the exported file comes from Python's own XML parser; without an
        // interpreter the row is skipped, not failed.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        const QString list = Path("in.zfl");
        // Lines takes plain pointers, so these arrays are kept in named variables that outlive the
        // call below.
        const QByteArray fileNameLine = "    <filename>" + filename + "</filename>";
        const QByteArray pathLine = "    <path>" + path + "</path>";
        QVERIFY(WriteAll(list,
            Lines({Declaration, "<list>", "  <item>", fileNameLine.constData(), "    <format>3</format>", pathLine.constData(), "  </item>",
                "</list>"})));
        QCOMPARE(Load(list), QStringList());
        QCOMPARE(Items(), QStringList{item});

        const QString exported = Path("out.zfl");
        const QString rewritten = Path("back.zfl");
        QCOMPARE(Save(exported), QStringList());
        // ElementTree prints what it read and writes the list again in plain
        // ASCII, every other character as a reference of its code point.
        QProcess tool;
        // The script reads its first argument, the exported file, and writes its second. It prints
        // each item as name|format|path in UTF-8 bytes straight to the output buffer, so the
        // locale of the test run does not matter.
        tool.start(python,
            {QStringLiteral("-c"),
                QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                               "tree = ET.parse(sys.argv[1])\n"
                               "for item in tree.getroot():\n"
                               "    sys.stdout.buffer.write('|'.join(item.findtext(n) or '' for n in ('filename', 'format', "
                               "'path')).encode() + b'\\n')\n"
                               "tree.write(sys.argv[2], encoding='us-ascii', xml_declaration=True)\n"),
                exported, rewritten});
        // Also fails if the process could not be started or takes longer than 30 seconds.
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), item + QLatin1Char('\n'));

        // The ASCII copy now holds code point references in place of the UTF-8 text, and must read
        // as the same single item.
        FTreeManager->Queue->Clear();
        QCOMPARE(Load(rewritten), QStringList());
        QCOMPARE(Items(), QStringList{item});
    }

    // A list written under the Western single-byte code page names its
    // files by those bytes; they read as their characters and are written
    // back in the system's code page, so the names survive the round trip.
    void singleByteListSurvivesARoundTrip()
    {
        const QString old = Path("western.zfl");
        // E9 and DC stand for U+00E9 and U+00DC in Windows-1252 and Latin-1 alike, but 80 is the
        // euro sign only in Windows-1252, so the path tells the two apart.
        QVERIFY(WriteAll(old,
            Lines({Declaration, "<list>", "  <item>", "    <filename>/v/caf&#xE9;.avi</filename>", "    <format>2</format>",
                "    <path>/&#xDC;bung &#x80;/</path>", "  </item>", "</list>"})));
        QCOMPARE(Load(old), QStringList());
        const QStringList items{QStringLiteral("/v/caf\u00E9.avi|2|/\u00DCbung \u20AC/")};
        QCOMPARE(Items(), items);

        const QString again = Path("again.zfl");
        QCOMPARE(Save(again), QStringList());
        // The export writes the characters as UTF-8 text and does not keep the references of the
        // file they came from.
        QCOMPARE(ReadAll(again),
            Lines({Declaration, "<list>", "  <item>", "    <filename>/v/caf\xC3\xA9.avi</filename>", "    <format>2</format>",
                "    <path>/\xC3\x9C"
                "bung \xE2\x82\xAC/</path>",
                "  </item>", "</list>"}));
        FTreeManager->Queue->Clear();
        QCOMPARE(Load(again), QStringList());
        QCOMPARE(Items(), items);
    }

    // The queue kept for recovery comes back as it was written, each item
    // with its state; one that was converting comes back failed.
    void queueFileRoundTrip()
    {
        // Builds an item as it would stand in the queue, state and failure reason included,
        // without needing a tree node.
        const auto item = [](const QString& name, int format, const QString& folder, std::int32_t status, const QString& reason = {}) {
            TItemNodeData data;
            data.Status = status;
            data.Data.FileName = name;
            data.Data.FormatIndex = format;
            data.Data.SavePath = folder;
            data.Data.FailReason = reason;
            return data;
        };
        // Covers waiting, done, failed with and without a reason, stopped and converting, so that
        // each state is checked on its way through the file.
        const std::vector<TItemNodeData> written{
            item(QStringLiteral("/v/plain.avi"), 0, {}, isWaiting),
            item(QStringLiteral("/v/caf\u00e9 \u2013 5\u20ac & <b>.avi"), 12, QStringLiteral("/o/\u00fcber/"), isWaiting),
            item(QStringLiteral("/v/done.avi"), 3, QStringLiteral("/o/"), isDone),
            item(QStringLiteral("/v/failed.avi"), -1, {}, isFailed, QStringLiteral("Invalid data found when processing input")),
            item(QStringLiteral("/v/failed-quietly.avi"), 2, {}, isFailed),
            item(QStringLiteral("/v/stopped.avi"), 1, {}, isStopped, QStringLiteral("Stopped")),
            item(QStringLiteral("/v/running.avi"), 4, QStringLiteral("/o/"), isConverting),
        };
        const QString name = Path("queue.zfl");
        WriteQueueFile(name, written);
        const std::vector<TItemNodeData> read = ReadQueueFile(name);
        // The sizes are compared first, because the loop uses one index for both lists.
        QCOMPARE(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i) {
            const TItemNodeData& expected = written[i];
            // An item caught in mid-conversion cannot be resumed as such: "/v/running.avi" goes in
            // as isConverting with no reason and must come back as isFailed with the reason
            // "interrupted".
            const bool interrupted = expected.Status == isConverting;
            QCOMPARE(read[i].Data.FileName, expected.Data.FileName);
            QCOMPARE(read[i].Data.FormatIndex, expected.Data.FormatIndex);
            QCOMPARE(read[i].Data.SavePath, expected.Data.SavePath);
            QCOMPARE(read[i].Status, interrupted ? isFailed : expected.Status);
            QCOMPARE(read[i].Data.FailReason, interrupted ? QStringLiteral("interrupted") : expected.Data.FailReason);
        }
        // It is a list file too: Import takes its items.
        QCOMPARE(Load(name), QStringList());
        // Only the number of items is compared here. The cast gives both sides one type, which
        // QCOMPARE requires.
        QCOMPARE(Items().size(), qsizetype(written.size()));
    }

    // Rows give the file, the message to expect and the items that may still be added before the
    // error stops the import.
    void importErrorsLeaveTheListAsItWas_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("added");

        // Malformed documents show the reader's own message.
        const auto readerMessage = [](const QByteArray& bytes) {
            // Asks the XML reader itself for the message, so the rows need not repeat its wording.
            // If the reader accepts the bytes, a marker comes back that the test refuses.
            try {
                TJclSimpleXML().LoadFromString(std::string_view(bytes.constData(), size_t(bytes.size())));
            } catch (const EJclSimpleXMLError& error) {
                return error.Message();
            }
            return QStringLiteral("<accepted>");
        };
        const QByteArray textFirst("x<list><item><filename>a</filename><format>1</format></item></list>");
        QTest::newRow("text before the root") << textFirst << readerMessage(textFirst) << QStringList{};
        // The first item is sound, yet nothing may be added: the document has to parse to its end
        // before items reach the tree.
        const QByteArray mismatched("<list><item><filename>a</filename><format>1</format></item>"
                                    "<item><filename>b</file><format>1</format></item></list>");
        QTest::newRow("end tag that does not match, after a good item") << mismatched << readerMessage(mismatched) << QStringList{};
        const QByteArray unclosed("<list><item><filename>a</filename><format>1</format></item>");
        QTest::newRow("root not closed") << unclosed << readerMessage(unclosed) << QStringList{};
        // The whole file is read before an item's format is looked at.
        const QByteArray badFormatThenBroken("<list><item><filename>a</filename><format>x</format></item>"
                                             "<item><filename>b</file></item></list>");
        // The file holds two errors. Expecting the reader's message and not one about 'x' is what
        // proves the order.
        QTest::newRow("format that is not a number, then a broken tag")
            << badFormatThenBroken << readerMessage(badFormatThenBroken) << QStringList{};

        // Item a is already in the tree when b fails and it stays there; c comes after the error
        // and is not reached.
        QTest::newRow("format that is not a number stops at that item")
            << QByteArray("<list><item><filename>a</filename><format>1</format></item>"
                          "<item><filename>b</filename><format>two</format></item>"
                          "<item><filename>c</filename><format>3</format></item></list>")
            << QStringLiteral("'two' is not a valid integer value") << QStringList{"a|1|"};
        QTest::newRow("empty format") << QByteArray("<list><item><filename>a</filename><format/></item></list>")
                                      << QStringLiteral("'' is not a valid integer value") << QStringList{};
        // 2147483648 is one more than a signed 32-bit integer can hold; it must be refused, not
        // wrapped round to a negative format.
        QTest::newRow("format beyond 32 bits") << QByteArray("<list><item><filename>a</filename><format>2147483648</format></item></list>")
                                               << QStringLiteral("'2147483648' is not a valid integer value") << QStringList{};
    }

    void importErrorsLeaveTheListAsItWas()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(QStringList, added);
        // Stops a row whose supposedly broken document was in fact accepted by the reader, as its
        // expected message would then mean nothing.
        QVERIFY(!message.startsWith(QLatin1String("<accepted>")));
        AddAll({"/v/old.avi|0|"});
        const QString name = Path("bad.zfl");
        QVERIFY(WriteAll(name, file));
        // Exactly one box may appear, and ErrorBoxText turns the bare message into the text the
        // box shows.
        QCOMPARE(Load(name), QStringList{ErrorBoxText(message)});
        // The item that was there before stays first, followed by whatever the row allows to be
        // added.
        QCOMPARE(Items(), QStringList{"/v/old.avi|0|"} + added);
        // The list is not left holding back its repainting.
        QCOMPARE(FTree->UpdateCount(), 0);
    }

    void importOfAMissingOrUnreadableFile()
    {
        AddAll({"/v/old.avi|0|"});
        // A missing file is passed over without a box, in contrast to the existing but unreadable
        // one below.
        QCOMPARE(Load(Path("none.zfl")), QStringList());

        const QString name = Path("locked.zfl");
        QVERIFY(WriteAll(name,
            Lines({Declaration, "<list>", "  <item>", "    <filename>a</filename>", "    <format>1</format>", "    <path/>", "  </item>",
                "</list>"})));
        // With write permission alone, opening the file for reading is refused to an ordinary
        // user, its owner included.
        QVERIFY(QFile::setPermissions(name, QFile::WriteOwner));
        QStringList boxes;
        {
            // The inner block ends the switch of user before the checks, so the rest of the case
            // runs as the test's own user again.
            TUnprivileged user;
            if (!user.Refusable())
                QSKIP("no way to refuse a read here");
            boxes = Load(name);
        }
        // The message is built from the file name and the system's text for EACCES, so it does not
        // depend on the wording of the platform.
        QCOMPARE(boxes, QStringList{ErrorBoxText(EFOpenError(name, SysErrorMessage(EACCES)).Message())});
        QCOMPARE(Items(), QStringList{"/v/old.avi|0|"});
    }

    void exportAfterImportWritesTheListFormat()
    {
        const QString in = Path("other.zfl");
        // The source differs from the list format in XML version, encoding, comment, document
        // type, root name and item name, so anything carried over from it would show in the
        // export.
        QVERIFY(WriteAll(in,
            "<?xml version=\"1.1\" encoding=\"ISO-8859-1\"?><!-- from elsewhere --><!DOCTYPE queue>"
            "<queue><entry><filename>/v/a.avi</filename><format>1</format><path>/o/</path></entry></queue>"));
        QCOMPARE(Load(in), QStringList());
        const QString out = Path("out.zfl");
        QCOMPARE(Save(out), QStringList());
        // Only the item's three values pass through the tree; the rest is written afresh in the
        // list format.
        QCOMPARE(ReadAll(out),
            Lines({Declaration, "<list>", "  <item>", "    <filename>/v/a.avi</filename>", "    <format>1</format>", "    <path>/o/</path>",
                "  </item>", "</list>"}));
    }

    void exportReplacesAnEarlierFileWhole()
    {
        const QString name = Path("list.zfl");
        // The old content is far longer than the new list, so leftover bytes would show if the
        // file were overwritten without being cut to length.
        QVERIFY(WriteAll(name, QByteArray(4096, 'x')));
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(name, permissions));
        AddAll({"/v/a.avi|0|"});
        QCOMPARE(Save(name), QStringList());
        QCOMPARE(ReadAll(name),
            Lines({Declaration, "<list>", "  <item>", "    <filename>/v/a.avi</filename>", "    <format>0</format>", "    <path/>",
                "  </item>", "</list>"}));
        // The User flags describe what the current user may do, which depends on who runs the
        // test, so they are masked out before the owner and group flags are compared.
        QCOMPARE(QFile::permissions(name) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), permissions);
        // The finished export must leave the list alone in the folder, with no temporary file
        // beside it.
        QCOMPARE(Entries(FDir->path()), QStringList{"list.zfl"});
    }

    // Each row names a way to fail, says whether a list already exists at the target, and gives
    // the system error that the box must report.
    void failedExportKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("earlierFile");
        QTest::addColumn<int>("error");
        QTest::newRow("unwritable folder, earlier file") << "unwritable" << true << EACCES;
        QTest::newRow("unwritable folder, new file") << "unwritable" << false << EACCES;
        QTest::newRow("missing folder") << "missing" << false << ENOENT;
        QTest::newRow("write fails part-way, earlier file") << "full" << true << EFBIG;
    }

    void failedExportKeepsTheEarlierFile()
    {
        QFETCH(QString, failure);
        QFETCH(bool, earlierFile);
        QFETCH(int, error);
        // The names alone are at least 36 characters each, 1800 for fifty items, so the output is
        // sure to pass the limit of 1024 bytes set for the part-way failure.
        for (int i = 0; i < 50; ++i)
            Add(QStringLiteral("/home/user/Videos/holiday/clip-%1.avi").arg(i), i % 4, QStringLiteral("/home/user/out/"));

        // For the missing folder not even the parent exists, so the export would have to create
        // two levels to succeed.
        const QString folder = Path(failure == QLatin1String("missing") ? "gone/deeper" : "folder");
        if (failure != QLatin1String("missing"))
            QVERIFY(QDir().mkdir(folder));
        const QString name = folder + QStringLiteral("/list.zfl");
        const QByteArray earlier = Lines({Declaration, "<list>", "  <item>", "    <filename>/v/kept.avi</filename>",
            "    <format>1</format>", "    <path/>", "  </item>", "</list>"});
        if (earlierFile)
            QVERIFY(WriteAll(name, earlier));
        // Taken before permissions change, to be compared with the folder's content after the
        // failure.
        const QStringList before = Entries(folder);

        QStringList boxes;
        if (failure == QLatin1String("unwritable")) {
            // The folder can still be listed and its files reached, but no entry can be created,
            // renamed or removed in it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
            TUnprivileged user;
            if (!user.Refusable())
                QSKIP("no way to refuse a write here");
            boxes = Save(name);
        } else if (failure == QLatin1String("full")) {
            // The limit covers just the export; it is lifted at the end of this block, before the
            // checks run.
            TFileSizeLimit limit(1024);
            boxes = Save(name);
        } else {
            boxes = Save(name);
        }
        // Gives the owner write access back, so the file can be compared and the temporary folder
        // removed in cleanup(). In the missing folder case there is nothing to change, and the
        // result is ignored.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Which error is expected depends on the target: failing to replace an existing list is an
        // open error, failing to make a new one is a create error.
        const QString expected
            = earlierFile ? EFOpenError(name, SysErrorMessage(error)).Message() : EFCreateError(name, SysErrorMessage(error)).Message();
        QCOMPARE(boxes, QStringList{ErrorBoxText(expected)});
        QCOMPARE(Entries(folder), before);
        // The earlier list must be intact to the byte, even when the write broke off after part of
        // the new one.
        if (earlierFile)
            QCOMPARE(ReadAll(name), earlier);
        // A failed export leaves all fifty items in the tree.
        QCOMPARE(FTree->TotalCount(), 50u);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code is included
// below, after the full class definition it refers to.
QTEST_MAIN(TestSaveManager)
#include "tst_savemanager.moc"
