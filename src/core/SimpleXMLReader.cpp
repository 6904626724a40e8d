#include "core/SimpleXML.h"

#include "core/SimpleXMLArena.h"
#include "core/codepage.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that may stand before the first "<": blanks, NUL and the bytes of
// byte-order marks.
bool IsLeadingByte(unsigned char c)
{
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20 || c == 0xEF || c == 0xBB || c == 0xBF || c == 0xFE || c == 0xFF;
}

// Bytes that end a name: blanks and the characters of markup.
constexpr std::array<bool, 256> NameBytes = [] {
    std::array<bool, 256> table{};
    for (auto& entry : table)
        entry = true;
    for (unsigned char c : std::string_view(" \t\r\n/><=\"'"))
        table[c] = false;
    return table;
}();

bool IsNameByte(unsigned char c)
{
    return NameBytes[c];
}

bool StartsWith(const char* p, const char* end, std::string_view prefix)
{
    return static_cast<size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

bool AllBlank(const char* s, const char* e)
{
    for (; s != e; ++s) {
        if (!IsBlank(static_cast<unsigned char>(*s)))
            return false;
    }
    return true;
}

// The first c at or after p, or end. The runs searched (text between tags,
// mostly a line break and indentation, and short values) are too short for a
// library search to pay its call.
const char* FindByte(const char* p, const char* end, char c)
{
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const auto mask
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted)));
        if (mask)
            return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p != end && *p != c)
        ++p;
    return p;
}

// A name shown in a message; garbage can make names long.
QString Shown(std::string_view bytes)
{
    constexpr size_t limit = 60;
    if (bytes.size() > limit)
        return AnsiToWide(std::string(bytes.substr(0, limit))) + QStringLiteral("...");
    return AnsiToWide(std::string(bytes));
}

} // namespace

class TXmlReader
{
public:
    // Texts of the nodes are views into `text`, which must outlive them;
    // decoded texts are copied into `pool`.
    // With take, each element child of the root goes to it once read whole,
    // and is then dropped.
    TXmlReader(std::string_view text, TXmlMemory& pool, const TJclSimpleXML::TTakeChild* take)
        : FBegin(text.data())
        , FP(text.data())
        , FEnd(text.data() + text.size())
        , FPool(pool)
        , FTake(take)
    {
    }

    // Fills the given (fresh) prolog and root; returns whether a root element was found.
    bool Read(TJclSimpleXMLProlog& prolog, TJclSimpleXMLElem& root);
    // The text of s..e with its references replaced.
    void DecodeWhole(std::string& out, const char* s, const char* e) const;

private:
    struct TOpen
    {
        TJclSimpleXMLElem* Elem;
        const char* Start;
        const char* TextBegin = nullptr;
        const char* TextEnd = nullptr;
        bool Mixed = false;
    };

    [[noreturn]] void Fail(const char* at, const QString& what) const;
    int LineOf(const char* at) const;
    void SkipBlanks()
    {
        while (FP != FEnd && IsBlank(static_cast<unsigned char>(*FP)))
            ++FP;
    }
    const char* ScanName(const char* q) const
    {
        while (q != FEnd && IsNameByte(static_cast<unsigned char>(*q)))
            ++q;
        return q;
    }
    // Returns the position of `terminator` at or after FP, or fails with `what` at `start`.
    const char* Find(std::string_view terminator, const char* start, const char* what) const;

    void ReadElements(TJclSimpleXMLElem& root);
    void TakeLastChild(TJclSimpleXMLElem& root);
    bool ReadStartTag(TJclSimpleXMLElem& elem);
    void ReadEndTag(const TOpen& open);
    bool ReadMarkupChild(TOpen& open);
    std::string_view ReadDelimited(size_t openLength, std::string_view close, const char* what);
    std::string_view ReadComment();
    std::string_view ReadCData();
    void ReadInstruction(std::string_view& target, std::string_view& data, const char*& dataStart);
    std::string_view ReadDocType();
    void ReadDeclaration(TJclSimpleXMLProlog& prolog, std::string_view data, const char* dataStart);
    void AddText(TOpen& open, const char* s, const char* e);
    void MarkMixed(TOpen& open);
    // A node whose texts are views of the source.
    static void AddNode(TJclSimpleXMLElems& items, TXmlNodeKind kind, std::string_view value, std::string_view name = {});
    void AddTextNode(TJclSimpleXMLElems& items, const char* s, const char* e);
    void SetDecoded(TJclSimpleXMLElem& node, const char* s, const char* e);
    bool Decode(std::string& out, const char* s, const char* e, bool asBytes) const;
    void CheckReferences(const char* s, const char* e) const;
    char32_t DecodeReference(const char*& q, const char* e) const;

