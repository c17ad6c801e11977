// Meshing callbacks: a reference-counted record naming the four operations
// the mesher changes a primitive through — insert a bridge (cut a polygon
// in two along a diagonal), split an edge (make a vertex on it), swap an
// edge (exchange the diagonal of two triangles) and compute a triangle's
// properties — and the module's own operations, the defaults of every
// record.
#include "ge_model.h"
#include "gp_state.h"

#include <new>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x40000012;
constexpr LtNat32 kDestroyed = 0x80000000;
constexpr LtNat32 kFirstCode = 0x160001, kLastCode = 0x160004;
constexpr LtNat32 kCallBacksInfo = 1067;

LtFunc Default(LtNat32 k)
{
    switch (k) {
    case 0:
        return reinterpret_cast<LtFunc>(LiMeshingInsertBridge);
    case 1:
        return reinterpret_cast<LtFunc>(LiMeshingEdgeSplit);
    case 2:
        return reinterpret_cast<LtFunc>(LiMeshingEdgeSwap);
    default:
        return reinterpret_cast<LtFunc>(LiMeshingTriProperties);
    }
}

bool Known(LtNat32 code)
{
    return code >= kFirstCode && code <= kLastCode;
}

// The reference before node in its ring (the ring's handle when node is
// its first corner).
RlGenericReference *Before(RlGenericReference *node)
{
    RlGenericReference *n = node;
    for (size_t guard = 0; n->next != node && guard < (size_t(1) << 26); ++guard)
        n = n->next;
    return n;
}

// Makes the polygon's corners start at node.
bool StartAt(LtPrimitive p, void *polygon, RlGenericReference *node)
{
    return RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, Before(node));
}

} // namespace

_LtMeshingCallBacks *LiMeshingCallBacksCreate()
{
    if (!RlGeometryOperatorsStateGet())
        return nullptr;
    auto *c = new (std::nothrow) _LtMeshingCallBacks{};
    if (!c)
        return nullptr;
    c->references = 1;
    for (LtNat32 k = 0; k < 4; ++k)
        c->calls[k] = Default(k);
    return c;
}

_LtMeshingCallBacks *LiMeshingCallBacksCopy(_LtMeshingCallBacks *source)
{
    if (!source)
        return nullptr;
    auto *c = new (std::nothrow) _LtMeshingCallBacks(*source);
    if (!c)
        return nullptr;
    c->flags &= ~kDestroyed;
    c->references = 1;
    return c;
}

// Atomic: every triangulation holds its refinement's callbacks while it
// runs, and threads triangulate their own primitives side by side.
void RlMeshingCallBacksRelease(_LtMeshingCallBacks *c)
{
    if (c && __atomic_sub_fetch(&c->references, 1, __ATOMIC_ACQ_REL) == 0)
        delete c;
}

void RlMeshingCallBacksRetain(_LtMeshingCallBacks *c)
{
    if (c)
        __atomic_add_fetch(&c->references, 1, __ATOMIC_RELAXED);
}

LtStatus LiMeshingCallBacksDestroy(_LtMeshingCallBacks *c)
{
    if (!c || (c->flags & kDestroyed))
        return kRefused;
    c->flags |= kDestroyed;
    RlMeshingCallBacksRelease(c);
    return 0;
}

LtStatus LiMeshingCallBacksDebug(_LtMeshingCallBacks *c)
{
    if (!c)
        return kRefused;
    LiDiagnosticBegin(0x10000000, kCallBacksInfo, kLiGeometryOperatorsModule);
    LiDiagnosticGenericPtr(c);
    LiDiagnosticNat32(c->flags);
    LiDiagnosticNat32(c->references);
    for (LtNat32 k = 0; k < 3; ++k)
        LiDiagnosticGenericPtr(reinterpret_cast<void *>(c->calls[k]));
    LiDiagnosticString(c->flags & kDestroyed ? "Dead" : "Alive");
    LiDiagnosticEnd();
    return 0;
}

LtStatus LiMeshingCallBacksSetCall(_LtMeshingCallBacks *c, LtNat32 code, LtFunc function)
{
    if (!c || !Known(code))
        return kRefused;
    const LtNat32 k = code - kFirstCode;
    // None stands for the default operation.
    c->calls[k] = function ? function : Default(k);
    c->flags |= 1u << k;
    return 0;
}

LtStatus LiMeshingCallBacksGetCall(_LtMeshingCallBacks *c, LtNat32 code, LtFunc *function)
{
    if (!c || !function || !Known(code))
        return kRefused;
    const LtNat32 k = code - kFirstCode;
    *function = c->calls[k] ? c->calls[k] : Default(k);
    return 0;
}

LtNat32 LiMeshingCallBacksCallState(_LtMeshingCallBacks *c, LtNat32 code)
{
    if (!c || !Known(code))
        return 0;
    return (c->flags & (1u << (code - kFirstCode))) ? 1 : 2;
}

namespace
{
// Whether the last bridge or split of this thread found no memory.
thread_local bool t_outOfMemory = false;
} // namespace

bool RlMeshingCallOutOfMemory()
{
    return t_outOfMemory;
}

