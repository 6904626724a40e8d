/*
 * Converts between the system's 8-bit text and QString, and checks and builds UTF-8 by hand.
 * Decoding tries the system's code page first and turns to Windows-1252 for the whole text when
 * that reports an error. The UTF-8 check walks the bytes on top of the function that measures a
 * single sequence, so the rules for well-formed text stand in one place.
 */
#include "core/codepage.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace {
// Windows-1252, the Western single-byte code page: bytes 0x80 to 0x9F carry
// typographic characters; the five it leaves unassigned keep their C1 code.
constexpr std::array<char16_t, 32> Windows1252High
    = {u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021', u'\u02C6', u'\u2030', u'\u0160', u'\u2039',
        u'\u0152', u'\u008D', u'\u017D', u'\u008F', u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

QString FromWindows1252(std::string_view bytes)
{
    // Each byte gives exactly one UTF-16 unit, so the text is sized once and every unit is then
    // written. 0x80 becomes U+20AC through the table, while 0xE9 lies outside it and becomes
    // U+00E9.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte < 0xA0 ? QChar(Windows1252High[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}
} // namespace

QString AnsiToWide(std::string_view bytes)
{
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for a next call.
    QStringDecoder system(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    QString text = system.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!system.hasError())
        return text;
    // Text that the system's code page cannot read was written under a
    // single-byte one, as lists and catalogues from Western systems are.
    return FromWindows1252(bytes);
}

std::string WideToAnsi(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

char32_t Windows1252Char(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : char32_t(byte);
}

size_t Utf8SequenceLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // The second byte's range excludes overlong forms, surrogates and
    // values beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so two-byte leads begin at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // ED A0 80 would be the surrogate U+D800; the upper bound 0x9F turns it away.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The size is tested first, which keeps at(1) and the loop below within the bytes.
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return length;
}

bool IsUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        // Runs of 7-bit text, the usual case, eight bytes at a time.
        while (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            // The top bit of each byte is tested, so byte order does not matter.
            if (word & 0x8080808080808080u)
                break;
            i += 8;
        }
        if (i == bytes.size())
            break;
        // Reached with a byte from 0x80 on among the next eight, or with fewer than eight left;
        // after one sequence the fast loop is tried again.
        const size_t length = Utf8SequenceLength(bytes.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC gives E2 82 AC: 0x2, then 0x02 and 0x2C, each with its marker bits.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool NamesFileOnlyAsBytes(std::string_view Bytes, const QString& Read)
{
    const std::string path(Bytes);
    // When the text converts back to the same bytes, both name the same file, and the disk is not
    // asked.
    return WideToAnsi(Read) != path && !QFileInfo::exists(Read) && ::access(path.c_str(), F_OK) == 0;
}

QString NotTextMessage(const QString& Name)
{
    return QStringLiteral("%1 cannot be used: its name is not valid text").arg(Name);
}
