// Polygons: the faces of a primitive, records of the polygon layout linked
// in a ring, each naming its corners through a ring of vertex references.
// The hooks of the built-in polygon properties compute the cached values
// (corner count, plane, area, its square root, the spread of the vertex
// normals) and free the rings a polygon owns.
#include "ge_model.h"

#include <cmath>
#include <vector>

namespace
{

// Get answers for properties the layout does not store, one set per thread.
struct Scratch
{
    LtNat32 count;
    LtNat32 key;
    double area, sqrtArea, angle;
    double plane[4];
};
thread_local Scratch t_scratch;

// The answer of a link property the layout does not store is a key of the
// thread's own; the previous one is removed, so reads leave no keys behind.
LtStatus KeyAnswer(LtData *out, void *object, LtNat32 kind)
{
    if (!out)
        return kRlGeomRefused;
    if (t_scratch.key)
        RlGeomKeyRemove(t_scratch.key);
    t_scratch.key = object ? RlGeomKeyAdd(object, kind) : 0;
    out->type = 11;
    out->value.ptr = &t_scratch.key;
    return 0;
}

LtStatus Doubles(LtData *out, double *place)
{
    if (!out)
        return kRlGeomRefused;
    out->type = 14;
    out->value.ptr = place;
    return 0;
}

// The owning primitive: the one given, else the one the record's first
// word names.
LtPrimitive Owner(LtPrimitive p, void *polygon)
{
    if (p || !polygon)
        return p;
    return static_cast<LtPrimitive>(RlGeomKeyObjectAt(polygon, kRlKeyPrimitive));
}

// The world positions of the polygon's corners in ring order.
bool Corners(LtPrimitive p, void *polygon, std::vector<const double *> &points)
{
    points.clear();
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    const int32_t world = LiContentsFindOffset(p->contents, LI_PROP_VERT_WORLD);
    if (!ring || world < 0)
        return false;
    RlGenericReference *n = ring->next;
    do {
        if (!n->data)
            return false;
        points.push_back(reinterpret_cast<const double *>(static_cast<unsigned char *>(n->data) + world));
        n = n->next;
    } while (n != ring->next);
    return true;
}

LtStatus PlaneOf(LtPrimitive p, void *polygon, double plane[4])
{
    std::vector<const double *> corners;
    if (!Corners(p, polygon, corners) || corners.empty())
        return 2;
    std::vector<double> flat(corners.size() * 3);
    for (size_t i = 0; i < corners.size(); ++i)
        std::memcpy(&flat[3 * i], corners[i], 3 * sizeof(double));
    return RlPlaneOfRing(reinterpret_cast<const double(*)[3]>(flat.data()), corners.size(),
                         RlGeomPlaneTolerance(), plane);
}

double AreaOf(LtPrimitive p, void *polygon)
{
    std::vector<const double *> c;
    double plane[4];
    if (!Corners(p, polygon, c) || c.empty() || !RlPolygonPlaneRead(p, polygon, plane))
        return 0;
    // Newell's sum of cross products is twice the area vector.
    double s[3] = {};
    for (size_t i = 0; i < c.size(); ++i) {
        const double *a = c[i], *b = c[(i + 1) % c.size()];
        s[0] += a[1] * b[2] - a[2] * b[1];
        s[1] += a[2] * b[0] - a[0] * b[2];
        s[2] += a[0] * b[1] - a[1] * b[0];
    }
    return 0.5 * (s[0] * plane[0] + s[1] * plane[1] + s[2] * plane[2]);
}

double SqrtAreaOf(LtPrimitive p, void *polygon)
{
    LtData value{};
    if (LiPolygonGetProperty(p, polygon, LI_PROP_POLY_AREA, &value) != 0 || !value.value.ptr)
        return 0;
    return std::sqrt(*static_cast<const double *>(value.value.ptr));
}

double AngleOf(LtPrimitive p, void *polygon)
{
    const int32_t normal = LiContentsFindOffset(p->contents, LI_PROP_VERT_NORMAL);
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    double plane[4];
    if (normal < 0 || !ring || !RlPolygonPlaneRead(p, polygon, plane))
        return 0;
    double m = 1;
    RlGenericReference *n = ring->next;
    do {
        if (!n->data)
            return 0;
        const auto *v = reinterpret_cast<const double *>(static_cast<unsigned char *>(n->data) + normal);
        const double c = std::fabs(v[0] * plane[0] + v[1] * plane[1] + v[2] * plane[2]);
        m = c <= m ? c : m;
        n = n->next;
    } while (n != ring->next);
    return 2 * std::acos(m);
}

// ---- Hooks ----------------------------------------------------------------------------

LtStatus PrimInit(LtPrimitive p, void *polygon)
{
    unsigned char *place = RlModelPlace(p, polygon, LI_PROP_POLY_PRIM);
    if (!place)
        return 0;
    std::memset(place, 0, 8);
    return RlGeomKeyStore(place, p, kRlKeyPrimitive) ? 0 : kRlGeomNoMemory;
}

LtStatus PrimGet(LtPrimitive p, void *polygon, LtData *out)
{
    return KeyAnswer(out, Owner(p, polygon), kRlKeyPrimitive);
}

LtStatus RingDestroy(LtPrimitive p, void *polygon)
{
    auto *ring = static_cast<RlGenericReference *>(RlModelLink(p, polygon, LI_PROP_POLY_VREFS));
    if (!ring)
        return 0;
    // A clip ring that is this ring is freed here, once: its link goes
    // first, so the clip ring's hook finds none.
    if (RlModelLink(p, polygon, LI_PROP_POLY_VREFSCLIP) == ring)
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, nullptr);
    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, nullptr);
    LiGenericReferenceDestroy(ring, nullptr);
    return 0;
}

