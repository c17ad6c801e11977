// Longest-edge bisection of radiosity elements and the adaptive passes.
#include "rp_split.h"

#include "ge_model.h"
#include "rp_mesh.h"
#include "rp_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr LtStatus kNullElement = 2;
constexpr LtStatus kEmptyPath = 0x40000002;
constexpr LtStatus kNoMemory = 0x40000006;
constexpr LtStatus kRefused = 0x40000012;
// Elements whose longest edge is shorter than this fraction of the
// entity's extent are never split, so that a sharp shadow edge cannot
// split elements until memory runs out.
constexpr double kSmallestEdge = 1e-6;

LtPrimitive g_mesh = nullptr;

const double *PositionOf(const void *vertex)
{
    static const double kOrigin[3] = {0, 0, 0};
    const double *p = RlModelDoubles(g_mesh, const_cast<void *>(vertex), LI_PROP_VERT_WORLD);
    return p ? p : kOrigin;
}

RlRadiosityEdge *Longest(LtPrimitive mesh, void *element, double *length)
{
    RlRadiosityEdge *edges[3];
    for (LtNat32 i = 0; i < 3; ++i)
        if (!(edges[i] = RlRadiosityElementEdge(mesh, element, i)))
            return nullptr;
    g_mesh = mesh;
    double l = 0;
    RlRadiosityEdge *e = RlRadiosityLongestEdge(edges, PositionOf, &l);
    if (length)
        *length = l;
    return e;
}

void *Across(RlRadiosityEdge *edge, void *element)
{
    if (!edge)
        return nullptr;
    return edge->polygon[0] == element ? edge->polygon[1] : edge->polygon[0];
}

// The corner of a triangle that is on neither end of the edge.
void *Opposite(LtPrimitive mesh, void *element, const RlRadiosityEdge *edge)
{
    for (void *v : RlRadiosityElementCorners(mesh, element))
        if (v != edge->vertex1 && v != edge->vertex2)
            return v;
    return nullptr;
}

// Whether u is followed by w in the element's ring.
bool Runs(LtPrimitive mesh, void *element, void *u, void *w)
{
    const std::vector<void *> c = RlRadiosityElementCorners(mesh, element);
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == u && c[(i + 1) % c.size()] == w)
            return true;
    return false;
}

// Puts vertex m between u and w (u followed by w) in the polygon's ring.
bool InsertBetween(LtPrimitive mesh, void *polygon, void *u, void *w, void *m)
{
    RlGenericReference *ring = RlPolygonRing(mesh, polygon);
    if (!ring)
        return false;
    RlGenericReference *n = ring;
    do {
        if (n->data == u && n->next && n->next->data == w) {
            RlGenericReference *node = LiGenericReferenceCreate(m);
            if (!node)
                return false;
            node->next = n->next;
            n->next = node;
            return true;
        }
        n = n->next;
    } while (n && n != ring);
    return false;
}

