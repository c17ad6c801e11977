#include "memory/LcUMemory.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUArena.h"
#include "memory/LcUMemoryPage.h"
#include "memory/LcUMemoryPagedRegion.h"
#include "memory/LcUSysVirtualMemory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <new>
#include <vector>

extern "C" int PurifyIsRunning()
{
    return 0;
}

namespace
{
constexpr unsigned kMaxAlignment = 16;

// A switch: its value, and whether a setter fixed it (then Initialise does
// not read the environment for it).
struct Switch
{
    std::atomic<int> m_on{0};
    bool m_set = false;
};

// All state of the manager. The tables are built once by SetUp and torn
// down by a successful Terminate.
struct State
{
    unsigned m_max_small = 0;  // 0: not set yet
    unsigned m_max_medium = 0; // 0: not set yet
    unsigned m_page_size = 4096;
    unsigned m_region_size = 65536;

    LcUArena **m_small = nullptr;
    unsigned m_num_small = 0;
    LcUArena **m_medium = nullptr;
    unsigned *m_ladder = nullptr;
    unsigned m_num_medium = 0;

    std::atomic<uint64_t> m_direct{0};
    std::atomic<uint64_t> m_external{0};
    std::atomic<uint64_t> m_failed{0};
    std::atomic<LcUMemory::NewHandler> m_new_handler{nullptr};

    Switch m_force_malloc;
    Switch m_scrub;
    Switch m_check;
    std::atomic<int> m_malloc_region{0};

    std::size_t m_largest_free = 0;
    std::size_t m_largest_free_start = 0;
    std::atomic<bool> m_set_up{false};
};

constinit State g_state;
// Guards the counts' updates, every small and medium arena and the set-up.
constinit std::mutex g_lock;
constinit LcUComponent g_component;

const char *const kInfo = "zubase memory manager";

unsigned Saturate(uint64_t value)
{
    return value > UINT_MAX ? UINT_MAX : (unsigned)value;
}

// Builds the arenas and the ladder; called under g_lock.
void SetUpLocked()
{
    State &s = g_state;
    if (!s.m_force_malloc.m_set)
        s.m_force_malloc.m_on =
            LcUMemory::ReadForceSwitch(PurifyIsRunning(), "TK4_FORCE_NO_MALLOC", "TK4_FORCE_MALLOC");
    s.m_malloc_region = LcUMemory::ReadForceSwitch(PurifyIsRunning(), "TK4_FORCE_NO_MALLOC_REGION",
                                                   "TK4_FORCE_MALLOC_REGION");
    if (!s.m_scrub.m_set)
        s.m_scrub.m_on = LcUMemory::IsEnvironmentSwitchOn("TK4_SCRUB_MEMORY");
    if (!s.m_check.m_set)
        s.m_check.m_on = LcUMemory::IsEnvironmentSwitchOn("TK4_CHECK_MEMORY");

    s.m_page_size = LcUSysVirtualMemory::GetSystemPageSize();
    s.m_region_size = LcUSysVirtualMemory::GetAllocationGranularity();

    // Region reservations on this system always go where the kernel puts
    // them; the largest free range is only reported.
    s.m_largest_free = LcUSysVirtualMemory::FindLargestFreeRange(&s.m_largest_free_start);
    LcUError::Log("LcUMemory: Largest free region of address space %zu MB at %" PRIXPTR "\n",
                  s.m_largest_free >> 20, (std::uintptr_t)s.m_largest_free_start);

    if (s.m_max_small == 0)
        s.m_max_small = std::min(s.m_region_size / 128, 512u);
    if (s.m_max_medium == 0)
        s.m_max_medium = s.m_region_size * 128 - 1;

    s.m_num_small = s.m_max_small / 4;
    s.m_small = new LcUArena *[s.m_num_small];
    for (unsigned i = 0; i < s.m_num_small; ++i) {
        unsigned size = 4 * (i + 1);
        unsigned alignment = size % 16 == 0 ? 16 : size % 8 == 0 ? 8 : 4;
        s.m_small[i] = new LcUArena(size, alignment);
    }

    // The ladder: sizes that fill a page (less its header) below the page
    // size, then a page run of a region (less both headers) up to the region
    // size. All of them are multiples of 16.
    unsigned ladder[64];
    unsigned n = 0;
    unsigned c = std::bit_ceil(s.m_max_small + 1);
    for (; c < s.m_page_size && n < 64; c *= 2)
        ladder[n++] = c - (unsigned)sizeof(LcUMemoryPage);
    for (unsigned g = s.m_page_size; g < s.m_region_size && n < 64; g *= 2)
        ladder[n++] = g - (unsigned)(sizeof(LcUMemoryPagedRegion) + sizeof(LcUMemoryPage));
    s.m_num_medium = n;
    s.m_ladder = new unsigned[n ? n : 1];
    s.m_medium = new LcUArena *[n ? n : 1];
    for (unsigned i = 0; i < n; ++i) {
        s.m_ladder[i] = ladder[i];
        s.m_medium[i] = new LcUArena(ladder[i], kMaxAlignment);
    }
    s.m_direct = 0;
    s.m_external = 0;
    s.m_set_up.store(true, std::memory_order_release);
}

// Builds the tables if nobody did yet, so that a block asked for before
// Initialise is served rather than crashing.
inline void EnsureSetUp()
{
    if (!g_state.m_set_up.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_state.m_set_up.load(std::memory_order_relaxed))
            SetUpLocked();
    }
}

