// Projection and clipping of kit primitives for the software renderers:
// every vertex projected to homogeneous screen space with back faces
// culled (LiPrimitiveProject), each polygon's clipped ring cut against the
// current view's six planes (LiPolygonClip), and the clipping of a
// polygon's clipped ring to a region of the image into a polygon of its own
// (the module's callbacks 0x90001 and 0x90002). Built apart from the rest of
// the module: it needs the primitive model, which the programs over the
// stand-in model do not link.
#include "ge_model.h"
#include "vc_vars.h"

#include <vector>

LI_EXPORT LtNat32 LiPolygonClip(LtPrimitive primitive, void *polygon);
LI_EXPORT LtNat32 LiPrimitiveProject(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveProjectAndClip(LtPrimitive primitive);
LI_EXPORT void *RlPolygonClipToRegion(LtPrimitive primitive, void *polygon, const LtNat32 *planes,
                                      const double *bounds, LtNat32 count);
LI_EXPORT LtStatus RlPolygonClipFree(LtPrimitive primitive, void *polygon, void *source);

namespace
{

// The result a primitive that shows both faces answers.
constexpr LtNat32 kTwoSidedAnswer = 64;

// A ring of references is known by its last node; its entries run from the
// node after it. A damaged ring that never comes round stops at this many.
constexpr size_t kRingCap = 1u << 24;

std::vector<void *> RingVertices(RlGenericReference *ring)
{
    std::vector<void *> out;
    if (!ring)
        return out;
    RlGenericReference *n = ring->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n && n != ring->next && out.size() < kRingCap);
    return out;
}

bool OnVertexList(LtPrimitive p, void *vertex)
{
    const unsigned char *place = RlModelPlace(p, vertex, LI_PROP_VERT_NEXT);
    return !place || RlGeomKeyAt(place) != 0;
}

// Frees a clipped ring that is not the polygon's vertex ring, with the
// vertices only clipping made; the polygon is left without one.
void FreeClippedRing(LtPrimitive p, void *polygon)
{
    auto *clip = static_cast<RlGenericReference *>(RlModelLink(p, polygon, LI_PROP_POLY_VREFSCLIP));
    if (!clip)
        return;
    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, nullptr);
    if (clip == RlPolygonRing(p, polygon))
        return;
    for (void *v : RingVertices(clip))
        if (v && !OnVertexList(p, v))
            LiVertexDestroy(p, v);
    LiGenericReferenceDestroy(clip, nullptr);
}

// A new ring of references to the given vertices; none when one could not
// be made (the references made go again).
RlGenericReference *NewRing(const std::vector<void *> &vertices)
{
    RlGenericReference *ring = nullptr;
    for (void *v : vertices) {
        RlGenericReference *node = LiGenericReferenceCreate(v);
        if (!node) {
            LiGenericReferenceDestroy(ring, nullptr);
            return nullptr;
        }
        ring = LiGenericReferenceAppend(ring, node);
    }
    return ring;
}

double PlaneValue(const double *plane, const double *s)
{
    return plane[0] * s[0] + plane[1] * s[1] + plane[2] * s[2] + plane[3] * s[3];
}

// The vertex where the edge from a (value da) to b (value db) crosses a
// plane: every property interpolated with weight g = da / (da - db) for b
// and 1 - g for a. None when it could not be made.
void *CrossingVertex(LtPrimitive p, void *a, double da, void *b, double db)
{
    void *v = LiVertexCreate(p);
    if (!v)
        return nullptr;
    const double g = da / (da - db);
    void *const sources[2] = {a, b};
    const double weights[2] = {1 - g, g};
    if (LiVertexInterpolate(p, p->contents, 2, sources, weights, v) & 2) {
        LiVertexDestroy(p, v);
        return nullptr;
    }
    return v;
}

