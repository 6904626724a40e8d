#pragma once

// A pool of small memory blocks for the XML documents.

#include <array>
#include <cstddef>
#include <vector>

// Memory for many small objects that mostly go together: small blocks are
// cut from large chunks and given back to a free list of their size; larger
// ones come from the heap. Everything left goes with the pool (or Reset)
// without a walk over the blocks, and a long run of allocations costs a few
// heap calls instead of one each.
// Under AddressSanitizer the free parts of the chunks are poisoned, so that
// it still sees a block used after its release or past its end.
class TBlockPool
{
public:
    // Blocks are aligned as ordinary new aligns them.
    static constexpr std::size_t Alignment = alignof(std::max_align_t);

    TBlockPool() = default;
    TBlockPool(const TBlockPool&) = delete;
    TBlockPool& operator=(const TBlockPool&) = delete;
    ~TBlockPool() { Reset(); }

    // bytes > 0; std::bad_alloc when the memory is not there.
    void* Allocate(std::size_t bytes);
    // `bytes` as given to Allocate.
    void Release(void* block, std::size_t bytes);
    // Frees every block at once.
    void Reset();

private:
    static constexpr std::size_t SmallLimit = 256;

    struct alignas(std::max_align_t) TLarge
    {
        TLarge* Prev;
        TLarge* Next;
    };

    void NewChunk();

    struct TChunk
    {
        void* Memory;
        std::size_t Size;
    };
    std::vector<TChunk> FChunks;
    char* FNext = nullptr;
    char* FEnd = nullptr;
    std::size_t FChunkSize = 2048;
    std::array<void*, SmallLimit / Alignment + 1> FFree{};
    TLarge FLarge{&FLarge, &FLarge};
};