void TearDownLocked()
{
    State &s = g_state;
    for (unsigned i = 0; i < s.m_num_small; ++i)
        delete s.m_small[i];
    for (unsigned i = 0; i < s.m_num_medium; ++i)
        delete s.m_medium[i];
    delete[] s.m_small;
    delete[] s.m_medium;
    delete[] s.m_ladder;
    s.m_small = nullptr;
    s.m_medium = nullptr;
    s.m_ladder = nullptr;
    s.m_num_small = s.m_num_medium = 0;
    s.m_set_up.store(false, std::memory_order_release);
}

// The size a small request is served as: a multiple of 4 below alignment 8,
// of 8 below alignment 16, else of 16.
inline unsigned RoundSmall(unsigned size, unsigned alignment)
{
    unsigned step = alignment < 8 ? 4 : alignment < 16 ? 8 : 16;
    return (size + step - 1) & ~(step - 1);
}

inline bool IsMedium(unsigned size)
{
    const State &s = g_state;
    return s.m_malloc_region || (size <= s.m_max_medium && size % s.m_region_size != 0);
}

LcUArena *FindLadderArena(unsigned size)
{
    const State &s = g_state;
    for (unsigned i = 0; i < s.m_num_medium; ++i)
        if (s.m_ladder[i] == size)
            return s.m_medium[i];
    return nullptr;
}

// Blocks freed while another thread held g_lock: they wait here (under a
// lock held only to add to the list or take it) and go back to their
// arenas as soon as a thread next holds g_lock, so that a thread freeing
// never waits for one that is making or giving back pages. They count as
// freed from the moment they wait.
struct WaitingFree
{
    LcUArena *m_arena;
    void *m_block;
};
constinit std::mutex g_waiting_lock;

// Made on first use and never destroyed, so that a thread freeing while the
// process ends finds it still there.
std::vector<WaitingFree> &Waiting()
{
    static auto *waiting = new std::vector<WaitingFree>;
    return *waiting;
}

// Gives the waiting blocks back to their arenas; called under g_lock.
void TakeWaitingLocked()
{
    std::vector<WaitingFree> frees;
    {
        std::lock_guard<std::mutex> guard(g_waiting_lock);
        if (Waiting().empty())
            return;
        frees.swap(Waiting());
    }
    for (const WaitingFree &f : frees)
        f.m_arena->Dealloc(f.m_block);
}

// Takes a block from an arena of the manager, counting count bytes; asks
// the new-handler (outside the lock) for further attempts.
void *TakeBlock(LcUArena *arena, unsigned count)
{
    for (;;) {
        void *p;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            TakeWaitingLocked();
            p = arena->Alloc();
            if (p)
                g_state.m_direct += count;
        }
        if (p)
            return p;
        // The spare pages of other arenas may be what stands in the way.
        if (LcUMemory::GetSparePages() != 0) {
            LcUMemory::ReleaseSparePages();
            continue;
        }
        LcUMemory::NewHandler handler = g_state.m_new_handler.load();
        if (!handler || !handler(count)) {
            ++g_state.m_failed;
            return nullptr;
        }
    }
}

