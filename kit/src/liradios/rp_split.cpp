// Longest-edge bisection of radiosity elements and the adaptive passes.
#include "rp_split.h"

#include "ge_model.h"
#include "rp_edge.h"
#include "rp_elrcv.h"
#include "rp_mesh.h"
#include "rp_recv.h"
#include "rp_shoot.h"
#include "rp_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtStatus kNullElement = 2;
constexpr LtStatus kEmptyPath = 0x40000002;
constexpr LtStatus kNoMemory = 0x40000006;
constexpr LtStatus kRefused = 0x40000012;
constexpr LtStatus kInterrupted = 64;
// Primitive flag: the primitive's receivers are not shadow tested.
constexpr LtNat32 kNoShadowsFlag = 0x8000;
// Elements whose longest edge is shorter than this fraction of the
// scene's diagonal (or the entity's, when larger) are never split, so that a sharp shadow edge cannot
// split elements until memory runs out.
constexpr double kSmallestEdge = 1e-6;
// Nor is a triangle whose halves would come near the least area an
// element can be measured with (1e-15 for twice the area): the refinement
// stops there, the mesh conforming, instead of failing the step.
constexpr double kSmallestArea = 4e-15;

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

// While a vertex-mode subdivision keeps it, the elements each cut changes
// or makes (none: nothing is kept); a failed growth clears *g_tracked, so
// that the next pass tests every element again.
std::vector<void *> *g_touched = nullptr;
bool *g_tracked = nullptr;

void Touched(void *element)
{
    if (!g_touched || !*g_tracked)
        return;
    try {
        g_touched->push_back(element);
    } catch (const std::bad_alloc &) {
        *g_tracked = false;
    }
}

// How an entity's receivers take the batch: its diffuse factor and
// whether shadows are tested for them.
struct Receiving
{
    const RlRadiositySource *batch;
    double k;
    bool shadows;
};

// Gives a new element half this step's energy at its centre.
LtStatus ReceiveHalf(RlRadiosityEntity *e, void *element, const Receiving &r)
{
    RlRadiosityReceiver receiver{};
    if (!RlRadiosityElementReceiver(e, element, r.shadows, &receiver)) {
        const double black[3] = {0, 0, 0};
        return RlRadiosityElementDeltaStore(e, element, black, false);
    }
    return RlRadiosityReceiveAtElement(r.batch, receiver, r.k, e, element);
}

// Scales the vertex's delta entry by its rescale factor after it gained
// an element.
void Rescale(RlRadiosityEntity *e, void *vertex)
{
    double *entry = RlRadiosityVertexDeltaEntry(e, vertex);
    const double *share = RlModelDoubles(e->mesh, vertex, kRlPropInverseFaceCount);
    if (!entry || !share)
        return;
    const double f = RlRadiosityFaceCountRescale(*share);
    for (int k = 0; k < 3; ++k)
        entry[k] *= f;
}

// Cuts one triangle from midpoint m to its opposite corner w; with element
// sampling the new half takes an entry and, with a batch, both halves
// receive it after m's and w's entries are rescaled.
LtStatus Cut(RlRadiosityEntity *e, void *element, void *m, void *w, bool elements, const Receiving *r)
{
    void *made = RlRadiosityElementSplit(e, element, m, w, elements);
    if (!made)
        return 6;
    Touched(element);
    Touched(made);
    if (!elements)
        return 0;
    if (const LtStatus status = RlRadiosityElementDeltaIndexNew(e, made, kRlPropDeltaPradIndex))
        return status;
    if (!r || !RlRadiosityElementDeltasOf(e))
        return 0;
    Rescale(e, m);
    Rescale(e, w);
    LtStatus interrupt = 0;
    for (void *half : {element, made}) {
        const LtStatus status = ReceiveHalf(e, half, *r);
        if (status && status != kInterrupted)
            return status;
        interrupt |= status;
    }
    return interrupt;
}

