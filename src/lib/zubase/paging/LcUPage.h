#pragma once
// LcUPage: the paging policy. Decides when memory is short and, when it is,
// asks the registered page-outs to give memory back, level by level, until a
// stop test is met.
//
// Two measures are watched, each against a limit, a zone just below the limit
// and a target below the zone: the process's private memory (anonymous
// resident plus swapped-out memory of this process) and the bytes handed out
// by LcUMemory plus what other allocators report to it. Every measure,
// limit, zone and target is kept as a 64-bit byte count and the policy
// decides on those; the 32-bit getters read 0xFFFFFFFF for a value above
// 4 GB, and each has a 64-bit form beside it.
//
// The machine's physical memory is the smaller of the system's total and the
// control group's memory limit, when one is set; the address space is the
// process's address-space resource limit, or the user address space.
//
// The process's private memory is read from the system at most a few times
// a second (see SetClock) and follows the allocator's count in between, so
// that asking whether to conserve memory on every read costs no system call.
//
// Everything is static. Registering and removing page-outs and observers,
// ShouldConserveMemory and PageOut may be called from any thread: one
// re-entrant lock guards the lists and the allocator limit's adaptation, and
// is held for the whole of a page-out. The page-outs themselves are asked on
// the thread that calls PageOut, so one that keeps state of its own thread
// guards it with a lock of its own, taken after this one (a file URL's block
// cache does, and never holds its lock while it calls in here). The limits'
// setters and getters take no lock: they are configured from one thread.

#include <cstdint>

class LcUComponent;
class LcUPageOut;
class LcUPageOutObserver;
class LcUPageOutProgress;

class LcUPage
{
public:
    // Why a page-out is asked for, and by whom: values are the callers' own;
    // this class passes them through. Action 6 means "no page-out before
    // reading" to LcUPageFile::Read.
    typedef int Context;
    typedef int Action;
    enum
    {
        eACTION_NO_PAGE_OUT = 6
    };

    enum PageOutStatus
    {
        ePAGE_OUT_NOT_NEEDED = 0,
        ePAGE_OUT_SUCCEEDED = 1,
        ePAGE_OUT_FAILED = 2
    };

    // Reads this process's private memory in bytes; 0 when it cannot be had.
    typedef uint64_t (*ProcessMemoryFunc)();

    // Component "LcUPage" (starts LcUError and LcUString).
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The machine, read once at initialisation.
    static unsigned GetPhysicalMemory();
    static uint64_t GetPhysicalMemory64();
    static unsigned GetPhysicalMemoryMB();
    static unsigned GetVirtualAddressSpace();
    static uint64_t GetVirtualAddressSpace64();
    static unsigned GetVirtualAddressSpaceMB();

    // The process's private memory now, through the process-memory counter.
    static unsigned GetProcessPrivateMemoryUsage();
    static uint64_t GetProcessPrivateMemoryUsage64();
    // Walks the address space and returns the total; any pointer may be null.
    static unsigned CalcProcessAddressSpaceUsage(unsigned *privateBytes, unsigned *mapped, unsigned *image,
                                                 unsigned *reserved, unsigned *free);
    static void CalcDefaultProcessMemoryLimit();
    static void LogMemStats();

    // Process side. A limit of 0 selects automatic mode.
    static void SetProcessMemoryLimit(unsigned limit);
    static void SetProcessMemoryLimit64(uint64_t limit);
    static unsigned GetProcessMemoryLimit();
    static uint64_t GetProcessMemoryLimit64();
    // 1 while the limit is the automatic one (set with a limit of 0).
    static int IsProcessMemoryLimitAutomatic();
    static void SetProcessMemoryZoneFactor(double factor);
    static double GetProcessMemoryZoneFactor();
    static void SetProcessMemoryZoneOffset(unsigned offset);
    static unsigned GetProcessMemoryZoneOffset();
    static void SetProcessMemoryTargetFactor(double factor);
    static double GetProcessMemoryTargetFactor();
    static void SetProcessMemoryTargetOffset(unsigned offset);
    static unsigned GetProcessMemoryTargetOffset();
    static unsigned GetProcessMemoryZone();
    static uint64_t GetProcessMemoryZone64();
    static unsigned GetProcessMemoryTarget();
    static uint64_t GetProcessMemoryTarget64();

    // Allocator side. A limit of 0 selects adaptive mode.
    static void SetAllocMemoryLimit(unsigned limit);
    static void SetAllocMemoryLimit64(uint64_t limit);
    static unsigned GetAllocMemoryLimit();
    static uint64_t GetAllocMemoryLimit64();
    static void SetAllocMemoryZoneFactor(double factor);
    static double GetAllocMemoryZoneFactor();
    static void SetAllocMemoryZoneOffset(unsigned offset);
    static unsigned GetAllocMemoryZoneOffset();
    static void SetAllocMemoryTargetFactor(double factor);
    static double GetAllocMemoryTargetFactor();
    static void SetAllocMemoryTargetOffset(unsigned offset);
    static unsigned GetAllocMemoryTargetOffset();
    static unsigned GetAllocMemoryZone();
    static uint64_t GetAllocMemoryZone64();
    static unsigned GetAllocMemoryTarget();
    static uint64_t GetAllocMemoryTarget64();

    // Registration; the objects are not owned. Remove drops the first occurrence.
    static void AddPageOut(LcUPageOut *pageOut);
    static void RemovePageOut(LcUPageOut *pageOut);
    static void AddPageOutObserver(LcUPageOutObserver *observer);
    static void RemovePageOutObserver(LcUPageOutObserver *observer);

    static int ShouldConserveMemory();
    static int ShouldConserveAddressSpace();
    static PageOutStatus PageOut(Context context, Action action, LcUPageOutProgress *progress);
    // 1 while the calling thread runs the page-outs of a PageOut (and so
    // holds the pager's lock, which a thread it waited for may need).
    static int IsPagingOutOnThisThread();

    // Name of a page file that failed to read (UTF-16; empty when none).
    static void SetPageFileCorrupt(const unsigned short *name);
    static const unsigned short *GetPageFileCorrupt();
    static void ClearPageFileCorrupt();
    // Latched by a page-out that could not free enough, or by an allocation
    // of the memory manager that found no memory since the pager started or
    // was last cleared; cleared once the failure is reported.
    static int IsOutOfMemory();
    static void ClearOutOfMemory();

    // Replaces the process-memory counter (null: none, as if the system had
    // no such counter). Before Initialise it decides whether the allocator
    // limit starts in fixed mode; the reader of this process's counters is
    // used when nothing was set.
    static void SetProcessMemoryFunc(ProcessMemoryFunc func);
    static ProcessMemoryFunc GetDefaultProcessMemoryFunc();

    // The clock, in milliseconds, that spaces the readings of the process
    // counter (null: the monotonic clock). The counter is read at most four
    // times a second; in between, the process's figure is the last reading
    // moved by what LcUMemory handed out or took back since. Tests move
    // time by hand; setting a clock or a counter forgets the last reading.
    using Clock = uint64_t (*)();
    static void SetClock(Clock clock);

    // Test aid: takes physical memory and address space as given, as if read
    // at initialisation, and recomputes every default, limit, zone and target
    // (factors and offsets back to their defaults, automatic and adaptive
    // modes, flags cleared).
    static void SetMachineMemory(uint64_t physical, uint64_t addressSpace);
};
