#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one pair of conversions between the system's 8-bit strings (bytes of
// the locale's code page, UTF-8) and wide strings. Bytes that are not valid
// in the locale's code page are read as Windows-1252, the code page that
// older list files and catalogues were written in.
QString AnsiToWide(std::string_view bytes);
std::string WideToAnsi(const QString& text);