// Bisects the terminal edge of element (and of the neighbour beside it,
// when given): a new vertex at the edge's midpoint and each triangle cut
// from the midpoint to its opposite corner. In vertex mode the midpoint
// takes the radiosity the ends had before this step's delta and, with a
// batch, receives it; with element sampling it takes the ends' mean colour
// and a black entry, and the triangles' deltas are taken out of their
// corners before the cut and received again by the halves after it.
LtStatus Bisect(RlRadiosityEntity *e, void *element, void *neighbour, RlRadiosityEdge *edge, bool elements,
                const Receiving *r)
{
    LtPrimitive mesh = e->mesh;
    RlRadiosityState *s = RlRadiosityStateGet();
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
    const double *da = elements ? nullptr : RlModelDoubles(mesh, a, kRlPropDeltaRad);
    const double *db = elements ? nullptr : RlModelDoubles(mesh, b, kRlPropDeltaRad);
    for (int k = 0; k < 3 && ca && cb; ++k)
        colour[k] = ((ca[k] - (da ? da[k] : 0)) + (cb[k] - (db ? db[k] : 0))) / 2;
    // Both triangles' arrivals leave their corners while the corners still
    // count the elements they shared them with.
    if (elements && r) {
        RlRadiosityElementDeltaRetract(e, element);
        if (neighbour)
            RlRadiosityElementDeltaRetract(e, neighbour);
    }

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
    // With element sampling the cuts below count the midpoint's elements
    // from the one (or, for a pair, the two halves of each side) it
    // already lies in: 1/2 after a boundary cut, 1/4 after a pair's.
    if (double *f = RlModelDoubles(mesh, m, kRlPropInverseFaceCount))
        *f = elements ? (neighbour ? 0.5 : 1.0) : 0.0;
    if (elements)
        if (const LtStatus status = RlRadiosityElementDeltaIndexNew(e, m, kRlPropDeltaVradIndex))
            return status;
    LtStatus interrupt = 0;
    LtStatus status = Cut(e, element, m, w, elements, r);
    if (status && status != kInterrupted)
        return status;
    interrupt |= status;
    if (neighbour) {
        status = Cut(e, neighbour, m, wn, elements, r);
        if (status && status != kInterrupted)
            return status;
        interrupt |= status;
    }
    if (!elements && r) {
        RlRadiosityReceiver receiver{};
        if (RlRadiosityVertexReceiver(e, m, r->shadows, &receiver)) {
            status = RlRadiosityReceiveAtVertex(r->batch, receiver, r->k, mesh, m);
            if (status && status != kInterrupted)
                return status;
            interrupt |= status;
        }
    }
    return interrupt;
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
// Set when a subdivision ends with a pass that split nothing.
bool g_settled = false;

LtNat32 ElementsCounted(const RlRadiosityRefinement &c, const RlRadiosityEntity *e, const RlRadiosityState &s)
{
    return (c.bits & kRlRefSceneWide) ? s.elements : e->elementCount;
}

// Whether the element's corner colours (plus their delta entries with
// element sampling) differ by more than the accuracy allows in a channel
// that rises above the threshold.
bool Varies(RlRadiosityEntity *e, void *element, double threshold, double accuracy, bool elements)
{
    LtPrimitive mesh = e->mesh;
    void *corners[3];
    if (RlRadiosityElementCornersInto(mesh, element, corners, 3) != 3)
        return false;
    double c[3][3];
    for (int i = 0; i < 3; ++i) {
        const double *colour = RlModelDoubles(mesh, corners[i], LI_PROP_VERT_COLOUR);
        if (!colour)
            return false;
        const double *entry = elements ? RlRadiosityVertexDeltaEntry(e, corners[i]) : nullptr;
        for (int k = 0; k < 3; ++k)
            c[i][k] = colour[k] + (entry ? entry[k] : 0.0);
    }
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

// Whether the vertex is visible (or carries no visibility flags).
bool Visible(LtPrimitive mesh, void *v)
{
    unsigned char *place = RlModelPlace(mesh, v, LI_PROP_VERT_FLAGS);
    if (!place)
        return true;
    LtNat32 flags = 0;
    std::memcpy(&flags, place, sizeof flags);
    return flags & 1;
}

bool AnyVisible(LtPrimitive mesh, void *element)
{
    void *corners[3];
    const size_t n = RlRadiosityElementCornersInto(mesh, element, corners, 3);
    if (n > 3) {
        for (void *v : RlRadiosityElementCorners(mesh, element))
            if (Visible(mesh, v))
                return true;
        return false;
    }
    for (size_t k = 0; k < n; ++k)
        if (Visible(mesh, corners[k]))
            return true;
    return false;
}

} // namespace

void *RlRadiosityLongestNeighbour(RlRadiosityEntity *entity, void *element)
{
    if (!entity || !entity->mesh || !element)
        return nullptr;
    return Across(Longest(entity->mesh, element, nullptr), element);
}

namespace
{

LtStatus Refine(RlRadiosityEntity *e, void *element, bool elements, const Receiving *r, LtNat32 *count)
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
            void *across = Across(edge, path.back());
            if (!across)
                return 0;
            RlRadiosityEdge *next = Longest(mesh, across, nullptr);
            if (!next)
                return kRefused;
            path.push_back(across);
            if (next == edge)
                return 0;
            edge = next;
        }
        return kRefused;
    };
    if (const LtStatus status = build(element))
        return status;
    LtNat32 split = 0;
    LtStatus interrupt = 0;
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
        if (RlRadiosityElementArea(mesh, top) < kSmallestArea ||
            (other && RlRadiosityElementArea(mesh, other) < kSmallestArea))
            return interrupt;
        const LtStatus status = Bisect(e, top, other, edge, elements, r);
        if (status && status != kInterrupted)
            return status;
        interrupt |= status;
        split += other ? 2 : 1;
        if (count)
            *count = split;
        path.pop_back();
        if (other)
            path.pop_back();
        if (path.empty())
            return interrupt;
        void *from = path.back();
        path.pop_back();
        if (const LtStatus built = build(from))
            return built;
    }
    return kRefused;
}

