#pragma once

// The heap of a long-running program gives memory back to the system.
//
// Large blocks (pictures painted off-screen, the buffers of an import) are
// mapped on their own and returned the moment they are freed, at every size:
// by default the allocator raises that limit after the first such block is
// freed, and from then on keeps every later one in its heap, where the memory
// stays with the process long after the paint or the import.
void ReturnLargeBlocks();

// Hands the free memory at the end of the heap back to the system: after a
// burst of allocations (start-up, an import) that left it free.
void TrimHeap();
