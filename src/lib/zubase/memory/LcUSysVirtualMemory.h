#pragma once
// Virtual memory of the operating system for the memory manager: address
// space is reserved in whole, region-aligned regions, and pages inside a
// reservation are committed (made readable and writable) and decommitted
// (their contents dropped) separately.

#include <cstddef>

class LcUSysVirtualMemory
{
public:
    static unsigned GetSystemPageSize();
    // The granule of every reservation: 64 KB.
    static unsigned GetAllocationGranularity();

    // Reserves size bytes (a multiple of the granularity) aligned to the
    // granularity, without committing them; null on failure.
    static void *Reserve(std::size_t size);
    // Reserves and commits in one step; null on failure.
    static void *ReserveCommitted(std::size_t size);
    static int Commit(void *address, std::size_t size);
    static int Decommit(void *address, std::size_t size);
    // Drops the contents of committed pages and gives their physical memory
    // back at once; the pages stay readable and writable (reading zeros)
    // and the mapping is not split. 1 on success.
    static int Discard(void *address, std::size_t size);
    static void Release(void *address, std::size_t size);

    // Length and start of the largest free range of the process's address
    // space (from /proc/self/maps); 0 when it cannot be read.
    static std::size_t FindLargestFreeRange(std::size_t *start);

    // Test aid: refuse every later reservation longer than limit bytes
    // (0 lifts the limit).
    static void SetMaxReservation(std::size_t limit);
    static std::size_t GetMaxReservation();
};
