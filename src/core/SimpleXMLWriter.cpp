#include "core/SimpleXML.h"

#include "core/codepage.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <unistd.h>

namespace {

struct TEscapeTable
{
    // Bytes from 0x80 on are written as they are where they form UTF-8; a
    // stray one stands for its Windows-1252 character, as the readers of
    // this program's texts take it, and is written as that character's
    // reference.
    std::array<std::string_view, 256> with{};
    char stray[128][9]{};
    TEscapeTable()
    {
        with['"'] = "&quot;";
        with['&'] = "&amp;";
        with['\''] = "&apos;";
        with['<'] = "&lt;";
        with['>'] = "&gt;";
        for (int b = 0x80; b <= 0xFF; ++b) {
            char* text = stray[b - 0x80];
            const int length = std::snprintf(text, sizeof stray[0], "&#x%X;", unsigned(Windows1252Char(static_cast<unsigned char>(b))));
            with[static_cast<size_t>(b)] = std::string_view(text, static_cast<size_t>(length));
        }
        for (size_t c = 0; c < ascii.size(); ++c) {
            if (with[c].empty()) {
                ascii[c].Bytes[0] = static_cast<char>(c);
                ascii[c].Length = 1;
            } else {
                std::memcpy(ascii[c].Bytes, with[c].data(), with[c].size());
                ascii[c].Length = static_cast<std::uint8_t>(with[c].size());
            }
        }
    }

    // Each 7-bit character as written, for copying six bytes whatever its
    // length: no branch on whether it is escaped.
    struct TAscii
    {
        char Bytes[6];
        std::uint8_t Length;
    };
    std::array<TAscii, 128> ascii{};
};

const TEscapeTable& EscapeTable()
{
    static const TEscapeTable table;
    return table;
}

} // namespace

namespace {

#ifdef __SSE2__
// One bit for each of 16 bytes that the writer escapes: the five markup
// characters and every byte from 0x80 on.
unsigned EscapeMask(__m128i bytes)
{
    const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    // '&' 0x26 and '\'' 0x27 differ in the lowest bit, '<' 0x3C and '>' 0x3E in the second.
    const __m128i ampApos = _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(0x26));
    const __m128i angles = _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(char(0xFD))), _mm_set1_epi8(0x3C));
    const __m128i markup = _mm_or_si128(quote, _mm_or_si128(ampApos, angles));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(markup, bytes)));
}
#endif

} // namespace

void AppendXmlEscaped(std::string& out, std::string_view text)
{
    const auto& with = EscapeTable().with;
    const char* data = text.data();
    const size_t size = text.size();
    size_t plain = 0;
    size_t i = 0;
    for (;;) {
#ifdef __SSE2__
        // Runs that need no escape are passed over sixteen bytes at a time.
        while (i + 16 <= size) {
            const unsigned mask = EscapeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
            if (mask) {
                i += static_cast<size_t>(__builtin_ctz(mask));
                break;
            }
            i += 16;
        }
#endif
        if (i >= size)
            break;
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            if (const size_t length = Utf8SequenceLength(std::string_view(data + i, size - i))) {
                i += length;
                continue;
            }
        }
        const std::string_view replacement = with[static_cast<unsigned char>(data[i])];
        if (!replacement.empty()) {
            out.append(data + plain, i - plain);
            out.append(replacement);
            plain = i + 1;
        }
        ++i;
    }
    out.append(data + plain, size - plain);
}

char* EscapeAsciiXml(char* out, const char16_t* text, size_t size)
{
    // Six bytes copied for each character fit: none takes more.
    const auto& ascii = EscapeTable().ascii;
    size_t i = 0;
#ifdef __SSE2__
    // Sixteen characters at a time: all of them 7-bit, packed to bytes and
    // stored whole; when one of them needs an escape, the bytes before it
    // stand and the block starts again after it. Storing a whole block is
    // safe: at i + 16 <= size at least 6 * 16 bytes of room are left.
    const __m128i wide = _mm_set1_epi16(static_cast<short>(0xFF80));
    // Characters before this one were each written as one byte.
    size_t oneToOne = 0;
    for (;;) {
        while (i + 16 <= size) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
            const __m128i outside = _mm_or_si128(_mm_and_si128(low, wide), _mm_and_si128(high, wide));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF)
                return nullptr;
            // Every unit is below 0x80 here, so packing keeps it as it is.
            const __m128i bytes = _mm_packus_epi16(low, high);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            const unsigned mask = EscapeMask(bytes);
            if (!mask) {
                out += 16;
                i += 16;
                continue;
            }
            const auto plain = static_cast<size_t>(__builtin_ctz(mask));
            const auto& escaped = ascii[text[i + plain]];
            std::memcpy(out + plain, escaped.Bytes, sizeof escaped.Bytes);
            out += plain + escaped.Length;
            i += plain + 1;
            oneToOne = i;
        }
        // The last few characters as the last sixteen, written again over the
        // bytes they gave, when those were written one to one.
        if (i == size || size < 16 || size - 16 < oneToOne || i == size - 16)
            break;
        out -= i - (size - 16);
        i = size - 16;
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = text[i];
        if (c >= 0x80)
            return nullptr;
        std::memcpy(out, ascii[c].Bytes, sizeof ascii[c].Bytes);
        out += ascii[c].Length;
    }
    return out;
}

