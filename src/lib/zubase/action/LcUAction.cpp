/*
 * Routes the memory of actions through LcUMemory, passing the same alignment when allocating and
 * freeing.
 */
#include "action/LcUAction.h"

#include <climits>

#include "memory/LcUMemory.h"

namespace
{
constexpr unsigned kActionAlignment = alignof(std::max_align_t);
}

void *LcUAction::operator new(std::size_t size) noexcept
{
    // The allocator is given an unsigned size; the cast would silently shorten a larger one.
    if (size > UINT_MAX)
        return nullptr;
    return LcUMemory::Alloc(static_cast<unsigned>(size), kActionAlignment);
}

void LcUAction::operator delete(void *block, std::size_t size) noexcept
{
    if (block)
        LcUMemory::Dealloc(block, static_cast<unsigned>(size), kActionAlignment);
}
