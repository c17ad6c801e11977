#pragma once
// Walks of the primitive model's rings that the mesh operators share: a
// chain of records from a first one, and a polygon's corners. Both stop
// at kRingLimit records, so that a damaged ring cannot run on for ever.

#include "ge_model.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace gpwalk
{

constexpr size_t kRingLimit = size_t(1) << 26;

// A hash of a pair of record addresses, both mixed (their low bits are
// alike for aligned records).
struct PairHash
{
    size_t operator()(const std::pair<void *, void *> &k) const
    {
        uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(k.first)) * 0x9E3779B97F4A7C15ull ^
                     uint64_t(reinterpret_cast<uintptr_t>(k.second));
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        return size_t(x ^ (x >> 29));
    }
};

// The records of one chain of the primitive (first slot, next slot), in
// order, once round.
inline std::vector<void *> Chain(LtPrimitive p, LtNat32 first, LtNat32 next)
{
    std::vector<void *> out;
    void *entry = RlModelFirst(p, first);
    for (void *e = entry; e && out.size() < kRingLimit;) {
        out.push_back(e);
        e = RlModelNext(p, e, next);
        if (e == entry)
            break;
    }
    return out;
}

// The corners of a polygon in ring order.
inline std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> out;
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return out;
    RlGenericReference *n = ring->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n && n != ring->next && out.size() < kRingLimit);
    return out;
}

} // namespace gpwalk
