#pragma once

#include <QtGlobal>

#include <string>

// The size in bytes of the file found by the name as it stands, 64-bit.
// Raises EOSError with the system's error code when the name finds nothing.
qint64 FileSizeOf(const std::string& FileName);
