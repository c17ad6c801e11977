// Stages 1 and 2 of the hidden-line pipeline: the leaf primitives of the
// view's list (groups, instances and procedural primitives expanded, what
// the image cannot see culled), then their vertices projected, the
// polygons that can hide made into screen-space occluders, and the edges
// made or taken from the primitive, classified (boundary, feature,
// silhouette) and kept when their flags pass the edge masks.
#include "hl_state.h"

#include "ge_model.h"
#include "ligeom.h"
#include "liview.h"
#include "lixform.h"

#include <cmath>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

namespace
{

// Turns a list of primitives into the flat arrays of RlHlScene in two passes that must run in
// order, since RlHiddenLineBuildEdges works through the primitives that RlHiddenLinePrepare has
// filed. The first pass recurses between Collect and CollectOne until it reaches leaves. The
// second makes a fresh Builder per primitive, which appends vertices, then polygons, then edges,
// tied together by their indices in the scene. The view matrix, masks, tolerances and progress
// counts come from the shared RlHiddenLineState. Both entry points turn a failed allocation into
// kRlHlNoMemory.
constexpr LtNat32 kTransformed = 0x200, kOpen = 0x800, kEdgesBuilt = 0x100;
constexpr LtNat32 kExpansionFlags = 0x4 | 0x20;

bool Leaf(LtNat32 flags)
{
    const LtNat32 kind = flags & 0xF;
    return kind == 1 || kind == 3 || kind == 5 || kind == 6;
}

// Errs on the side of keeping: when the bounds can't be had, the answer is false and the primitive
// goes on to stage 2. A transformed primitive is tested by its world bounds, because that is the
// space its vertices are projected from.
bool Culled(LtPrimitive p)
{
    double bounds[6];
    if (LiPrimitiveGetFlags(p) & kTransformed) {
        if (RlPrimitiveGetWorldBounds(p, bounds) != 0)
            return false;
    } else if (LiPrimitiveGetBounds(p, bounds) != 0) {
        return false;
    }
    int32_t rectangle[4];
    return LiViewProjectBoundsToImage(bounds, rectangle) == 0;
}

LtStatus Collect(LtReference *list, RlHlScene &scene, int level);

// Files a leaf or descends into what a non-leaf expands to. A null primitive, a culled one and one
// that expands to nothing are passed over with status 0, so they don't end the run.
LtStatus CollectOne(LtPrimitive p, RlHlScene &scene, int level)
{
    if (!p)
        return 0;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    if (Leaf(flags)) {
        if (!Culled(p))
            scene.primitives.push_back({p, p->selfKey});
        return 0;
    }
    // Nested expansions deeper than any scene needs are a loop.
    if (level > 64)
        return 0;
    LtReference *members = LiPrimitiveExpand(p, nullptr, kExpansionFlags);
    if (!members)
        return 0;
    // Recorded before the descent, so the list is on file for release even if the recursion stops
    // early, and outer lists come before the inner ones.
    scene.expanded.push_back(members);
    return Collect(members, scene, level + 1);
}

// The ring is entered through its last node, so last->next is the first member and meeting it
// again ends the walk. The guard bounds a ring that never closes on that node.
LtStatus Collect(LtReference *list, RlHlScene &scene, int level)
{
    RlGenericReference *last = RlRing(list);
    if (!last)
        return 0;
    RlGenericReference *n = last->next;
    uint64_t guard = 0;
    do {
        LtStatus status = CollectOne(static_cast<LtPrimitive>(n->data), scene, level);
        if (status)
            return status;
        // Progress and interruption are handled for top-level items alone, because
        // RlHiddenLinePrepare counted just those into itemTotal.
        if (level == 0) {
            if (RlHiddenLineInterrupted())
                return kRlHlInterrupted;
            RlHiddenLineItemDone(1);
        }
        n = n->next;
    } while (n != last->next && ++guard < 0x7FFFFFFF);
    return 0;
}

// Sums over the sides of the outline, so concave and slightly warped polygons work too. The unit
// square (0,0,0), (1,0,0), (1,1,0), (0,1,0) sums to (0,0,2), twice its area, and is scaled to
// (0,0,1). An outline without area, or an empty one, leaves the zero vector.
void Newell(const std::vector<const double *> &points, double *normal)
{
    normal[0] = normal[1] = normal[2] = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const double *a = points[i], *b = points[(i + 1) % n];
        normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
        normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
        normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0 && std::isfinite(length))
        for (int k = 0; k < 3; ++k)
            normal[k] /= length;
}

