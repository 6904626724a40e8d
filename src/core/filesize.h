#pragma once

// The size of a file by its name.

#include <QString>

// The size in bytes of the file found by the name, 64-bit: a symbolic link
// gives its target's size, a link whose target is gone and a folder 0.
// Raises EOSError with the system's error code when the name finds nothing.
qint64 FileSizeOf(const QString& FileName);
