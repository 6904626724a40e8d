/*
 * Checks how the format catalogue is read from the file "command" in the program folder and looked
 * up by position. Catalogue() writes the bytes and then constructs the manager, whose constructor
 * does the reading, so the file has to be there first. The tests cover which nodes take an index,
 * how texts are decoded, which inputs give an empty catalogue and which raise an error. The last
 * test leaves the made-up files aside and loads the catalogue from the source tree.
 */
#include "core/commandManager.h"

#include "support/fixtures.h"

#include <QtTest>

namespace {

// Every entry is followed by a bar, the last one too, so empty entries stay visible: "A||B|" is
// three formats with an empty one in the middle, and no formats at all give an empty result.
QByteArray Joined(const QStringList& texts)
{
    QByteArray out;
    for (const QString& text : texts)
        out += text.toUtf8() + '|';
    return out;
}

// The line breaks and indents between the elements take no index: three profiles give the indexes
// 0 to 2.
const QByteArray ThreeProfiles = "<?xml version=\"1.0\"?>\n<profiles>\n"
                                 "  <profile><format>MP4</format><params>-c:v libx264</params><ext>mp4</ext></profile>\n"
                                 "  <profile><format>WebM</format><params>-c:v libvpx-vp9</params><ext>webm</ext></profile>\n"
                                 "  <profile><format>MP3</format><params>-map 0:a:0</params><ext>mp3</ext></profile>\n"
                                 "</profiles>\n";

} // namespace

class TestCommandManager : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole class, shared by all tests and rows; what a test writes there is
    // seen by the next unless cleanup() removes it.
    TProgramFolder FFolder;

    // A catalogue read from a file "command" with the given bytes, as at start-up.
    std::unique_ptr<TCommandManager> Catalogue(const QByteArray& bytes)
    {
        if (!FFolder.WriteCatalogue(bytes))
            return nullptr;
        // The constructor is given no path. It finds the file by itself in the program folder,
        // which is why the bytes are written beforehand.
        return std::make_unique<TCommandManager>();
    }

