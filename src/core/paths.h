#pragma once

#include <QString>

#include <string>
#include <string_view>

// The path rules. Paths use "/"; the file-name part is what follows the last
// "/"; the extension is the file-name part from its last "." on, that "."
// included (a name with no "." has none). Each rule has a form for the
// system's 8-bit strings and one for wide strings; both cut at the same places.

std::string_view ExtractFileName(std::string_view path);
QString ExtractFileName(const QString& path);

// The position of the extension's "." in path, or npos / -1 without one.
std::size_t ExtensionStart(std::string_view path);
qsizetype ExtensionStart(const QString& path);

std::string_view ExtractFileExt(std::string_view path);
QString ExtractFileExt(const QString& path);

// Replaces the extension, or appends ext where there is none; ext brings its
// own "." (or is empty, which removes the extension).
std::string ChangeFileExt(std::string_view path, std::string_view ext);
QString ChangeFileExt(const QString& path, const QString& ext);

// Appends "/" unless the folder is empty or already ends with one.
std::string WithTrailingSeparator(std::string_view folder);
QString WithTrailingSeparator(const QString& folder);