    const char* FBegin;
    const char* FP;
    const char* FEnd;
    TXmlMemory& FPool;
    const TJclSimpleXML::TTakeChild* FTake;
    std::vector<TJclSimpleXMLElem*> FScratch;
    bool FRawTexts = false;
    std::string FDecoded;
};

int TXmlReader::LineOf(const char* at) const
{
    int line = 1;
    for (const char* q = FBegin; q < at; ++q) {
        if (*q == '\n' || (*q == '\r' && (q + 1 == FEnd || q[1] != '\n')))
            ++line;
    }
    return line;
}

void TXmlReader::Fail(const char* at, const QString& what) const
{
    int line = 1;
    int column = 1;
    for (const char* q = FBegin; q < at; ++q) {
        if (*q == '\n' || (*q == '\r' && (q + 1 == FEnd || q[1] != '\n'))) {
            ++line;
            column = 1;
        } else if (*q != '\r') {
            ++column;
        }
    }
    throw EJclSimpleXMLError(what, line, column);
}

const char* TXmlReader::Find(std::string_view terminator, const char* start, const char* what) const
{
    const std::string_view rest(FP, static_cast<size_t>(FEnd - FP));
    const size_t at = rest.find(terminator);
    if (at == std::string_view::npos)
        Fail(start, QString::fromLatin1(what));
    return FP + at;
}

bool TXmlReader::Read(TJclSimpleXMLProlog& prolog, TJclSimpleXMLElem& root)
{
    while (FP != FEnd && IsLeadingByte(static_cast<unsigned char>(*FP)))
        ++FP;
    if (FP == FEnd)
        return false;
    if (*FP != '<')
        Fail(FP, QStringLiteral("text before the first tag"));

    bool declared = false;
    for (;;) {
        SkipBlanks();
        if (FP == FEnd)
            break;
        if (*FP != '<')
            Fail(FP, QStringLiteral("text before the root element"));
        if (StartsWith(FP, FEnd, "<?")) {
            std::string_view target, data;
            const char* dataStart = nullptr;
            ReadInstruction(target, data, dataStart);
            if (target == "xml") {
                ReadDeclaration(prolog, data, dataStart);
                declared = true;
            } else {
                AddNode(prolog.Items(), TXmlNodeKind::ProcessingInstruction, data, target);
            }
        } else if (StartsWith(FP, FEnd, "<!--")) {
            AddNode(prolog.Items(), TXmlNodeKind::Comment, ReadComment());
        } else if (StartsWith(FP, FEnd, "<!DOCTYPE")) {
            AddNode(prolog.Items(), TXmlNodeKind::DocType, ReadDocType());
        } else if (StartsWith(FP, FEnd, "<!")) {
            Fail(FP, QStringLiteral("unexpected markup before the root element"));
        } else {
            ReadElements(root);
            break;
        }
    }
    if (!declared) {
        prolog.SetVersion("1.0");
        prolog.SetEncoding("iso-8859-1");
    }
    const bool hasRoot = !root.Name().empty();

    // After the root: blanks, NUL padding, comments and instructions only.
    for (;;) {
        while (FP != FEnd && (IsBlank(static_cast<unsigned char>(*FP)) || *FP == '\0'))
            ++FP;
        if (FP == FEnd)
            break;
        if (StartsWith(FP, FEnd, "<!--")) {
            ReadComment();
        } else if (StartsWith(FP, FEnd, "<?")) {
            std::string_view target, data;
            const char* dataStart = nullptr;
            ReadInstruction(target, data, dataStart);
        } else {
            Fail(FP, QStringLiteral("content after the root element"));
        }
    }
    return hasRoot;
}

