/*
 * Serves requests up to SmallLimit from the free list of their slot, or else by cutting from the
 * current chunk between FNext and FEnd. Bigger requests get a heap block each, linked into a ring
 * headed by FLarge. Release must get the size given to Allocate, since that alone decides which
 * way a block goes back.
 */
#include "core/blockpool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CLIPMILL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLIPMILL_POOL_ASAN 1
#endif
#endif

#ifdef CLIPMILL_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POOL_POISON(address, size) ((void)(address), (void)(size))
#define POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {
constexpr std::size_t LargestChunk = std::size_t(1) << 20;
}

void* TBlockPool::Allocate(std::size_t bytes)
{
    if (bytes <= SmallLimit) {
        // With an Alignment of 16, 20 bytes give (20 + 15) / 16 = slot 2, a block of 32 bytes.
        const std::size_t slot = (bytes + Alignment - 1) / Alignment;
        if (void* block = FFree[slot]) {
            POOL_UNPOISON(block, sizeof(void*));
            // A free block holds the link to the next one in its own first bytes, so the link is
            // read before the block is handed out.
            FFree[slot] = *static_cast<void**>(block);
            POOL_POISON(block, slot * Alignment);
            POOL_UNPOISON(block, bytes);
            return block;
        }
        // A small request takes at most 256 bytes and the first chunk has 4096, so one new chunk
        // is enough; what was left of the old one stays unused until Reset.
        const std::size_t size = slot * Alignment;
        if (static_cast<std::size_t>(FEnd - FNext) < size)
            NewChunk();
        void* block = FNext;
        FNext += size;
        POOL_UNPOISON(block, bytes);
        return block;
    }
    auto* block = static_cast<TLarge*>(std::malloc(sizeof(TLarge) + bytes));
    if (!block)
        throw std::bad_alloc();
    block->Prev = &FLarge;
    block->Next = FLarge.Next;
    FLarge.Next->Prev = block;
    FLarge.Next = block;
    return block + 1;
}

void TBlockPool::Release(void* block, std::size_t bytes)
{
    if (bytes <= SmallLimit) {
        const std::size_t slot = (bytes + Alignment - 1) / Alignment;
        POOL_POISON(block, slot * Alignment);
        POOL_UNPOISON(block, sizeof(void*));
        *static_cast<void**>(block) = FFree[slot];
        POOL_POISON(block, sizeof(void*));
        FFree[slot] = block;
        return;
    }
    // The list header sits directly before the address the caller holds.
    TLarge* large = static_cast<TLarge*>(block) - 1;
    large->Prev->Next = large->Next;
    large->Next->Prev = large->Prev;
    std::free(large);
}

void TBlockPool::Reset()
{
    for (const TChunk& chunk : FChunks) {
        POOL_UNPOISON(chunk.Memory, chunk.Size);
        std::free(chunk.Memory);
    }
    FChunks.clear();
    FNext = FEnd = nullptr;
    FChunkSize = 2048;
    // The free lists point into the chunks just freed.
    FFree.fill(nullptr);
    while (FLarge.Next != &FLarge) {
        TLarge* large = FLarge.Next;
        FLarge.Next = large->Next;
        std::free(large);
    }
    FLarge.Prev = &FLarge;
}

// Chunks double up to a bound, so a small document or list stays small and
// a large one takes few heap calls.
void TBlockPool::NewChunk()
{
    FChunkSize = std::min(FChunkSize * 2, LargestChunk);
    char* chunk = static_cast<char*>(std::malloc(FChunkSize));
    if (!chunk)
        throw std::bad_alloc();
    try {
        FChunks.push_back({chunk, FChunkSize});
    } catch (...) {
        std::free(chunk);
        throw;
    }
    POOL_POISON(chunk, FChunkSize);
    FNext = chunk;
    FEnd = chunk + FChunkSize;
}