// A clip ring that is the polygon's own ring is freed by that ring's hook.
// Otherwise its nodes go, and with each node the vertex that is only the
// clip ring's (outside the primitive's vertex ring: no next link).
LtStatus ClipDestroy(LtPrimitive p, void *polygon)
{
    auto *clip = static_cast<RlGenericReference *>(RlModelLink(p, polygon, LI_PROP_POLY_VREFSCLIP));
    if (!clip)
        return 0;
    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, nullptr);
    if (clip == RlModelLink(p, polygon, LI_PROP_POLY_VREFS))
        return 0;
    if (!RlModelStores(p, LI_PROP_VERT_NEXT)) {
        LiGenericReferenceDestroy(clip, nullptr);
        return 0;
    }
    LtStatus status = 0;
    for (RlGenericReference *rest = clip; rest;) {
        RlGenericReference *node = nullptr;
        rest = LiGenericReferenceRemove(rest, &node);
        void *vertex = node->data;
        if (vertex && !RlGeomKeyAt(RlModelPlace(p, vertex, LI_PROP_VERT_NEXT)))
            status |= LiVertexDestroy(p, vertex);
        LiGenericReferenceDestroy(node, nullptr);
    }
    return status;
}

LtStatus ClipCopy(LtPrimitive, void *, LtPrimitive target, void *polygon)
{
    if (unsigned char *place = RlModelPlace(target, polygon, LI_PROP_POLY_VREFSCLIP))
        std::memset(place, 0, 4);
    return 0;
}

LtStatus NextInit(LtPrimitive p, void *polygon)
{
    return RlModelSetLink(p, polygon, LI_PROP_POLY_NEXT, polygon) ? 0 : kRlGeomNoMemory;
}

LtStatus PrevInit(LtPrimitive p, void *polygon)
{
    return RlModelSetLink(p, polygon, LI_PROP_POLY_PREV, polygon) ? 0 : kRlGeomNoMemory;
}

LtStatus SelfGet(LtPrimitive, void *polygon, LtData *out)
{
    return KeyAnswer(out, polygon, kRlKeyPolygon);
}

LtStatus NVertsInit(LtPrimitive p, void *polygon)
{
    if (unsigned char *place = RlModelPlace(p, polygon, LI_PROP_POLY_NVERTS)) {
        const LtNat32 n = RlRingCount(RlPolygonRing(p, polygon));
        std::memcpy(place, &n, sizeof n);
    }
    return 0;
}

LtStatus NVertsGet(LtPrimitive p, void *polygon, LtData *out)
{
    if (!out)
        return kRlGeomRefused;
    t_scratch.count = RlRingCount(RlPolygonRing(Owner(p, polygon), polygon));
    out->type = 13;
    out->value.ptr = &t_scratch.count;
    return 0;
}

LtStatus PlaneInit(LtPrimitive p, void *polygon)
{
    double *place = RlModelDoubles(p, polygon, LI_PROP_POLY_PLANE);
    return place ? PlaneOf(p, polygon, place) : 0;
}