void TXmlReader::ReadDeclaration(TJclSimpleXMLProlog& prolog, std::string_view data, const char* dataStart)
{
    bool hasEncoding = false;
    size_t i = 0;
    const auto failAt = [&](size_t at, const char* what) { Fail(dataStart + at, QString::fromLatin1(what)); };
    for (;;) {
        while (i < data.size() && IsBlank(static_cast<unsigned char>(data[i])))
            ++i;
        if (i == data.size())
            break;
        const size_t nameStart = i;
        while (i < data.size() && IsNameByte(static_cast<unsigned char>(data[i])))
            ++i;
        if (i == nameStart)
            failAt(i, "attribute name expected in the XML declaration");
        const std::string_view name = data.substr(nameStart, i - nameStart);
        while (i < data.size() && IsBlank(static_cast<unsigned char>(data[i])))
            ++i;
        if (i == data.size() || data[i] != '=')
            failAt(i, "'=' expected in the XML declaration");
        ++i;
        while (i < data.size() && IsBlank(static_cast<unsigned char>(data[i])))
            ++i;
        if (i == data.size() || (data[i] != '"' && data[i] != '\''))
            failAt(i, "quoted value expected in the XML declaration");
        const size_t close = data.find(data[i], i + 1);
        if (close == std::string_view::npos)
            failAt(i, "value not closed in the XML declaration");
        std::string value(data.substr(i + 1, close - i - 1));
        i = close + 1;
        if (name == "version") {
            prolog.SetVersion(std::move(value));
        } else if (name == "encoding") {
            prolog.SetEncoding(std::move(value));
            hasEncoding = true;
        }
    }
    if (!hasEncoding)
        prolog.SetEncoding({});
}

void TXmlReader::ReadInstruction(std::string_view& target, std::string_view& data, const char*& dataStart)
{
    const char* start = FP;
    const char* nameEnd = FP + 2;
    while (nameEnd != FEnd && *nameEnd != '?' && IsNameByte(static_cast<unsigned char>(*nameEnd)))
        ++nameEnd;
    if (nameEnd == FP + 2)
        Fail(FP + 2, QStringLiteral("processing instruction without a target name"));
    target = std::string_view(FP + 2, static_cast<size_t>(nameEnd - FP - 2));
    FP = nameEnd;
    SkipBlanks();
    const char* close = Find("?>", start, "processing instruction not closed");
    dataStart = FP;
    data = std::string_view(FP, static_cast<size_t>(close - FP));
    FP = close + 2;
}

// The text of a comment or CDATA section, FP at its opening.
std::string_view TXmlReader::ReadDelimited(size_t openLength, std::string_view close, const char* what)
{
    const char* start = FP;
    FP += openLength;
    const char* end = Find(close, start, what);
    const std::string_view text(FP, static_cast<size_t>(end - FP));
    FP = end + close.size();
    return text;
}

std::string_view TXmlReader::ReadComment()
{
    return ReadDelimited(4, "-->", "comment not closed");
}

std::string_view TXmlReader::ReadCData()
{
    return ReadDelimited(9, "]]>", "CDATA section not closed");
}

// The document type is kept as written and never interpreted: entity
// declarations in its internal subset are not expanded.
std::string_view TXmlReader::ReadDocType()
{
    const char* start = FP;
    const char* q = FP + 9;
    int depth = 0;
    while (q != FEnd) {
        const char c = *q;
        if (c == '"' || c == '\'') {
            const void* close = std::memchr(q + 1, c, static_cast<size_t>(FEnd - q - 1));
            if (!close)
                break;
            q = static_cast<const char*>(close) + 1;
        } else if (depth > 0 && StartsWith(q, FEnd, "<!--")) {
            FP = q;
            const char* close = Find("-->", start, "document type declaration not closed");
            q = close + 3;
        } else if (depth > 0 && StartsWith(q, FEnd, "<?")) {
            FP = q;
            const char* close = Find("?>", start, "document type declaration not closed");
            q = close + 2;
        } else if (c == '[') {
            ++depth;
            ++q;
        } else if (c == ']') {
            if (depth > 0)
                --depth;
            ++q;
        } else if (c == '>' && depth == 0) {
            const std::string_view text(start + 9, static_cast<size_t>(q - start - 9));
            FP = q + 1;
            return text;
        } else {
            ++q;
        }
    }
    Fail(start, QStringLiteral("document type declaration not closed"));
}

