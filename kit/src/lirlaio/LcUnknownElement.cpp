/*
 * Keeps an element's code, attributes and child values, and destroys them when the last reference
 * is released. A new record starts with one reference, which belongs to its creator.
 */
#include "LcUnknownElement.h"
#include "LcTagAttributes.h"
#include "LcValueRing.h"

#include <cstring>

LcUnknownElement::~LcUnknownElement()
{
    delete attributes;
    for (LtNat32 i = 0; i < childCount; ++i)
        LcValueRing::FreeValue(children[i]);
    LiDeallocate(children);
}

LtStatus LcUnknownElement::Push(const RlArchiveValue &child)
{
    if (childCount == m_capacity) {
        // The room grows 4, 8, 16 and so on. Records move bytewise, so the old block is released
        // without freeing the values, which now belong to the copy. Without memory, the list stays
        // as it was.
        LtNat32 capacity = m_capacity ? m_capacity * 2 : 4;
        auto *grown = static_cast<RlArchiveValue *>(LiAllocate(capacity * sizeof(RlArchiveValue)));
        if (!grown)
            return 0x20000006;
        if (childCount)
            std::memcpy(static_cast<void *>(grown), children, childCount * sizeof(RlArchiveValue));
        LiDeallocate(children);
        children = grown;
        m_capacity = capacity;
    }
    children[childCount++] = child;
    return 0;
}

LcUnknownElement *RlArchiveUnknownElementCreate()
{
    return new LcUnknownElement;
}

void RlArchiveUnknownElementRetain(LcUnknownElement *element)
{
    if (element)
        ++element->references;
}

LcUnknownElement *RlArchiveUnknownElementRelease(LcUnknownElement *element)
{
    if (!element)
        return nullptr;
    if (--element->references == 0) {
        delete element;
        return nullptr;
    }
    return element;
}
