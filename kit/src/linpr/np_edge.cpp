// NPR edges, the reference lists that hold them, and the hint points that
// steer the direction of the edges.
#include "np_state.h"

#include "liview.h"
#include "limemman.h"

#include <cstring>

namespace
{

// liveEdges is what later tells a live edge from a stale pointer, so each record handed out is
// entered there before a caller sees it. The result is null when the module is not running or the
// free list has nothing to give.
RlNPREdge *NewRecord()
{
    RlNPRState *s = RlNPRStateGet();
    if (!s || !s->edgeRecords)
        return nullptr;
    auto *e = static_cast<RlNPREdge *>(LiFreeListAllocate(s->edgeRecords));
    if (e)
        s->liveEdges.insert(e);
    return e;
}

// The erase doubles as the test: only a record that was still in liveEdges goes back to the free
// list, so none goes back twice.
void GiveBack(RlNPREdge *edge)
{
    RlNPRState *s = RlNPRStateGet();
    if (s && s->edgeRecords && s->liveEdges.erase(edge))
        LiFreeListDeallocate(s->edgeRecords, edge);
}

double (*NewPoints(LtNat32 count))[3]
{
    // The bound keeps the byte count within 31 bits: with 24-byte points, at most 89478485 of
    // them. A count of zero also gives null, so no edge is made without points.
    if (count == 0 || count > 0x7FFFFFFFu / sizeof(LtPoint))
        return nullptr;
    return static_cast<double(*)[3]>(LiAllocate(count * sizeof(LtPoint)));
}

RlNPREdge *Make(LtPrimitive primitive, LtInt32 kind, LtNat32 count, double (*points)[3])
{
    RlNPREdge *e = NewRecord();
    if (!e)
        return nullptr;
    e->primitive = primitive;
    e->kind = kind;
    e->count = count;
    e->points = points;
    return e;
}

// Callback for the kit's list destroy. If two nodes hold one edge, the second call finds it gone
// from liveEdges and does nothing.
void ReleaseEdge(void *edge)
{
    if (edge)
        LiNPREdgeDestroy(static_cast<RlNPREdge *>(edge));
}

void *CopyEdge(void *edge)
{
    return edge ? LiNPREdgeCopy(static_cast<RlNPREdge *>(edge)) : nullptr;
}

} // namespace

RlNPREdge *LiNPREdgeCreateFromHPoints(const LtHPoint *const *points, LtNat32 count, LtPrimitive primitive,
                                      LtInt32 kind)
{
    if (!points)
        return nullptr;
    double(*block)[3] = NewPoints(count);
    if (!block)
        return nullptr;
    for (LtNat32 i = 0; i < count; ++i) {
        // A null entry keeps its place as the point (0, 0, 0), so the edge still has count points.
        std::memset(block[i], 0, sizeof block[i]);
        if (points[i])
            LiViewProjectScreenToWorld(*points[i], block[i]);
    }
    RlNPREdge *e = Make(primitive, kind, count, block);
    // No edge took the block over, so it is freed here.
    if (!e)
        LiDeallocate(block);
    return e;
}

RlNPREdge *LiNPREdgeCreateFromPoints(const LtPoint *points, LtNat32 count, LtPrimitive primitive,
                                     LtInt32 kind)
{
    if (!points)
        return nullptr;
    double(*block)[3] = NewPoints(count);
    if (!block)
        return nullptr;
    std::memcpy(block, points, count * sizeof(LtPoint));
    RlNPREdge *e = Make(primitive, kind, count, block);
    if (!e)
        LiDeallocate(block);
    return e;
}

RlNPREdge *LiNPREdgeCreateFromVerts(LtPoint *points, LtNat32 count, LtPrimitive primitive, LtInt32 kind)
{
    if (!points || count == 0)
        return nullptr;
    // The edge adopts the block: when no record can be had it is freed,
    // as the edge would have freed it.
    RlNPREdge *e = Make(primitive, kind, count, points);
    if (!e)
        LiDeallocate(points);
    return e;
}

RlNPREdge *LiNPREdgeCopy(RlNPREdge *edge)
{
    if (!edge)
        return nullptr;
    return LiNPREdgeCreateFromPoints(edge->points, edge->count, edge->primitive, edge->kind);
}

LtStatus LiNPREdgeDestroy(RlNPREdge *edge)
{
    RlNPRState *s = RlNPRStateGet();
    // Membership is tested before edge->points is read, so a pointer that is not in the set is
    // never followed. The answer is 0 either way.
    if (!edge || !s || !s->liveEdges.count(edge))
        return 0;
    if (edge->points)
        LiDeallocate(edge->points);
    edge->points = nullptr;
    GiveBack(edge);
    return 0;
}

void LiNPREdgeDebug(RlNPREdge *) {}

RlNPREdgeList *LiNPREdgeReferenceCreate(RlNPREdge *edge)
{
    return LiGenericReferenceCreate(edge);
}

RlNPREdgeList *LiNPREdgeReferenceAppend(RlNPREdgeList *list, RlNPREdgeList *node)
{
    return LiGenericReferenceAppend(list, node);
}

RlNPREdgeList *LiNPREdgeReferenceRemove(RlNPREdgeList *list, RlNPREdgeList **node)
{
    return LiGenericReferenceRemove(list, node);
}

RlNPREdgeList *LiNPREdgeReferenceCopy(RlNPREdgeList *list, LtInt32 deep)
{
    if (RlNPRState *s = RlNPRStateGet())
        s->deepCopy = deep;
    return LiGenericReferenceCopy(list, deep ? CopyEdge : nullptr);
}

// The result is null in every case, so a caller can assign it back to the variable that held the
// list.
RlNPREdgeList *LiNPREdgeReferenceDestroy(RlNPREdgeList *list, LtInt32 destroyEdges)
{
    if (RlNPRState *s = RlNPRStateGet())
        s->destroyEdges = destroyEdges;
    LiGenericReferenceDestroy(list, destroyEdges ? ReleaseEdge : nullptr);
    return nullptr;
}

void LiNPREdgeReferenceDebug(RlNPREdgeList *) {}

LtStatus LiNPRAddHintPoint(const LtPoint *point)
{
    RlNPRState *s = RlNPRStateGet();
    // Hints fill indices 0 to 63; a 65th is refused and the stored ones stay as they are.
    if (!s || !point || s->hintCount >= 64)
        return kRlNPRFailed;
    std::memcpy(s->hints[s->hintCount++], *point, sizeof(LtPoint));
    return 0;
}

LtStatus LiNPRResetHintPoints(void)
{
    // Only the count is cleared; the next hint added overwrites hints[0].
    if (RlNPRState *s = RlNPRStateGet())
        s->hintCount = 0;
    return 0;
}
