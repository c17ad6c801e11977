// Radiosity edges in rings per entity, found through a vertex-pair index
// that answers what a walk of the ring would, and the element rules that
// meshing uses on them.
#include "rp_edge.h"

#include <algorithm>
#include <cmath>

namespace
{

// One free list serves the edges of every ring. It must exist before RlRadiosityEdgeFind can make
// an edge, and g_live counts the edges of all rings together.
RlFreeList *g_edges = nullptr;
size_t g_live = 0;

using Pair = std::pair<const void *, const void *>;

Pair Key(const void *a, const void *b)
{
    // Puts the lower address first, so that (a, b) and (b, a) share one index entry. std::less is
    // used because it orders unrelated pointers consistently, which the plain operator does not
    // promise.
    return std::less<const void *>()(a, b) ? Pair{a, b} : Pair{b, a};
}

LtNat32 MatchOf(const RlRadiosityEdge *e, const void *v1)
{
    return e->vertex1 == v1 ? 1 : 3;
}

} // namespace

LtStatus RlRadiosityEdgesInitialise()
{
    if (g_edges)
        return 0x40000012;
    g_edges = LiFreeListCreate(0x60001, sizeof(RlRadiosityEdge));
    g_live = 0;
    return g_edges ? 0 : 0x40000006;
}

LtStatus RlRadiosityEdgesTerminate()
{
    if (!g_edges)
        return 0x40000012;
    // Rings are to be freed before this: g_live restarts at 0 here, and an edge freed later would
    // count it down past zero, which wraps for size_t.
    LtStatus status = LiFreeListDestroy(g_edges);
    g_edges = nullptr;
    g_live = 0;
    return status;
}

size_t RlRadiosityEdgesLive()
{
    return g_live;
}

RlRadiosityEdge *RlRadiosityEdgeFind(RlRadiosityEdgeRing *ring, void *v1, void *v2, LtNat32 *match,
                                     bool search)
{
    if (!ring)
        return nullptr;
    const Pair key = Key(v1, v2);
    if (search) {
        auto found = ring->byPair.find(key);
        if (found != ring->byPair.end()) {
            // A walk starts at the ring's current edge, the newest, and
            // goes on from the oldest: the pair's newest edge comes first
            // when it is the current one, then the pair's edges in order.
            const RlRadiosityEdgeRing::Chain &chain = found->second;
            RlRadiosityEdge *first = chain.last == ring->current ? chain.last : chain.first;
            if (match)
                *match = MatchOf(first, v1);
            return first;
        }
    }
    if (!g_edges)
        return nullptr;
    auto *e = static_cast<RlRadiosityEdge *>(LiFreeListAllocate(g_edges));
    if (!e)
        return nullptr;
    *e = RlRadiosityEdge{{nullptr, nullptr}, v1, v2, nullptr, nullptr};
    // The new edge goes between the current edge and the oldest one, then becomes current, so
    // current->next is always the oldest and the ring stays in insertion order. With A and B
    // present and B current, inserting C gives A, B, C and back to A.
    if (ring->current) {
        e->next = ring->current->next;
        ring->current->next = e;
    } else {
        e->next = e;
    }
    ring->current = e;
    ++ring->count;
    ++g_live;
    // try_emplace leaves an existing chain untouched and reports it through made; the new edge is
    // then linked behind that chain's last. Chain order thus follows ring order, which the search
    // above relies on.
    auto [chain, made] = ring->byPair.try_emplace(key, RlRadiosityEdgeRing::Chain{e, e});
    if (!made) {
        chain->second.last->pairNext = e;
        chain->second.last = e;
    }
    if (match)
        *match = 0;
    return e;
}

RlRadiosityEdge *RlRadiosityEdgeSplitAt(RlRadiosityEdgeRing *ring, RlRadiosityEdge *edge, void *midpoint)
{
    if (!ring || !edge || !midpoint)
        return nullptr;
    void *end = edge->vertex2;
    LtNat32 match = 0;
    // Made before anything in the old edge changes, so running out of memory leaves the ring and
    // index as they were. Search is off because a new edge is wanted in any case. Splitting (A, B)
    // at M leaves (A, M) in the old record and (M, B) in the new one, both running the same way,
    // so the polygon sides carry over.
    RlRadiosityEdge *half = RlRadiosityEdgeFind(ring, midpoint, end, &match, false);
    if (!half)
        return nullptr;
    half->polygon[0] = edge->polygon[0];
    half->polygon[1] = edge->polygon[1];
    // The kept half leaves the chain of its old pair...
    auto old = ring->byPair.find(Key(edge->vertex1, end));
    if (old != ring->byPair.end()) {
        RlRadiosityEdgeRing::Chain &c = old->second;
        RlRadiosityEdge *before = nullptr;
        for (RlRadiosityEdge *at = c.first; at && at != edge; at = at->pairNext)
            before = at;
        if (before)
            before->pairNext = edge->pairNext;
        else
            c.first = edge->pairNext;
        // Chains are linked one way only, so the edge before is found by walking, and it becomes
        // the last when the chain's end is taken out.
        if (c.last == edge)
            c.last = before;
        // An empty chain is erased rather than kept, so every chain in the index has a first and a
        // last edge and RlRadiosityEdgeFind need not test for null.
        if (!c.first)
            ring->byPair.erase(old);
    }
    // ... and heads the chain of (vertex 1, midpoint): the midpoint is new,
    // so the kept half comes before any edge made later, as in the ring.
    edge->vertex2 = midpoint;
    auto [chain, made] =
        ring->byPair.try_emplace(Key(edge->vertex1, midpoint), RlRadiosityEdgeRing::Chain{edge, edge});
    edge->pairNext = made ? nullptr : chain->second.first;
    if (!made)
        chain->second.first = edge;
    return half;
}

