#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one pair of conversions between the system's 8-bit strings (bytes of
// the locale's code page) and wide strings.
QString AnsiToWide(std::string_view bytes);
std::string WideToAnsi(const QString& text);
