#pragma once

#include <QString>

#include <string>

// The one pair of conversions between the system's 8-bit strings (bytes of
// the locale's code page) and wide strings.
QString AnsiToWide(const std::string& bytes);
std::string WideToAnsi(const QString& text);
