#include "Api/LcBaseWindow.h"

#include "limemman.h"

#include <new>

void *LcBaseWindow::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcBaseWindow::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

LcBaseWindow::~LcBaseWindow() = default;
