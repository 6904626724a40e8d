#include "core/heap.h"

#include <malloc.h>

void ReturnLargeBlocks()
{
    // The allocator's own starting limit, fixed so that it no longer grows.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void TrimHeap()
{
    malloc_trim(0);
}