// The heap's block of size bytes, counted; null, uncounted as a failure,
// when the heap has none (the caller may have another way).
void *HeapTake(unsigned size)
{
    void *p = std::malloc(size);
    if (p)
        g_state.m_direct += malloc_usable_size(p);
    return p;
}

// Returns a block to an arena of the manager. A block that the arena's
// checks refuse (one freed twice, or one of another arena) leaves the count
// alone: it was taken off already, or is still in use elsewhere. With those
// checks off, a block freed while another thread holds the lock waits for
// the next holder (TakeWaitingLocked).
void GiveBlock(LcUArena *arena, void *p, unsigned count)
{
    std::unique_lock<std::mutex> guard(g_lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        if (!g_state.m_check.m_on) {
            // The list may have to grow; without memory for that the block
            // waits for the lock instead, as a free must not fail.
            bool waits = true;
            try {
                std::lock_guard<std::mutex> waiting(g_waiting_lock);
                Waiting().push_back({arena, p});
            } catch (const std::bad_alloc &) {
                waits = false;
            }
            if (waits) {
                g_state.m_direct -= count;
                return;
            }
        }
        guard.lock();
    }
    TakeWaitingLocked();
    unsigned before = arena->GetBlocksAllocated();
    arena->Dealloc(p);
    if (arena->GetBlocksAllocated() != before)
        g_state.m_direct -= count;
}

// Offsets of a large block that had to come from the heap; each keeps the
// block 16-aligned and off a region boundary, so Dealloc can tell it from
// a block of fresh address space.
constexpr unsigned kHeapOffsetNear = 16;
constexpr unsigned kHeapOffsetFar = 32;

// The reservation that small committed ranges are cut from in turn: one
// mapping serves many ranges, and ranges taken one after another adjoin, so
// that ranges given back together go in one step (DeallocRegions). A range
// given back alone is unmapped alone, as a range of its own mapping was;
// the part never handed out holds no memory until it is touched.
constexpr std::size_t kRunLength = 2u << 20;
constexpr unsigned kMaxRunRegion = 256u << 10;

struct RegionRun
{
    std::mutex m_lock;
    unsigned char *m_next = nullptr;
    std::size_t m_left = 0;
};

constinit RegionRun g_run;

// A range of size bytes (a multiple of the region size) from the run, or
// null when the size is too large for it, a limit on reservations is set
// (ranges then come from fresh reservations, which the limit governs) or
// no new run could be reserved.
void *TakeFromRun(std::size_t size)
{
    if (size > kMaxRunRegion || LcUSysVirtualMemory::GetMaxReservation() != 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_run.m_lock);
    if (g_run.m_left < size) {
        if (g_run.m_left)
            LcUSysVirtualMemory::Release(g_run.m_next, g_run.m_left);
        g_run.m_next = static_cast<unsigned char *>(LcUSysVirtualMemory::ReserveCommitted(kRunLength));
        g_run.m_left = g_run.m_next ? kRunLength : 0;
        if (!g_run.m_next)
            return nullptr;
    }
    void *p = g_run.m_next;
    g_run.m_next += size;
    g_run.m_left -= size;
    return p;
}

// Gives back the part of the run not handed out yet.
void ReleaseRunTail()
{
    std::lock_guard<std::mutex> guard(g_run.m_lock);
    if (g_run.m_left)
        LcUSysVirtualMemory::Release(g_run.m_next, g_run.m_left);
    g_run.m_next = nullptr;
    g_run.m_left = 0;
}
} // namespace

LcUComponent *LcUMemory::GetComponent()
{
    return &g_component;
}

int LcUMemory::Initialise()
{
    LcUComponent::Start start(&g_component, "LcUMemory", kInfo);
    if (start.IsFirst()) {
        LcUError::Initialise();
        EnsureSetUp();
    }
    return 1;
}

int LcUMemory::Terminate()
{
    if (!g_component.Terminate())
        return 0;
    ReleaseSparePages();
    uint64_t direct = g_state.m_direct.load();
    if (direct != 0) {
        LcUError::Post(LcUError::eWARNING, &g_component,
                       "%llu bytes still allocated at LcUMemory::Terminate. Not terminating.",
                       (unsigned long long)direct);
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(g_lock);
        TakeWaitingLocked();
        if (g_state.m_set_up.load())
            TearDownLocked();
    }
    LcUError::Terminate();
    return 1;
}

