// Vertices and vertex references: vertex records of the primitive's vertex
// layout in a ring, their property calls, assignment and increment through
// the layout's interpolation plan, the rings of references through which
// polygons and edges name vertices, and the generation of vertex normals
// from the polygons' planes (plain averaging, or splitting a vertex where
// the polygons round it meet at a crease).
#include "ge_model.h"

#include <cmath>
#include <vector>

namespace
{

// A normal sum shorter than this has no direction: the normal becomes
// (0, 0, 1).
constexpr double kShortestNormal = 0.001;
constexpr double kPi = 3.14159265358979323846;

double *NormalOf(void *vertex, int32_t at)
{
    return reinterpret_cast<double *>(static_cast<unsigned char *>(vertex) + at);
}

void NormaliseOrUp(double *n)
{
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > kShortestNormal) {
        n[0] /= length;
        n[1] /= length;
        n[2] /= length;
    } else {
        n[0] = n[1] = 0;
        n[2] = 1;
    }
}

template <typename Visit>
LtStatus EveryVertex(LtPrimitive p, Visit visit)
{
    void *first = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    if (!first)
        return 0;
    if (!RlModelStores(p, LI_PROP_VERT_NEXT))
        return visit(first);
    void *next = RlModelLink(p, first, LI_PROP_VERT_NEXT);
    LtStatus status = visit(first);
    for (LtNat32 n = 0; next && next != first && n < 0x7FFFFFFF; ++n) {
        void *vertex = next;
        next = RlModelLink(p, vertex, LI_PROP_VERT_NEXT);
        status |= visit(vertex);
    }
    return status;
}

template <typename Visit>
void EveryPolygon(LtPrimitive p, Visit visit)
{
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    LtNat32 n = 0;
    for (void *polygon = first; polygon && n < 0x7FFFFFFF; ++n) {
        visit(polygon);
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == first)
            break;
    }
}

template <typename Visit>
void EveryNode(RlGenericReference *ring, Visit visit)
{
    if (!ring)
        return;
    RlGenericReference *n = ring->next;
    do {
        visit(n);
        n = n->next;
    } while (n != ring->next);
}

bool PlaneNormal(LtPrimitive p, void *polygon, double normal[3])
{
    double plane[4];
    if (!RlPolygonPlaneRead(p, polygon, plane))
        return false;
    std::memcpy(normal, plane, 3 * sizeof(double));
    return true;
}

LtStatus FromPlane(LtPrimitive p, void *polygon, int32_t at)
{
    double normal[3];
    if (!PlaneNormal(p, polygon, normal))
        return 2;
    return EveryVertex(p, [&](void *v) {
        std::memcpy(NormalOf(v, at), normal, sizeof normal);
        return LtStatus{0};
    });
}

LtStatus PlainAveraging(LtPrimitive p)
{
    const int32_t at = LiContentsFindOffset(p->contents, LI_PROP_VERT_NORMAL);
    for (LtNat32 id : {LI_PROP_POLY_NEXT, LI_PROP_VERT_NEXT, LI_PROP_POLY_PLANE, LI_PROP_POLY_VREFS})
        if (!RlModelStores(p, id))
            return 0;
    if (at < 0)
        return 0;
    EveryVertex(p, [&](void *v) {
        std::memset(NormalOf(v, at), 0, 3 * sizeof(double));
        return LtStatus{0};
    });
    EveryPolygon(p, [&](void *polygon) {
        double normal[3];
        if (!PlaneNormal(p, polygon, normal))
            return;
        EveryNode(RlPolygonRing(p, polygon), [&](RlGenericReference *node) {
            if (!node->data)
                return;
            double *n = NormalOf(node->data, at);
            for (int j = 0; j < 3; ++j)
                n[j] += normal[j];
        });
    });
    return EveryVertex(p, [&](void *v) {
        NormaliseOrUp(NormalOf(v, at));
        return LtStatus{0};
    });
}

// Each corner adds its polygon's normal to its vertex while the vertex's
// running normal stays within the crease angle of it; a corner beyond the
// angle gets a copy of the vertex with the polygon's normal.
LtStatus CreaseByAccumulation(LtPrimitive p, double c)
{
    const int32_t at = LiContentsFindOffset(p->contents, LI_PROP_VERT_NORMAL);
    if (at < 0 || !RlModelStores(p, LI_PROP_POLY_VREFS))
        return 0;
    EveryVertex(p, [&](void *v) {
        std::memset(NormalOf(v, at), 0, 3 * sizeof(double));
        return LtStatus{0};
    });
    LtStatus status = 0;
    std::vector<void *> copies;
    EveryPolygon(p, [&](void *polygon) {
        double normal[3];
        if (!PlaneNormal(p, polygon, normal))
            return;
        EveryNode(RlPolygonRing(p, polygon), [&](RlGenericReference *node) {
            if (!node->data)
                return;
            double *n = NormalOf(node->data, at);
            bool add = n[0] == 0 && n[1] == 0 && n[2] == 0;
            if (!add) {
                NormaliseOrUp(n);
                add = n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2] >= c;
            }
            if (!add) {
                void *copy = RlVertexCopy(p, node->data);
                if (copy) {
                    std::memcpy(NormalOf(copy, at), normal, sizeof normal);
                    node->data = copy;
                    copies.push_back(copy);
                    return;
                }
                status |= 0x20000006;
            }
            for (int j = 0; j < 3; ++j)
                n[j] += normal[j];
        });
    });
    for (void *copy : copies)
        status |= RlVertexRingInsert(p, copy);
    EveryVertex(p, [&](void *v) {
        NormaliseOrUp(NormalOf(v, at));
        return LtStatus{0};
    });
    return status;
}

} // namespace