// Reads the root element and everything in it. Open elements are kept on a
// stack of our own, so the depth of nesting is bounded by memory only.
void TXmlReader::ReadElements(TJclSimpleXMLElem& root)
{
    std::vector<TOpen> open;
    open.reserve(64);
    const char* rootStart = FP;
    if (!ReadStartTag(root))
        open.push_back(TOpen{&root, rootStart});
    while (!open.empty()) {
        TOpen& top = open.back();
        // Texts of the children handed on stay as they stand.
        FRawTexts = FTake && open.size() >= 2;
        const char* s = FP;
        FP = FindByte(FP, FEnd, '<');
        if (FP != s)
            AddText(top, s, FP);
        if (FP == FEnd)
            Fail(FEnd,
                QStringLiteral("unexpected end of the document: element <%1> of line %2 is not closed")
                    .arg(Shown(top.Elem->Name()))
                    .arg(LineOf(top.Start)));
        if (FP + 1 != FEnd && FP[1] == '/') {
            ReadEndTag(top);
            if (!top.Mixed && top.TextBegin)
                SetDecoded(*top.Elem, top.TextBegin, top.TextEnd);
            open.pop_back();
            if (open.size() == 1)
                TakeLastChild(*open.front().Elem);
        } else if (!ReadMarkupChild(top)) {
            MarkMixed(top);
            const char* start = FP;
            TJclSimpleXMLElem& child = top.Elem->FItems.Append(TXmlNodeKind::Element);
            if (!ReadStartTag(child))
                open.push_back(TOpen{&child, start}); // `top` is not used after this
            else if (open.size() == 1)
                TakeLastChild(*top.Elem);
        }
    }
}

// The root's last child has just been read whole.
void TXmlReader::TakeLastChild(TJclSimpleXMLElem& root)
{
    if (!FTake)
        return;
    TJclSimpleXMLElems& children = root.FItems;
    (*FTake)(*children.FItems[children.FCount - 1]);
    children.DeleteLast(FScratch);
}

// Comments, CDATA sections and instructions inside an element become child
// nodes. Returns false when FP is at a start tag instead.
bool TXmlReader::ReadMarkupChild(TOpen& open)
{
    if (StartsWith(FP, FEnd, "<!--")) {
        MarkMixed(open);
        AddNode(open.Elem->FItems, TXmlNodeKind::Comment, ReadComment());
    } else if (StartsWith(FP, FEnd, "<![CDATA[")) {
        MarkMixed(open);
        AddNode(open.Elem->FItems, TXmlNodeKind::CData, ReadCData());
    } else if (StartsWith(FP, FEnd, "<?")) {
        MarkMixed(open);
        std::string_view target, data;
        const char* dataStart = nullptr;
        ReadInstruction(target, data, dataStart);
        AddNode(open.Elem->FItems, TXmlNodeKind::ProcessingInstruction, data, target);
    } else if (StartsWith(FP, FEnd, "<!")) {
        Fail(FP, QStringLiteral("unexpected markup inside element <%1>").arg(Shown(open.Elem->Name())));
    } else {
        return false;
    }
    return true;
}