unsigned LcUMemory::GetMaxRunRegionSize()
{
    return kMaxRunRegion;
}

void LcUMemory::ReleaseSparePages()
{
    ReleaseRunTail();
    std::lock_guard<std::mutex> guard(g_lock);
    TakeWaitingLocked();
    State &s = g_state;
    for (unsigned i = 0; i < s.m_num_small; ++i)
        s.m_small[i]->ReleaseSpare();
    for (unsigned i = 0; i < s.m_num_medium; ++i)
        s.m_medium[i]->ReleaseSpare();
}

unsigned LcUMemory::GetSparePages()
{
    std::lock_guard<std::mutex> guard(g_lock);
    TakeWaitingLocked();
    State &s = g_state;
    unsigned n = 0;
    for (unsigned i = 0; i < s.m_num_small; ++i)
        n += s.m_small[i]->GetSparePages();
    for (unsigned i = 0; i < s.m_num_medium; ++i)
        n += s.m_medium[i]->GetSparePages();
    return n;
}

int LcUMemory::IsInitialised()
{
    return g_component.IsInitialised();
}

void *LcUMemory::Alloc(unsigned size, unsigned alignment)
{
    if (size == 0)
        return nullptr;
    EnsureSetUp();
    State &s = g_state;
    if (s.m_force_malloc.m_on)
        return Malloc(size);
    if (size <= s.m_max_small) {
        unsigned rounded = RoundSmall(size, alignment);
        return TakeBlock(s.m_small[rounded / 4 - 1], rounded);
    }
    if (IsMedium(size)) {
        LcUArena *arena = FindLadderArena(size);
        if (arena)
            return TakeBlock(arena, size);
        return Malloc(size);
    }
    for (;;) {
        void *p = LcUSysVirtualMemory::ReserveCommitted(size);
        if (p) {
            s.m_direct += size;
            return p;
        }
        // No address space of that length: take the block from the heap,
        // recording in the byte before it how far in it starts.
        if (size <= UINT_MAX - kHeapOffsetFar) {
            unsigned char *heap = static_cast<unsigned char *>(HeapTake(size + kHeapOffsetFar));
            if (heap) {
                unsigned offset = ((std::uintptr_t)(heap + kHeapOffsetNear) % s.m_region_size) != 0
                                      ? kHeapOffsetNear
                                      : kHeapOffsetFar;
                heap[offset - 1] = (unsigned char)offset;
                return heap + offset;
            }
        }
        NewHandler handler = s.m_new_handler.load();
        if (!handler || !handler(size)) {
            ++s.m_failed;
            return nullptr;
        }
    }
}

void LcUMemory::Dealloc(void *block, unsigned size, unsigned alignment)
{
    if (!block)
        return;
    EnsureSetUp();
    State &s = g_state;
    if (s.m_force_malloc.m_on) {
        Free(block);
        return;
    }
    if (size <= s.m_max_small) {
        unsigned rounded = RoundSmall(size == 0 ? 1 : size, alignment);
        GiveBlock(s.m_small[rounded / 4 - 1], block, rounded);
        return;
    }
    if (IsMedium(size)) {
        LcUArena *arena = FindLadderArena(size);
        if (arena)
            GiveBlock(arena, block, size);
        else
            Free(block);
        return;
    }
    unsigned char *p = static_cast<unsigned char *>(block);
    if ((std::uintptr_t)p % s.m_region_size == 0) {
        s.m_direct -= size;
        LcUSysVirtualMemory::Release(p, size);
        return;
    }
    unsigned offset = p[-1];
    if (offset != kHeapOffsetNear && offset != kHeapOffsetFar) {
        LcUError::Post(LcUError::eERROR, &g_component,
                       "Dealloc: Large Block %" PRIxPTR " not region aligned and has invalid offset %d",
                       (std::uintptr_t)p, (int)offset);
        return;
    }
    Free(p - offset);
}

