/*
 * Allocates menu handles through LiAllocate and LiDeallocate, the array forms sharing the
 * single-object path; a failed allocation throws std::bad_alloc, so new never yields null.
 */
#include "Api/LcMenu.h"

#include "limemman.h"

#include <new>

LcMenu::~LcMenu() = default;

void *LcMenu::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcMenu::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

void *LcMenu::operator new[](std::size_t size)
{
    return operator new(size);
}

void LcMenu::operator delete[](void *block)
{
    operator delete(block);
}
