/*
 * Converts between the platform's placement record and the class, member by member because the
 * orders differ: the record starts with length and flags, the class with the rectangle.
 */
#include "Utils/LcWindowPlacement.h"

LcWindowPlacement::LcWindowPlacement(const void *platform)
{
    // For null the member initialisers stand, so all ten values are 0.
    if (!platform)
        return;
    const auto *p = static_cast<const LtPlatformPlacement *>(platform);
    left = p->left, top = p->top, right = p->right, bottom = p->bottom;
    flags = static_cast<std::int32_t>(p->flags);
    showCmd = static_cast<std::int32_t>(p->showCmd);
    minX = p->minX, minY = p->minY, maxX = p->maxX, maxY = p->maxY;
}

unsigned LcWindowPlacement::AssignToHandle(void *platform) const
{
    if (!platform)
        return 0x40000002;
    auto *p = static_cast<LtPlatformPlacement *>(platform);
    p->left = left, p->top = top, p->right = right, p->bottom = bottom;
    p->flags = static_cast<std::uint32_t>(flags);
    p->showCmd = static_cast<std::uint32_t>(showCmd);
    p->minX = minX, p->minY = minY, p->maxX = maxX, p->maxY = maxY;
    return 0;
}
