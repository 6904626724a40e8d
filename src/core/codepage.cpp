#include "core/codepage.h"

#include <QStringDecoder>

#include <array>

namespace {
// Windows-1252, the Western single-byte code page: bytes 0x80 to 0x9F carry
// typographic characters; the five it leaves unassigned keep their C1 code.
constexpr std::array<char16_t, 32> Windows1252High
    = {u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021', u'\u02C6', u'\u2030', u'\u0160', u'\u2039',
        u'\u0152', u'\u008D', u'\u017D', u'\u008F', u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

QString FromWindows1252(std::string_view bytes)
{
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
