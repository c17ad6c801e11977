#pragma once
// The process's allocator for small fixed-size objects and large geometry
// buffers. Callers pass the size and alignment of a block both when they
// allocate and when they free it, so blocks carry no header.
//
// Small sizes (up to GetMaxSmallBlockSize) come from one LcUArena per 4-byte
// size step, medium sizes from arenas for a short ladder of block sizes (see
// GetBestBlockSize), large sizes straight from fresh virtual memory. Every path
// counts the bytes it hands out; that count, plus memory that other allocators
// report, drives the paging policy.
//
// Alignment: a block is aligned to min(alignment, 16) (16 being
// alignof(std::max_align_t) on the platform), except that alignments below 4
// are served as 4. Blocks of the C run-time heap and of virtual memory are
// always at least 16-aligned.
//
// Thread safety: one process-wide lock guards the counts and every small and
// medium arena; large blocks and regions are made and released outside it.

#include <cstddef>
#include <cstdint>

class LcUComponent;
class LcUArena;

// Returns non-zero when a memory-checking tool runs the process; such a tool
// replaces this hook. Ours always returns 0.
extern "C" int PurifyIsRunning();

class LcUMemory
{
public:
    // Called when an allocation finds no memory; returns non-zero to ask for
    // another attempt.
    typedef int (*NewHandler)(unsigned size);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Blocks. Alloc returns null for size 0 or when memory is exhausted.
    static void *Alloc(unsigned size, unsigned alignment);
    static void Dealloc(void *block, unsigned size, unsigned alignment);
    static void *Resize(void *block, unsigned oldSize, unsigned newSize, unsigned alignment);
    // Resizes to GetBestBlockSize(wanted) and, on success, stores that size in size.
    static void *Expand(void *block, unsigned &size, unsigned wanted, unsigned alignment);
    static void *Compact(void *block, unsigned size, unsigned alignment);

    // Whole committed, region-aligned ranges. Ranges up to
    // GetMaxRunRegionSize are cut in turn from a larger reservation, so
    // that ranges taken one after another lie one after another; each is
    // given back on its own as before.
    static void *AllocRegion(unsigned size);
    // 1 when every range AllocRegion gives reads zero (it comes from a
    // fresh mapping and no range is handed out twice); 0 when ranges come
    // from the C heap (TK4_FORCE_MALLOC_REGION, or under a memory checker)
    // and may hold old bytes.
    static int AllocRegionIsZeroed();
    static void DeallocRegion(void *block, unsigned size);
    // Gives back count ranges of one size at once (null entries skipped):
    // ranges that adjoin go back to the system in one step.
    static void DeallocRegions(void *const *blocks, std::size_t count, unsigned size);
    static unsigned GetMaxRunRegionSize();

    // The C run time's heap, counted with the heap's own block size.
    static void *Malloc(unsigned size);
    static void Free(void *block);
    static void *Realloc(void *block, unsigned size);

    // Memory of other allocators that the paging policy should see.
    static void ReportExternalAlloc(unsigned size);
    static void ReportExternalDealloc(unsigned size);
    // Blocks of the memory pools (LcUMemoryPool): counted as this
    // manager's own.
    static void ReportPoolAlloc(unsigned size);
    static void ReportPoolDealloc(unsigned size);

    // Allocations that found no memory or address space: every allocation
    // here that answers null for a size it would otherwise give (after the
    // new-handler declined), and the failures other allocators report. The
    // pager reads the count to learn that memory ran out, so that whatever
    // failed for want of a block is reported as out of memory.
    static uint64_t GetFailedAllocations();
    static void ReportExternalAllocFailure();

    // Counts in bytes; a count above 4 GB reads as 0xFFFFFFFF.
    static unsigned GetMemoryAllocated();
    static unsigned GetDirectMemoryAllocated();
    static unsigned GetExternalMemoryAllocated();
    // The same counts in full; the paging policy decides on these.
    static uint64_t GetMemoryAllocated64();
    static uint64_t GetDirectMemoryAllocated64();
    static uint64_t GetExternalMemoryAllocated64();

    static unsigned GetPageSize();
    static unsigned GetRegionSize();
    static unsigned GetPageBlockSize();
    static unsigned GetRegionBlockSize();
    // The size the manager would really use for a request of size bytes.
    static unsigned GetBestBlockSize(unsigned size);

    // Returns the previous handler.
    static NewHandler SetNewHandler(NewHandler handler);

    // Switches. Force-malloc must not change while blocks are allocated; scrub
    // and check may change at any time. Set before Initialise, a setter keeps
    // Initialise from reading the environment for that switch.
    static void SetForceMalloc(int on);
    static int IsForceMalloc();
    static void SetScrubMemory(int on);
    static int IsScrubMemory();
    static void SetCheckMemory(int on);
    static int IsCheckMemory();
    static int IsMallocRegion();

    // Take effect only before Initialise.
    static void SetMaxSmallBlockSize(unsigned size);
    static unsigned GetMaxSmallBlockSize();
    static void SetMaxMediumBlockSize(unsigned size);
    static unsigned GetMaxMediumBlockSize();

    // Each arena keeps the last page it emptied as a spare, so that a block
    // that comes and goes costs no mapping each time. This gives every spare
    // back to the system; the paging policy calls it under memory pressure,
    // an allocation that finds no memory calls it before giving up, and
    // Terminate calls it. Spares hold no block: they count in the arenas'
    // reserved and committed figures, never in the counts of bytes in use.
    // The part of the run of committed ranges (AllocRegion) not handed out
    // yet goes back too.
    static void ReleaseSparePages();
    // Spare pages the small and medium arenas keep now.
    static unsigned GetSparePages();

    // Checks every small and medium arena; returns 1 when all are sound.
    static int CheckMemory();

    // Test aid: while one lives, the lock of the small and medium arenas is
    // held, as while a thread takes or gives back a block.
    class ArenaLockForTest
    {
    public:
        ArenaLockForTest();
        ~ArenaLockForTest();
        ArenaLockForTest(const ArenaLockForTest &) = delete;
        ArenaLockForTest &operator=(const ArenaLockForTest &) = delete;
    };

    // Test aid: from now on no single reservation of fresh address space may
    // be longer than limit (rounded down to whole regions), as if the address
    // space were fragmented. Kept for the life of the process.
    static void RestrictMaxRegionSize(unsigned limit);

    // Histogram of blocks in use per block size: sizes run from
    // GetHistogramFirstSize through GetHistogramNextSize until it returns 0.
    static unsigned GetHistogramFirstSize();
    static unsigned GetHistogramNextSize(unsigned size);
    static unsigned GetHistogramNumBlocks(unsigned size);

    // Environment switch: on when the variable exists, is not empty and is not "0".
    static int IsEnvironmentSwitchOn(const char *name);
    // The rule for force-malloc and malloc-region: with a checking tool
    // running the switch is on unless noName is on (then yesName decides);
    // without the tool yesName decides.
    static int ReadForceSwitch(int toolRunning, const char *noName, const char *yesName);

    // The largest free range of the address space found at initialisation.
    static std::size_t GetLargestFreeRange();

    // Arenas of the manager, for statistics: small arena i serves 4 * (i + 1) bytes.
    static unsigned GetNumSmallArenas();
    static const LcUArena *GetSmallArena(unsigned i);
    static unsigned GetNumMediumArenas();
    static const LcUArena *GetMediumArena(unsigned i);
};
