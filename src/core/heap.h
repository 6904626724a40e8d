#pragma once

// Hands the free memory of the heap back to the system: after a burst of
// allocations (start-up, an import) that left much of it free. The allocator
// keeps freed blocks for reuse, and after the first large block it frees it
// keeps even those, so the memory would stay with the process for good.
void TrimHeap();
