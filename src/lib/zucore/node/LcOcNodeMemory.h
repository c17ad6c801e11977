#pragma once
// LcOcNodeMemory: cache-line-aligned blocks for the inner nodes of the
// traversable graph.
//
// The priority test of the prioritized walk reads, for every child of every
// group it opens, the child's flags, counts, scale, hysteresis id and the
// single-precision cull box, which LcOcTraversable keeps together in its first
// 64 bytes. On a model of hundreds of thousands of nodes none of them is in
// the cache any more, so each child costs as many memory fetches as lines
// those bytes span: one when the node starts on a line. The sized allocator
// aligns blocks to 16 bytes at most, so nodes come from here instead.
//
// Sizes up to kMaxPooledSize are served from 64 KB slabs of the sized
// allocator's committed regions, one free list per multiple of 64 bytes.
// Slabs are kept for reuse while any block of them is in use, and all go
// back to the sized allocator when the last block does (nodes of a model
// come and go together), so an unloaded model or an ending program leaves
// none of them allocated. Larger sizes come from
// the C heap's aligned allocation and are reported to the sized allocator,
// so that its paging policy sees them. Thread-safe.
#include <cstddef>

class LcOcNodeMemory
{
public:
    enum
    {
        kLineSize = 64,
        kMaxPooledSize = 512,
        kSlabSize = 65536
    };

    // A block of size bytes starting on a cache line; null for size 0 or
    // when no memory can be had.
    static void *Alloc(std::size_t size);
    // Gives back a block of Alloc with the size it was asked for.
    static void Dealloc(void *block, std::size_t size);

    // Bytes of slabs held now (for tests and statistics).
    static std::size_t GetSlabBytes();
};
