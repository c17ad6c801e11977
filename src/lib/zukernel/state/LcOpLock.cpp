#include "state/LcOpLock.h"

#include <new>

#include "memory/LcUMemory.h"

void *LcOpLock::operator new(std::size_t size)
{
    void *block = LcUMemory::Alloc((unsigned)size, alignof(LcOpLock));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void LcOpLock::operator delete(void *block, std::size_t size)
{
    if (block)
        LcUMemory::Dealloc(block, (unsigned)size, alignof(LcOpLock));
}