// Reads "<name attributes...>" or "<name .../>" with FP at "<"; returns
// whether the tag was an empty-element tag. Attributes are checked and dropped.
bool TXmlReader::ReadStartTag(TJclSimpleXMLElem& elem)
{
    const char* q = ScanName(FP + 1);
    if (q == FP + 1)
        Fail(FP + 1, QStringLiteral("element name expected after '<'"));
    elem.FName = std::string_view(FP + 1, static_cast<size_t>(q - FP - 1));
    for (;;) {
        while (q != FEnd && IsBlank(static_cast<unsigned char>(*q)))
            ++q;
        if (q == FEnd)
            Fail(q, QStringLiteral("unexpected end of the document inside tag <%1>").arg(Shown(elem.FName)));
        if (*q == '>') {
            FP = q + 1;
            return false;
        }
        if (*q == '/') {
            if (q + 1 != FEnd && q[1] == '>') {
                FP = q + 2;
                return true;
            }
            Fail(q, QStringLiteral("'>' expected after '/' in tag <%1>").arg(Shown(elem.FName)));
        }
        const char* nameStart = q;
        q = ScanName(q);
        if (q == nameStart)
            Fail(q, QStringLiteral("attribute name expected in tag <%1>").arg(Shown(elem.FName)));
        while (q != FEnd && IsBlank(static_cast<unsigned char>(*q)))
            ++q;
        if (q == FEnd || *q != '=')
            Fail(q, QStringLiteral("'=' expected after attribute %1").arg(Shown({nameStart, static_cast<size_t>(q - nameStart)})));
        ++q;
        while (q != FEnd && IsBlank(static_cast<unsigned char>(*q)))
            ++q;
        if (q == FEnd || (*q != '"' && *q != '\''))
            Fail(q, QStringLiteral("quoted value expected for an attribute of tag <%1>").arg(Shown(elem.FName)));
        const void* close = std::memchr(q + 1, *q, static_cast<size_t>(FEnd - q - 1));
        if (!close)
            Fail(q, QStringLiteral("attribute value not closed in tag <%1>").arg(Shown(elem.FName)));
        q = static_cast<const char*>(close) + 1;
    }
}

void TXmlReader::ReadEndTag(const TOpen& open)
{
    const char* start = FP;
    const char* q = ScanName(FP + 2);
    const std::string_view name(FP + 2, static_cast<size_t>(q - FP - 2));
    if (name != open.Elem->Name())
        Fail(start,
            QStringLiteral("end tag </%1> does not match start tag <%2> of line %3")
                .arg(Shown(name), Shown(open.Elem->Name()))
                .arg(LineOf(open.Start)));
    while (q != FEnd && IsBlank(static_cast<unsigned char>(*q)))
        ++q;
    if (q == FEnd || *q != '>')
        Fail(q, QStringLiteral("'>' expected to close end tag </%1>").arg(Shown(name)));
    FP = q + 1;
}

// Content that is one run of character data becomes the element's value;
// once other nodes appear, each run that is not blank becomes a text node.
void TXmlReader::AddText(TOpen& open, const char* s, const char* e)
{
    if (open.Mixed) {
        if (!AllBlank(s, e))
            AddTextNode(open.Elem->FItems, s, e);
    } else {
        open.TextBegin = s;
        open.TextEnd = e;
    }
}

void TXmlReader::MarkMixed(TOpen& open)
{
    if (open.Mixed)
        return;
    open.Mixed = true;
    if (open.TextBegin && !AllBlank(open.TextBegin, open.TextEnd))
        AddTextNode(open.Elem->FItems, open.TextBegin, open.TextEnd);
}

void TXmlReader::AddNode(TJclSimpleXMLElems& items, TXmlNodeKind kind, std::string_view value, std::string_view name)
{
    TJclSimpleXMLElem& node = items.Append(kind);
    node.FName = name;
    node.FValue = value;
}

void TXmlReader::AddTextNode(TJclSimpleXMLElems& items, const char* s, const char* e)
{
    SetDecoded(items.Append(TXmlNodeKind::Text), s, e);
}

