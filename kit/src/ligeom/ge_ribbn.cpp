// Two expansion steps of polygonal primitives and polylines. Polyline
// ribbons: a polyline with a line width in pixels becomes a mesh of thin
// quadrilaterals, one per segment, laid out on the screen of the current view
// so the line keeps its width whatever its distance from the eye.
// Transformed copies: a primitive that carries (or is given) a transform is
// replaced by a copy whose positions and normals are already placed, its
// polygons turned round when the transform mirrors and that is asked for.
#include "ge_model.h"
#include "ligeom.h"

#include <cmath>
#include <cstring>
#include <vector>

struct _LtTransform;

// The neighbours the ribbon uses: the expansion record (a part of the
// geometry module built beside this file) and the transforms module.
LI_EXPORT LtStatus LiPrimitiveExpandUpdate(LtPrimitive source, LtPrimitive result, LtNat32 made);
LI_EXPORT LtStatus LiTransformDoublePoint(double out[3], const double point[3], _LtTransform *transform);
LI_EXPORT LtStatus LiTransformDoubleNormal(double out[3], const double point[3], const double normal[3],
                                           _LtTransform *transform);
LI_EXPORT LtNat32 LiTransformGetType(_LtTransform *transform);
LI_EXPORT _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, _LtTransform *transform);
LI_EXPORT LtPrimitive LiPrimitiveCopy(LtPrimitive source, LtContents contents);

namespace
{

constexpr LtNat32 kViewImageSize = 12, kViewEye = 4, kViewDirection = 19;
constexpr LtNat32 kRlPrimTransformed = 0x200;
constexpr LtNat32 kExpandRibbons = 2, kExpandParent = 0x20, kExpandEdges = 0x10000;
constexpr LtStatus kNoMemory = 0x20000006;
constexpr double kSmallestW = 0.00001, kShortest = 0.00001;
// Half the width plus a margin, and the extra half width of a diagonal.
constexpr double kHalfWidth = 0.50005, kDiagonal = 0.207;
// Smallest |cos| between a segment plane and the view direction for corners
// to be laid onto the plane.
constexpr double kFacing = 0.3;

void *ObjectOf(LtPrimitive p, LtNat32 id)
{
    const unsigned char *place = RlModelPlace(p, p->record, id);
    return place ? RlGeomKeyObjectAt(place, RlModelKeyKind(id)) : nullptr;
}

_LtTransform *TransformOf(LtPrimitive p)
{
    return LiPrimitiveGetTransform(p);
}

// The view parameter's doubles, or none.
const double *ViewDoubles(LtNat32 parameter)
{
    LtData value{};
    if (LiViewParamGet(parameter, &value) != 0)
        return nullptr;
    return static_cast<const double *>(value.value.ptr);
}

struct Plane
{
    double n[4];
    bool usable;
};

// The kit lays corners on a segment plane only when its normal has a
// positive component; other planes keep the corners' own world points.
bool UsablePlane(const double n[4])
{
    return std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]) && std::isfinite(n[3]) &&
           (n[0] > 0 || n[1] > 0 || n[2] > 0);
}

struct Segment
{
    void *start, *end;
    void *polygon; // whose plane stands for the segment's without normals
};

class Ribbon
{
public:
    Ribbon(LtPrimitive line, LtPrimitive ribbon, double width) : line_(line), ribbon_(ribbon), width_(width)
    {}

    // The line's vertices in their transformed world places and on the
    // screen; false when the view gives no image size.
    bool Project(_LtTransform *transform);
    // Adds the quadrilateral of a segment (nothing for one that is too short
    // on the screen); 0x20000006 when a record cannot be had.
    LtStatus Add(const Segment &s);
    LtNat32 Quads() const { return quads_; }

private:
    struct End
    {
        double world[3], normal[3], screen[4];
        bool hasNormal;
    };
    const End *EndOf(void *vertex) const;
    Plane PlaneOf(const Segment &s, const End &a, const End &b) const;
    void *Corner(const double screen[4], const Plane &plane);
    LtStatus Link(void *polygon, RlGenericReference *ring);

    LtPrimitive line_, ribbon_;
    std::vector<void *> vertices_;
    std::vector<End> ends_;
    double width_, hx_ = 0, hy_ = 0;
    const double *eye_ = nullptr, *direction_ = nullptr;
    void *lastVertex_ = nullptr, *lastPolygon_ = nullptr;
    LtNat32 quads_ = 0;
};

