#pragma once
// Header at the start of every region that an LcUArena reserves. A region
// is one reservation of region size, region-aligned; page 0 follows this
// header and page i >= 1 starts at i * arena page size.

#include <cstdint>

struct alignas(16) LcUMemoryPagedRegion
{
    LcUMemoryPagedRegion *m_next;
    LcUMemoryPagedRegion *m_prev;
    uint64_t m_free_pages;        // bit i: page i is committed and has a free block
    uint64_t m_uncommitted_pages; // bit i (i >= 1): page i is not committed
};

static_assert(sizeof(LcUMemoryPagedRegion) == 32, "region header keeps blocks 16-aligned");
