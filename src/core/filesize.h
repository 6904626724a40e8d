#pragma once

#include <QtGlobal>

#include <string>

// The size in bytes of the directory entry found by the name as it stands
// (a symbolic link is not followed), 64-bit.
// Raises EOSError with the system's error code when the name finds nothing.
qint64 FileSizeOf(const std::string& FileName);
