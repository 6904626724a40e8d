/*
 * Exercises the XML reader and writer behind TJclSimpleXML through QtTest, comparing saved bytes,
 * parsed trees and error positions with fixed expectations. Small helpers outside the test class
 * do the comparing: a slow reference escaper gives the text the writer must produce, and a dump
 * turns a node tree into one line that a table row can state. The paired table tests feed
 * documents to LoadFromString and check either the dumped tree or the message, line and column of
 * the error. Later tests cover editing, round trips, very deep nesting, files, and loading with a
 * callback that takes the root's child elements one at a time. Each test builds its own documents,
 * so no state passes from one to the next.
 */
#include "core/SimpleXML.h"
#include "core/codepage.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives string comparisons a std::string on the expected side, so that QCOMPARE gets the same type
// on both sides.
std::string Bytes(const char* text)
{
    return std::string(text);
}

// The writer's escaping rule, one byte at a time.
// The writer's rule, one character at a time: UTF-8 stays, a stray byte
// becomes the reference of its Windows-1252 character.
std::string EscapedByteByByte(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            bool utf8 = false;
            // Tries the longest form first. A piece counts as one character only if it has the
            // full length, decodes to a single code point and encodes back to the same bytes. Two
            // two-byte characters in a row therefore fail at length 4 (two code points) and the
            // first one matches at length 2. The min keeps the piece inside the input near its
            // end.
            for (size_t length = 4; length >= 2 && !utf8; --length) {
                const QByteArray piece = QByteArray::fromRawData(bytes.data() + i, qsizetype(std::min(length, bytes.size() - i)));
                const QString decoded = QString::fromUtf8(piece);
                // Counting is done in UCS-4 because a character above U+FFFF takes two units in a
                // QString. The way back to UTF-8 rules out broken input, which decodes to the
                // replacement character and so yields other bytes.
                utf8 = piece.size() == qsizetype(length) && decoded.toUcs4().size() == 1 && decoded.toUtf8() == piece;
                if (utf8) {
                    out += piece.toStdString();
                    // The loop's own ++i steps over the last byte of the character.
                    i += length - 1;
                }
            }
            if (!utf8) {
                // Sixteen bytes hold even an eight-digit reference: three for the prefix, eight
                // digits, the semicolon and the NUL make 13.
                char reference[16];
                std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(Windows1252Char(c)));
                out += reference;
            }
            continue;
        }
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Other bytes below 0x80 pass unchanged, control characters and NUL included.
        default: out += static_cast<char>(c);
        }
    }
    return out;
}

// A literal with its NUL bytes.
template<size_t N> QByteArray Raw(const char (&text)[N])
{
    // N counts the terminator, so N - 1 drops only that one. Building the array from a plain
    // pointer would stop at the first NUL inside the literal.
    return QByteArray(text, N - 1);
}

// A compact picture of a node tree: name="value"[children], other kinds as
// #text="…", #comment="…", #cdata="…", #pi.
void DumpNode(std::ostringstream& out, const TJclSimpleXMLElem& node)
{
    // Recurses once per level, so it suits only trees of moderate depth; the deep nesting test
    // walks its largest tree in a loop instead.
    switch (node.Kind()) {
    case TXmlNodeKind::Element:
        out << node.Name();
        // An element with an empty value shows its bare name, so <b></b> and <b/> both dump as b.
        if (!node.Value().empty())
            out << "=\"" << node.Value() << '"';
        break;
    case TXmlNodeKind::Text: out << "#text=\"" << node.Value() << '"'; break;
    case TXmlNodeKind::CData: out << "#cdata=\"" << node.Value() << '"'; break;
    case TXmlNodeKind::Comment: out << "#comment=\"" << node.Value() << '"'; break;
    case TXmlNodeKind::ProcessingInstruction: out << "#pi"; break;
    case TXmlNodeKind::DocType: out << "#doctype"; break;
    }
    if (node.Items().Count() > 0) {
        out << '[';
        bool first = true;
        for (const auto& child : node.Items()) {
            if (!first)
                out << ',';
            first = false;
            DumpNode(out, *child);
        }
        out << ']';
    }
}

// Starts at the root and leaves out the prolog. A document whose root has neither name nor content
// gives an empty string.
QByteArray Dump(const TJclSimpleXML& doc)
{
    std::ostringstream out;
    DumpNode(out, doc.Root());
    return QByteArray::fromStdString(out.str());
}