bool Ribbon::Project(_LtTransform *transform)
{
    LtData size{};
    if (LiViewParamGet(kViewImageSize, &size) != 0 || !size.value.ptr)
        return false;
    const LtNat32 *pixels = static_cast<const LtNat32 *>(size.value.ptr);
    if (!pixels[0] || !pixels[1])
        return false;
    hx_ = 1.0 / pixels[0];
    hy_ = 1.0 / pixels[1];
    eye_ = ViewDoubles(kViewEye);
    direction_ = ViewDoubles(kViewDirection);
    const bool normals = RlModelStores(line_, LI_PROP_VERT_NORMAL);
    const LtNat32 count = RlModelRingCount(line_, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    void *v = RlModelFirst(line_, LI_PROP_PRIM_VERTS);
    for (LtNat32 i = 0; i < count && v; ++i, v = RlModelNext(line_, v, LI_PROP_VERT_NEXT)) {
        End e{};
        const double *world = RlModelDoubles(line_, v, LI_PROP_VERT_WORLD);
        const double *normal = normals ? RlModelDoubles(line_, v, LI_PROP_VERT_NORMAL) : nullptr;
        for (int a = 0; a < 3; ++a) {
            e.world[a] = world ? world[a] : 0;
            e.normal[a] = normal ? normal[a] : 0;
        }
        e.hasNormal = normal != nullptr;
        if (transform) {
            const double at[3] = {e.world[0], e.world[1], e.world[2]};
            LiTransformDoublePoint(e.world, at, transform);
            if (e.hasNormal) {
                const double n[3] = {e.normal[0], e.normal[1], e.normal[2]};
                LiTransformDoubleNormal(e.normal, at, n, transform);
            }
        }
        double screen[4] = {0, 0, 0, 0};
        if (LiViewProjectWorldToScreen(e.world, screen) != 0)
            screen[3] = 0;
        double *kept = RlModelDoubles(line_, v, LI_PROP_VERT_SCREEN);
        if (std::fabs(screen[3]) >= kSmallestW) {
            const double s[4] = {screen[0] / screen[3], screen[1] / screen[3], screen[2] / screen[3],
                                 screen[3]};
            std::memcpy(e.screen, s, sizeof s);
            if (kept)
                std::memcpy(kept, s, sizeof s);
        } else {
            e.screen[3] = 0;
            if (kept)
                kept[3] = 0;
        }
        vertices_.push_back(v);
        ends_.push_back(e);
    }
    return true;
}

const Ribbon::End *Ribbon::EndOf(void *vertex) const
{
    for (size_t i = 0; i < vertices_.size(); ++i)
        if (vertices_[i] == vertex)
            return &ends_[i];
    return nullptr;
}

Plane Ribbon::PlaneOf(const Segment &s, const End &a, const End &b) const
{
    Plane plane{{0, 0, 0, 0}, false};
    if (a.hasNormal && b.hasNormal) {
        double u[3], n[3], m[3], along = 0, ul = 0;
        for (int k = 0; k < 3; ++k) {
            u[k] = b.world[k] - a.world[k];
            n[k] = (a.normal[k] + b.normal[k]) / 2;
            m[k] = (a.world[k] + b.world[k]) / 2;
            ul += u[k] * u[k];
        }
        ul = std::sqrt(ul);
        if (ul > 0)
            for (int k = 0; k < 3; ++k)
                along += n[k] * u[k] / ul;
        double nl = 0;
        for (int k = 0; k < 3; ++k) {
            if (ul > 0)
                n[k] -= along * u[k] / ul;
            nl += n[k] * n[k];
        }
        nl = std::sqrt(nl);
        if (!(nl > 0) || !std::isfinite(nl))
            return plane;
        for (int k = 0; k < 3; ++k)
            plane.n[k] = n[k] / nl;
        plane.n[3] = -(plane.n[0] * m[0] + plane.n[1] * m[1] + plane.n[2] * m[2]);
    } else if (!s.polygon || !RlPolygonPlaneRead(line_, s.polygon, plane.n)) {
        return plane;
    }
    plane.usable = UsablePlane(plane.n);
    return plane;
}

// A corner's world point, laid along the ray from the eye onto the
// segment's plane when that plane faces the view well enough.
void *Ribbon::Corner(const double screen[4], const Plane &plane)
{
    const double at[4] = {screen[0] * screen[3], screen[1] * screen[3], screen[2] * screen[3], screen[3]};
    double world[3] = {0, 0, 0};
    LiViewProjectScreenToWorld(at, world);
    if (plane.usable && eye_ && direction_) {
        const double *n = plane.n;
        const double facing = n[0] * direction_[0] + n[1] * direction_[1] + n[2] * direction_[2];
        if (std::fabs(facing) >= kFacing) {
            const double ray[3] = {world[0] - eye_[0], world[1] - eye_[1], world[2] - eye_[2]};
            const double across = n[0] * ray[0] + n[1] * ray[1] + n[2] * ray[2];
            const double t = -(n[0] * eye_[0] + n[1] * eye_[1] + n[2] * eye_[2] + n[3]) / across;
            if (across != 0 && std::isfinite(t))
                for (int k = 0; k < 3; ++k)
                    world[k] = eye_[k] + t * ray[k];
        }
    }
    void *v = LiVertexCreate(ribbon_);
    if (!v)
        return nullptr;
    if (double *w = RlModelDoubles(ribbon_, v, LI_PROP_VERT_WORLD))
        std::memcpy(w, world, sizeof world);
    if (double *s = RlModelDoubles(ribbon_, v, LI_PROP_VERT_SCREEN))
        std::memcpy(s, screen, 4 * sizeof(double));
    // Appended: the first corner is the ring's entry, each later one goes
    // between the last and the entry.
    bool linked = true;
    if (!lastVertex_) {
        linked = RlVertexRingInsert(ribbon_, v) == 0;
    } else {
        void *entry = RlModelFirst(ribbon_, LI_PROP_PRIM_VERTS);
        linked = RlModelSetLink(ribbon_, v, LI_PROP_VERT_NEXT, entry) &&
                 RlModelSetLink(ribbon_, lastVertex_, LI_PROP_VERT_NEXT, v);
    }
    if (!linked) {
        LiVertexDestroy(ribbon_, v);
        return nullptr;
    }
    lastVertex_ = v;
    return v;
}

LtStatus Ribbon::Link(void *polygon, RlGenericReference *ring)
{
    if (!RlModelSetLink(ribbon_, polygon, LI_PROP_POLY_VREFS, ring)) {
        LiGenericReferenceDestroy(ring, nullptr);
        LiPolygonDestroy(ribbon_, polygon);
        return kNoMemory;
    }
    bool linked = true;
    if (!lastPolygon_) {
        linked = RlModelSetLink(ribbon_, ribbon_->record, LI_PROP_PRIM_POLYS, polygon) &&
                 (!RlModelStores(ribbon_, LI_PROP_POLY_NEXT) ||
                  RlModelSetLink(ribbon_, polygon, LI_PROP_POLY_NEXT, polygon));
    } else {
        void *entry = RlModelFirst(ribbon_, LI_PROP_PRIM_POLYS);
        linked = RlModelSetLink(ribbon_, polygon, LI_PROP_POLY_NEXT, entry) &&
                 RlModelSetLink(ribbon_, lastPolygon_, LI_PROP_POLY_NEXT, polygon);
    }
    if (!linked) {
        LiPolygonDestroy(ribbon_, polygon);
        return kNoMemory;
    }
    lastPolygon_ = polygon;
    LiPolygonResetProperty(ribbon_, polygon, LI_PROP_POLY_PRIM);
    LiPolygonResetProperty(ribbon_, polygon, LI_PROP_POLY_PLANE);
    LiPolygonResetProperty(ribbon_, polygon, LI_PROP_POLY_NVERTS);
    ++quads_;
    return 0;
}

LtStatus Ribbon::Add(const Segment &s)
{
    const End *a = EndOf(s.start), *b = EndOf(s.end);
    // An end that did not project (w = 0) has no place on the screen to
    // widen from: the segment is left out.
    if (!a || !b || a->screen[3] == 0 || b->screen[3] == 0)
        return 0;
    const double *P = b->screen, *Q = a->screen;
    if (a->screen[1] > b->screen[1])
        P = a->screen, Q = b->screen;
    else if (b->screen[1] - a->screen[1] >= kShortest)
        P = b->screen, Q = a->screen;
    else if (a->screen[0] > b->screen[0])
        P = a->screen, Q = b->screen;
    const double dx = P[0] - Q[0], dy = P[1] - Q[1];
    const double length = std::hypot(dx, dy);
    // Not a number fails the comparison too; an end off at infinity has no
    // direction to widen across: such segments give nothing.
    if (!(length > kShortest) || !std::isfinite(length))
        return 0;
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    const double h = width_ + kDiagonal * (ax < ay ? ax / ay : ay / ax);
    const double nx = -dy * h * hx_ / length, ny = dx * h * hy_ / length;
    const double corners[4][4] = {{Q[0] + nx, Q[1] + ny, Q[2], Q[3]},
                                  {P[0] + nx, P[1] + ny, P[2], P[3]},
                                  {P[0] - nx, P[1] - ny, P[2], P[3]},
                                  {Q[0] - nx, Q[1] - ny, Q[2], Q[3]}};
    const Plane plane = PlaneOf(s, *a, *b);
    void *polygon = LiPolygonCreate(ribbon_);
    if (!polygon)
        return kNoMemory;
    RlGenericReference *ring = nullptr;
    for (const auto &corner : corners) {
        void *v = Corner(corner, plane);
        RlGenericReference *node = v ? LiGenericReferenceCreate(v) : nullptr;
        if (!node) {
            LiGenericReferenceDestroy(ring, nullptr);
            LiPolygonDestroy(ribbon_, polygon);
            return kNoMemory;
        }
        ring = LiGenericReferenceAppend(ring, node);
    }
    return Link(polygon, ring);
}

// The segments: one per edge when the line has edges, else the consecutive
// pairs of each polyline, closed lines back to their first vertex.
std::vector<Segment> SegmentsOf(LtPrimitive p)
{
    std::vector<Segment> out;
    if ((p->flags & kRlPrimEdgesBuilt) && RlModelFirst(p, LI_PROP_PRIM_EDGES)) {
        const LtNat32 count = RlModelRingCount(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
        void *e = RlModelFirst(p, LI_PROP_PRIM_EDGES);
        for (LtNat32 i = 0; i < count && e; ++i, e = RlModelNext(p, e, LI_PROP_EDGE_NEXT)) {
            auto *node = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
            if (node && node->next)
                out.push_back({node->data, node->next->data, RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0)});
        }
        return out;
    }
    const bool closed = !(p->flags & kRlPrimOpenLine);
    const LtNat32 count = RlModelRingCount(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    for (LtNat32 i = 0; i < count && polygon; ++i, polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT)) {
        RlGenericReference *ring = RlPolygonRing(p, polygon);
        const LtNat32 n = ring ? RlRingCount(ring) : 0;
        if (n < 2)
            continue;
        // The corners run from the node after the handle round to it.
        RlGenericReference *node = ring->next;
        for (LtNat32 k = 0; k + 1 < n; ++k, node = node->next)
            out.push_back({node->data, node->next->data, polygon});
        if (closed)
            out.push_back({node->data, ring->next->data, polygon});
    }
    return out;
}

} // namespace

