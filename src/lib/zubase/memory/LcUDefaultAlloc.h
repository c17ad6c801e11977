#pragma once
// Node allocator: requests up to 128 bytes are rounded up to a multiple of
// 16 and served from free lists refilled from pools taken from the heap;
// larger requests go to the heap directly. One lock guards the free lists and
// the pool; it is statically initialised, so it exists before any code runs.

#include "memory/LcUAlloc.h"

#include <cstddef>

class LcUDefaultAlloc : public LcUAlloc
{
public:
    LcUDefaultAlloc();
    ~LcUDefaultAlloc() override;

    void *Allocate(unsigned size) override;
    void Deallocate(void *block, unsigned size) override;

    // Makes sure the lock exists. The lock is a constant-initialised mutex,
    // so this does nothing; it is kept for start-up code that asks for it.
    static void CreateLock();

    // Granule of the free lists and the largest size they serve.
    static constexpr unsigned kAlign = 16;
    static constexpr unsigned kMaxBytes = 128;
    static constexpr unsigned kNumLists = kMaxBytes / kAlign;

    // Statistics of the shared pool (for tests): bytes taken from the heap
    // for pools so far, and blocks on the free list of a size.
    static std::size_t GetHeapSize();
    static unsigned GetFreeBlocks(unsigned size);
};