Receiving ReceivingOf(RlRadiosityEntity *e, const RlRadiositySource *batch)
{
    return {batch, RlRadiosityEntityDiffuseFactor(e), !(LiPrimitiveGetFlags(e->mesh) & kNoShadowsFlag)};
}

} // namespace

LtStatus RlRadiosityElementRefine(RlRadiosityEntity *e, void *element, const RlRadiositySource *batch,
                                  LtNat32 *count)
{
    const Receiving r = e && e->mesh ? ReceivingOf(e, batch) : Receiving{};
    return Refine(e, element, false, batch ? &r : nullptr, count);
}

LtStatus RlRadiosityElementRefineDelta(RlRadiosityEntity *e, void *element, const RlRadiositySource *batch,
                                       LtNat32 *count)
{
    const Receiving r = e && e->mesh ? ReceivingOf(e, batch) : Receiving{};
    return Refine(e, element, true, batch ? &r : nullptr, count);
}

namespace
{

LtStatus Subdivide(RlRadiosityEntity *e, const RlRadiositySource *batch, bool elements)
{
    g_settled = false;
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
    g_smallest = kSmallestEdge * std::max(RlRadiositySceneDiagonal(), Extent(e->mesh));
    const Receiving r = ReceivingOf(e, batch);
    LtStatus result = 0;
    // Splits since the interrupt was last asked for: a pass over a large
    // mesh asks every update budget of them, so that the application can
    // stop a long subdivision; the next step goes on where it stopped.
    uint64_t sinceCheck = 0;
    // In vertex mode a cut changes no colour but the new midpoint's, so a
    // pass after the first need test only the elements the last pass cut
    // or made, those a cut touches in this pass, and those that varied
    // but could not be split (their paths may have changed): any other
    // element tested as it was, and split nothing, before. Element mode
    // rescales corner entries other elements share, so it tests them all.
    bool tracked = !elements;
    std::unordered_set<void *> wanted;
    std::vector<void *> touched;
    const auto untrack = [&] {
        g_touched = nullptr;
        g_tracked = nullptr;
    };
    for (size_t pass = 0; pass < (size_t(1) << 20); ++pass) {
        bool splitAny = false;
        const bool all = pass == 0 || !tracked;
        void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS);
        std::vector<void *> ring;
        for (void *q = first; q;) {
            ring.push_back(q);
            q = RlModelNext(e->mesh, q, LI_PROP_POLY_NEXT);
            if (q == first)
                break;
        }
        std::unordered_set<void *> touchedNow;
        std::vector<void *> unsplit;
        touched.clear();
        if (tracked) {
            g_touched = &touched;
            g_tracked = &tracked;
        }
        // Elements made by a split in this pass are tested in the next.
        for (void *q : ring) {
            if (!all && tracked && !wanted.count(q) && !touchedNow.count(q))
                continue;
            if (s->viewDependent && !AnyVisible(e->mesh, q))
                continue;
            if (!Varies(e, q, threshold, c.meshAccuracy, elements))
                continue;
            LtNat32 count = 0;
            touched.clear();
            const LtStatus status = Refine(e, q, elements, batch ? &r : nullptr, &count);
            if (status && status != kInterrupted) {
                untrack();
                return result | status;
            }
            result |= status;
            if (tracked) {
                try {
                    touchedNow.insert(touched.begin(), touched.end());
                    if (!count)
                        unsplit.push_back(q);
                } catch (const std::bad_alloc &) {
                    tracked = false;
                }
            }
            splitAny = splitAny || count;
            sinceCheck += count;
            if (sinceCheck > s->updateBudget) {
                sinceCheck = 0;
                if ((result |= RlRadiosityCheckInterrupt()) & kInterrupted) {
                    untrack();
                    return result;
                }
            }
        }
        untrack();
        if (!splitAny) {
            g_settled = true;
            break;
        }
        if (tracked) {
            try {
                wanted.swap(touchedNow);
                wanted.insert(unsplit.begin(), unsplit.end());
            } catch (const std::bad_alloc &) {
                tracked = false;
            }
        }
        if ((c.setbits & 0x80) && limit && ElementsCounted(c, e, *s) >= limit)
            break;
        sinceCheck = 0;
        if ((result |= RlRadiosityCheckInterrupt()) & kInterrupted)
            break;
    }
    return result;
}

} // namespace

LtStatus RlRadiosityAdaptiveSubdivide(RlRadiosityEntity *e, const RlRadiositySource *batch)
{
    return Subdivide(e, batch, false);
}

bool RlRadiosityLastSubdivideSettled()
{
    return g_settled;
}

LtStatus RlRadiosityAdaptiveSubdivideDelta(RlRadiosityEntity *e, const RlRadiositySource *batch)
{
    return Subdivide(e, batch, true);
}