LtReference *RlPolylineRibbonCreate(LtPrimitive line, LtContents contents, LtNat32 flags)
{
    if (!line || !(flags & kExpandRibbons))
        return nullptr;
    const LtNat32 type = line->flags & kRlPrimTypeMask;
    if (type != kRlTypePolyLine && type != kRlTypePolyLineSet)
        return nullptr;
    // The line is brought up to its type's contents (a change of contents
    // re-attaches any edges it has).
    LtContents full = LiContentsUnionContents(line->contents, LiPrimTypeGetDefaultContents(type), 15);
    if (full && full != line->contents && LiPrimitiveSetContents(line, full) != 0)
        return nullptr;
    if (!RlModelFirst(line, LI_PROP_PRIM_VERTS))
        return nullptr;
    double width = 0;
    if (const unsigned char *w = RlModelPlace(line, line->record, LI_PROP_PRIM_LINE_WIDTH)) {
        LtNat32 pixels = 0;
        std::memcpy(&pixels, w, sizeof pixels);
        width = pixels * kHalfWidth;
    }
    const LtNat32 material = LI_PROP_PRIM_MATERIAL;
    LtContents layout = LiContentsUnion(
        LiContentsUnionContents(contents, LiPrimTypeGetDefaultContents(kRlTypeMesh), 15), 1, &material);
    LtPrimitive ribbon = layout ? LiPrimitiveCreate(layout, kRlTypeMesh) : nullptr;
    if (!ribbon)
        return nullptr;
    RlGenericReference *ring = LiGenericReferenceCreate(ribbon);
    if (!ring) {
        LiPrimitiveDestroy(ribbon);
        return nullptr;
    }
    auto fail = [&]() {
        LiPrimitiveDestroy(ribbon);
        ring->data = nullptr;
        return reinterpret_cast<LtReference *>(ring);
    };
    if (LiViewEvaluate(nullptr) != 0)
        return fail();
    LiPrimitiveExpandUpdate(line, ribbon, 1);
    RlPrimitiveFlagsApply(ribbon,
                          line->flags & (kRlPrimNoShadowCast | kRlPrimNoShadowReceive | kRlPrimBackDrop), 1);
    LtStatus status = 0;
    auto copy = [&](LtNat32 id, void *object) {
        if (!object)
            return;
        const LtData value = RlDataPointer(object);
        status |= LiPrimitiveSetProperty(ribbon, id, &value);
    };
    copy(LI_PROP_PRIM_MATERIAL, ObjectOf(line, LI_PROP_PRIM_MATERIAL));
    copy(LI_PROP_PRIM_TEXSPACE, ObjectOf(line, LI_PROP_PRIM_TEXSPACE));
    if (flags & kExpandParent)
        copy(LI_PROP_PRIM_PARENT, line);
    // The ribbon holds the line's transform through the transforms module
    // (which counts the reference) but, its corners being placed already,
    // without the flag that would have them placed again.
    _LtTransform *transform = TransformOf(line);
    if (transform) {
        status |= LiPrimitiveSetTransform(ribbon, transform);
        RlPrimitiveFlagsApply(ribbon, kRlPrimTransformed, 0);
    } else {
        copy(LI_PROP_PRIM_TRANSFORM, transform);
    }
    if (status & kNoMemory)
        return fail();

    Ribbon r(line, ribbon, width);
    if (!r.Project((line->flags & kRlPrimTransformed) ? transform : nullptr))
        return fail();
    for (const Segment &s : SegmentsOf(line))
        if (r.Add(s) != 0)
            return fail();
    if (!r.Quads())
        return fail();
    LiPrimitiveResetProperty(ribbon, LI_PROP_PRIM_NPOLYS);
    LiPrimitiveResetProperty(ribbon, LI_PROP_PRIM_BOUNDS);
    if ((flags & kExpandEdges) && (RlEdgesBuild(ribbon) & kNoMemory))
        return fail();
    return reinterpret_cast<LtReference *>(ring);
}

