#include "memory/LcUSysVirtualMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr std::size_t kGranularity = 65536;
std::atomic<std::size_t> g_maxReservation{0};

std::size_t RoundUp(std::size_t size)
{
    return (size + kGranularity - 1) & ~(kGranularity - 1);
}

// Maps size bytes (plus one granule of slack) and trims the ends so the
// range left is aligned to the granularity.
void *MapAligned(std::size_t size, int protection)
{
    std::size_t limit = g_maxReservation.load(std::memory_order_relaxed);
    if (size == 0 || size > SIZE_MAX / 2)
        return nullptr;
    size = RoundUp(size);
    if (limit != 0 && size > limit)
        return nullptr;
    std::size_t span = size + kGranularity;
    void *raw = mmap(nullptr, span, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (begin + kGranularity - 1) & ~(std::uintptr_t)(kGranularity - 1);
    if (aligned > begin)
        munmap(raw, aligned - begin);
    std::uintptr_t end = begin + span;
    if (end > aligned + size)
        munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
    return reinterpret_cast<void *>(aligned);
}
} // namespace

unsigned LcUSysVirtualMemory::GetSystemPageSize()
{
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? (unsigned)page : 4096u;
}

unsigned LcUSysVirtualMemory::GetAllocationGranularity()
{
    return (unsigned)kGranularity;
}

void *LcUSysVirtualMemory::Reserve(std::size_t size)
{
    return MapAligned(size, PROT_NONE);
}

void *LcUSysVirtualMemory::ReserveCommitted(std::size_t size)
{
    return MapAligned(size, PROT_READ | PROT_WRITE);
}

int LcUSysVirtualMemory::Commit(void *address, std::size_t size)
{
    return mprotect(address, size, PROT_READ | PROT_WRITE) == 0 ? 1 : 0;
}

int LcUSysVirtualMemory::Decommit(void *address, std::size_t size)
{
    // Mapping fresh, inaccessible pages over the range drops the old
    // contents and gives the physical memory back at once.
    void *p = mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    return p == address ? 1 : 0;
}

int LcUSysVirtualMemory::Discard(void *address, std::size_t size)
{
    return madvise(address, size, MADV_DONTNEED) == 0 ? 1 : 0;
}

void LcUSysVirtualMemory::Release(void *address, std::size_t size)
{
    if (address && size)
        munmap(address, RoundUp(size));
}

// First address above the user part of a 64-bit address space (47-bit user
// space on x86-64 and the default arm64 layout).
constexpr unsigned long long kUserSpaceEnd = 0x800000000000ull;

std::size_t LcUSysVirtualMemory::FindLargestFreeRange(std::size_t *start)
{
    if (start)
        *start = 0;
    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return 0;
    // The gaps between mappings, from the first page up; the range after the
    // last mapping is not free to user code on the targets we run on.
    std::uintptr_t previousEnd = 4096;
    std::size_t best = 0;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long lo = 0, hi = 0;
        if (std::sscanf(line, "%llx-%llx", &lo, &hi) != 2)
            continue;
        // Mappings above the user half of the address space (the vsyscall
        // page) are the kernel's: the gap up to them is not ours to use.
        if (lo >= kUserSpaceEnd)
            break;
        if (lo > previousEnd && lo - previousEnd > best) {
            best = (std::size_t)(lo - previousEnd);
            if (start)
                *start = (std::size_t)previousEnd;
        }
        if (hi > previousEnd)
            previousEnd = (std::uintptr_t)hi;
    }
    std::fclose(maps);
    return best;
}

void LcUSysVirtualMemory::SetMaxReservation(std::size_t limit)
{
    g_maxReservation.store(limit, std::memory_order_relaxed);
}

std::size_t LcUSysVirtualMemory::GetMaxReservation()
{
    return g_maxReservation.load(std::memory_order_relaxed);
}
