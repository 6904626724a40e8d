/*
 * Asks the C library to release free heap memory, without padding.
 */
#include "core/heap.h"

#include <malloc.h>

void TrimHeap()
{
    malloc_trim(0);
}