private Q_SLOTS:
    // Without this, missingFileGivesEmptyCatalogue would find the file of an earlier test.
    // Removing a file that is not there merely returns false.
    void cleanup() { QFile::remove(FFolder.FilePath(QStringLiteral("command"))); }

    void readsProfilesInOrder()
    {
        const auto catalogue = Catalogue(ThreeProfiles);
        QCOMPARE(Joined(catalogue->Formats()), QByteArray("MP4|WebM|MP3|"));
        QCOMPARE(catalogue->GetExt(2), QStringLiteral("mp3"));
        QCOMPARE(catalogue->GetParams(1), QStringLiteral("-c:v libvpx-vp9"));
    }

    void profileTexts_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("formats");
        QTest::addColumn<QByteArray>("params"); // of the first profile
        QTest::addColumn<QByteArray>("ext"); // of the last profile

        // Neither the root's name nor the profile element's matters, here "r" and "p"; the child
        // names are matched without regard to case.
        QTest::newRow("names in any case, any order")
            << QByteArray("<r><p><EXT>mkv</EXT><Params>-c copy</Params><FORMAT>Copy</FORMAT></p></r>") << QByteArray("Copy|")
            << QByteArray("-c copy") << QByteArray("mkv");
        // Both number forms are covered: decimal 65 is A and hexadecimal 42, which is 66, is B.
        QTest::newRow("references decoded") << QByteArray(
            "<r><p><format>a &amp; b</format><params>&#65;&#x42;</params><ext>&lt;x&gt;</ext></p></r>")
                                            << QByteArray("a & b|") << QByteArray("AB") << QByteArray("<x>");
        // Nothing is trimmed, not even line ends, so a catalogue must not break its texts over
        // lines for looks. The profile has no ext element, and its extension is then empty rather
        // than an error.
        QTest::newRow("white space kept") << QByteArray("<r><p><format>\r\n  MP4 \r\n</format><params> -an </params></p></r>")
                                          << QByteArray("\r\n  MP4 \r\n|") << QByteArray(" -an ") << QByteArray("");
        // A repeated child overwrites the earlier one, while unknown children and attributes
        // change nothing. The empty ext element gives an empty text, as a missing one does.
        QTest::newRow("last occurrence counts, others ignored")
            << QByteArray("<r><p x='1'><format>old</format><note>n</note><format>new</format><ext/></p></r>") << QByteArray("new|")
            << QByteArray("") << QByteArray("");
        QTest::newRow("element with children gives empty text")
            << QByteArray("<r><p><format><b>bold</b></format></p></r>") << QByteArray("|") << QByteArray("") << QByteArray("");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF<r><p><format>X</format></p></r>") << QByteArray("X|") << QByteArray("")
                                         << QByteArray("");
        // These two bytes are one valid UTF-8 character and must come out as the same two;
        // converting them a second time would double them.
        QTest::newRow("UTF-8 bytes taken as they are")
            << QByteArray("<r><p><format>\xC3\x9C</format></p></r>") << QByteArray("\xC3\x9C|") << QByteArray("") << QByteArray("");
        // A lone DC byte before "<" is not valid UTF-8, so the text is taken as Windows-1252 and
        // comes out as the two-byte form of the same letter. The bytes 93 and 94 are curly quotes
        // there, three bytes each in UTF-8.
        QTest::newRow("older single-byte text read once, as Windows-1252")
            << QByteArray("<r><p><format>\xDC</format><params>-metadata title=\x93x\x94</params></p></r>") << QByteArray("\xC3\x9C|")
            << QByteArray("-metadata title=\xE2\x80\x9Cx\xE2\x80\x9D") << QByteArray("");
        // The comment sits at index 1 with empty texts, which moves B to 2. Adding or removing a
        // comment between profiles therefore shifts every profile after it.
        QTest::newRow("comment takes an index")
            << QByteArray("<r><p><format>A</format></p><!-- gap --><p><format>B</format><ext>b</ext></p></r>") << QByteArray("A||B|")
            << QByteArray("") << QByteArray("b");
        // The CDATA section is 0, the loose text 1 and the profile 2. Blank text between elements
        // does not count this way, as the indented catalogue above shows.
        QTest::newRow("cdata and loose text take indexes")
            << QByteArray("<r><![CDATA[x]]>loose<p><format>C</format></p></r>") << QByteArray("||C|") << QByteArray("") << QByteArray("");
    }

    void profileTexts()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, formats);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, ext);
        const auto catalogue = Catalogue(document);
        QCOMPARE(Joined(catalogue->Formats()), formats);
        // Index 0 is the first node that counts, not always a profile: in the CDATA row it is the
        // section, hence the empty parameters expected there.
        QCOMPARE(catalogue->GetParams(0).toUtf8(), params);
        // The last index comes from the format count, so every row needs at least one entry;
        // catalogues without entries have their own test.
        QCOMPARE(catalogue->GetExt(int(catalogue->Formats().size()) - 1).toUtf8(), ext);
    }

    void emptyCatalogues_data()
    {
        QTest::addColumn<QByteArray>("document");
        // None of these documents may raise an error, not even the one without a root element. The
        // damaged ones in rejectedFileReachesTheCreator_data must.
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("declaration without root") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
        QTest::newRow("empty-element root") << QByteArray("<profiles/>");
        QTest::newRow("root without children") << QByteArray("<profiles>\r\n  \r\n</profiles>");
    }

    void emptyCatalogues()
    {
        QFETCH(QByteArray, document);
        const auto catalogue = Catalogue(document);
        QVERIFY(catalogue->Formats().isEmpty());
    }

    void missingFileGivesEmptyCatalogue()
    {
        // cleanup() has run after the previous test, so no file of that name exists at this point.
        TCommandManager catalogue;
        QVERIFY(catalogue.Formats().isEmpty());
        // A folder called "command" cannot be read as a file and must count like a missing one,
        // without an error.
        QVERIFY(QDir().mkdir(FFolder.FilePath(QStringLiteral("command"))));
        TCommandManager folderNamedCommand;
        QVERIFY(folderNamedCommand.Formats().isEmpty());
        // Removed here because cleanup() uses QFile::remove, which deletes files and not folders;
        // a leftover would keep later tests from writing their catalogue.
        QVERIFY(QDir().rmdir(FFolder.FilePath(QStringLiteral("command"))));
    }

    void rejectedFileReachesTheCreator_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("mismatched end tag") << QByteArray("<r><p><format>A</format></q></r>");
        QTest::newRow("missing end tag") << QByteArray("<r><p><format>A</format>");
        QTest::newRow("text before the root") << QByteArray("profiles <r/>");
    }

    void rejectedFileReachesTheCreator()
    {
        QFETCH(QByteArray, document);
        // The bare reader is run on the same document first. Its error supplies the expected words
        // and position, so this test need not change when the reader's wording does.
        TJclSimpleXML reader;
        try {
            reader.LoadFromString(document.toStdString());
            QFAIL("the reader takes the document");
        } catch (const EJclSimpleXMLError& expected) {
            // Nested inside the handler so that the reader's error is still alive when the two are
            // compared.
            try {
                Catalogue(document);
                QFAIL("no error");
            } catch (const EJclSimpleXMLError& e) {
                // The reader's own words, led by the file they are about.
                const QString path = FFolder.FilePath(QStringLiteral("command"));
                // The form of arg() with two texts fills both places in one pass, so a percent
                // sign in the path is not mistaken for a place to fill.
                QCOMPARE(e.Message(), QStringLiteral("Cannot read the format catalogue \"%1\": %2").arg(path, expected.Message()));
                // Line and column must be handed on unchanged; the file name added in front
                // affects the message alone.
                QCOMPARE(e.Line(), expected.Line());
                QCOMPARE(e.Column(), expected.Column());
            }
        }
    }

    void indexOutsideTheCatalogueRaisesListError_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        // Three profiles have the indexes 0 to 2, so 3 is the first one past the end.
        QTest::newRow("count") << 3;
        QTest::newRow("far") << 1000;
    }

    void indexOutsideTheCatalogueRaisesListError()
    {
        QFETCH(int, index);
        const auto catalogue = Catalogue(ThreeProfiles);
        const QString expected = QStringLiteral("List index out of bounds (%1)").arg(index);
        try {
            catalogue->GetParams(index);
            QFAIL("no error");
        } catch (const EListError& e) {
            QCOMPARE(e.Message(), expected);
        }
        // The wording is checked for GetParams above; here the type of the error is enough.
        QVERIFY_THROWS_EXCEPTION(EListError, catalogue->GetExt(index));
    }

    void shippedCatalogueIsComplete()
    {
        // No file exists in the program folder, so this starts out empty. LoadProfiles then reads
        // the catalogue by its full path, which the build supplies as a string literal.
        TCommandManager catalogue;
        catalogue.LoadProfiles(QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command"));
        // Saved lists refer to profiles by position: this order never changes,
        // new profiles are only appended.
        const char* const expected[] = {
            "MP4 video (H.264/AAC)",
            "MP4 video (H.265/AAC)",
            "WebM video (VP9/Opus)",
            "MKV video (H.264/AAC)",
            "MOV video (H.264/AAC)",
            "AVI video (MPEG-4/MP3)",
            "MPEG-2 video (.mpg)",
            "WMV video (Windows Media)",
            "FLV video (H.264/AAC)",
            "MP4 video 720p (H.264/AAC)",
            "MP4 video 480p (H.264/AAC)",
            "Animated GIF (320 pixels wide)",
            "MP3 audio",
            "AAC audio (.m4a)",
            "FLAC audio (lossless)",
            "WAV audio (uncompressed)",
            "Ogg Vorbis audio",
            "Opus audio",
            "ProRes 422 video for editing (.mov)",
            "MKV copy of all streams (no re-encoding)",
            "MKV video (AV1/Opus)",
            "WebM video (AV1/Opus)",
            "MP4 video (AV1/AAC)",
        };
        // At least as many, not exactly as many: appended profiles must not break this test. The
        // check also keeps the loop below from reading past the end.
        QVERIFY(catalogue.Formats().size() >= qsizetype(std::size(expected)));
        for (size_t i = 0; i < std::size(expected); ++i)
            QCOMPARE(catalogue.Formats()[qsizetype(i)], QString::fromUtf8(expected[i]));
        // Runs over the whole catalogue, appended profiles included. A comment between two
        // profiles would take an index with empty texts and fail here.
        for (int i = 0; i < static_cast<int>(catalogue.Formats().size()); ++i) {
            QVERIFY(!catalogue.GetParams(i).isEmpty());
            const QString ext = catalogue.GetExt(i);
            // The extension is stored without its dot because OutputNameOf puts one in:
            // "/in/talk.wmv" with "avi" becomes "talk.avi".
            QVERIFY(!ext.isEmpty() && !ext.contains(QLatin1Char('.')) && !ext.contains(QLatin1Char('/')));
        }
    }
};

QTEST_MAIN(TestCommandManager)
#include "tst_commandmanager.moc"