LtStatus PlaneGet(LtPrimitive p, void *polygon, LtData *out)
{
    p = Owner(p, polygon);
    std::memset(t_scratch.plane, 0, sizeof t_scratch.plane);
    if (p)
        PlaneOf(p, polygon, t_scratch.plane);
    return Doubles(out, t_scratch.plane);
}

LtStatus AreaInit(LtPrimitive p, void *polygon)
{
    if (double *place = RlModelDoubles(p, polygon, LI_PROP_POLY_AREA))
        *place = AreaOf(p, polygon);
    return 0;
}

LtStatus AreaGet(LtPrimitive p, void *polygon, LtData *out)
{
    p = Owner(p, polygon);
    t_scratch.area = p ? AreaOf(p, polygon) : 0;
    return Doubles(out, &t_scratch.area);
}

LtStatus SqrtAreaInit(LtPrimitive p, void *polygon)
{
    if (double *place = RlModelDoubles(p, polygon, LI_PROP_POLY_SQRTAREA))
        *place = SqrtAreaOf(p, polygon);
    return 0;
}

LtStatus SqrtAreaGet(LtPrimitive p, void *polygon, LtData *out)
{
    p = Owner(p, polygon);
    t_scratch.sqrtArea = p ? SqrtAreaOf(p, polygon) : 0;
    return Doubles(out, &t_scratch.sqrtArea);
}

LtStatus AngleInit(LtPrimitive p, void *polygon)
{
    if (double *place = RlModelDoubles(p, polygon, LI_PROP_POLY_ANGLE))
        *place = AngleOf(p, polygon);
    return 0;
}

LtStatus AngleGet(LtPrimitive p, void *polygon, LtData *out)
{
    p = Owner(p, polygon);
    t_scratch.angle = p ? AngleOf(p, polygon) : 0;
    return Doubles(out, &t_scratch.angle);
}

LtStatus EdgesInit(LtPrimitive p, void *polygon)
{
    if (unsigned char *place = RlModelPlace(p, polygon, LI_PROP_POLY_EDGES))
        std::memset(place, 0, 4);
    return 0;
}

LtStatus NullGet(LtPrimitive, void *, LtData *out)
{
    return KeyAnswer(out, nullptr, kRlKeyEdge);
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Visits every polygon of the ring (the entry alone without next links);
// the successor is read before the visit, which may destroy the polygon.
template <typename Visit>
LtStatus EveryPolygon(LtPrimitive p, Visit visit)
{
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    if (!first)
        return 0;
    if (!RlModelStores(p, LI_PROP_POLY_NEXT))
        return visit(first);
    void *next = RlModelLink(p, first, LI_PROP_POLY_NEXT);
    LtStatus status = visit(first);
    // A ring longer than every polygon a pool could hold is damaged.
    for (LtNat32 n = 0; next && next != first && n < 0x7FFFFFFF; ++n) {
        void *polygon = next;
        next = RlModelLink(p, polygon, LI_PROP_POLY_NEXT);
        status |= visit(polygon);
    }
    return status;
}

} // namespace

RlGenericReference *RlPolygonRing(LtPrimitive p, void *polygon)
{
    return static_cast<RlGenericReference *>(RlModelLink(p, polygon, LI_PROP_POLY_VREFS));
}

bool RlPolygonPlaneRead(LtPrimitive p, void *polygon, double plane[4])
{
    LtData value{};
    if (LiPolygonGetProperty(p, polygon, LI_PROP_POLY_PLANE, &value) & 2 || !value.value.ptr)
        return false;
    std::memcpy(plane, value.value.ptr, 4 * sizeof(double));
    return true;
}

