#pragma once

// The conversions between the system's 8-bit text and wide strings, and the checks of 8-bit names.

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// The one pair of conversions between the system's 8-bit strings (bytes of
// the locale's code page, UTF-8) and wide strings. Bytes that are not valid
// in the locale's code page are read as Windows-1252, the code page that
// older list files and catalogues were written in.
QString AnsiToWide(std::string_view bytes);
std::string WideToAnsi(const QString& text);

// The character a byte stands for in Windows-1252.
char32_t Windows1252Char(unsigned char byte);

// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF).
bool IsUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence at the start of bytes, or 0.
size_t Utf8SequenceLength(std::string_view bytes);

// Appends the UTF-8 form of a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t c);

// Whether a file name read from a list as Bytes (Read being the text made of
// them) names a file only through bytes that are not text: the single-byte
// reading that older lists need names nothing, while the bytes name a file.
// No queue item can reach such a file.
bool NamesFileOnlyAsBytes(std::string_view Bytes, const QString& Read);

// The message for such a name, or for one given that way.
QString NotTextMessage(const QString& Name);
