#include "AllocationCountdown.h"

long g_allocationCountdown = 0;

// Passes every allocation on, but the one a test armed.
extern "C" void *__wrap_LiAllocate(size_t size)
{
    if (g_allocationCountdown > 0 && --g_allocationCountdown == 0)
        return nullptr;
    return __real_LiAllocate(size);
}

long g_mallocCountdown = 0;

// The same for the heap blocks the kit's record pools take from malloc.
extern "C" void *__wrap_malloc(size_t size)
{
    if (g_mallocCountdown > 0 && --g_mallocCountdown == 0)
        return nullptr;
    return __real_malloc(size);
}