// ---- Transformed copies -----------------------------------------------------------

namespace
{

constexpr LtNat32 kExpandAllVertexProperties = 0x40, kExpandUpToContents = 0x10000;
constexpr LtNat32 kTransformReflection = 0x1000;
constexpr LtNat32 kVertexClass = 1u << kRlVert;

// Reverses the order of a vertex reference ring of three or more nodes in
// place; the polygon keeps naming the same node.
void ReverseRing(RlGenericReference *ring)
{
    std::vector<RlGenericReference *> nodes;
    const LtNat32 n = RlRingCount(ring);
    RlGenericReference *node = ring->next;
    for (LtNat32 k = 0; k < n; ++k, node = node->next)
        nodes.push_back(node);
    for (size_t k = 1; k < nodes.size(); ++k)
        nodes[k]->next = nodes[k - 1];
    nodes[0]->next = nodes.back();
}

} // namespace

LtStatus RlPolygonalReverse(LtPrimitive p)
{
    if (!p)
        return kRlGeomRefused;
    RlPrimitiveChanged(p);
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    if (!first)
        return 0;
    std::vector<void *> edges;
    const LtNat32 nedges = RlModelRingCount(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
    void *e = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    for (LtNat32 i = 0; i < nedges && e; ++i, e = RlModelNext(p, e, LI_PROP_EDGE_NEXT))
        edges.push_back(e);
    // An edge names the node of its start in its side-0 polygon's ring; in
    // the turned ring the edge runs from that node's successor back to it.
    // Its polygons are cleared and its loop links closed, so re-attaching
    // finds it free.
    for (void *edge : edges) {
        auto *node = static_cast<RlGenericReference *>(RlModelLink(p, edge, LI_PROP_EDGE_VREFS));
        if (node && node->next && !RlModelSetLink(p, edge, LI_PROP_EDGE_VREFS, node->next))
            return kRlGeomNoMemory;
        if (RlModelStores(p, LI_PROP_EDGE_POLYS)) {
            RlModelSetLink(p, edge, LI_PROP_EDGE_POLYS, nullptr, 0);
            RlModelSetLink(p, edge, LI_PROP_EDGE_POLYS, nullptr, 1);
        }
        if (RlModelStores(p, LI_PROP_EDGE_EDGES) && (!RlModelSetLink(p, edge, LI_PROP_EDGE_EDGES, edge, 0) ||
                                                     !RlModelSetLink(p, edge, LI_PROP_EDGE_EDGES, edge, 1)))
            return kRlGeomNoMemory;
    }
    const LtNat32 count = RlModelRingCount(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    void *polygon = first;
    for (LtNat32 i = 0; i < count && polygon; ++i, polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT))
        if (RlGenericReference *ring = RlPolygonRing(p, polygon); ring && RlRingCount(ring) >= 3)
            ReverseRing(ring);
    return edges.empty() ? 0 : RlEdgesReattach(p);
}

LtStatus RlPolygonalPlace(LtPrimitive p, _LtTransform *transform)
{
    if (!p)
        return kRlGeomRefused;
    RlPrimitiveChanged(p);
    LtStatus status = 0;
    if (transform) {
        const bool normals = RlModelStores(p, LI_PROP_VERT_NORMAL);
        const LtNat32 count = RlModelRingCount(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
        void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS);
        for (LtNat32 i = 0; i < count && v; ++i, v = RlModelNext(p, v, LI_PROP_VERT_NEXT)) {
            double *world = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
            if (!world)
                break;
            const double at[3] = {world[0], world[1], world[2]};
            status |= LiTransformDoublePoint(world, at, transform);
            if (double *normal = normals ? RlModelDoubles(p, v, LI_PROP_VERT_NORMAL) : nullptr) {
                const double n[3] = {normal[0], normal[1], normal[2]};
                status |= LiTransformDoubleNormal(normal, at, n, transform);
            }
        }
    }
    RlGeomSettings *settings = RlGeomSettingsGet();
    if (transform && settings && settings->reverseMirrored &&
        (LiTransformGetType(transform) & kTransformReflection) &&
        (p->flags & kRlPrimTypeMask) != kRlTypePolyLine)
        status |= RlPolygonalReverse(p);
    LiPrimitiveResetProperty(p, LI_PROP_PRIM_BOUNDS);
    const LtNat32 count = RlModelRingCount(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    for (LtNat32 i = 0; i < count && polygon; ++i, polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT))
        LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
    return status;
}

LtReference *RlPolygonalCopyTransformed(LtPrimitive p, LtContents contents, LtNat32 flags,
                                        LtNat32 primitiveFlags, _LtTransform *transform)
{
    if (!p)
        return nullptr;
    const LtNat32 type = p->flags & kRlPrimTypeMask;
    if (!(primitiveFlags & kRlPrimTransformed) && !transform) {
        // Nothing to place: with flag 0x10000 the primitive itself is
        // brought up to the contents asked for.
        if ((flags & kExpandUpToContents) && contents) {
            if (contents == p->contents)
                LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES);
            else if (LtContents wider = LiContentsUnionContents(p->contents, contents, 15))
                LiPrimitiveSetContents(p, wider);
        }
        return nullptr;
    }
    LtContents layout = p->contents;
    if (contents) {
        const LtNat32 normal = LI_PROP_VERT_NORMAL;
        layout = RlModelStores(p, normal) ? contents : LiContentsSubtract(contents, 1, &normal);
        if (flags & kExpandAllVertexProperties)
            layout = LiContentsUnionContents(layout, p->contents, kVertexClass);
    }
    layout = LiContentsUnionContents(layout, LiPrimTypeGetDefaultContents(type), 15);
    LtPrimitive copy = layout ? LiPrimitiveCopy(p, layout) : nullptr;
    if (!copy) {
        LtData word{};
        if (LiControlGet(0x10007, &word) == 0 && word.value.ptr)
            *static_cast<LtStatus *>(word.value.ptr) |= kNoMemory;
        return reinterpret_cast<LtReference *>(LiGenericReferenceCreate(nullptr));
    }
    _LtTransform *placing = transform ? transform : TransformOf(p);
    if (transform)
        LiPrimitiveSetTransform(copy, transform);
    RlPrimitiveFlagsApply(copy, kRlPrimTransformed | kRlPrimKeep, 0);
    LiPrimitiveExpandUpdate(p, copy, 1);
    RlPolygonalPlace(copy, placing);
    RlGenericReference *ring = LiGenericReferenceCreate(copy);
    if (!ring)
        LiPrimitiveDestroy(copy);
    return reinterpret_cast<LtReference *>(ring);
}
