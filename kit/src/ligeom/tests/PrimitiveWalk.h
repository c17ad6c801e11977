#pragma once
// What the tests read of a primitive's linked records: a chain from the
// primitive's first-record property round to its first record again (a
// bent chain ends after a bounded walk), and the vertices a polygon's ring
// names, in corner order, and the primitives a reference ring holds.
#include "ge_model.h"

#include <cstddef>
#include <vector>

inline constexpr std::size_t kPrimitiveWalkLimit = 10000000;

inline std::vector<void *> PrimitiveChain(LtPrimitive p, LtNat32 firstProperty, LtNat32 nextProperty)
{
    std::vector<void *> out;
    void *first = RlModelFirst(p, firstProperty);
    for (void *r = first; r && out.size() < kPrimitiveWalkLimit;) {
        out.push_back(r);
        r = RlModelNext(p, r, nextProperty);
        if (r == first)
            break;
    }
    return out;
}

inline std::vector<void *> PolygonCorners(LtPrimitive p, void *polygon)
{
    std::vector<void *> out;
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return out;
    RlGenericReference *n = ring->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n != ring->next && out.size() < kPrimitiveWalkLimit);
    return out;
}

// The primitives a reference ring holds, from the entry's next round to it.
inline std::vector<LtPrimitive> RingPrimitives(LtReference *ring)
{
    std::vector<LtPrimitive> out;
    auto *r = reinterpret_cast<RlGenericReference *>(ring);
    if (!r)
        return out;
    RlGenericReference *n = r->next;
    do {
        out.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
    } while (n != r->next && out.size() < kPrimitiveWalkLimit);
    return out;
}