// Cuts the vertices of a ring against one plane (Sutherland-Hodgman in
// homogeneous screen space): each vertex inside is kept, each edge whose
// ends lie on either side gives a new vertex, the closing edge last.
// Vertices outside that only clipping made are destroyed. False when
// memory ran out (the vertices made so far are in out).
bool CutAgainst(LtPrimitive p, const double *plane, const std::vector<void *> &in, std::vector<void *> &out)
{
    out.clear();
    const size_t n = in.size();
    std::vector<double> value(n);
    for (size_t i = 0; i < n; ++i) {
        const double *s = RlModelDoubles(p, in[i], LI_PROP_VERT_SCREEN);
        value[i] = s ? PlaneValue(plane, s) : 0.0;
    }
    bool made = true;
    for (size_t i = 0; i < n && made; ++i) {
        const size_t j = (i + 1) % n;
        if (value[i] > 0)
            out.push_back(in[i]);
        if (n > 1 && (value[i] > 0) != (value[j] > 0)) {
            void *v = CrossingVertex(p, in[i], value[i], in[j], value[j]);
            if (v)
                out.push_back(v);
            else
                made = false;
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (!(value[i] > 0) && !OnVertexList(p, in[i]))
            LiVertexDestroy(p, in[i]);
    return made;
}

// Destroys the vertices of a working ring that only clipping made.
void DropMade(LtPrimitive p, const std::vector<void *> &vertices)
{
    for (void *v : vertices)
        if (!OnVertexList(p, v))
            LiVertexDestroy(p, v);
}

// Clips a ring of vertices against plane functions in order; the result is
// empty when a plane leaves nothing or memory ran out.
std::vector<void *> ClipVertices(LtPrimitive p, std::vector<void *> ring, const double *planes, size_t count)
{
    std::vector<void *> next;
    for (size_t k = 0; k < count && !ring.empty(); ++k) {
        if (!CutAgainst(p, planes + 4 * k, ring, next)) {
            DropMade(p, next);
            return {};
        }
        ring.swap(next);
    }
    return ring;
}

// Clips one polygon: its clipped ring is rebuilt from its vertex ring and
// cut against the planes; 1 when something remains.
LtNat32 LoopClip(LtPrimitive p, void *polygon, const double *planes, size_t count)
{
    if (!RlModelLink(p, polygon, LI_PROP_POLY_VREFSCLIP))
        return 0;
    FreeClippedRing(p, polygon);
    std::vector<void *> kept = ClipVertices(p, RingVertices(RlPolygonRing(p, polygon)), planes, count);
    if (kept.empty())
        return 0;
    RlGenericReference *ring = NewRing(kept);
    if (!ring || !RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, ring)) {
        LiGenericReferenceDestroy(ring, nullptr);
        DropMade(p, kept);
        return 0;
    }
    return 1;
}

const double *CurrentPlanes()
{
    _LtView *view = RlViewData(nullptr);
    return view ? &view->planes[0][0] : nullptr;
}

// The polygons of a primitive in ring order, at most kRingCap of them.
template <typename F>
void EachPolygon(LtPrimitive p, F &&f)
{
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    size_t seen = 0;
    for (void *polygon = first; polygon && seen < kRingCap; ++seen) {
        f(polygon);
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == first)
            break;
    }
}

} // namespace

LtNat32 LiPolygonClip(LtPrimitive primitive, void *polygon)
{
    const double *planes = CurrentPlanes();
    if (!primitive || !planes)
        return 0;
    if (polygon)
        return LoopClip(primitive, polygon, planes, 6);
    LtNat32 any = 0;
    EachPolygon(primitive, [&](void *each) { any |= LoopClip(primitive, each, planes, 6); });
    return any;
}