LtStatus RlVertexCreaseByEdges(LtPrimitive p, double c);

// ---- Vertices ----------------------------------------------------------------------------

void *LiVertexCreate(LtPrimitive p)
{
    RlLayout *l = RlModelLayout(p, kRlVert);
    if (!l)
        return nullptr;
    void *vertex = nullptr;
    RlPrimitiveChanged(p);
    const LtStatus status = RlEntityRecordCreate(p, kRlVert, l, &vertex);
    if (vertex && status == kRlGeomNoMemory) {
        RlModelRecordRelease(p, kRlVert, vertex);
        return nullptr;
    }
    return vertex;
}

LtStatus LiVertexDestroy(LtPrimitive p, void *vertex)
{
    if (!p)
        return 0;
    if (vertex)
        return RlModelRecordRelease(p, kRlVert, vertex);
    const LtStatus status = EveryVertex(p, [&](void *v) { return RlModelRecordRelease(p, kRlVert, v); });
    // The entry's key would name a freed record: it goes with the ring.
    RlModelSetLink(p, p->record, LI_PROP_PRIM_VERTS, nullptr);
    return status;
}

LtStatus LiVertexSetProperty(LtPrimitive p, void *vertex, LtNat32 id, const LtData *value)
{
    if (!p || !vertex)
        return 0;
    return RlModelSetValue(p, kRlVert, &vertex, id, value);
}

LtStatus LiVertexGetProperty(LtPrimitive p, void *vertex, LtNat32 id, LtData *value)
{
    if (!p || !vertex)
        return 0;
    return RlEntityGetProperty(RlModelLayout(p, kRlVert), p, vertex, id, value);
}

LtStatus LiVertexResetProperty(LtPrimitive p, void *vertex, LtNat32 id)
{
    if (!p)
        return 0;
    RlPrimitiveChanged(p);
    if (vertex)
        return RlEntityResetProperty(RlModelLayout(p, kRlVert), p, vertex, id);
    if (id == LI_PROP_VERT_NORMAL)
        return RlVertexNormalsGenerate(p);
    return EveryVertex(p,
                       [&](void *v) { return RlEntityResetProperty(RlModelLayout(p, kRlVert), p, v, id); });
}

// The values are copied byte for byte; the links get keys of dest's own
// naming the same vertices, so destroying either vertex leaves the other's
// links whole.
LtStatus LiVertexAssign(LtPrimitive p, void *dest, void *source)
{
    RlLayout *l = RlModelLayout(p, kRlVert);
    if (!l || !dest || !source || dest == source)
        return 0;
    RlPrimitiveChanged(p);
    void *links[kRlPropertyCapacity] = {};
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (l->entries[index].size && RlModelLinkKind(4 * 256 + index))
            links[index] = RlModelLink(p, source, 4 * 256 + index);
    RlModelDropLinks(p, kRlVert, dest);
    if (unsigned char *covert = RlModelPlace(p, dest, LI_PROP_VERT_COVERT))
        RlGeomKeyRemove(RlGeomKeyAt(covert));
    std::memcpy(dest, source, l->recordSize);
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (l->entries[index].size && RlModelLinkKind(4 * 256 + index)) {
            std::memset(static_cast<unsigned char *>(dest) + l->entries[index].offset, 0, 4);
            if (!RlModelSetLink(p, dest, 4 * 256 + index, links[index]))
                status |= 0x20000006;
        }
    return status;
}

LtStatus LiVertexIncrement(LtPrimitive p, void *vertex, double delta, void *increment)
{
    if (!p || !vertex || !increment || !p->contents || !p->contents->plan)
        return 0;
    RlPrimitiveChanged(p);
    const RlInterpolationPlan *plan = p->contents->plan;
    if (plan->custom) {
        void *copy = RlVertexCopy(p, vertex);
        if (!copy)
            return 0x20000006;
        void *sources[2] = {copy, increment};
        const double weights[2] = {1.0, delta};
        for (LtNat32 i = 0; i < plan->custom; ++i)
            RlPlanCustoms(plan)[i](p, 2, sources, weights, vertex);
        LiVertexDestroy(p, copy);
    }
    for (LtNat32 e = 0; e < plan->linear; ++e) {
        const RlPlanEntry &entry = RlPlanLinear(plan)[e];
        double *d = NormalOf(vertex, entry.offset);
        const double *s = NormalOf(increment, entry.offset);
        for (LtNat32 j = 0; j < entry.count; ++j)
            d[j] += delta * s[j];
    }
    for (LtNat32 e = 0; e < plan->normalise; ++e) {
        const RlPlanEntry &entry = RlPlanNormalise(plan)[e];
        for (LtNat32 v = 0; v < entry.count; ++v)
            NormaliseOrUp(NormalOf(vertex, entry.offset) + 3 * v);
    }
    return 0;
}

