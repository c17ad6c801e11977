/*
 * Finds the unmapped gaps below kLimit in the process's own memory map, then either blocks each
 * with an inaccessible mapping or adds up their sizes. The gaps are listed in full before the
 * first mmap, so one may be taken meanwhile; if the map cannot be opened, both functions answer 0.
 */
#include "LowAddressReserve.h"

#include <sys/mman.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace LowAddressReserve
{
namespace
{
// The lowest address user mappings may take (vm.mmap_min_addr's default).
constexpr std::uint64_t kFloor = 0x10000;

// The free gaps in [kFloor, kLimit), from the process's own map.
std::vector<std::pair<std::uint64_t, std::uint64_t>> FreeRanges()
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
    FILE *maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return gaps;
    std::uint64_t next = kFloor;
    unsigned long long begin = 0, end = 0;
    char line[512];
    while (next < kLimit && std::fgets(line, sizeof line, maps)) {
        if (std::sscanf(line, "%llx-%llx", &begin, &end) != 2)
            continue;
        if (end <= next)
            continue;
        // With next at 0x10000, a mapping 0x400000-0x401000 yields the gap 0x10000 to 0x400000 and
        // moves next to 0x401000.
        if (begin > next)
            gaps.emplace_back(next, begin < kLimit ? begin : kLimit);
        next = end;
    }
    std::fclose(maps);
    if (next < kLimit)
        gaps.emplace_back(next, kLimit);
    return gaps;
}
} // namespace

int ReserveFreeRanges()
{
    int reserved = 0;
    for (const auto &gap : FreeRanges()) {
        void *want = reinterpret_cast<void *>(gap.first);
        void *got = mmap(want, gap.second - gap.first, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
        // The range was taken since the map was read; it is skipped and not counted.
        if (got == MAP_FAILED)
            continue;
        if (got != want) {
            // A kernel without MAP_FIXED_NOREPLACE treats it as a hint.
            munmap(got, gap.second - gap.first);
            continue;
        }
        ++reserved;
    }
    return reserved;
}

std::uint64_t FreeBytesBelowLimit()
{
    std::uint64_t free = 0;
    for (const auto &gap : FreeRanges())
        free += gap.second - gap.first;
    return free;
}
} // namespace LowAddressReserve