void *LcUMemory::Resize(void *block, unsigned oldSize, unsigned newSize, unsigned alignment)
{
    if (oldSize == newSize)
        return block;
    if (newSize == 0) {
        Dealloc(block, oldSize, alignment);
        return nullptr;
    }
    if (!block)
        return Alloc(newSize, alignment);
    EnsureSetUp();
    const State &s = g_state;
    if (s.m_force_malloc.m_on)
        return Realloc(block, newSize);
    if (oldSize <= s.m_max_small && newSize <= s.m_max_small &&
        RoundSmall(oldSize, alignment) == RoundSmall(newSize, alignment))
        return block;
    if (oldSize > s.m_max_small && newSize > s.m_max_small && IsMedium(oldSize) && IsMedium(newSize) &&
        !FindLadderArena(oldSize) && !FindLadderArena(newSize))
        return Realloc(block, newSize);
    void *moved = Alloc(newSize, alignment);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
    Dealloc(block, oldSize, alignment);
    return moved;
}

void *LcUMemory::Expand(void *block, unsigned &size, unsigned wanted, unsigned alignment)
{
    unsigned best = GetBestBlockSize(wanted);
    // No block size holds that much: fail and keep the block (resizing to 0
    // would free it behind the caller's back).
    if (best == 0)
        return nullptr;
    void *p = Resize(block, size, best, alignment);
    if (p)
        size = best;
    return p;
}

void *LcUMemory::Compact(void *block, unsigned, unsigned)
{
    return block;
}

void *LcUMemory::AllocRegion(unsigned size)
{
    if (size == 0)
        return nullptr;
    EnsureSetUp();
    State &s = g_state;
    if (s.m_malloc_region) {
        if (size > UINT_MAX - s.m_region_size)
            return nullptr;
        unsigned char *heap = static_cast<unsigned char *>(Malloc(size + s.m_region_size));
        if (!heap)
            return nullptr; // counted by Malloc
        std::uintptr_t aligned = ((std::uintptr_t)heap / s.m_region_size + 1) * s.m_region_size;
        void *result = reinterpret_cast<void *>(aligned);
        std::memcpy(static_cast<unsigned char *>(result) - sizeof(void *), &heap, sizeof(void *));
        return result;
    }
    for (;;) {
        void *p = TakeFromRun(((std::size_t)size + s.m_region_size - 1) / s.m_region_size * s.m_region_size);
        if (!p)
            p = LcUSysVirtualMemory::ReserveCommitted(size);
        if (p) {
            s.m_direct += size;
            return p;
        }
        NewHandler handler = s.m_new_handler.load();
        if (!handler || !handler(size)) {
            ++s.m_failed;
            return nullptr;
        }
    }
}

int LcUMemory::AllocRegionIsZeroed()
{
    EnsureSetUp();
    return g_state.m_malloc_region ? 0 : 1;
}

void LcUMemory::DeallocRegion(void *block, unsigned size)
{
    if (!block)
        return;
    EnsureSetUp();
    if (g_state.m_malloc_region) {
        void *heap;
        std::memcpy(&heap, static_cast<unsigned char *>(block) - sizeof(void *), sizeof(void *));
        Free(heap);
        return;
    }
    g_state.m_direct -= size;
    LcUSysVirtualMemory::Release(block, size);
}

void LcUMemory::DeallocRegions(void *const *blocks, std::size_t count, unsigned size)
{
    if (count == 0 || size == 0)
        return;
    EnsureSetUp();
    std::vector<unsigned char *> sorted;
    sorted.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (blocks[i])
            sorted.push_back(static_cast<unsigned char *>(blocks[i]));
    if (g_state.m_malloc_region) {
        for (unsigned char *block : sorted)
            DeallocRegion(block, size);
        return;
    }
    // Regions that follow one another in the address space go back in one
    // unmapping each run: every unmapping costs the process a flush of its
    // threads' address translations, whatever its length.
    const std::size_t rounded =
        ((std::size_t)size + g_state.m_region_size - 1) / g_state.m_region_size * g_state.m_region_size;
    std::sort(sorted.begin(), sorted.end());
    std::size_t i = 0;
    while (i < sorted.size()) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j] == sorted[j - 1] + rounded)
            ++j;
        g_state.m_direct -= (uint64_t)size * (j - i);
        LcUSysVirtualMemory::Release(sorted[i], rounded * (j - i));
        i = j;
    }
}

void *LcUMemory::Malloc(unsigned size)
{
    void *p = HeapTake(size);
    if (!p)
        ++g_state.m_failed;
    return p;
}