// Row vector times matrix, with the translation in elements 12 to 15. The result is left
// undivided, since clipping and interpolation need the coordinates before the division by w.
void Homogeneous(const double *world, double *h)
{
    const double *m = RlHiddenLineStateGet()->worldToScreen;
    for (int j = 0; j < 4; ++j)
        h[j] = world[0] * m[j] + world[1] * m[4 + j] + world[2] * m[8 + j] + m[12 + j];
}

// One primitive's vertices, polygons and edges into the scene.
class Builder
{
public:
    Builder(RlHlScene &scene, uint32_t index) : m_scene(scene), m_index(index) {}

    LtStatus Build();

private:
    uint32_t Vertex(void *vertex);
    void Polygon(void *polygon, const std::vector<uint32_t> &loop);
    void AddEdge(uint32_t a, uint32_t b, int32_t side0, int32_t side1, LtNat32 flags, bool keep,
                 uint32_t source);

    RlHlScene &m_scene;
    uint32_t m_index;
    LtPrimitive m_p = nullptr;
    _LtTransform *m_transform = nullptr;
    bool m_twoSided = false;
    // Keyed by the covertex where there is one, else by the vertex itself; see Vertex.
    std::unordered_map<void *, uint32_t> m_vertices;
    std::unordered_map<void *, int32_t> m_polygons;
    // Three values per polygon of this primitive, in step with the scene's polygons from
    // m_firstPolygon on: scene polygon p has its normal at 3 * (p - m_firstPolygon).
    std::vector<double> m_normals;
    // Four values per vertex this builder added, in step with the tail of the scene's vertices.
    // Adding to one without the other breaks the index arithmetic in Polygon and AddEdge.
    std::vector<double> m_homogeneous;
    size_t m_firstPolygon = 0;
};

// Returns the scene index of a vertex, adding it on first sight. Vertices that share a covertex
// get one index, and that is how Build finds that two polygons with corners of their own meet
// along one edge.
uint32_t Builder::Vertex(void *vertex)
{
    void *key = vertex;
    if (RlModelStores(m_p, LI_PROP_VERT_COVERT))
        if (void *covert = RlModelLink(m_p, vertex, LI_PROP_VERT_COVERT))
            key = covert;
    auto found = m_vertices.find(key);
    if (found != m_vertices.end())
        return found->second;
    RlHlVertex v{};
    if (const double *w = RlModelDoubles(m_p, key, LI_PROP_VERT_WORLD)) {
        if (m_transform)
            LiTransformPoint(v.world, w, m_transform);
        else
            for (int k = 0; k < 3; ++k)
                v.world[k] = w[k];
    }
    double h[4];
    Homogeneous(v.world, h);
    m_homogeneous.insert(m_homogeneous.end(), h, h + 4);
    RlHiddenLineProject(v.world, v.screen);
    const uint32_t index = uint32_t(m_scene.vertices.size());
    m_scene.vertices.push_back(v);
    m_vertices.emplace(key, index);
    return index;
}

