/*
 * Answers Alloc and Resize with null, hands Compact's argument back, and does nothing in the other
 * calls.
 */
#include "memory/LcUHeap.h"

LcUHeap::LcUHeap(unsigned, unsigned) {}

LcUHeap::~LcUHeap() {}

void *LcUHeap::Alloc(unsigned)
{
    return nullptr;
}

void LcUHeap::Dealloc(void *) {}

void LcUHeap::Release() {}

void *LcUHeap::Resize(void *, unsigned)
{
    return nullptr;
}

void *LcUHeap::Compact(void *block)
{
    return block;
}
