// Kit memory from the process heap; malloc's alignment covers the kit's 8.
#include "limemman.h"

#include <cstdlib>

void *LiAllocate(size_t size)
{
    return std::malloc(size ? size : 1);
}

void LiDeallocate(void *block)
{
    std::free(block);
}

void *LiReallocate(void *block, size_t size)
{
    return std::realloc(block, size ? size : 1);
}