// Appends a polygon even if it can't hide or is clipped away entirely, because sides and normals
// are found by position. No vertex may be added while this runs: the world pointers gathered here
// point into m_scene.vertices.
void Builder::Polygon(void *polygon, const std::vector<uint32_t> &loop)
{
    RlHlPolygon out{};
    out.primitive = m_index;
    std::vector<const double *> world;
    for (uint32_t v : loop)
        world.push_back(m_scene.vertices[v].world);
    double normal[3];
    Newell(world, normal);
    m_normals.insert(m_normals.end(), normal, normal + 3);
    std::copy(normal, normal + 3, out.normal);
    std::vector<double> h;
    // The scene index of this builder's first vertex: with 100 vertices in the scene and 32
    // homogeneous values here, 8 vertices are its own and base is 92.
    const size_t base = m_scene.vertices.size() - m_homogeneous.size() / 4;
    for (uint32_t v : loop)
        h.insert(h.end(), &m_homogeneous[4 * (v - base)], &m_homogeneous[4 * (v - base)] + 4);
    std::vector<double> clipped;
    RlHiddenLineClipPolygon(h, clipped);
    const size_t n = clipped.size() / 3;
    double area = 0;
    double plane[3] = {0, 0, 0};
    // An inverted box, so an outline clipped to nothing keeps a box that no point lies in.
    out.box[0] = out.box[2] = HUGE_VAL;
    out.box[1] = out.box[3] = -HUGE_VAL;
    for (size_t i = 0; i < n; ++i) {
        const double *a = &clipped[3 * i], *b = &clipped[3 * ((i + 1) % n)];
        // Twice the signed area. The square (0,1), (1,1), (1,0), (0,0), counter-clockwise to the
        // eye with y downwards, gives -2 and so faces the viewer.
        area += a[0] * b[1] - b[0] * a[1];
        plane[0] += (a[1] - b[1]) * (a[2] + b[2]);
        plane[1] += (a[2] - b[2]) * (a[0] + b[0]);
        plane[2] += (a[0] - b[0]) * (a[1] + b[1]);
        out.box[0] = std::fmin(out.box[0], a[0]);
        out.box[1] = std::fmax(out.box[1], a[0]);
        out.box[2] = std::fmin(out.box[2], a[1]);
        out.box[3] = std::fmax(out.box[3], a[1]);
    }
    // Screen y runs downwards: a polygon wound counter-clockwise seen from
    // its front has a negative area here.
    out.facesAway = area >= 0;
    const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    const bool finite = std::isfinite(area) && std::isfinite(length) && length > 0;
    // Leaves out outlines seen edge-on: with a plane normal almost square to the z axis, depth
    // can't be worked out from x and y. Such a polygon keeps occludes false. The limit is relative
    // to length, so it doesn't depend on the polygon's size.
    if (finite && n >= 3 && std::fabs(plane[2]) > 1e-12 * length) {
        // Flips the plane so that its z coefficient is positive whichever way the outline winds,
        // as RlHlPolygon requires.
        const double sign = plane[2] < 0 ? -1 : 1;
        double centre[3] = {0, 0, 0};
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                centre[k] += clipped[3 * i + k] / double(n);
        for (int k = 0; k < 3; ++k)
            out.plane[k] = sign * plane[k] / length;
        // The plane goes through the mean of the corners, which spreads the error when the outline
        // isn't quite flat.
        out.plane[3] = -(out.plane[0] * centre[0] + out.plane[1] * centre[1] + out.plane[2] * centre[2]);
        out.occludes = (!out.facesAway || m_twoSided) && std::fabs(area) > 1e-18;
    }
    out.firstPoint = uint32_t(m_scene.points.size() / 3);
    out.pointCount = uint32_t(n);
    m_scene.points.insert(m_scene.points.end(), clipped.begin(), clipped.end());
    m_polygons.emplace(polygon, int32_t(m_scene.polygons.size()));
    m_scene.polygons.push_back(out);
}

