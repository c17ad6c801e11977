// ZuglCacheNode: a node that another module attaches to a geometry
// reference to keep its own per-geometry data (for example a materials
// module's cache). Stored as "ZuglCacheNode" with empty contents; never
// equal to another.
#pragma once

#include "node/ZuglNode.h"

class ZuglCacheNode : public ZuglNode
{
public:
    ZuglCacheNode();

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *ZuglCreateStub(LcUReadStream *stream, int entry);

    int GetType() const override;
    unsigned InternalSizeOf() const override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

protected:
    ~ZuglCacheNode() override;
    int EqualsImpl(const ZuglNode *other) const override;
};
