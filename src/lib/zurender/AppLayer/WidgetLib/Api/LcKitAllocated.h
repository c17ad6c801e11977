#pragma once
// LcKitAllocated: a base that makes a class's objects come from the kit's
// allocator, as every control and window object of the library does, so
// the kit's memory accounting sees them.
#include "limemman.h"

#include <cstddef>
#include <new>

class LcKitAllocated
{
public:
    static void *operator new(std::size_t size)
    {
        if (void *block = LiAllocate(size))
            return block;
        throw std::bad_alloc();
    }
    static void *operator new[](std::size_t size) { return operator new(size); }
    static void operator delete(void *block)
    {
        if (block)
            LiDeallocate(block);
    }
    static void operator delete[](void *block) { operator delete(block); }
};