// Settles the silhouette bit, applies the masks, clips the edge and files it. A side of -1 means
// no polygon there, and keep marks edges that stand without polygons. The order matters: the masks
// must see the silhouette bit, and clipping is spared for edges the masks reject.
void Builder::AddEdge(uint32_t a, uint32_t b, int32_t side0, int32_t side1, LtNat32 flags, bool keep,
                      uint32_t source)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    const RlHlPolygon *p0 = side0 >= 0 ? &m_scene.polygons[size_t(side0)] : nullptr;
    const RlHlPolygon *p1 = side1 >= 0 ? &m_scene.polygons[size_t(side1)] : nullptr;
    const bool o0 = p0 && p0->occludes, o1 = p1 && p1->occludes;
    bool noTest = false;
    if (!o0 && !o1) {
        // An edge between two faces that turn away lies behind its object's
        // front: hidden without a test. Other edges no polygon beside can
        // hide are dropped, unless they are lines of their own.
        if (!(flags & kRlHlKeepAlways) && !keep) {
            if (!p0 || !p1)
                return;
            noTest = true;
        }
    } else if (!p0 || !p1) {
        const RlHlPolygon *only = p0 ? p0 : p1;
        const int32_t side = p0 ? side0 : side1;
        (void)only;
        // The one polygon present is an occluder here, as the branch above took the case of none.
        const double *normal = &m_normals[3 * (size_t(side) - m_firstPolygon)];
        const double *view = s->viewDirection;
        const double d = view ? normal[0] * view[0] + normal[1] * view[1] + normal[2] * view[2] : 1;
        // A lone face seen nearly edge-on makes its edge a silhouette. With a tolerance of 0.01
        // the test holds for |d| below about 0.0101. Without a view direction d is 1, which counts
        // as facing the view squarely for any tolerance up to 0.5.
        if (std::fabs(d) < (std::fabs(d) + 1) * s->facingTolerance)
            flags |= kRlHlSilhouette;
    } else if (side0 != side1 && o0 != o1) {
        flags |= kRlHlSilhouette;
    }
    // One bit of edgeMask is enough, and one bit of excludeMask rejects. With an edgeMask of
    // 0x206, a plain shared edge (0x10) is dropped and a shared feature edge (0x210) is kept.
    if (!(flags & s->edgeMask) || (flags & s->excludeMask))
        return;
    RlHlEdge e{};
    e.primitive = m_index;
    e.sourceEdge = source;
    e.side[0] = side0;
    e.side[1] = side1;
    e.flags = flags;
    const size_t base = m_scene.vertices.size() - m_homogeneous.size() / 4;
    const double *h0 = &m_homogeneous[4 * (a - base)], *h1 = &m_homogeneous[4 * (b - base)];
    double t0 = 0, t1 = 1;
    if (!RlHiddenLineClipEdge(h0, h1, &t0, &t1))
        return;
    const double *w0 = m_scene.vertices[a].world, *w1 = m_scene.vertices[b].world;
    const double ts[2] = {t0, t1};
    // World and homogeneous ends are interpolated by the same parameter, and the division comes
    // last. Halfway between (0,0,0,1) and (4,0,0,3) is (2,0,0,2), so x is 1; dividing first would
    // give 0.67, a different point of the edge.
    for (int k = 0; k < 2; ++k) {
        double h[4];
        for (int j = 0; j < 3; ++j)
            e.world[k][j] = (1 - ts[k]) * w0[j] + ts[k] * w1[j];
        for (int j = 0; j < 4; ++j)
            h[j] = (1 - ts[k]) * h0[j] + ts[k] * h1[j];
        const double inv = h[3] != 0 ? 1 / h[3] : 0;
        for (int j = 0; j < 3; ++j)
            e.screen[k][j] = h[j] * inv;
        e.screen[k][3] = h[3];
        // True just when clipping left this end at its vertex: t0 exactly 0, or t1 exactly 1.
        e.whole[k] = ts[k] == double(k);
    }
    const double dx = e.screen[1][0] - e.screen[0][0], dy = e.screen[1][1] - e.screen[0][1];
    const double length = std::sqrt(dx * dx + dy * dy);
    // Scaled to unit length, so putting a point into the line gives its signed distance. From
    // (0,0) to (3,4) the line is (-0.8, 0.6, 0). An edge that projects to a point keeps a zero
    // line.
    if (length > 0 && std::isfinite(length)) {
        e.line[0] = -dy / length;
        e.line[1] = dx / length;
        e.line[2] = -(e.line[0] * e.screen[0][0] + e.line[1] * e.screen[0][1]);
    }
    // Taken before the push, so the size is the index the edge is about to get.
    if (noTest)
        m_scene.noTest.push_back(uint32_t(m_scene.edges.size()));
    m_scene.edges.push_back(std::move(e));
}

