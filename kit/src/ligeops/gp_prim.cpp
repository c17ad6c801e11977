// The triangulation of polygonal primitives in place: every polygon of more
// than three corners is projected into its plane, cut into triangles by the
// loop triangulator and replaced, at its place in the polygon ring, by
// copies of itself holding one triangle each. A polygon the triangulator
// cannot cut (a clockwise or self-crossing ring) stays as it was, so that
// what draws polygons still draws it, and its status is reported.
#include "ge_model.h"
#include "gp_loop.h"
#include "gp_meshing.h"
#include "gp_state.h"

#include <cmath>
#include <new>
#include <vector>

namespace
{

constexpr LtStatus kPolygonFailed = 0x40000002, kNoMemory = 0x40000006;

// The corners of a polygon in ring order, at most limit of them.
std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> corners;
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return corners;
    RlGenericReference *node = ring->next;
    do {
        corners.push_back(node->data);
        node = node->next;
    } while (node && node != ring->next && corners.size() < (size_t(1) << 24));
    return corners;
}

const double *World(LtPrimitive p, void *vertex)
{
    return vertex ? RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD) : nullptr;
}

// Drops every corner whose position repeats its predecessor's (within
// 1e-15 on each axis), the last against the first as well.
std::vector<void *> WithoutRepeats(LtPrimitive p, const std::vector<void *> &corners)
{
    std::vector<void *> out;
    auto same = [&](void *a, void *b) {
        const double *u = World(p, a), *v = World(p, b);
        if (!u || !v)
            return a == b;
        return std::fabs(u[0] - v[0]) <= 1e-15 && std::fabs(u[1] - v[1]) <= 1e-15 &&
               std::fabs(u[2] - v[2]) <= 1e-15;
    };
    for (void *c : corners)
        if (out.empty() || !same(out.back(), c))
            out.push_back(c);
    while (out.size() > 1 && same(out.back(), out.front()))
        out.pop_back();
    return out;
}

// The polygon's normal: its plane when it has one, else the corners'
// Newell sum.
void Normal(LtPrimitive p, void *polygon, const std::vector<void *> &corners, double n[3])
{
    double plane[4] = {};
    if (RlPolygonPlaneRead(p, polygon, plane) && (plane[0] != 0 || plane[1] != 0 || plane[2] != 0)) {
        n[0] = plane[0], n[1] = plane[1], n[2] = plane[2];
        return;
    }
    n[0] = n[1] = n[2] = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const double *a = World(p, corners[i]), *b = World(p, corners[(i + 1) % corners.size()]);
        if (!a || !b)
            continue;
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
}

void CrossProduct(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

struct Emitted
{
    std::vector<void *> corners; // three per triangle
    bool failed = false;
};

thread_local Emitted *t_emitted = nullptr;

void Collect(void *a, void *b, void *c)
{
    Emitted *e = t_emitted;
    if (!e)
        return;
    if (!a || !b || !c) {
        e->failed = true;
        return;
    }
    try {
        e->corners.insert(e->corners.end(), {a, b, c});
    } catch (const std::bad_alloc &) {
        e->failed = true;
    }
}

} // namespace

void RlPlaneAxes(const double n[3], double u[3], double v[3])
{
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    double e[3] = {0, 0, 0};
    if ((az <= ay && ay <= ax) || (ax < ay && az <= ax))
        e[2] = 1;
    else if (ay <= ax && az > ay)
        e[1] = 1;
    else
        e[0] = 1;
    CrossProduct(n, e, u);
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int i = 0; i < 3; ++i)
        u[i] = length > 0 ? u[i] / length : 0;
    CrossProduct(n, u, v);
}

namespace
{

// Triangulates one polygon's corners; the triangles' corners in out.
LtStatus TriangulateCorners(LtPrimitive p, void *polygon, const std::vector<void *> &corners, Emitted &out)
{
    double n[3], u[3], v[3];
    Normal(p, polygon, corners, n);
    RlPlaneAxes(n, u, v);
    const double *origin = World(p, corners[0]);
    if (!origin)
        return kPolygonFailed;
    std::vector<_LtSegment> segments;
    try {
        segments.resize(corners.size());
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (size_t i = 0; i < corners.size(); ++i) {
        const double *w = World(p, corners[i]);
        if (!w)
            return kPolygonFailed;
        const double d[3] = {w[0] - origin[0], w[1] - origin[1], w[2] - origin[2]};
        segments[i].x = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
        segments[i].y = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
        segments[i].data = corners[i];
        segments[i].next = &segments[(i + 1) % segments.size()];
    }
    _LtSegmentLoop loop{0x801, &segments.front(), &segments.back(), nullptr};
    t_emitted = &out;
    const LtStatus status = RlSegmentLoopTriangulate(&loop, Collect, nullptr, 0);
    t_emitted = nullptr;
    if (status)
        return status;
    if (out.failed)
        return 16;
    // A loop that ends without covering its polygon (no ear is left) keeps
    // the polygon whole.
    if (out.corners.size() / 3 + 2 < corners.size())
        return kPolygonFailed;
    return 0;
}

LtReference *Ring(const void *const *corners)
{
    LtReference *ring = nullptr;
    for (int i = 0; i < 3; ++i) {
        LtReference *r = LiVertexReferenceCreate(const_cast<void *>(corners[i]));
        if (!r) {
            if (ring)
                LiVertexReferenceDestroy(nullptr, ring, 0);
            return nullptr;
        }
        ring = LiVertexReferenceAppend(ring, r);
    }
    return ring;
}

// Relinks the primitive's polygon ring in the order given.
void Relink(LtPrimitive p, const std::vector<void *> &polygons)
{
    RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygons.empty() ? nullptr : polygons.front());
    if (!RlModelStores(p, LI_PROP_POLY_NEXT))
        return;
    for (size_t i = 0; i < polygons.size(); ++i)
        RlModelSetLink(p, polygons[i], LI_PROP_POLY_NEXT, polygons[(i + 1) % polygons.size()]);
}

} // namespace