// Builds the text the writer should give for one item at the first level of indentation. The file
// name must already be escaped and not empty, since an empty one is written as <filename/>; the
// path is passed as a whole element for that reason.
std::string Item(const char* fileName, const char* format, const char* path)
{
    return std::string("  <item>\r\n    <filename>") + fileName + "</filename>\r\n    <format>" + format + "</format>\r\n    " + path
        + "\r\n  </item>\r\n";
}

// Matches the writer only after SetEncoding("UTF-8"), because a new document has another default
// encoding.
const char* const Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Add returns the new element, which then receives its children. Their order matters: the expected
// texts list filename, format and path in this order, and the round trip test fetches the file
// name as child 0.
void AddListItem(TJclSimpleXMLElem& root, std::string fileName, std::string format, std::string path)
{
    TJclSimpleXMLElem& item = root.Items().Add("item");
    item.Items().Add("filename", std::move(fileName));
    item.Items().Add("format", std::move(format));
    item.Items().Add("path", std::move(path));
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once for each row.
class TestSimpleXML : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheListFormatExactly()
    {
        TJclSimpleXML doc;
        doc.Prolog().SetEncoding("UTF-8");
        doc.Root().SetName("list");
        // A root with neither value nor children is written as a self-closing tag, still followed
        // by CR LF.
        QCOMPARE(QByteArray::fromStdString(doc.SaveToString()), QByteArray(Declaration) + "<list/>\r\n");

        // The literal is split after \xDC because a hex escape takes every hex digit that follows,
        // and the b of the next word is one.
        AddListItem(doc.Root(),
            "C:\\Videos\\\xDC"
            "bung & Test.avi",
            "2", "");
        AddListItem(doc.Root(), "", "-1", "/out/it's \"<here>\"/");
        const std::string expected = std::string(Declaration) + "<list>\r\n" + Item("C:\\Videos\\&#xDC;bung &amp; Test.avi", "2", "<path/>")
            + "  <item>\r\n    <filename/>\r\n    <format>-1</format>\r\n"
              "    <path>/out/it&apos;s &quot;&lt;here&gt;&quot;/</path>\r\n  </item>\r\n"
            + "</list>\r\n";
        QCOMPARE(QByteArray::fromStdString(doc.SaveToString()), QByteArray::fromStdString(expected));
    }

    void escapesStrayHighBytesAndKeepsOthers()
    {
        TJclSimpleXML doc;
        doc.Root().SetName("r");
        std::string all;
        // In ascending order no byte from 0x80 up starts a valid UTF-8 sequence: a lead byte such
        // as 0xC3 is followed by 0xC4, which is no continuation byte. Each of them is therefore
        // stray and must become a reference. Zero is left out here; the block test below covers
        // it.
        for (int b = 1; b < 256; ++b)
            all += static_cast<char>(b);
        doc.Root().Items().Add("v", all);
        const std::string out = doc.SaveToString();
        // The first </v> found is the real end tag, because a < within the value is written as
        // &lt;.
        const size_t start = out.find("<v>") + 3;
        const std::string written = out.substr(start, out.find("</v>") - start);
        QCOMPARE(QByteArray::fromStdString(written), QByteArray::fromStdString(EscapedByteByByte(all)));
        // With every high byte turned into a reference, the whole output must be plain ASCII.
        for (unsigned char c : out)
            QVERIFY(c < 0x80);
    }

    // The fast escapers work on blocks of sixteen; texts of every length up
    // to three blocks, with markup and high characters at every position,
    // must come out as the plain byte-by-byte rule gives them.
    void fastEscapingMatchesTheByteRule()
    {
        // Covers the five markup characters, control characters with NUL, letters of two and three
        // UTF-8 bytes, a lone surrogate, and ~ as a harmless character near the top of ASCII.
        const char16_t specials[] = {u'&', u'<', u'>', u'"', u'\'', u'\t', u'\0', u'\u00E9', u'\u4E2D', u'\xD800', u'~'};
        std::vector<char> room;
        int checked = 0;
        for (int length = 0; length <= 48; ++length) {
            // Position -1 stands for a text without a special character.
            for (int at = -1; at < length; ++at) {
                for (char16_t special : specials) {
                    for (int second = 0; second < 2; ++second) {
                        std::u16string text;
                        for (int i = 0; i < length; ++i)
                            text += static_cast<char16_t>(u'a' + i % 26);
                        if (at >= 0)
                            text[size_t(at)] = special;
                        // The second round adds an ampersand that moves back from the end at half
                        // the speed of the first character, so pairs at many distances occur. With
                        // length 20 and at 6 it lands on 16, in the next block of sixteen. The
                        // index stays in range because at / 2 is at most length - 1.
                        if (second && length > 0)
                            text[size_t(length - 1 - at / 2)] = u'&';
                        const QString wide = QString::fromStdU16String(text);
                        const std::string bytes = wide.toLocal8Bit().toStdString();

                        // The leading x shows that the function appends and leaves earlier content
                        // alone.
                        std::string appended = "x";
                        AppendXmlEscaped(appended, bytes);
                        QCOMPARE(QByteArray::fromStdString(appended), QByteArray::fromStdString("x" + EscapedByteByByte(bytes)));

                        // No ASCII character grows beyond six bytes (&quot; and &apos;), so this
                        // room covers the worst case. The extra byte keeps the buffer from being
                        // empty for an empty text, where a valid end pointer is still expected.
                        room.assign(6 * text.size() + 1, '#');
                        const char* end = EscapeAsciiXml(room.data(), text.data(), text.size());
                        bool ascii = true;
                        for (char16_t c : text)
                            ascii = ascii && c < 0x80;
                        // A null result is how EscapeAsciiXml refuses text with characters from
                        // 0x80 up. NUL counts as ASCII and must be accepted.
                        QCOMPARE(end != nullptr, ascii);
                        if (end)
                            QCOMPARE(QByteArray(room.data(), end - room.data()), QByteArray::fromStdString(EscapedByteByByte(bytes)));
                        ++checked;
                    }
                }
            }
        }
        // Guards against loops that silently shrink. The 49 lengths give 1225 pairs of length and
        // position; times 11 characters and 2 rounds, that is 26950 texts.
        QVERIFY(checked > 20000);
    }

    void writesPrologAndOtherNodes()
    {
        TJclSimpleXML doc;
        // The single-quoted declaration comes back with double quotes, the attribute of list is
        // dropped, and the comment and DOCTYPE keep their content. Since the root has other
        // children, its text becomes a node of its own with its own indented line.
        doc.LoadFromString("<?xml version='1.1'?><!-- made by hand --><!DOCTYPE list [<!ENTITY x 'y'>]>"
                           "<list a='1'><!--c--><item><![CDATA[<raw>]]></item>text</list>");
        QCOMPARE(doc.Prolog().Version(), Bytes("1.1"));
        // A declaration that names no encoding leaves it empty instead of the default, and the
        // writer then omits it too.
        QCOMPARE(doc.Prolog().Encoding(), Bytes(""));
        QCOMPARE(QByteArray::fromStdString(doc.SaveToString()),
            QByteArray("<?xml version=\"1.1\"?>\r\n<!-- made by hand -->\r\n<!DOCTYPE list [<!ENTITY x 'y'>]>\r\n"
                       "<list>\r\n  <!--c-->\r\n  <item>\r\n    <![CDATA[<raw>]]>\r\n  </item>\r\n  text\r\n</list>\r\n"));
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("tree");

        QTest::newRow("written list") << QByteArray(Declaration) + "<list>\r\n" + Item("a.avi", "2", "<path/>").c_str() + "</list>\r\n"
                                      << QByteArray("list[item[filename=\"a.avi\",format=\"2\",path]]");
        // Raw is needed for the NUL among the leading bytes; without it the document would end
        // before its root.
        QTest::newRow("byte-order mark and leading bytes") << Raw("\xEF\xBB\xBF\r\n\t \0\xFE\xFF<r/>") << QByteArray("r");
        QTest::newRow("empty document") << QByteArray() << QByteArray("");
        QTest::newRow("only leading bytes") << QByteArray("\xEF\xBB\xBF \r\n") << QByteArray("");
        QTest::newRow("declaration without root") << QByteArray("<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n") << QByteArray("");
        // The DOCTYPE holds ]> once in a quoted entity value and once in a comment. Neither may
        // end it, otherwise the rest would be read as text before the root.
        QTest::newRow("prolog entries are skipped")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<?xml-stylesheet href=\"a.xsl\"?>\n"
                          "<!-- note -->\n<!DOCTYPE list SYSTEM \"x.dtd\" [ <!ENTITY e \"]>\"> <!-- ]> --> ]>\n<list/>")
            << QByteArray("list");
        QTest::newRow("any root name, attributes ignored")
            << QByteArray("<Catalogue version=\"2\" x='a>b'><p id=\"1\"><format lang='en'>X</format></p></Catalogue>")
            << QByteArray("Catalogue[p[format=\"X\"]]");
        QTest::newRow("tag with blanks") << QByteArray("<r\r\n  a = \"1\"\t/>") << QByteArray("r");
        QTest::newRow("end tag with blanks") << QByteArray("<r><a>x</a \r\n></r >") << QByteArray("r[a=\"x\"]");
        QTest::newRow("entities in any letter case")
            << QByteArray("<r><v>&amp;&LT;&Gt;&aPos;&QUOT;</v></r>") << QByteArray("r[v=\"&<>'\"\"]");
        // The expected literal is split before the last A, which would otherwise be read as a
        // further digit of \xA9.
        QTest::newRow("numeric references") << QByteArray("<r><v>&#65;&#x42;&#X43;&#xe9;&#233;&#0065;</v></r>")
                                            << QByteArray("r[v=\"ABC\xC3\xA9\xC3\xA9"
                                                          "A\"]");
        QTest::newRow("references of any code point") << QByteArray("<r><v>caf&#233; &#8211; 5&#x20ac; &#x1F3AC;</v></r>")
                                                      << QByteArray("r[v=\"caf\xC3\xA9 \xE2\x80\x93 5\xE2\x82\xAC \xF0\x9F\x8E\xAC\"]");
        // References in the byte range are joined before they are interpreted: C3 and A9 side by
        // side form one UTF-8 character, while a lone &#xE9; in the rows around this one becomes
        // the character é.
        QTest::newRow("references of bytes that form UTF-8")
            << QByteArray("<r><v>caf&#xC3;&#xA9;</v></r>") << QByteArray("r[v=\"caf\xC3\xA9\"]");
        QTest::newRow("Windows-1252 references beside UTF-8 text")
            << QByteArray("<r><v>&#x80;&#xE9; \xE2\x80\x93</v></r>") << QByteArray("r[v=\"\xE2\x82\xAC\xC3\xA9 \xE2\x80\x93\"]");
        QTest::newRow("white space is kept") << QByteArray("<r><v>\r\n  a b \r\n</v></r>") << QByteArray("r[v=\"\r\n  a b \r\n\"]");
        QTest::newRow("blank value is kept") << QByteArray("<r><v>  </v></r>") << QByteArray("r[v=\"  \"]");
        QTest::newRow("high bytes taken as they are") << QByteArray("<r><v>\xC3\xA9</v></r>") << QByteArray("r[v=\"\xC3\xA9\"]");
        QTest::newRow("empty forms") << QByteArray("<r><a/><b></b><c /></r>") << QByteArray("r[a,b,c]");
        // An element either has a value or has children. The rows below show the same rule for
        // mixed content, where the text pieces become #text children and the value stays empty.
        QTest::newRow("child elements give no value") << QByteArray("<r><v><x>1</x></v></r>") << QByteArray("r[v[x=\"1\"]]");
        QTest::newRow("comment between profiles counts")
            << QByteArray("<r>\n <p/>\n <!-- gap -->\n <p/>\n</r>") << QByteArray("r[p,#comment=\" gap \",p]");
        QTest::newRow("cdata and text in the root count")
            << QByteArray("<r><p/><![CDATA[a<b]]>loose &amp; text<p/></r>") << QByteArray("r[p,#cdata=\"a<b\",#text=\"loose & text\",p]");
        QTest::newRow("text before a child counts") << QByteArray("<r>lead<p/></r>") << QByteArray("r[#text=\"lead\",p]");
        QTest::newRow("comment inside a value empties it")
            << QByteArray("<r><v>a<!--c-->b</v></r>") << QByteArray("r[v[#text=\"a\",#comment=\"c\",#text=\"b\"]]");
        QTest::newRow("content after the root may be comments") << Raw("<r/>\r\n<!-- end -->\r\n<?pi x?>\r\n\0\0") << QByteArray("r");
        // The instruction before the root belongs to the prolog and is absent from the tree; the
        // one inside the root is a node.
        QTest::newRow("instructions without data") << QByteArray("<?xml?><?pi?><r><?x?></r>") << QByteArray("r[#pi]");
        QTest::newRow("greater-than in text") << QByteArray("<r><v>a > b ]]> c</v></r>") << QByteArray("r[v=\"a > b ]]> c\"]");
    }

    void reads()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, tree);
        TJclSimpleXML doc;
        // toStdString copies by length, so NUL bytes in a row reach the reader.
        doc.LoadFromString(document.toStdString());
        QCOMPARE(Dump(doc), tree);
    }

    void readsTheDeclaration()
    {
        TJclSimpleXML doc;
        // Without a declaration the prolog takes the defaults, the same ones that a cleared
        // document has.
        doc.LoadFromString("<r/>");
        QCOMPARE(doc.Prolog().Version(), Bytes("1.0"));
        QCOMPARE(doc.Prolog().Encoding(), Bytes("iso-8859-1"));
        doc.LoadFromString("<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?><r/>");
        QCOMPARE(doc.Prolog().Encoding(), Bytes("UTF-8"));
        // The declaration itself fills only the version and encoding; it is not kept as an entry
        // of the prolog.
        QCOMPARE(doc.Prolog().Items().Count(), 0);
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("document");
        // Lines and columns count from 1, and CR LF is a single line break. Errors in markup that
        // never closes point at its start, while a missing end tag or a truncated tag points just
        // past the end of the input: the 11 bytes of <r><a b="1" give column 12.
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("what");

        QTest::newRow("text before the first tag") << QByteArray("  abc<r/>") << 1 << 3 << "text before the first tag";
        QTest::newRow("text before the root") << QByteArray("<?xml version='1.0'?>\r\nx<r/>") << 2 << 1 << "text before the root element";
        QTest::newRow("mismatched end tag") << QByteArray("<r>\r\n  <a>\r\n  </b>\r\n</r>") << 3 << 3
                                            << "end tag </b> does not match start tag <a> of line 2";
        QTest::newRow("end tag in other case") << QByteArray("<r></R>") << 1 << 4 << "does not match";
        QTest::newRow("missing end tag") << QByteArray("<r>\n<a>x</a>\n") << 3 << 1 << "element <r> of line 1 is not closed";
        QTest::newRow("truncated tag") << QByteArray("<r><a b=\"1\"") << 1 << 12 << "inside tag <a>";
        QTest::newRow("truncated attribute") << QByteArray("<r><a b=\"1></a></r>") << 1 << 9 << "attribute value not closed";
        QTest::newRow("attribute without value") << QByteArray("<r a></r>") << 1 << 5 << "'=' expected";
        QTest::newRow("no element name") << QByteArray("<r>< a/></r>") << 1 << 5 << "element name expected";
        QTest::newRow("second root") << QByteArray("<r/><s/>") << 1 << 5 << "content after the root element";
        QTest::newRow("text after the root") << QByteArray("<r/>x") << 1 << 5 << "content after the root element";
        QTest::newRow("unknown entity") << QByteArray("<r><v>&e;</v></r>") << 1 << 7 << "unknown entity &e;";
        QTest::newRow("doctype entity is not expanded")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"boom\">]>\n<r>&e;</r>") << 2 << 4 << "unknown entity &e;";
        QTest::newRow("bare ampersand") << QByteArray("<r>a & b</r>") << 1 << 6 << "does not start a reference";
        QTest::newRow("reference without semicolon") << QByteArray("<r>&amp</r>") << 1 << 4 << "does not start a reference";
        QTest::newRow("reference zero") << QByteArray("<r>&#0;</r>") << 1 << 4 << "&#0; is not a Unicode character";
        QTest::newRow("reference to a surrogate") << QByteArray("<r>&#xD800;</r>") << 1 << 4 << "not a Unicode character";
        QTest::newRow("reference beyond U+10FFFF") << QByteArray("<r>&#x110000;</r>") << 1 << 4 << "not a Unicode character";
        QTest::newRow("huge reference") << QByteArray("<r>&#99999999999999999999;</r>") << 1 << 4 << "not a Unicode character";
        // The position is that of the offending character, not of the reference: in <r>&#1a; the
        // ampersand stands in column 4 and the a in column 7. Most other reference errors point at
        // the ampersand.
        QTest::newRow("reference not a number") << QByteArray("<r>&#1a;</r>") << 1 << 7 << "invalid character reference";
        QTest::newRow("reference without digits") << QByteArray("<r>&#x;</r>") << 1 << 4 << "without digits";
        QTest::newRow("comment not closed") << QByteArray("<r><!-- x</r>") << 1 << 4 << "comment not closed";
        QTest::newRow("cdata not closed") << QByteArray("<r><![CDATA[x</r>") << 1 << 4 << "CDATA section not closed";
        QTest::newRow("doctype not closed") << QByteArray("<!DOCTYPE r [ <r/>") << 1 << 1 << "document type declaration not closed";
        QTest::newRow("unknown markup") << QByteArray("<r><!ELEMENT x></r>") << 1 << 4 << "unexpected markup";
        QTest::newRow("bad declaration") << QByteArray("<?xml version?><r/>") << 1 << 14 << "'=' expected";
        QTest::newRow("lone CR counts as a line break") << QByteArray("<r>\r\r</x>") << 3 << 1 << "does not match";
        QTest::newRow("binary garbage") << QByteArray("\x01\x02<r/>") << 1 << 1 << "text before the first tag";
    }

    void rejects()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, what);
        TJclSimpleXML doc;
        // Known content is put in first, so the dump at the end shows whether the failed load
        // touched it.
        doc.Root().SetName("keep");
        doc.Root().Items().Add("child", "v");
        try {
            doc.LoadFromString(document.toStdString());
            QFAIL("no error");
        } catch (const EJclSimpleXMLError& e) {
            QVERIFY2(e.Message().contains(what), qPrintable(e.Message()));
            // The message must end with the position, and the numbers in it must agree with Line()
            // and Column().
            QVERIFY2(e.Message().endsWith(QStringLiteral("(line %1, column %2)").arg(line).arg(column)), qPrintable(e.Message()));
            QCOMPARE(e.Line(), line);
            QCOMPARE(e.Column(), column);
        }
        // A rejected document leaves the old one as it was.
        QCOMPARE(Dump(doc), QByteArray("keep[child=\"v\"]"));
    }

    // Loading a document without a root drops the old children but keeps the name of the root.
    void documentWithoutRootKeepsTheRootName()
    {
        TJclSimpleXML doc;
        doc.Root().SetName("list");
        doc.Root().Items().Add("item");
        doc.LoadFromString("<?xml version=\"1.0\"?>");
        QCOMPARE(Dump(doc), QByteArray("list"));
    }

    void clearEmptiesTheWholeDocument()
    {
        TJclSimpleXML doc;
        doc.LoadFromString("<?xml version=\"1.1\" encoding=\"UTF-8\"?><!--c--><queue><item>v</item></queue>");
        doc.Clear();
        // Clear also resets the prolog to its defaults and empties the root's name. A nameless
        // root is not written at all, so only the declaration remains.
        QCOMPARE(QByteArray::fromStdString(doc.SaveToString()), QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"));
        doc.Root().SetName("list");
        doc.Root().Items().Add("item", "x");
        QCOMPARE(QByteArray::fromStdString(doc.SaveToString()),
            QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<list>\r\n  <item>x</item>\r\n</list>\r\n"));
    }

    void findsChildrenByName()
    {
        TJclSimpleXML doc;
        doc.LoadFromString("<r><p><FORMAT>first</FORMAT><!--format--><Format>last</Format><ext>mp4</ext></p></r>");
        const TJclSimpleXMLElems& items = doc.Root().Items().Item(0).Items();
        QVERIFY(items.ItemNamed("format"));
        // Lookup ignores letter case, takes the last of several matches and passes over the
        // comment whose text is the same word.
        QCOMPARE(items.ItemNamed("format")->Value(), Bytes("last"));
        QCOMPARE(items.ItemNamed("EXT")->Value(), Bytes("mp4"));
        QVERIFY(!items.ItemNamed("params"));
        // Names must match in full, and the result is null when nothing does.
        QVERIFY(!items.ItemNamed("form"));
    }

    void editsChildren()
    {
        TJclSimpleXML doc;
        TJclSimpleXMLElems& items = doc.Root().Items();
        items.Add("a", "1");
        items.Add("b").Items().Add("deep");
        items.AddNode(TXmlNodeKind::Comment, "c");
        QCOMPARE(items.Count(), 3);
        // Removes b together with its subtree; the comment then moves down from index 2 to index
        // 1.
        items.Delete(1);
        QCOMPARE(items.Count(), 2);
        QCOMPARE(items.Item(1).Kind(), TXmlNodeKind::Comment);
        QVERIFY_THROWS_EXCEPTION(EListError, items.Item(2));
        QVERIFY_THROWS_EXCEPTION(EListError, items.Item(-1));
        QVERIFY_THROWS_EXCEPTION(EListError, items.Delete(5));
        try {
            items.Item(7);
        } catch (const EListError& e) {
            QCOMPARE(e.Message(), QStringLiteral("List index out of bounds (7)"));
        }
        items.Clear();
        QCOMPARE(items.Count(), 0);
    }

    // UTF-8 comes back byte for byte; stray bytes come back as the text they
    // are read as, their Windows-1252 characters.
    void roundTrips()
    {
        TJclSimpleXML doc;
        doc.Prolog().SetEncoding("UTF-8");
        doc.Root().SetName("list");
        std::string ascii;
        // The value holds every ASCII byte but NUL, including CR, LF and the markup characters,
        // and UTF-8 sequences of two, three and four bytes are appended to it. All must return
        // unchanged.
        for (int b = 1; b < 128; ++b)
            ascii += static_cast<char>(b);
        std::string stray;
        for (int b = 0x80; b < 256; ++b)
            stray += static_cast<char>(b);
        AddListItem(doc.Root(), ascii + "\xC3\xA9\xE2\x80\x93\xF0\x9F\x8E\xAC", "-2147483648", " \r\n lead and trail \t");
        AddListItem(doc.Root(), stray, "0", "");
        const std::string first = doc.SaveToString();

        TJclSimpleXML again;
        again.LoadFromString(first);
        QCOMPARE(again.Root().Items().Item(0).Items().Item(0).Value(), doc.Root().Items().Item(0).Items().Item(0).Value());
        // Compared as text because the bytes differ: the stray bytes went out as references and
        // came back as UTF-8.
        QCOMPARE(AnsiToWide(again.Root().Items().Item(1).Items().Item(0).Value()), AnsiToWide(stray));
        QCOMPARE(again.Prolog().Encoding(), Bytes("UTF-8"));
        // The stable form is reached only after one pass. The first output holds references for
        // the stray bytes and the second holds UTF-8, so the third document is checked against the
        // second.
        const std::string second = again.SaveToString();
        TJclSimpleXML third;
        third.LoadFromString(second);
        QCOMPARE(Dump(third), Dump(again));
        QCOMPARE(QByteArray::fromStdString(third.SaveToString()), QByteArray::fromStdString(second));
    }

    void deepNestingNeitherCrashesNorOverflows_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("100000 levels") << 100000;
        QTest::newRow("3000 levels, written too") << 3000; // the written form grows with the square of the depth
    }

    void deepNestingNeitherCrashesNorOverflows()
    {
        QFETCH(int, depth);
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        const std::string unclosed = text;
        text += "x";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        {
            TJclSimpleXML doc;
            doc.LoadFromString(text);
            // A loop, not Dump, follows the chain, because recursion over 100000 levels could
            // exhaust the stack. The innermost element keeps x as its value and has no children,
            // which ends the walk; counting starts at 1 for the root.
            const TJclSimpleXMLElem* node = &doc.Root();
            int levels = 1;
            while (node->Items().Count() == 1) {
                node = &node->Items().Item(0);
                ++levels;
            }
            QCOMPARE(levels, depth);
            QCOMPARE(node->Value(), Bytes("x"));
            // With two blanks of indentation per level, 3000 levels already make about 18 million
            // bytes of blanks; 100000 levels would make some 20 thousand million.
            if (depth <= 3000) {
                TJclSimpleXML again;
                again.LoadFromString(doc.SaveToString());
                QCOMPARE(Dump(again), Dump(doc));
            }
            // Frees nearly the whole chain in one call, so destroying nodes must not need stack
            // for each level either.
            doc.Root().Items().Delete(0);
        }
        TJclSimpleXML doc;
        // Here the load fails with every level still open, so giving up a half-built tree is
        // tested at full depth as well.
        QVERIFY_THROWS_EXCEPTION(EJclSimpleXMLError, doc.LoadFromString(unclosed));
    }

    void filesAreReadAndWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(QStringLiteral("Übung list.zfl"));
        {
            // The file starts out much longer than the document to be saved. If saving did not cut
            // it off, the old tail would show up in the comparison. The inner block closes the
            // stream before SaveToFile writes.
            std::ofstream longer(QFile::encodeName(name).constData(), std::ios::binary);
            longer << std::string(10000, 'x');
        }
        TJclSimpleXML doc;
        doc.Prolog().SetEncoding("UTF-8");
        doc.Root().SetName("list");
        AddListItem(doc.Root(), "a", "1", "b");
        doc.SaveToFile(name);
        QFile written(name);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray::fromStdString(doc.SaveToString()));

        TJclSimpleXML read;
        read.LoadFromFile(name);
        QCOMPARE(Dump(read), Dump(doc));
    }

    // A long list is read one child of the root at a time: each is handed
    // on whole, in order, and then gone from the document.
    void takesTheRootsChildrenOneByOne()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("list.zfl"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><list><!-- kept -->"
                   "<item><filename>a&amp;b</filename><deep><deeper>x</deeper></deep></item>"
                   "<empty/>stray<item><filename>plain</filename></item></list>");
        // Closing flushes the buffered bytes, so that LoadFromFile finds the whole document.
        file.close();

        TJclSimpleXML doc;
        QList<QByteArray> taken;
        // These views are read after the load has returned, when the elements they came from are
        // gone from the document. The test relies on the text behind them lasting that long, and
        // uses them before the next load.
        std::vector<std::string_view> values;
        doc.LoadFromFile(name, [&](const TJclSimpleXMLElem& child) {
            std::ostringstream out;
            DumpNode(out, child);
            taken.push_back(QByteArray::fromStdString(out.str()));
            if (const TJclSimpleXMLElem* fileName = child.Items().ItemNamed("filename"))
                values.push_back(fileName->Value());
        });
        QCOMPARE(taken, (QList<QByteArray>{"item[filename=\"a&amp;b\",deep[deeper=\"x\"]]", "empty", "item[filename=\"plain\"]"}));
        // Only child elements go to the callback; comments and loose text stay in the document.
        QCOMPARE(Dump(doc), QByteArray("list[#comment=\" kept \",#text=\"stray\"]"));
        // Texts are handed on as they stand; the references are replaced as
        // the reader replaces them.
        QCOMPARE(values, (std::vector<std::string_view>{"a&amp;b", "plain"}));
        std::string scratch;
        // Each result is compared before scratch is passed to the next call.
        QCOMPARE(DecodeXmlText(values[0], scratch), std::string_view("a&b"));
        QCOMPARE(DecodeXmlText("caf&#233; &#8211;", scratch), std::string_view("caf\xC3\xA9 \xE2\x80\x93"));

        // Not well-formed after handing some on: an error, the document as it was.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<list><item><filename>a</filename></item><item></list>");
        file.close();
        int handed = 0;
        // The first item is complete and has been handed on before the mismatched end tag of the
        // second is met. A callback must therefore expect that an error can follow children it has
        // already taken.
        QVERIFY_THROWS_EXCEPTION(EJclSimpleXMLError, doc.LoadFromFile(name, [&](const TJclSimpleXMLElem&) { ++handed; }));
        QCOMPARE(handed, 1);
        // A bad reference in a text handed on fails at its place.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<list><item><filename>a &bogus; b</filename></item></list>");
        file.close();
        try {
            doc.LoadFromFile(name, [](const TJclSimpleXMLElem&) {});
            QFAIL("no error");
        } catch (const EJclSimpleXMLError& error) {
            // The tags <list><item><filename> take 22 columns, then come a and a blank, so the
            // ampersand is in column 25. The callback decodes nothing, so the load itself checks
            // references even though it hands the text on raw.
            QCOMPARE(error.Column(), 25);
        }
        QCOMPARE(Dump(doc), QByteArray("list[#comment=\" kept \",#text=\"stray\"]"));
    }

    void fileErrors()
    {
        QTemporaryDir dir;
        TJclSimpleXML doc;
        const QString missing = dir.filePath(QStringLiteral("missing.zfl"));
        try {
            doc.LoadFromFile(missing);
            QFAIL("no error");
        } catch (const EFOpenError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot open file \"%1\". %2").arg(missing, SysErrorMessage(ENOENT)));
        }
        // A directory cannot be read as a document and gives the same exception type as a missing
        // file.
        QVERIFY_THROWS_EXCEPTION(EFOpenError, doc.LoadFromFile(dir.path()));

        doc.Root().SetName("list");
        const QString nowhere = dir.filePath(QStringLiteral("no/such/folder.zfl"));
        try {
            doc.SaveToFile(nowhere);
            QFAIL("no error");
        } catch (const EFCreateError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot create file \"%1\". %2").arg(nowhere, SysErrorMessage(ENOENT)));
        }
        // Saving onto an existing directory raises EFOpenError, whereas a path whose folder does
        // not exist raises EFCreateError. Code that catches failed saves has to expect both.
        QVERIFY_THROWS_EXCEPTION(EFOpenError, doc.SaveToFile(dir.path()));
    }
};

// Supplies main. The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestSimpleXML)
#include "tst_simplexml.moc"