// Bisects the terminal edge of element (and of the neighbour beside it,
// when given): a new vertex at the edge's midpoint with the radiosity the
// ends had before this step's delta, and each triangle cut from the
// midpoint to its opposite corner.
LtStatus Bisect(RlRadiosityEntity *e, void *element, void *neighbour, RlRadiosityEdge *edge)
{
    LtPrimitive mesh = e->mesh;
    RlRadiosityState *s = RlRadiosityStateGet();
    const bool sampling = s && s->elementSampling;
    void *a = edge->vertex1, *b = edge->vertex2;
    if (!Runs(mesh, element, a, b))
        std::swap(a, b);
    void *w = Opposite(mesh, element, edge);
    void *wn = neighbour ? Opposite(mesh, neighbour, edge) : nullptr;
    if (!w || (neighbour && !wn))
        return kRefused;
    // The colours the midpoint takes, read before the ends change.
    double colour[3] = {0, 0, 0};
    const double *ca = RlModelDoubles(mesh, a, LI_PROP_VERT_COLOUR);
    const double *cb = RlModelDoubles(mesh, b, LI_PROP_VERT_COLOUR);
    const double *da = sampling ? nullptr : RlModelDoubles(mesh, a, kRlPropDeltaRad);
    const double *db = sampling ? nullptr : RlModelDoubles(mesh, b, kRlPropDeltaRad);
    for (int k = 0; k < 3 && ca && cb; ++k)
        colour[k] = ((ca[k] - (da ? da[k] : 0)) + (cb[k] - (db ? db[k] : 0))) / 2;

    void *m = RlRadiosityMidpointVertex(e, element, a, b, neighbour);
    if (!m)
        return kNoMemory;
    if (s)
        ++s->verts;
    if (neighbour && !InsertBetween(mesh, neighbour, b, a, m))
        return kNoMemory;
    if (double *c = RlModelDoubles(mesh, m, LI_PROP_VERT_COLOUR))
        std::memcpy(c, colour, sizeof colour);
    if (double *d = RlModelDoubles(mesh, m, kRlPropDeltaRad))
        d[0] = d[1] = d[2] = 0;
    if (double *n = RlModelDoubles(mesh, m, LI_PROP_VERT_NORMAL)) {
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 1e-300)
            for (int k = 0; k < 3; ++k)
                n[k] /= len;
    }
    if (double *f = RlModelDoubles(mesh, m, kRlPropInverseFaceCount))
        *f = 0; // the cuts below count its elements
    if (!RlRadiosityElementSplit(e, element, m, w, sampling))
        return 6;
    if (neighbour && !RlRadiosityElementSplit(e, neighbour, m, wn, sampling))
        return 6;
    if (sampling)
        if (double *f = RlModelDoubles(mesh, m, kRlPropInverseFaceCount))
            *f = neighbour ? 0.25 : 0.5;
    return 0;
}

// The extent of the entity's mesh copy: the diagonal of its vertices' box.
double Extent(LtPrimitive mesh)
{
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool any = false;
    for (void *v = RlModelFirst(mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
        if (const double *p = RlModelDoubles(mesh, v, LI_PROP_VERT_WORLD)) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
            any = true;
        }
        v = RlModelNext(mesh, v, LI_PROP_VERT_NEXT);
        if (v == entry)
            break;
    }
    return any ? std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) : 0.0;
}

double g_smallest = 0;

LtNat32 ElementsCounted(const RlRadiosityRefinement &c, const RlRadiosityEntity *e, const RlRadiosityState &s)
{
    return (c.bits & kRlRefSceneWide) ? s.elements : e->elementCount;
}

bool Varies(LtPrimitive mesh, void *element, double threshold, double accuracy)
{
    const std::vector<void *> corners = RlRadiosityElementCorners(mesh, element);
    if (corners.size() != 3)
        return false;
    const double *c[3];
    for (int i = 0; i < 3; ++i)
        if (!(c[i] = RlModelDoubles(mesh, corners[i], LI_PROP_VERT_COLOUR)))
            return false;
    bool above = false;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            above = above || c[i][k] > threshold;
    if (!above)
        return false;
    for (int k = 0; k < 3; ++k) {
        const double hi = std::max({c[0][k], c[1][k], c[2][k]});
        const double lo = std::min({c[0][k], c[1][k], c[2][k]});
        if (hi > threshold && lo / hi < accuracy)
            return true;
    }
    return false;
}

bool AnyVisible(LtPrimitive mesh, void *element)
{
    for (void *v : RlRadiosityElementCorners(mesh, element))
        if (unsigned char *place = RlModelPlace(mesh, v, LI_PROP_VERT_FLAGS)) {
            LtNat32 flags = 0;
            std::memcpy(&flags, place, sizeof flags);
            if (flags & 1)
                return true;
        } else {
            return true;
        }
    return false;
}

} // namespace

void *RlRadiosityLongestNeighbour(RlRadiosityEntity *entity, void *element)
{
    if (!entity || !entity->mesh || !element)
        return nullptr;
    return Across(Longest(entity->mesh, element, nullptr), element);
}