LtNat32 LiPrimitiveProject(LtPrimitive primitive)
{
    if (!primitive || !RlModelFirst(primitive, LI_PROP_PRIM_POLYS) ||
        !RlModelFirst(primitive, LI_PROP_PRIM_VERTS))
        return 0;
    LiViewEvaluate(nullptr);
    void *first = RlModelFirst(primitive, LI_PROP_PRIM_VERTS);
    size_t seen = 0;
    for (void *v = first; v && seen < kRingCap; ++seen) {
        const double *world = RlModelDoubles(primitive, v, LI_PROP_VERT_WORLD);
        double *screen = RlModelDoubles(primitive, v, LI_PROP_VERT_SCREEN);
        if (world && screen)
            LiViewProjectWorldToScreen(world, screen);
        v = RlModelNext(primitive, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    const bool twoSided = (primitive->flags & kRlPrimTwoSided) != 0;
    // The eye in homogeneous world form (a direction for a parallel view):
    // the screen-to-world image of the screen's depth axis.
    _LtView *view = RlViewData(nullptr);
    const double *eye = view && view->imageMap ? view->imageMap->screenToWorld + 8 : nullptr;
    LtNat32 kept = 0;
    EachPolygon(primitive, [&](void *polygon) {
        FreeClippedRing(primitive, polygon);
        RlGenericReference *ring = RlPolygonRing(primitive, polygon);
        bool keep = twoSided;
        if (!keep && eye) {
            double plane[4];
            keep = RlPolygonPlaneRead(primitive, polygon, plane) &&
                   plane[0] * eye[0] + plane[1] * eye[1] + plane[2] * eye[2] + plane[3] * eye[3] < 0;
        }
        if (keep && ring && RlModelSetLink(primitive, polygon, LI_PROP_POLY_VREFSCLIP, ring))
            kept = 1;
    });
    return twoSided ? kTwoSidedAnswer : kept;
}

LtNat32 LiPrimitiveProjectAndClip(LtPrimitive primitive)
{
    if (!LiPrimitiveProject(primitive))
        return 0;
    return LiPolygonClip(primitive, nullptr);
}

void *RlPolygonClipToRegion(LtPrimitive primitive, void *polygon, const LtNat32 *planeIndices,
                            const double *bounds, LtNat32 count)
{
    _LtView *view = RlViewData(nullptr);
    if (!primitive || !polygon || !view || !view->imageMap || (count && (!planeIndices || !bounds)))
        return nullptr;
    auto *source = static_cast<RlGenericReference *>(RlModelLink(primitive, polygon, LI_PROP_POLY_VREFSCLIP));
    if (!source)
        return nullptr;
    // Vertices clipping made belong to no list: they take the source polygon
    // as their link, so that freeing the new polygon's ring keeps them.
    const std::vector<void *> corners = RingVertices(source);
    for (void *v : corners)
        if (!OnVertexList(primitive, v))
            RlModelSetLink(primitive, v, LI_PROP_VERT_NEXT, polygon);
    void *made = LiPolygonCreate(primitive);
    if (!made)
        return nullptr;
    // The chosen sides of the sub-image rectangle are replaced for the cut;
    // depth entries write the depth range, which no plane reads.
    double *side = view->imageMap->subImage;
    const double savedSides[4] = {side[0], side[1], side[2], side[3]};
    const double savedDepth[2] = {view->imageMap->depthRange[0], view->imageMap->depthRange[1]};
    std::vector<double> planes;
    for (LtNat32 k = 0; k < count; ++k) {
        const LtNat32 index = planeIndices[k];
        if (index < 4)
            side[index] = bounds[k];
        else if (index < 6)
            view->imageMap->depthRange[index - 4] = bounds[k];
        switch (index) {
        case 0: // left: x - left w
            planes.insert(planes.end(), {1, 0, 0, -side[0]});
            break;
        case 1: // right: right w - x
            planes.insert(planes.end(), {-1, 0, 0, side[1]});
            break;
        case 2: // top: y - top w
            planes.insert(planes.end(), {0, 1, 0, -side[2]});
            break;
        case 3: // bottom: bottom w - y
            planes.insert(planes.end(), {0, -1, 0, side[3]});
            break;
        case 4: // near: z
            planes.insert(planes.end(), {0, 0, 1, 0});
            break;
        case 5: // far: w - z
            planes.insert(planes.end(), {0, 0, -1, 1});
            break;
        default:
            break;
        }
    }
    std::vector<void *> kept = ClipVertices(primitive, corners, planes.data(), planes.size() / 4);
    for (int i = 0; i < 4; ++i)
        side[i] = savedSides[i];
    view->imageMap->depthRange[0] = savedDepth[0], view->imageMap->depthRange[1] = savedDepth[1];
    RlGenericReference *ring = kept.empty() ? nullptr : NewRing(kept);
    if (ring && RlModelSetLink(primitive, made, LI_PROP_POLY_VREFS, ring) &&
        RlModelSetLink(primitive, made, LI_PROP_POLY_VREFSCLIP, ring))
        return made;
    RlModelSetLink(primitive, made, LI_PROP_POLY_VREFS, nullptr);
    RlModelSetLink(primitive, made, LI_PROP_POLY_VREFSCLIP, nullptr);
    LiGenericReferenceDestroy(ring, nullptr);
    DropMade(primitive, kept);
    LiPolygonDestroy(primitive, made);
    return nullptr;
}

LtStatus RlPolygonClipFree(LtPrimitive primitive, void *polygon, void *source)
{
    if (!primitive || !polygon)
        return 0;
    // The new polygon's ring is its clipped ring as well: it goes once,
    // with the vertices that only this cut made.
    RlModelSetLink(primitive, polygon, LI_PROP_POLY_VREFS, nullptr);
    const LtStatus status = LiPolygonDestroy(primitive, polygon);
    if (source)
        if (auto *clip =
                static_cast<RlGenericReference *>(RlModelLink(primitive, source, LI_PROP_POLY_VREFSCLIP)))
            for (void *v : RingVertices(clip))
                if (RlModelLink(primitive, v, LI_PROP_VERT_NEXT) == source)
                    RlModelSetLink(primitive, v, LI_PROP_VERT_NEXT, nullptr);
    return status;
}