// Gathers the corner loops first and makes the polygons after, then takes edges from one of three
// sources: the primitive's own edge list, the runs of a line primitive, or pairs of polygon
// corners.
LtStatus Builder::Build()
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    m_p = m_scene.primitives[m_index].primitive;
    const LtNat32 flags = LiPrimitiveGetFlags(m_p);
    const LtNat32 kind = flags & 0xF;
    m_transform = (flags & kTransformed) ? RlPrimitiveTransformOf(m_p) : nullptr;
    m_twoSided = LiPrimitiveGetSidedness(m_p) != 0;
    m_firstPolygon = m_scene.polygons.size();
    const bool lines = kind == 5 || kind == 6;
    const bool closed = !(flags & kOpen);
    std::vector<std::vector<uint32_t>> loops;
    std::vector<void *> polygons;
    void *entry = RlModelFirst(m_p, LI_PROP_PRIM_POLYS);
    uint64_t guard = 0;
    for (void *polygon = entry; polygon && guard < 0x7FFFFFFF; ++guard) {
        std::vector<uint32_t> loop;
        if (RlGenericReference *ring = RlPolygonRing(m_p, polygon)) {
            RlGenericReference *n = ring->next;
            uint64_t corners = 0;
            do {
                if (n->data)
                    loop.push_back(Vertex(n->data));
                n = n->next;
            } while (n != ring->next && ++corners < 0x7FFFFFFF);
        }
        // A polygon without a ring still files an empty loop, so that loop i stays polygon
        // m_firstPolygon + i.
        loops.push_back(std::move(loop));
        polygons.push_back(polygon);
        polygon = RlModelNext(m_p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == entry)
            break;
    }
    if (!lines)
        for (size_t i = 0; i < loops.size(); ++i)
            Polygon(polygons[i], loops[i]);
    // Edges the primitive carries keep their flags and sides.
    void *firstEdge = (flags & kEdgesBuilt) ? RlModelFirst(m_p, LI_PROP_PRIM_EDGES) : nullptr;
    // A primitive flagged as having edges but with an empty list falls through, and its edges are
    // made below.
    if (firstEdge) {
        uint32_t number = 0;
        guard = 0;
        // The number advances for skipped edges too, so sourceEdge is the edge's place in the
        // primitive's list.
        for (void *e = firstEdge; e && guard < 0x7FFFFFFF; ++guard, ++number) {
            auto *start = static_cast<RlGenericReference *>(RlModelLink(m_p, e, LI_PROP_EDGE_VREFS));
            const LtNat32 *flagsAt =
                reinterpret_cast<const LtNat32 *>(RlModelPlace(m_p, e, LI_PROP_EDGE_FLAGS));
            if (start && start->data && start->next && start->next->data) {
                int32_t sides[2] = {-1, -1};
                for (LtNat32 k = 0; k < 2; ++k)
                    if (RlModelStores(m_p, LI_PROP_EDGE_POLYS))
                        if (void *side = RlModelLink(m_p, e, LI_PROP_EDGE_POLYS, k)) {
                            auto found = m_polygons.find(side);
                            if (found != m_polygons.end())
                                sides[k] = found->second;
                        }
                LtNat32 edgeFlags = flagsAt ? *flagsAt : 0;
                // Visibility and silhouette depend on the view, so stored values of these bits are
                // dropped and AddEdge works out the silhouette afresh.
                edgeFlags &= ~LtNat32(kRlHlHidden | kRlHlVisible | kRlHlSilhouette);
                // The kit's edges say whether two polygons share them, not
                // whether those meet at an angle: faces at an angle make a
                // feature edge here too, as the edges built here do.
                if (!lines && sides[0] >= 0 && sides[1] >= 0 && sides[0] != sides[1]) {
                    const double *n0 = &m_normals[3 * (size_t(sides[0]) - m_firstPolygon)];
                    const double *n1 = &m_normals[3 * (size_t(sides[1]) - m_firstPolygon)];
                    // The limit is an angle of about 0.0026 degrees. A polygon without area has a
                    // zero normal, so the product is 0 and its edges count as features.
                    if (n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2] < 1 - 1e-9)
                        edgeFlags |= kRlHlFeature;
                }
                AddEdge(Vertex(start->data), Vertex(start->next->data), sides[0], sides[1], edgeFlags, lines,
                        number);
            }
            e = RlModelNext(m_p, e, LI_PROP_EDGE_NEXT);
            if (e == firstEdge)
                break;
        }
        return 0;
    }
    if (lines) {
        uint32_t number = 0;
        for (const auto &loop : loops) {
            const size_t n = loop.size();
            // Four corners give four edges when closed, the last from corner 3 back to corner 0,
            // and three when open. An empty loop gives none.
            for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
                AddEdge(loop[i], loop[(i + 1) % n], -1, -1, kRlHlBoundary | kRlHlSilhouette, true, number++);
        }
        return 0;
    }
    // Edges made here: one per pair of corners, numbered in the order met,
    // with the polygons on either side.
    struct Made
    {
        uint32_t a, b;
        int32_t side[2];
    };
    std::vector<Made> made;
    // From the two ends, smaller index first, to the place in made, so both directions of travel
    // find the same edge. Triangles 0-1-2 and 0-2-3 make five edges, and the one between 0 and 2
    // gets both polygons as its sides.
    std::map<std::pair<uint32_t, uint32_t>, size_t> byEnds;
    for (size_t i = 0; i < loops.size(); ++i) {
        const auto &loop = loops[i];
        const int32_t polygon = int32_t(m_firstPolygon + i);
        for (size_t k = 0; k < loop.size(); ++k) {
            const uint32_t a = loop[k], b = loop[(k + 1) % loop.size()];
            // Neighbouring corners that share one index have no edge between them.
            if (a == b)
                continue;
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto found = byEnds.find(key);
            if (found == byEnds.end()) {
                byEnds.emplace(key, made.size());
                // The first polygon met sets the direction and side 0, the next different one
                // becomes side 1, and further polygons on the same edge are not recorded. An edge
                // one polygon uses twice stays a boundary.
                made.push_back({a, b, {polygon, -1}});
            } else if (made[found->second].side[1] < 0 && made[found->second].side[0] != polygon) {
                made[found->second].side[1] = polygon;
            }
        }
    }
    uint32_t number = 0;
    // Numbers are given before AddEdge decides, so sourceEdge doesn't change with the masks or the
    // view.
    for (const Made &m : made) {
        LtNat32 edgeFlags = kRlHlShared;
        if (m.side[1] < 0) {
            edgeFlags = kRlHlBoundary;
        } else {
            const double *n0 = &m_normals[3 * (size_t(m.side[0]) - m_firstPolygon)];
            const double *n1 = &m_normals[3 * (size_t(m.side[1]) - m_firstPolygon)];
            const double dot = n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2];
            // Faces that meet at an angle make a feature edge; coplanar
            // faces share a plain one.
            if (dot < 1 - 1e-9)
                edgeFlags |= kRlHlFeature;
        }
        AddEdge(m.a, m.b, m.side[0], m.side[1], edgeFlags, false, number++);
    }
    (void)s;
    return 0;
}

} // namespace

// Walks the ring once just to count, because progress needs the total before the first item is
// done. A null ring leaves the total at 0 and files nothing.
LtStatus RlHiddenLinePrepare(LtReference *list, RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    s->itemDone = 0;
    s->itemTotal = 0;
    if (RlGenericReference *last = RlRing(list)) {
        RlGenericReference *n = last->next;
        do {
            ++s->itemTotal;
            n = n->next;
        } while (n != last->next && s->itemTotal < 0x7FFFFFFF);
    }
    try {
        return Collect(list, scene, 0);
    } catch (const std::bad_alloc &) {
        return kRlHlNoMemory;
    }
}

LtStatus RlHiddenLineBuildEdges(RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    s->itemDone = 0;
    s->itemTotal = scene.primitives.size();
    try {
        for (uint32_t i = 0; i < scene.primitives.size(); ++i) {
            // A new Builder per primitive starts with empty maps, so vertices and edges are never
            // joined across primitives.
            Builder b(scene, i);
            if (LtStatus status = b.Build())
                return status;
            if (RlHiddenLineInterrupted())
                return kRlHlInterrupted;
            RlHiddenLineItemDone(2);
        }
    } catch (const std::bad_alloc &) {
        return kRlHlNoMemory;
    }
    return 0;
}