void LcUMemory::Free(void *block)
{
    if (!block)
        return;
    g_state.m_direct -= malloc_usable_size(block);
    std::free(block);
}

void *LcUMemory::Realloc(void *block, unsigned size)
{
    if (!block)
        return Malloc(size);
    if (size == 0) {
        Free(block);
        return nullptr;
    }
    std::size_t old = malloc_usable_size(block);
    void *p = std::realloc(block, size);
    if (!p) {
        ++g_state.m_failed;
        return nullptr; // the old block stays as it was
    }
    g_state.m_direct += malloc_usable_size(p);
    g_state.m_direct -= old;
    return p;
}

uint64_t LcUMemory::GetFailedAllocations()
{
    return g_state.m_failed.load();
}

void LcUMemory::ReportExternalAllocFailure()
{
    ++g_state.m_failed;
}

void LcUMemory::ReportExternalAlloc(unsigned size)
{
    g_state.m_external += size;
}

void LcUMemory::ReportExternalDealloc(unsigned size)
{
    g_state.m_external -= size;
}

void LcUMemory::ReportPoolAlloc(unsigned size)
{
    g_state.m_direct += size;
}

void LcUMemory::ReportPoolDealloc(unsigned size)
{
    g_state.m_direct -= size;
}

unsigned LcUMemory::GetMemoryAllocated()
{
    return Saturate(GetMemoryAllocated64());
}

unsigned LcUMemory::GetDirectMemoryAllocated()
{
    return Saturate(GetDirectMemoryAllocated64());
}

unsigned LcUMemory::GetExternalMemoryAllocated()
{
    return Saturate(GetExternalMemoryAllocated64());
}

uint64_t LcUMemory::GetMemoryAllocated64()
{
    return g_state.m_direct.load() + g_state.m_external.load();
}

uint64_t LcUMemory::GetDirectMemoryAllocated64()
{
    return g_state.m_direct.load();
}

uint64_t LcUMemory::GetExternalMemoryAllocated64()
{
    return g_state.m_external.load();
}

unsigned LcUMemory::GetPageSize()
{
    EnsureSetUp();
    return g_state.m_page_size;
}

unsigned LcUMemory::GetRegionSize()
{
    EnsureSetUp();
    return g_state.m_region_size;
}

unsigned LcUMemory::GetPageBlockSize()
{
    EnsureSetUp();
    return g_state.m_page_size - (unsigned)(sizeof(LcUMemoryPagedRegion) + sizeof(LcUMemoryPage));
}

unsigned LcUMemory::GetRegionBlockSize()
{
    EnsureSetUp();
    return g_state.m_region_size;
}

unsigned LcUMemory::GetBestBlockSize(unsigned size)
{
    EnsureSetUp();
    const State &s = g_state;
    if (size <= s.m_max_small) {
        if (size <= 4)
            return 4;
        unsigned power = std::bit_ceil(size);
        if (power <= s.m_max_small)
            return power;
    }
    if (size < s.m_region_size) {
        for (unsigned i = 0; i < s.m_num_medium; ++i)
            if (s.m_ladder[i] >= size)
                return s.m_ladder[i];
        return s.m_region_size;
    }
    if (size > 0x80000000u)
        return 0;
    return std::bit_ceil(size);
}

LcUMemory::NewHandler LcUMemory::SetNewHandler(NewHandler handler)
{
    return g_state.m_new_handler.exchange(handler);
}

void LcUMemory::SetForceMalloc(int on)
{
    g_state.m_force_malloc.m_on = on ? 1 : 0;
    g_state.m_force_malloc.m_set = true;
}

int LcUMemory::IsForceMalloc()
{
    return g_state.m_force_malloc.m_on.load(std::memory_order_relaxed);
}

void LcUMemory::SetScrubMemory(int on)
{
    g_state.m_scrub.m_on = on ? 1 : 0;
    g_state.m_scrub.m_set = true;
}

int LcUMemory::IsScrubMemory()
{
    return g_state.m_scrub.m_on.load(std::memory_order_relaxed);
}

void LcUMemory::SetCheckMemory(int on)
{
    g_state.m_check.m_on = on ? 1 : 0;
    g_state.m_check.m_set = true;
}

int LcUMemory::IsCheckMemory()
{
    return g_state.m_check.m_on.load(std::memory_order_relaxed);
}