LtStatus RlRadiosityElementRefine(RlRadiosityEntity *e, void *element, LtNat32 *count)
{
    if (count)
        *count = 0;
    if (!element)
        return kNullElement;
    if (!e || !e->mesh)
        return kRefused;
    RlRadiosityState *s = RlRadiosityStateGet();
    LtPrimitive mesh = e->mesh;
    double length = 0;
    if (!Longest(mesh, element, &length))
        return kRefused;
    if (s && s->active) {
        const RlRadiosityRefinement &c = *s->active;
        if (c.minAreaEps > RlRadiosityElementArea(mesh, element) && c.maxEdgeLength > length)
            return 0;
    }
    if (length <= g_smallest)
        return 0;
    // The path: from the element across longest edges to a terminal edge.
    std::vector<void *> path;
    auto build = [&](void *from) -> LtStatus {
        path.push_back(from);
        RlRadiosityEdge *edge = Longest(mesh, from, nullptr);
        for (size_t guard = 0; edge && guard < (size_t(1) << 24); ++guard) {
            void *r = Across(edge, path.back());
            if (!r)
                return 0;
            RlRadiosityEdge *next = Longest(mesh, r, nullptr);
            if (!next)
                return kRefused;
            path.push_back(r);
            if (next == edge)
                return 0;
            edge = next;
        }
        return kRefused;
    };
    if (const LtStatus status = build(element))
        return status;
    LtNat32 split = 0;
    for (size_t guard = 0; guard < (size_t(1) << 24); ++guard) {
        if (path.empty())
            return kEmptyPath;
        void *top = path.back();
        RlRadiosityEdge *edge = Longest(mesh, top, nullptr);
        if (!edge)
            return kRefused;
        void *other = path.size() >= 2 ? Across(edge, top) : nullptr;
        // The pair shares the terminal edge only when the other is the one
        // below on the path.
        if (other && other != path[path.size() - 2])
            other = nullptr;
        if (const LtStatus status = Bisect(e, top, other, edge))
            return status;
        split += other ? 2 : 1;
        if (count)
            *count = split;
        path.pop_back();
        if (other)
            path.pop_back();
        if (path.empty())
            return 0;
        void *from = path.back();
        path.pop_back();
        if (const LtStatus status = build(from))
            return status;
    }
    return kRefused;
}

LtStatus RlRadiosityAdaptiveSubdivide(RlRadiosityEntity *e)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !e || !e->mesh)
        return kRefused;
    RlRadiosityRefinement *own = e->scene ? LiPrimitiveGetRadiosityRefinement(e->scene) : nullptr;
    if (const LtStatus status = RlRadiosityRefinementForEntity(own, e->elementCount))
        return status;
    const RlRadiosityRefinement c = *s->active;
    if (!(c.bits & kRlRefAdaptive))
        return 0;
    const LtNat32 limit = c.maxElements;
    if (limit && ElementsCounted(c, e, *s) >= limit)
        return 0;
    const double threshold = s->derivedPowerShare > 1e-6 ? s->derivedPowerShare : 1e-6;
    g_smallest = kSmallestEdge * Extent(e->mesh);
    LtStatus result = 0;
    for (size_t pass = 0; pass < (size_t(1) << 20); ++pass) {
        bool splitAny = false;
        void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS);
        std::vector<void *> ring;
        for (void *q = first; q;) {
            ring.push_back(q);
            q = RlModelNext(e->mesh, q, LI_PROP_POLY_NEXT);
            if (q == first)
                break;
        }
        // Elements made by a split in this pass are tested in the next.
        for (void *q : ring) {
            if (s->viewDependent && !AnyVisible(e->mesh, q))
                continue;
            if (!Varies(e->mesh, q, threshold, c.meshAccuracy))
                continue;
            LtNat32 count = 0;
            if (const LtStatus status = RlRadiosityElementRefine(e, q, &count))
                return result | status;
            splitAny = splitAny || count;
        }
        if (!splitAny)
            break;
        if ((c.setbits & 0x80) && limit && ElementsCounted(c, e, *s) >= limit)
            break;
        result |= RlRadiosityCheckInterrupt();
    }
    return result;
}
