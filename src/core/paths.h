#pragma once

// The path rules: file-name part, extension, trailing separator.

#include <QString>

// The path rules. Paths are wide strings inside the program and use "/"; the
// file-name part is what follows the last "/"; the extension is the file-name
// part from its last "." on, that "." included (a name with no "." has none).

QString ExtractFileName(const QString& path);

// The position of the extension's "." in path, or -1 without one.
qsizetype ExtensionStart(const QString& path);

QString ExtractFileExt(const QString& path);

// Replaces the extension, or appends ext where there is none; ext brings its
// own "." (or is empty, which removes the extension).
QString ChangeFileExt(const QString& path, const QString& ext);

// Appends "/" unless the folder is empty or already ends with one.
QString WithTrailingSeparator(const QString& folder);

// This program's folder under an XDG base folder: the variable's value when it
// is an absolute path, else Fallback under the home folder; then "/clipmill/".
QString XdgProgramFolder(const char* Variable, const char* Fallback);
