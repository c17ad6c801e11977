// Memory that runs out on purpose, for the tests of failure paths.
//
// While a ZuglTestExhaustedSize lives, every block of the memory manager's
// size class that serves one request size is taken and no new address space
// may be reserved, so the next request of that size fails as it would in a
// process out of memory. Every other size class keeps a region with free
// blocks, so requests of other sizes are still served.
#pragma once

#include <cstddef>
#include <vector>

#include "memory/LcUArena.h"
#include "memory/LcUMemory.h"
#include "memory/LcUSysVirtualMemory.h"

class ZuglTestExhaustedSize
{
public:
    // bytes and alignment as the failing request will pass them; only the
    // manager's small sizes can be exhausted so.
    explicit ZuglTestExhaustedSize(unsigned bytes, unsigned alignment = 4)
    {
        if (LcUMemory::IsForceMalloc() || bytes == 0 || bytes > LcUMemory::GetMaxSmallBlockSize())
            return;
        const unsigned step = alignment < 8 ? 4 : 8;
        const unsigned rounded = (bytes + step - 1) / step * step;
        for (unsigned i = 0; i < LcUMemory::GetNumSmallArenas(); ++i)
            if (4 * (i + 1) != rounded)
                KeepServing(LcUMemory::GetSmallArena(i), 4 * (i + 1));
        for (unsigned i = 0; i < LcUMemory::GetNumMediumArenas(); ++i)
            KeepServing(LcUMemory::GetMediumArena(i), LcUMemory::GetMediumArena(i)->GetRequestedSize());
        const LcUArena *arena = LcUMemory::GetSmallArena(rounded / 4 - 1);
        do {
            if (!Take(rounded))
                break;
        } while (arena->GetFreeRegions() != 0);
        m_limit = LcUSysVirtualMemory::GetMaxReservation();
        LcUSysVirtualMemory::SetMaxReservation(1);
        m_exhausted = 1;
    }
    ~ZuglTestExhaustedSize()
    {
        if (m_exhausted)
            LcUSysVirtualMemory::SetMaxReservation(m_limit);
        for (const Held &h : m_held)
            LcUMemory::Dealloc(h.block, h.size, 4);
    }
    ZuglTestExhaustedSize(const ZuglTestExhaustedSize &) = delete;
    ZuglTestExhaustedSize &operator=(const ZuglTestExhaustedSize &) = delete;

    // 0 when the manager hands out heap blocks (force-malloc), which cannot
    // be exhausted so; a test then has nothing to show.
    int IsExhausted() const { return m_exhausted; }

private:
    struct Held
    {
        void *block;
        unsigned size;
    };

    int Take(unsigned size)
    {
        void *block = LcUMemory::Alloc(size, 4);
        if (block)
            m_held.push_back({block, size});
        return block != nullptr;
    }
    // One block held keeps the arena's region; a second one when the first
    // filled it, so that a region with free blocks is there.
    void KeepServing(const LcUArena *arena, unsigned size)
    {
        Take(size);
        if (arena->GetFreeRegions() == 0)
            Take(size);
    }

    std::vector<Held> m_held;
    std::size_t m_limit = 0;
    int m_exhausted = 0;
};
