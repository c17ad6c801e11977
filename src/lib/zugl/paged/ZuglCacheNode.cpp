// The empty per-geometry cache node that other modules derive from.
#include "paged/ZuglCacheNode.h"

#include "memory/LcUMemory.h"

// Supplies a node without data of its own, made through the create stub when the archive reads
// one; the type number stays 0 until ZuglGeomRef::Initialise registers the class.
int ZuglCacheNode::m_class_type = 0;

ZuglCacheNode::ZuglCacheNode() = default;

ZuglCacheNode::~ZuglCacheNode() = default;

int ZuglCacheNode::GetType() const
{
    return m_class_type;
}

unsigned ZuglCacheNode::InternalSizeOf() const
{
    return 8;
}

int ZuglCacheNode::EqualsImpl(const ZuglNode *) const
{
    return 0;
}

void *ZuglCacheNode::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 4);
}

void ZuglCacheNode::operator delete(void *p, std::size_t size)
{
    LcUMemory::Dealloc(p, (unsigned)size, 4);
}

void *ZuglCacheNode::ZuglCreateStub(LcUReadStream *, int)
{
    // operator new is noexcept, so a failed allocation gives null here instead of throwing.
    ZuglCacheNode *node = new ZuglCacheNode;
    return node ? static_cast<ZuglNode *>(node) : nullptr;
}