void RlRadiosityEdgeReattach(RlRadiosityEdgeRing *ring, RlRadiosityEdge *edge, void *v1, void *v2)
{
    if (!ring || !edge)
        return;
    // The edge must leave its old chain while it still holds its old vertices, since they are the
    // key to that chain. Its place in the ring does not change.
    auto old = ring->byPair.find(Key(edge->vertex1, edge->vertex2));
    if (old != ring->byPair.end()) {
        RlRadiosityEdgeRing::Chain &c = old->second;
        RlRadiosityEdge *before = nullptr;
        for (RlRadiosityEdge *at = c.first; at && at != edge; at = at->pairNext)
            before = at;
        if (before)
            before->pairNext = edge->pairNext;
        else
            c.first = edge->pairNext;
        if (c.last == edge)
            c.last = before;
        if (!c.first)
            ring->byPair.erase(old);
    }
    edge->vertex1 = v1;
    edge->vertex2 = v2;
    edge->pairNext = nullptr;
    auto [chain, made] = ring->byPair.try_emplace(Key(v1, v2), RlRadiosityEdgeRing::Chain{edge, edge});
    if (!made) {
        chain->second.last->pairNext = edge;
        chain->second.last = edge;
    }
}

LtStatus RlRadiosityEdgeRingFree(RlRadiosityEdgeRing *ring, bool refuse)
{
    if (!ring)
        return 0x40000012;
    if (refuse)
        return 256;
    LtStatus status = 0;
    if (RlRadiosityEdge *start = ring->current) {
        // Starts at the oldest edge and ends with the current one. The link and the end test are
        // both read before the edge is returned, because its memory may not be touched afterwards.
        // A ring of one edge points to itself and is freed once.
        RlRadiosityEdge *e = start->next;
        for (;;) {
            RlRadiosityEdge *next = e->next;
            const bool last = e == start;
            status |= g_edges ? LiFreeListDeallocate(g_edges, e) : 0;
            --g_live;
            if (last)
                break;
            e = next;
        }
    }
    ring->current = nullptr;
    ring->count = 0;
    ring->byPair.clear();
    return status;
}

RlRadiosityEdge *RlRadiosityLongestEdge(RlRadiosityEdge *const edges[3], RlRadiosityVertexPosition position,
                                        double *length)
{
    RlRadiosityEdge *best = nullptr;
    // Starting at -1 lets even an edge of length 0 be chosen, so null comes back only when all
    // three entries are null.
    double bestLength = -1, bestSum[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        RlRadiosityEdge *e = edges[i];
        if (!e)
            continue;
        const double *a = position(e->vertex1), *b = position(e->vertex2);
        const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double sum[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
        bool better = l > bestLength;
        // The vertex sum is the same whichever way an edge runs, so the tie does not depend on its
        // direction. Of two equally long edges with sums (2, 0, 0) and (1, 5, 0), the first wins
        // on x alone.
        if (l == bestLength)
            better = std::lexicographical_compare(bestSum, bestSum + 3, sum, sum + 3);
        if (better) {
            best = e;
            bestLength = l;
            std::copy(sum, sum + 3, bestSum);
        }
    }
    if (length)
        *length = best ? bestLength : 0;
    return best;
}

double RlRadiosityFaceCountGain(double v)
{
    if (v == 0)
        return 1;
    if (v > 0.6)
        return 1.0 / 2;
    if (v > 0.4)
        return 1.0 / 3;
    if (v >= 0.3)
        return 1.0 / 4;
    if (v > 0.22)
        return 1.0 / 5;
    if (v >= 0.18)
        return 1.0 / 6;
    if (!(v > 0))
        return 1;
    // Beyond the table the count is recovered from the reciprocal; adding 0.1 keeps a quotient of
    // 6.9999 from being floored to 6. For 1/7 this gives 7 and the answer 1/8.
    return 1.0 / (std::floor(1.0 / v + 0.1) + 1);
}

// Mirrors the gain table with one element fewer: 1/3 gives 1/2, 0.2 gives 1/4, and 1/7, beyond the
// table, gives 1/6.
double RlRadiosityFaceCountLose(double v)
{
    if (v > 0.4)
        return 1;
    if (v > 0.3)
        return 1.0 / 2;
    if (v >= 0.22)
        return 1.0 / 3;
    if (v > 0.18)
        return 1.0 / 4;
    if (v >= 0.15)
        return 1.0 / 5;
    // A vertex that loses its last elements keeps at least one.
    if (!(v > 0))
        return 1;
    return 1.0 / std::max(1.0, std::floor(1.0 / v + 0.1) - 1);
}

double RlRadiosityFaceCountRescale(double v)
{
    if (v > 0.4)
        return 1;
    // Keeps an average right when its divisor grows: an entry of 0.9 over two elements becomes 0.6
    // over three, the same total of 1.8. Beyond the table, 1/7 gives 6/7.
    if (v > 0.3)
        return 2.0 / 3;
    if (v >= 0.22)
        return 0.75;
    if (v > 0.18)
        return 0.8;
    if (v >= 0.15)
        return 5.0 / 6;
    if (!(v > 0))
        return 1;
    return v * (std::floor(1.0 / v + 0.1) - 1);
}

int RlRadiosityNormalsCrease(const double *n0, const double *n1)
{
    const double dot = n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2];
    // The limit is the cosine of 0.1 degrees, compared directly to avoid an arc cosine. Both
    // normals must have unit length, or the product no longer is the cosine. Planes 1 degree apart
    // give about 0.99985 and count as a crease; opposite normals give -1 and do too.
    return dot < 0.9999984769132877 ? 1 : 0;
}