int LcUMemory::IsMallocRegion()
{
    return g_state.m_malloc_region.load(std::memory_order_relaxed);
}

void LcUMemory::SetMaxSmallBlockSize(unsigned size)
{
    if (g_state.m_set_up.load())
        return;
    // Kept a multiple of 16 so that every small request, rounded for its
    // alignment, still has an arena.
    size &= ~15u;
    g_state.m_max_small = size < 16 ? 16 : size;
}

unsigned LcUMemory::GetMaxSmallBlockSize()
{
    EnsureSetUp();
    return g_state.m_max_small;
}

void LcUMemory::SetMaxMediumBlockSize(unsigned size)
{
    if (g_state.m_set_up.load())
        return;
    g_state.m_max_medium = size;
}

unsigned LcUMemory::GetMaxMediumBlockSize()
{
    EnsureSetUp();
    return g_state.m_max_medium;
}

int LcUMemory::CheckMemory()
{
    EnsureSetUp();
    std::lock_guard<std::mutex> guard(g_lock);
    TakeWaitingLocked();
    int ok = 1;
    for (unsigned i = 0; i < g_state.m_num_small; ++i)
        if (!g_state.m_small[i]->CheckArena())
            ok = 0;
    for (unsigned i = 0; i < g_state.m_num_medium; ++i)
        if (!g_state.m_medium[i]->CheckArena())
            ok = 0;
    return ok;
}

LcUMemory::ArenaLockForTest::ArenaLockForTest()
{
    EnsureSetUp();
    g_lock.lock();
}

LcUMemory::ArenaLockForTest::~ArenaLockForTest()
{
    g_lock.unlock();
}

void LcUMemory::RestrictMaxRegionSize(unsigned limit)
{
    EnsureSetUp();
    std::size_t d = (std::size_t)(limit / g_state.m_region_size) * g_state.m_region_size;
    // The address space of a 64-bit process is far too large to fragment by
    // reserving gaps; refusing longer reservations has the same effect on
    // the manager.
    LcUSysVirtualMemory::SetMaxReservation(d ? d : g_state.m_region_size);
}

unsigned LcUMemory::GetHistogramFirstSize()
{
    return 4;
}

unsigned LcUMemory::GetHistogramNextSize(unsigned size)
{
    EnsureSetUp();
    if (size < g_state.m_max_small)
        return size + 4;
    unsigned next = GetBestBlockSize(size + 1);
    return next < g_state.m_region_size ? next : 0;
}

unsigned LcUMemory::GetHistogramNumBlocks(unsigned size)
{
    EnsureSetUp();
    std::lock_guard<std::mutex> guard(g_lock);
    TakeWaitingLocked();
    if (size >= 4 && size <= g_state.m_max_small && size % 4 == 0)
        return g_state.m_small[size / 4 - 1]->GetBlocksAllocated();
    LcUArena *arena = FindLadderArena(size);
    return arena ? arena->GetBlocksAllocated() : 0;
}

int LcUMemory::IsEnvironmentSwitchOn(const char *name)
{
    const char *value = name ? std::getenv(name) : nullptr;
    return value && value[0] != '\0' && std::strcmp(value, "0") != 0 ? 1 : 0;
}

int LcUMemory::ReadForceSwitch(int toolRunning, const char *noName, const char *yesName)
{
    if (toolRunning && !IsEnvironmentSwitchOn(noName))
        return 1;
    return IsEnvironmentSwitchOn(yesName);
}

std::size_t LcUMemory::GetLargestFreeRange()
{
    EnsureSetUp();
    return g_state.m_largest_free;
}

unsigned LcUMemory::GetNumSmallArenas()
{
    EnsureSetUp();
    return g_state.m_num_small;
}

const LcUArena *LcUMemory::GetSmallArena(unsigned i)
{
    EnsureSetUp();
    return i < g_state.m_num_small ? g_state.m_small[i] : nullptr;
}

unsigned LcUMemory::GetNumMediumArenas()
{
    EnsureSetUp();
    return g_state.m_num_medium;
}

const LcUArena *LcUMemory::GetMediumArena(unsigned i)
{
    EnsureSetUp();
    return i < g_state.m_num_medium ? g_state.m_medium[i] : nullptr;
}
