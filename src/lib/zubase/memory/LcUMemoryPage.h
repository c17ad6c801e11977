#pragma once
// Header at the start of every page of an arena region. Free blocks of the
// page form a list through their first 4 bytes, each link the byte offset of
// the next free block from the page's start (0 ends the list, as no block
// starts at offset 0). 32-bit offsets instead of pointers keep 4-byte blocks
// possible on a 64-bit system.

#include <cstdint>

struct alignas(16) LcUMemoryPage
{
    uint32_t m_free; // offset of the first free block from the page start, 0 for none
    uint32_t m_used; // blocks in use on the page
    uint32_t m_reserved[2];
};

static_assert(sizeof(LcUMemoryPage) == 16, "page header keeps blocks 16-aligned");
