#pragma once
// LcUPageSysMemory: what the paging policy learns from the system: physical
// memory (the smaller of /proc/meminfo's total and the control group's memory
// limit), the address-space limit, this process's private memory from
// /proc/self/status and its address-space usage from /proc/self/maps.
//
// The parsers take the text of those files and trust nothing in it: a missing
// field, a malformed line or a number that overflows makes them answer 0 (not
// found) or skip the line; they never read past the length given.

#include <cstddef>
#include <cstdint>

class LcUPageSysMemory
{
public:
    // Address-space usage in bytes, by kind of region.
    struct AddressSpace
    {
        uint64_t m_private = 0;  // anonymous, accessible memory
        uint64_t m_mapped = 0;   // mappings of data files
        uint64_t m_image = 0;    // mappings of executables and shared objects
        uint64_t m_reserved = 0; // reserved, inaccessible ranges
        uint64_t m_free = 0;     // the rest of the address-space limit
        uint64_t m_max_free = 0; // the largest unmapped range
        uint64_t Total() const { return m_private + m_mapped + m_image + m_reserved + m_free; }
    };

    // Finds the line "key <number> kB" (or without unit: bytes) in a
    // /proc-style text and stores the value in bytes. 1 when found and valid.
    static int ParseSizeField(const char *text, size_t length, const char *key, uint64_t *bytes);
    // A control group's memory limit: a decimal byte count, or "max". 1 with
    // the limit when one is set; 0 for "max", a value so large that it means
    // none, or anything malformed.
    static int ParseMemoryLimit(const char *text, size_t length, uint64_t *bytes);
    // Classifies the regions of a /proc/self/maps text under an address-space
    // limit of `limit` bytes that ends at address `top`. Malformed lines are
    // skipped. 1 when at least one region was read.
    static int ParseAddressSpace(const char *text, size_t length, uint64_t limit, uint64_t top,
                                 AddressSpace *usage);
    // This process's private memory: anonymous resident plus swapped-out
    // bytes (the resident set when the kernel does not split it out).
    static int ParseProcessPrivate(const char *text, size_t length, uint64_t *bytes);

    // Readers of the live files; 0 when the file cannot be read or parsed.
    static int ReadPhysicalMemory(uint64_t *bytes);
    static int ReadAddressSpaceLimit(uint64_t *bytes);
    static int ReadProcessPrivate(uint64_t *bytes);
    static int ReadAddressSpace(uint64_t limit, AddressSpace *usage);
    // The address space this process maps now (VmSize of /proc/self/status):
    // cheaper than ReadAddressSpace, for callers that ask often.
    static int ReadAddressSpaceSize(uint64_t *bytes);
    // Memory the system can still give without swapping: /proc/meminfo's
    // MemAvailable, or less when the control group's limit leaves less
    // (its limit less its current use).
    static int ReadAvailableMemory(uint64_t *bytes);

    // The top of the user address space.
    static uint64_t UserAddressSpaceTop();
    // A byte count as an unsigned 32-bit value, 0xFFFFFFFF when it does not fit.
    static unsigned Saturate(uint64_t bytes)
    {
        return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(bytes);
    }
};