LtStatus RlPolygonsTriangulate(LtPrimitive p, RlTriangleSources *sources)
{
    // The triangles of a polygon need a polygon ring to stand in: a
    // primitive whose contents hold a single polygon gains the next link.
    if (!RlModelStores(p, LI_PROP_POLY_NEXT)) {
        const LtNat32 next = LI_PROP_POLY_NEXT;
        LtContents wider = LiContentsUnion(LiPrimitiveGetContents(p), 1, &next);
        if (!wider || LiPrimitiveSetContents(p, wider) != 0 || !RlModelStores(p, LI_PROP_POLY_NEXT))
            return kNoMemory;
        void *only = RlModelFirst(p, LI_PROP_PRIM_POLYS);
        if (only)
            RlModelSetLink(p, only, LI_PROP_POLY_NEXT, only);
    }
    std::vector<void *> before, after;
    try {
        for (void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS), *entry = polygon; polygon;) {
            before.push_back(polygon);
            polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
            if (polygon == entry || before.size() >= (size_t(1) << 26))
                break;
        }
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    LtStatus result = 0;
    bool changed = false;
    std::vector<void *> retired;
    // Where each polygon's successors start in the new ring, for the
    // source index of every new ring member.
    std::vector<size_t> starts;
    try {
        starts.reserve(before.size() + 1);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (void *polygon : before) {
        starts.push_back(after.size());
        const std::vector<void *> all = Corners(p, polygon);
        const std::vector<void *> corners = WithoutRepeats(p, all);
        if (corners.size() < 3) {
            result |= kPolygonFailed;
            after.push_back(polygon);
            continue;
        }
        if (corners.size() == 3) {
            if (all.size() != 3) {
                LtReference *ring = Ring(corners.data());
                if (!ring) {
                    result |= kNoMemory;
                } else {
                    LiVertexReferenceDestroy(p, reinterpret_cast<LtReference *>(RlPolygonRing(p, polygon)),
                                             0);
                    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
                }
            }
            after.push_back(polygon);
            continue;
        }
        Emitted emitted;
        LtStatus status = TriangulateCorners(p, polygon, corners, emitted);
        std::vector<void *> made;
        for (size_t t = 0; !status && t + 2 < emitted.corners.size(); t += 3) {
            void *triangle = LiPolygonCopy(p, polygon);
            LtReference *ring = triangle ? Ring(&emitted.corners[t]) : nullptr;
            if (!ring) {
                // Out of memory: the polygon stays whole, and the caller
                // is told why.
                if (triangle)
                    LiPolygonDestroy(p, triangle);
                status = kNoMemory;
                break;
            }
            RlModelSetLink(p, triangle, LI_PROP_POLY_VREFS, ring);
            made.push_back(triangle);
        }
        if (status) {
            // The polygon stays whole; the triangles made for it go.
            for (void *triangle : made) {
                LiVertexReferenceDestroy(p, reinterpret_cast<LtReference *>(RlPolygonRing(p, triangle)), 0);
                RlModelSetLink(p, triangle, LI_PROP_POLY_VREFS, nullptr);
                LiPolygonDestroy(p, triangle);
            }
            result |= status;
            after.push_back(polygon);
            continue;
        }
        after.insert(after.end(), made.begin(), made.end());
        retired.push_back(polygon);
        changed = true;
    }
    if (changed) {
        Relink(p, after);
        for (void *polygon : retired)
            LiPolygonDestroy(p, polygon);
    }
    if (sources) {
        try {
            starts.push_back(after.size());
            sources->polygons = after;
            sources->sources.assign(after.size(), 0);
            for (size_t i = 0; i + 1 < starts.size(); ++i)
                for (size_t j = starts[i]; j < starts[i + 1]; ++j)
                    sources->sources[j] = LtNat32(i);
        } catch (const std::bad_alloc &) {
            return result | kNoMemory;
        }
    }
    return result;
}