void *LiMeshingInsertBridge(LtPrimitive p, void *polygon, LtReference *a, LtReference *b)
{
    RlPrimitiveChanged(p);
    if (!p || !polygon || !a || !b || a == b)
        return nullptr;
    RlGenericReference *ra = RlRing(a), *rb = RlRing(b);
    t_outOfMemory = false;
    void *made = LiPolygonCreate(p);
    if (!made) {
        t_outOfMemory = true;
        return nullptr;
    }
    auto *a2 = RlRing(LiVertexReferenceCreate(ra->data));
    auto *b2 = RlRing(LiVertexReferenceCreate(rb->data));
    if (!a2 || !b2) {
        LiGenericReferenceDestroy(a2, nullptr);
        LiGenericReferenceDestroy(b2, nullptr);
        LiPolygonDestroy(p, made);
        t_outOfMemory = true;
        return nullptr;
    }
    // Resetting the polygon's properties must keep its place in the ring.
    void *next = RlModelStores(p, LI_PROP_POLY_NEXT) ? RlModelNext(p, polygon, LI_PROP_POLY_NEXT) : nullptr;
    // a -> b' -> (b's old next) ... -> a, and b -> a' -> (a's old next) ... -> b.
    a2->next = ra->next;
    b2->next = rb->next;
    ra->next = b2;
    rb->next = a2;
    const bool linked = StartAt(p, polygon, ra) && StartAt(p, made, rb);
    if (!linked || LiPolygonResetProperty(p, polygon, 0) || LiPolygonResetProperty(p, made, 0)) {
        // The cut is taken back: the one ring again, without the copies.
        ra->next = b2->next;
        rb->next = a2->next;
        a2->next = a2;
        b2->next = b2;
        LiGenericReferenceDestroy(a2, nullptr);
        LiGenericReferenceDestroy(b2, nullptr);
        StartAt(p, polygon, ra);
        RlModelSetLink(p, made, LI_PROP_POLY_VREFS, nullptr);
        LiPolygonDestroy(p, made);
        return nullptr;
    }
    if (next)
        RlModelSetLink(p, polygon, LI_PROP_POLY_NEXT, next);
    if (RlPolygonRingInsert(p, made, polygon)) {
        LiPolygonDestroy(p, made);
        return nullptr;
    }
    return made;
}

void *LiMeshingEdgeSplit(LtPrimitive p, void *polygon, LtReference *r, void *otherPolygon, LtReference *link,
                         double t)
{
    if (!p || !polygon || !r || !(t >= 0.0001) || !(t <= 0.9999))
        return nullptr;
    RlPrimitiveChanged(p);
    RlGenericReference *node = RlRing(r);
    void *ends[2] = {node->data, node->next->data};
    const double weights[2] = {1 - t, t};
    t_outOfMemory = false;
    void *vertex = LiVertexCreate(p);
    if (!vertex) {
        t_outOfMemory = true;
        return nullptr;
    }
    if (!ends[0] || !ends[1] || LiVertexInterpolate(p, nullptr, 2, ends, weights, vertex)) {
        LiVertexDestroy(p, vertex);
        return nullptr;
    }
    auto *first = RlRing(LiVertexReferenceCreate(vertex));
    auto *second = otherPolygon && link ? RlRing(LiVertexReferenceCreate(vertex)) : nullptr;
    if (!first || (otherPolygon && link && !second)) {
        LiGenericReferenceDestroy(first, nullptr);
        LiVertexDestroy(p, vertex);
        t_outOfMemory = true;
        return nullptr;
    }
    // In the vertex order right after the edge's first vertex.
    if (RlModelStores(p, LI_PROP_VERT_NEXT)) {
        void *after = RlModelNext(p, ends[0], LI_PROP_VERT_NEXT);
        RlModelSetLink(p, vertex, LI_PROP_VERT_NEXT, after ? after : ends[0]);
        RlModelSetLink(p, ends[0], LI_PROP_VERT_NEXT, vertex);
    }
    first->next = node->next;
    node->next = first;
    if (second) {
        RlGenericReference *at = RlRing(link);
        second->next = at->next;
        at->next = second;
    }
    return vertex;
}

LtStatus LiMeshingEdgeSwap(LtPrimitive p, void *polygon1, LtReference *r1, void *polygon2, LtReference *r2)
{
    RlPrimitiveChanged(p);
    if (!p || !polygon1 || !r1 || !polygon2 || !r2)
        return kRefused;
    RlGenericReference *a = RlRing(r1), *s1 = a->next, *t1 = s1->next;
    RlGenericReference *b = RlRing(r2), *s2 = b->next, *t2 = s2->next;
    if (t1->next != a || t2->next != b)
        return kRefused;
    void *next1 = RlModelNext(p, polygon1, LI_PROP_POLY_NEXT),
         *next2 = RlModelNext(p, polygon2, LI_PROP_POLY_NEXT);
    b->data = t2->data;
    a->data = t1->data;
    t2->next = a;
    a->next = s2;
    t1->next = b;
    b->next = s1;
    // (t1, r2, s1) and (t2, r1, s2).
    StartAt(p, polygon1, t1);
    StartAt(p, polygon2, t2);
    LtStatus status = LiPolygonResetProperty(p, polygon1, 0);
    if (status)
        return status;
    status = LiPolygonResetProperty(p, polygon2, 0);
    if (status)
        return status;
    if (RlModelStores(p, LI_PROP_POLY_NEXT)) {
        RlModelSetLink(p, polygon1, LI_PROP_POLY_NEXT, next1);
        RlModelSetLink(p, polygon2, LI_PROP_POLY_NEXT, next2);
    }
    return status;
}

LtStatus LiMeshingTriProperties(LtPrimitive p, void *polygon)
{
    RlPrimitiveChanged(p);
    return LiPolygonResetProperty(p, polygon, 0);
}