LtStatus LiVertexDebug(LtPrimitive, void *)
{
    return 0;
}

void *RlVertexCopy(LtPrimitive p, void *vertex)
{
    void *copy = LiVertexCreate(p);
    if (!copy)
        return nullptr;
    void *covert = RlModelLink(p, vertex, LI_PROP_VERT_COVERT);
    if (LiVertexAssign(p, copy, vertex) & 2) {
        LiVertexDestroy(p, copy);
        return nullptr;
    }
    RlModelSetLink(p, copy, LI_PROP_VERT_NEXT, nullptr);
    if (covert && !RlModelSetLink(p, copy, LI_PROP_VERT_COVERT, covert)) {
        LiVertexDestroy(p, copy);
        return nullptr;
    }
    return copy;
}

LtStatus RlVertexRingInsert(LtPrimitive p, void *vertex)
{
    void *entry = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    if (!entry) {
        // The primitive's first vertex: the ring's entry, linked to itself.
        if (!RlModelStores(p, LI_PROP_PRIM_VERTS) || !RlModelStores(p, LI_PROP_VERT_NEXT))
            return 2;
        if (!RlModelSetLink(p, p->record, LI_PROP_PRIM_VERTS, vertex))
            return 0x20000006;
        return RlModelSetLink(p, vertex, LI_PROP_VERT_NEXT, vertex) ? 0 : 0x20000006;
    }
    void *after = RlModelLink(p, entry, LI_PROP_VERT_NEXT);
    if (!RlModelSetLink(p, vertex, LI_PROP_VERT_NEXT, after ? after : entry) ||
        !RlModelSetLink(p, entry, LI_PROP_VERT_NEXT, vertex))
        return 0x20000006;
    return 0;
}

LtStatus RlVertexNormalsGenerate(LtPrimitive p)
{
    RlPrimitiveChanged(p);
    const LtNat32 type = p->flags & kRlPrimTypeMask;
    const int32_t at = LiContentsFindOffset(p->contents, LI_PROP_VERT_NORMAL);
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    if (type == kRlTypePolygon)
        return first && at >= 0 ? FromPlane(p, first, at) : 0;
    if (type != kRlTypeMesh)
        return 2;
    if (!first)
        return 0;
    if (RlModelNext(p, first, LI_PROP_POLY_NEXT) == first)
        return at >= 0 ? FromPlane(p, first, at) : 0;
    double crease = 80, tolerance = 0;
    LtNat32 flags = 1;
    RlGeomNormalSettings(&crease, &flags, &tolerance);
    const double c = std::cos(crease * kPi / 180);
    if (flags & 4) {
        LtStatus status = RlVertexCreaseByEdges(p, c);
        for (LtNat32 id : {LI_PROP_PRIM_NVERTS, LI_PROP_PRIM_NEDGES, LI_PROP_PRIM_NPOLYS})
            status |= LiPrimitiveResetProperty(p, id);
        return status;
    }
    if (flags & 2)
        return CreaseByAccumulation(p, c);
    return PlainAveraging(p);
}

// Plain averaging is the last stage of splitting through edges.
LtStatus RlVertexNormalsAverage(LtPrimitive p)
{
    RlPrimitiveChanged(p);
    return PlainAveraging(p);
}

// ---- Vertex references ------------------------------------------------------------------

LtReference *LiVertexReferenceCreate(void *vertex)
{
    return reinterpret_cast<LtReference *>(LiGenericReferenceCreate(vertex));
}

LtStatus LiVertexReferenceDestroy(LtPrimitive p, LtReference *ring, LtBoolean destroyVertices)
{
    if (!ring)
        return 0;
    RlPrimitiveChanged(p);
    LtStatus status = 0;
    if (destroyVertices)
        EveryNode(RlRing(ring), [&](RlGenericReference *node) {
            if (node->data)
                status |= LiVertexDestroy(p, node->data);
            node->data = nullptr;
        });
    LiGenericReferenceDestroy(RlRing(ring), nullptr);
    return status;
}

// A ring names no primitive: whichever holds it may have changed.
LtReference *LiVertexReferenceAppend(LtReference *ring, LtReference *ring2)
{
    if (ring && ring2)
        RlGeometryChangedUnowned();
    return reinterpret_cast<LtReference *>(LiGenericReferenceAppend(RlRing(ring), RlRing(ring2)));
}

LtReference *LiVertexReferenceRemove(LtReference *ring, LtReference **node)
{
    if (ring)
        RlGeometryChangedUnowned();
    RlGenericReference *removed = nullptr;
    RlGenericReference *rest = LiGenericReferenceRemove(RlRing(ring), &removed);
    if (node)
        *node = reinterpret_cast<LtReference *>(removed);
    return reinterpret_cast<LtReference *>(rest);
}