// Text without references stays a view of the source; decoded text is
// copied, so the source stays as read for the positions in messages.
//
// Texts are UTF-8. A reference stands for the Unicode character of its
// number, except where this program's earlier lists wrote one reference per
// byte: references below 256 are first taken as bytes, which gives those
// lists' UTF-8 back; when that is not UTF-8, they are characters after all,
// read as Windows-1252 as the oldest lists were written (for 0xA0 to 0xFF
// that is the character of the number itself).
void TXmlReader::SetDecoded(TJclSimpleXMLElem& node, const char* s, const char* e)
{
    if (FindByte(s, e, '&') == e || FRawTexts) {
        // A text kept as it stands is still checked, so that its references
        // fail here, where the position is known.
        if (FRawTexts)
            CheckReferences(s, e);
        node.FValue = std::string_view(s, static_cast<size_t>(e - s));
        return;
    }
    DecodeWhole(FDecoded, s, e);
    node.FValue = FPool.Copy(FDecoded);
    node.FOwnsValue = !node.FValue.empty();
}

void TXmlReader::CheckReferences(const char* s, const char* e) const
{
    for (const char* q = FindByte(s, e, '&'); q != e; q = FindByte(q, e, '&'))
        DecodeReference(q, e);
}

void TXmlReader::DecodeWhole(std::string& out, const char* s, const char* e) const
{
    const bool bytes = Decode(out, s, e, true);
    if (bytes && !IsUtf8(out))
        Decode(out, s, e, false);
}

std::string_view DecodeXmlText(std::string_view raw, std::string& scratch)
{
    if (raw.find('&') == std::string_view::npos)
        return raw;
    TXmlMemory unused;
    const TXmlReader reader(raw, unused, nullptr);
    reader.DecodeWhole(scratch, raw.data(), raw.data() + raw.size());
    return scratch;
}

// Replaces the references of s..e. With asBytes, a reference below 256 is
// that byte; otherwise it is its Windows-1252 character, and text that is
// not UTF-8 is read as Windows-1252 too. Returns whether a reference to a
// byte from 0x80 on was met.
bool TXmlReader::Decode(std::string& out, const char* s, const char* e, bool asBytes) const
{
    out.clear();
    bool highBytes = false;
    const auto appendText = [&](const char* from, const char* to) {
        const std::string_view text(from, static_cast<size_t>(to - from));
        if (asBytes || IsUtf8(text)) {
            out.append(text);
            return;
        }
        for (const char c : text)
            AppendUtf8(out, Windows1252Char(static_cast<unsigned char>(c)));
    };
    const char* q = s;
    while (q != e) {
        const char* next = static_cast<const char*>(std::memchr(q, '&', static_cast<size_t>(e - q)));
        if (!next) {
            appendText(q, e);
            break;
        }
        appendText(q, next);
        q = next;
        const char32_t c = DecodeReference(q, e);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x100) {
            highBytes = true;
            if (asBytes)
                out.push_back(static_cast<char>(c));
            else
                AppendUtf8(out, Windows1252Char(static_cast<unsigned char>(c)));
        } else {
            AppendUtf8(out, c);
        }
    }
    return highBytes;
}

// Decodes the reference at q ("&...;") to its character and moves q past it.
char32_t TXmlReader::DecodeReference(const char*& q, const char* e) const
{
    const char* amp = q;
    const char* p = q + 1;
    if (p != e && *p == '#') {
        ++p;
        int base = 10;
        if (p != e && (*p == 'x' || *p == 'X')) {
            base = 16;
            ++p;
        }
        const char* digits = p;
        char32_t value = 0;
        for (; p != e && *p != ';'; ++p) {
            const char c = AsciiLower(*p);
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else
                Fail(p, QStringLiteral("invalid character reference"));
            value = value * static_cast<unsigned>(base) + digit;
            if (value > 0x110000)
                value = 0x110000; // stays out of range without overflowing
        }
        if (p == e)
            Fail(amp, QStringLiteral("character reference without ';'"));
        if (p == digits)
            Fail(amp, QStringLiteral("character reference without digits"));
        if (value == 0 || value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF))
            Fail(amp,
                QStringLiteral("character reference %1 is not a Unicode character")
                    .arg(QString::fromLatin1(amp, static_cast<qsizetype>(p - amp + 1))));
        q = p + 1;
        return value;
    }
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"amp", '&'},
        {"lt", '<'},
        {"gt", '>'},
        {"apos", '\''},
        {"quot", '"'},
    };
    const char* nameStart = p;
    while (p != e && *p != ';' && p - nameStart < 8)
        ++p;
    if (p != e && *p == ';') {
        const std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
        for (const auto& [entity, byte] : entities) {
            if (SameTextAscii(name, entity)) {
                q = p + 1;
                return static_cast<unsigned char>(byte);
            }
        }
        Fail(amp, QStringLiteral("unknown entity &%1;").arg(Shown(name)));
    }
    Fail(amp, QStringLiteral("'&' that does not start a reference (write &amp;)"));
}

