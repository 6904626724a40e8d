#pragma once

// The tick counter (GetTickCount).

#include <cstdint>

// Milliseconds of a monotonic clock, as a 32-bit counter; differences are
// taken unsigned so a wrap never lengthens or shortens a wait.
uint32_t GetTickCount();