namespace {

void AppendIndent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

// A node that takes one line: every non-element node and every element
// without children.
void AppendLeaf(std::string& out, const TJclSimpleXMLElem& node, int depth)
{
    AppendIndent(out, depth);
    switch (node.Kind()) {
    case TXmlNodeKind::Element:
        out += '<';
        AppendXmlEscaped(out, node.Name());
        if (node.Value().empty()) {
            out += "/>";
        } else {
            out += '>';
            AppendXmlEscaped(out, node.Value());
            out += "</";
            AppendXmlEscaped(out, node.Name());
            out += '>';
        }
        break;
    case TXmlNodeKind::Text: AppendXmlEscaped(out, node.Value()); break;
    case TXmlNodeKind::CData:
        out += "<![CDATA[";
        out += node.Value();
        out += "]]>";
        break;
    case TXmlNodeKind::Comment:
        out += "<!--";
        out += node.Value();
        out += "-->";
        break;
    case TXmlNodeKind::ProcessingInstruction:
        out += "<?";
        out += node.Name();
        if (!node.Value().empty()) {
            out += ' ';
            out += node.Value();
        }
        out += "?>";
        break;
    case TXmlNodeKind::DocType:
        out += "<!DOCTYPE";
        out += node.Value();
        out += '>';
        break;
    }
    out += "\r\n";
}

void AppendTag(std::string& out, const TJclSimpleXMLElem& elem, int depth, bool closing)
{
    AppendIndent(out, depth);
    out += closing ? "</" : "<";
    AppendXmlEscaped(out, elem.Name());
    out += ">\r\n";
}

// Writes a subtree without recursion, for the same reason the reader has none.
void AppendTree(std::string& out, const TJclSimpleXMLElem& root)
{
    if (!root.IsElement() || root.Items().Count() == 0) {
        AppendLeaf(out, root, 0);
        return;
    }
    struct TFrame
    {
        const TJclSimpleXMLElem* Elem;
        int Next;
        int Depth;
    };
    std::vector<TFrame> stack;
    AppendTag(out, root, 0, false);
    stack.push_back({&root, 0, 0});
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.Next == top.Elem->Items().Count()) {
            AppendTag(out, *top.Elem, top.Depth, true);
            stack.pop_back();
            continue;
        }
        const TJclSimpleXMLElem& child = top.Elem->Items().Item(top.Next++);
        const int depth = top.Depth + 1;
        if (child.IsElement() && child.Items().Count() > 0) {
            AppendTag(out, child, depth, false);
            stack.push_back({&child, 0, depth}); // `top` is not used after this
        } else {
            AppendLeaf(out, child, depth);
        }
    }
}

// Checks that every element can be written and returns about how many bytes
// the tree takes written (escapes not counted), so that the text is
// allocated once instead of growing through copies of itself.
size_t CheckNames(const TJclSimpleXMLElem& root)
{
    size_t size = 0;
    std::vector<std::pair<const TJclSimpleXMLElem*, size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->IsElement() && node->Name().empty())
            throw Exception(QStringLiteral("An XML element without a name cannot be written"));
        size += 2 * depth + 2 * node->Name().size() + node->Value().size() + 16;
        for (TJclSimpleXMLElem* child : node->Items())
            pending.emplace_back(child, depth + 1);
    }
    return size;
}

} // namespace

std::string TJclSimpleXML::SaveToString() const
{
    std::string out;
    out += "<?xml version=\"";
    AppendXmlEscaped(out, Prolog().Version());
    out += '"';
    if (!Prolog().Encoding().empty()) {
        out += " encoding=\"";
        AppendXmlEscaped(out, Prolog().Encoding());
        out += '"';
    }
    out += "?>\r\n";
    for (const auto& entry : Prolog().Items())
        AppendLeaf(out, *entry, 0);
    // A nameless root without children is a document without root element,
    // as a file without one reads.
    if (!Root().Name().empty() || Root().Items().Count() > 0) {
        out.reserve(out.size() + CheckNames(Root()));
        AppendTree(out, Root());
    }
    return out;
}

void TJclSimpleXML::SaveToFile(const QString& fileName) const
{
    const std::string bytes = SaveToString();
    const QByteArray path = QFile::encodeName(fileName);
    const bool existed = ::access(path.constData(), F_OK) == 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int code = errno;
        if (existed)
            throw EFOpenError(fileName, SysErrorMessage(code));
        throw EFCreateError(fileName, SysErrorMessage(code));
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            throw EOSError(code);
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0)
        throw EOSError(errno);
}
