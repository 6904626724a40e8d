#pragma once

#include <malloc.h>

// Keeps freed memory in the heap for the next allocation instead of giving
// it back to the system. Without this, whether a round finds its memory warm
// or pays a page fault for every fresh page (about 14 us each on a virtual
// machine) depends on what the round before freed, and that swamps what is
// measured. Every contender runs under the same setting.
inline void KeepHeapWarm()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}
