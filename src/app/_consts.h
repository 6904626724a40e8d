#pragma once

// The shell's shared helper: FileSizeOf, the 64-bit size of a file found by
// its name (the name is looked up as it stands).
#include "platform/filesize.h"