namespace {
QString TooLarge()
{
    return QStringLiteral("It is larger than %1 GiB, the most a file of this program may hold").arg(TJclSimpleXML::MaxFileBytes >> 30);
}

char* AllocateBytes(size_t size)
{
    char* bytes = static_cast<char*>(std::malloc(std::max<size_t>(size, 1)));
    if (!bytes)
        throw std::bad_alloc();
    return bytes;
}
} // namespace

// The document's own copy of the bytes is what the texts point into.
void TJclSimpleXML::Load(std::unique_ptr<TXmlArena> arena, size_t size, const TTakeChild* take)
{
    TXmlReader reader(std::string_view(arena->Source.get(), size), arena->Pool, take);
    if (!reader.Read(arena->Prolog, arena->Root))
        arena->Root.SetName(Root().Name());
    FArena.swap(arena);
}

void TJclSimpleXML::LoadFromString(std::string_view bytes)
{
    auto arena = std::make_unique<TXmlArena>();
    arena->Source.reset(AllocateBytes(bytes.size()));
    if (!bytes.empty())
        std::memcpy(arena->Source.get(), bytes.data(), bytes.size());
    Load(std::move(arena), bytes.size(), nullptr);
}

void TJclSimpleXML::LoadFromFile(const QString& fileName)
{
    LoadFile(fileName, nullptr);
}

void TJclSimpleXML::LoadFromFile(const QString& fileName, const TTakeChild& Take)
{
    LoadFile(fileName, &Take);
}

void TJclSimpleXML::LoadFile(const QString& fileName, const TTakeChild* take)
{
    const QByteArray path = QFile::encodeName(fileName);
    // Only a file of bytes is read: a device may never end, and a pipe
    // without a writer would wait forever at the open.
    struct stat kind
    {
    };
    if (::stat(path.constData(), &kind) == 0 && !S_ISREG(kind.st_mode) && !S_ISDIR(kind.st_mode))
        throw EFOpenError(fileName, QStringLiteral("It is not a regular file"));
    if (::stat(path.constData(), &kind) == 0 && S_ISREG(kind.st_mode) && std::uint64_t(kind.st_size) > MaxFileBytes)
        throw EFOpenError(fileName, TooLarge());
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError(fileName, SysErrorMessage(errno));
    auto arena = std::make_unique<TXmlArena>();
    size_t size = 0;
    try {
        // Read straight into the document's copy; a file that grows while
        // it is read is followed to its end.
        struct stat info
        {
        };
        size_t capacity = 65536;
        if (::fstat(fd, &info) == 0 && info.st_size > 0)
            capacity = static_cast<size_t>(info.st_size) + 1;
        arena->Source.reset(AllocateBytes(capacity));
        for (;;) {
            if (size == capacity) {
                // A file that keeps growing is not read past the limit.
                if (capacity > MaxFileBytes)
                    throw EFOpenError(fileName, TooLarge());
                capacity *= 2;
                char* grown = static_cast<char*>(std::realloc(arena->Source.get(), capacity));
                if (!grown)
                    throw std::bad_alloc();
                (void)arena->Source.release();
                arena->Source.reset(grown);
            }
            const ssize_t n = ::read(fd, arena->Source.get() + size, capacity - size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw EFOpenError(fileName, SysErrorMessage(errno));
            }
            if (n == 0)
                break;
            size += static_cast<size_t>(n);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    Load(std::move(arena), size, take);
}