LtStatus RlPolygonHooksSet()
{
    struct Row
    {
        LtNat32 id;
        LtFunc init, get, destroy, copy;
    };
    const Row rows[] = {
        {LI_PROP_POLY_PRIM, Fn(PrimInit), Fn(PrimGet), nullptr, nullptr},
        {LI_PROP_POLY_VREFS, nullptr, nullptr, Fn(RingDestroy), nullptr},
        {LI_PROP_POLY_VREFSCLIP, nullptr, nullptr, Fn(ClipDestroy), Fn(ClipCopy)},
        {LI_PROP_POLY_NEXT, Fn(NextInit), Fn(SelfGet), nullptr, nullptr},
        {LI_PROP_POLY_NVERTS, Fn(NVertsInit), Fn(NVertsGet), nullptr, nullptr},
        {LI_PROP_POLY_PLANE, Fn(PlaneInit), Fn(PlaneGet), nullptr, nullptr},
        {LI_PROP_POLY_PREV, Fn(PrevInit), Fn(SelfGet), nullptr, nullptr},
        {LI_PROP_POLY_AREA, Fn(AreaInit), Fn(AreaGet), nullptr, nullptr},
        {LI_PROP_POLY_EDGES, Fn(EdgesInit), Fn(NullGet), nullptr, nullptr},
        {LI_PROP_POLY_SQRTAREA, Fn(SqrtAreaInit), Fn(SqrtAreaGet), nullptr, nullptr},
        {LI_PROP_POLY_ANGLE, Fn(AngleInit), Fn(AngleGet), nullptr, nullptr},
    };
    LtStatus status = 0;
    for (const Row &r : rows) {
        if (r.init)
            status |= LiPropertySetCallBack(r.id, 2, r.init);
        if (r.get)
            status |= LiPropertySetCallBack(r.id, 4, r.get);
        if (r.destroy)
            status |= LiPropertySetCallBack(r.id, 5, r.destroy);
        if (r.copy)
            status |= LiPropertySetCallBack(r.id, 1, r.copy);
    }
    return status;
}

void *LiPolygonCreate(LtPrimitive p)
{
    RlLayout *l = RlModelLayout(p, kRlPoly);
    if (!l)
        return nullptr;
    void *polygon = nullptr;
    RlPrimitiveChanged(p);
    const LtStatus status = RlEntityRecordCreate(p, kRlPoly, l, &polygon);
    if (polygon && status == kRlGeomNoMemory) {
        RlModelRecordRelease(p, kRlPoly, polygon);
        return nullptr;
    }
    return polygon;
}

LtStatus RlPolygonRingInsert(LtPrimitive p, void *polygon, void *after)
{
    void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    if (!entry) {
        // The primitive's first polygon: the ring's entry, linked to itself
        // where the layout has next links.
        if (!RlModelStores(p, LI_PROP_PRIM_POLYS))
            return 2;
        if (!RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon))
            return 0x20000006;
        if (!RlModelStores(p, LI_PROP_POLY_NEXT))
            return 0;
        return RlModelSetLink(p, polygon, LI_PROP_POLY_NEXT, polygon) ? 0 : 0x20000006;
    }
    if (!RlModelStores(p, LI_PROP_POLY_NEXT))
        return 2;
    if (!after)
        after = entry;
    void *next = RlModelLink(p, after, LI_PROP_POLY_NEXT);
    if (!RlModelSetLink(p, polygon, LI_PROP_POLY_NEXT, next ? next : entry) ||
        !RlModelSetLink(p, after, LI_PROP_POLY_NEXT, polygon))
        return 0x20000006;
    return 0;
}

LtStatus LiPolygonDestroy(LtPrimitive p, void *polygon)
{
    if (!p)
        return 0;
    if (polygon)
        return RlModelRecordRelease(p, kRlPoly, polygon);
    const LtStatus status =
        EveryPolygon(p, [&](void *each) { return RlModelRecordRelease(p, kRlPoly, each); });
    // The entry's key would name a freed record: it goes with the ring.
    RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, nullptr);
    return status;
}

LtStatus LiPolygonSetProperty(LtPrimitive p, void *polygon, LtNat32 id, const LtData *value)
{
    if (!p || !polygon)
        return 0;
    return RlModelSetValue(p, kRlPoly, &polygon, id, value);
}

LtStatus LiPolygonGetProperty(LtPrimitive p, void *polygon, LtNat32 id, LtData *value)
{
    if (!polygon)
        return 0;
    p = Owner(p, polygon);
    if (!p)
        return 0;
    return RlEntityGetProperty(RlModelLayout(p, kRlPoly), p, polygon, id, value);
}

LtStatus LiPolygonResetProperty(LtPrimitive p, void *polygon, LtNat32 id)
{
    if (!p)
        return 0;
    RlPrimitiveChanged(p);
    if (polygon)
        return RlEntityResetProperty(RlModelLayout(p, kRlPoly), p, polygon, id);
    return EveryPolygon(
        p, [&](void *each) { return RlEntityResetProperty(RlModelLayout(p, kRlPoly), p, each, id); });
}

LtStatus LiPolygonDebug(LtPrimitive, void *)
{
    return 0;
}
