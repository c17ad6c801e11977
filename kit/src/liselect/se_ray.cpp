// Rays cast over the current primitive list: the slab test of a box, the
// test of a polygonal primitive's polygons, of an expanded primitive's
// members, and the hit ring sorted by distance.
#include "ge_model.h"
#include "lixform.h"
#include "se_vars.h"
#include "xf_procl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Finds where a ray meets primitives. RlSelectCast walks the current list and builds new records,
// while LiIntersectionProcess walks a ring of existing records and reports through their hook.
// Both store the ray with StoreRay and call PrimitiveTest, which rejects by box, then tests
// polygons directly or recurses through an expansion's members. The ray, its t range and the
// property offsets live in g_rlSelect, so only one ray is in progress at a time, and tMin and tMax
// must be set before either walk.
constexpr LtNat32 kPrimHasTransform = 0x200;
constexpr double kParallel = 0.0001;
constexpr double kAxisSmall = 1e-6;
constexpr double kEdgeTolerance = 1e-5;
// Polygon rings and vertex rings longer than this are damaged.
constexpr LtNat32 kLongestRing = 1u << 26;
// Members expanded within members stop at this depth (a group that holds
// itself would otherwise expand for ever).
constexpr int kDeepestExpansion = 64;

// Dereferences without a test; the exported functions check g_rlSelect before anything here runs.
RlSelectState &S()
{
    return *g_rlSelect;
}

bool Interrupted()
{
    return S().interrupt && (S().interrupt->load() & kLiSelectInterrupted);
}

void Poll()
{
    // The poll's answer is only recorded in the interrupt word, so loops call Interrupted right
    // after Poll. With no word bound, the poll still runs but cannot stop anything.
    if (S().poll && S().poll() != 0 && S().interrupt)
        S().interrupt->fetch_or(kLiSelectInterrupted);
}

bool SlabPasses(const double box[6])
{
    // The interval starts at the far limits both ways, not at tMin and tMax, so a box behind the
    // origin can pass. The t range is applied later, to each polygon.
    double enter = -kRlSelectFar, exit = kRlSelectFar;
    for (int i = 0; i < 3; ++i) {
        const double o = S().origin[i], lo = box[2 * i], hi = box[2 * i + 1];
        double nearT, farT;
        switch (S().sign[i]) {
        // The ray counts as parallel to this pair of faces and its stored inverse is 0, so the
        // origin itself must lie between them.
        case 0:
            if (o < lo || o > hi)
                return false;
            continue;
        case -1:
            // Going down the axis, the ray meets the high face first, so the faces swap roles to
            // keep nearT <= farT.
            nearT = (hi - o) * S().inverse[i];
            farT = (lo - o) * S().inverse[i];
            break;
        default:
            nearT = (lo - o) * S().inverse[i];
            farT = (hi - o) * S().inverse[i];
            break;
        }
        // With origin 0, direction 0.5 and faces at 2 and 4, the inverse is 2 and this axis gives
        // 4 to 8. Another axis giving 9 to 12 raises enter to 9, past exit at 8, and the box is
        // missed.
        enter = std::max(enter, nearT);
        exit = std::min(exit, farT);
        // Equality passes, so a flat box with no thickness on an axis is not lost.
        if (exit < enter)
            return false;
    }
    return true;
}

void CacheOffsets(LtPrimitive p)
{
    // Runs of primitives sharing one contents pointer skip the five look-ups. The offsets in the
    // state belong to the last primitive that came through here, so PolygonTest must call this
    // before it uses them.
    if (S().cached == p->contents)
        return;
    S().cached = p->contents;
    S().vrefs = LiContentsFindOffset(p->contents, LI_PROP_POLY_VREFS);
    S().plane = LiContentsFindOffset(p->contents, LI_PROP_POLY_PLANE);
    S().nextPoly = LiContentsFindOffset(p->contents, LI_PROP_POLY_NEXT);
    S().world = LiContentsFindOffset(p->contents, LI_PROP_VERT_WORLD);
    S().normal = LiContentsFindOffset(p->contents, LI_PROP_VERT_NORMAL);
}

const double *Position(void *vertex)
{
    // Needs an offset >= 0; Corners refuses layouts without positions before this is reached.
    return reinterpret_cast<const double *>(static_cast<unsigned char *>(vertex) + S().world);
}

// The projection that drops the axis of the largest normal component: the
// crossing axis (the smaller remaining component) and the scan axis.
void Projection(const double n[3], int &cross, int &scan)
{
    // Dropping the largest component keeps the projected polygon from collapsing to a line. For
    // (0.1, 0.9, 0.4) y is dropped, cross becomes x (0) and scan z (2).
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (ax >= ay && ax >= az) {
        cross = az <= ay ? 2 : 1;
        // The two axes left sum to 3 here, and to 2 and 1 in the other branches, so a subtraction
        // gives the second one.
        scan = 3 - cross;
    } else if (ay >= az) {
        cross = az <= ax ? 2 : 0;
        scan = 2 - cross;
    } else {
        cross = ay <= ax ? 1 : 0;
        scan = 1 - cross;
    }
}

// The corners of a polygon's vertex ring in order (false for a damaged
// ring or a layout without positions).
bool Corners(LtPrimitive p, void *polygon, std::vector<void *> &out)
{
    out.clear();
    RlGenericReference *ring = S().vrefs >= 0 ? RlPolygonRing(p, polygon) : nullptr;
    if (!ring || S().world < 0)
        return false;
    // The ring pointer is taken as the last node, so the first corner is its next.
    RlGenericReference *n = ring->next;
    do {
        if (!n || !n->data || out.size() >= kLongestRing)
            return false;
        out.push_back(n->data);
        n = n->next;
    } while (n != ring->next);
    return out.size() >= 3;
}

// Whether P lies inside the polygon in the projection; an edge counts as
// inside.
bool Inside(const std::vector<void *> &corners, const double P[3], int cross, int scan)
{
    // Even-odd rule along the scan axis. For a square from 0 to 4, a point at (1, 1) has edges at
    // 0 and 4; only the one at 0 lies below it, so the count is odd and it is inside. At 5 both
    // lie below and it is outside.
    const double pc = P[cross], ps = P[scan];
    int crossings = 0;
    const size_t count = corners.size();
    for (size_t i = 0; i < count; ++i) {
        const double *a = Position(corners[i]);
        const double *b = Position(corners[(i + 1) % count]);
        // The strict comparison puts a corner exactly on the scan line on one fixed side, so
        // passing through it counts once. Differing sides also mean the divisor below cannot be
        // zero.
        const bool aAbove = a[cross] > pc, bAbove = b[cross] > pc;
        if (aAbove == bAbove)
            continue;
        const double J = a[scan] + (pc - a[cross]) * (b[scan] - a[scan]) / (b[cross] - a[cross]);
        // The tolerance grows with the coordinates: J and ps near 3 allow a gap of about 7e-5.
        if (std::fabs(J - ps) < (std::fabs(J) + std::fabs(ps) + 1) * kEdgeTolerance)
            return true;
        if (J < ps)
            ++crossings;
    }
    return crossings & 1;
}

// The vertex interpolated at P: the scan line through P meets the nearest
// edge on each side; each edge point blends its two corners and P blends
// the two edge points. A side without an edge puts all weight on the other.
void *InterpolateVertex(LtPrimitive p, const std::vector<void *> &corners, const double P[3], int cross,
                        int scan)
{
    const double pc = P[cross], ps = P[scan];
    struct Side
    {
        bool found = false;
        double J = 0, w = 0;
        void *a = nullptr, *b = nullptr;
    } low, high;
    const size_t count = corners.size();
    for (size_t i = 0; i < count; ++i) {
        void *va = corners[i], *vb = corners[(i + 1) % count];
        const double *a = Position(va), *b = Position(vb);
        const double lo = std::min(a[cross], b[cross]), hi = std::max(a[cross], b[cross]);
        // Here both ends of an edge count, unlike in Inside. Edges along the scan line are skipped
        // because they would divide by zero.
        if (pc < lo || pc > hi || a[cross] == b[cross])
            continue;
        const double w = (pc - a[cross]) / (b[cross] - a[cross]);
        const double J = a[scan] + w * (b[scan] - a[scan]);
        // An edge exactly at P serves as both low and high; the span is then 0 and toHigh falls
        // back to 0.
        if (J <= ps && (!low.found || J > low.J))
            low = Side{true, J, w, va, vb};
        if (J >= ps && (!high.found || J < high.J))
            high = Side{true, J, w, va, vb};
    }
    if (!low.found && !high.found)
        return nullptr;
    if (!low.found)
        low = high;
    if (!high.found)
        high = low;
    const double span = high.J - low.J;
    const double toHigh = span > 0 ? (ps - low.J) / span : 0;
    void *sources[4] = {low.a, low.b, high.a, high.b};
    // The weights add up to 1. With low.w = 0.5, high.w = 0.25 and toHigh = 0.4 they are 0.3, 0.3,
    // 0.3 and 0.1.
    const double weights[4] = {(1 - toHigh) * (1 - low.w), (1 - toHigh) * low.w, toHigh * (1 - high.w),
                               toHigh * high.w};
    // On success the new vertex belongs to the caller, which must destroy it or hand it on.
    void *vertex = LiVertexCreate(p);
    if (!vertex)
        return nullptr;
    // Only bit 2 of the status counts as failure; the unfinished vertex is then destroyed here.
    if (LiVertexInterpolate(p, nullptr, 4, sources, weights, vertex) & 2) {
        LiVertexDestroy(p, vertex);
        return nullptr;
    }
    return vertex;
}

struct Hit
{
    // Starting at the far limit lets the first accepted hit pass the comparison with hit.t.
    double t = kRlSelectFar;
    double normal[3] = {};
    bool found = false;
};

// The nearest accepted polygon hit of a polygonal primitive. With a
// transform the stored ray is the world ray taken into the primitive's own
// frame: the interpolated vertex and the normal are placed back by it.
void PolygonTest(LtPrimitive p, LtIntersection with, Hit &hit, LtTransform placed = nullptr)
{
    CacheOffsets(p);
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    if (!first)
        return;
    const bool twoSided = LiPrimitiveGetFlags(p) & 0x40;
    const double *o = S().origin, *d = S().direction;
    std::vector<void *> corners, best;
    double bestPlane[4] = {}, bestP[3] = {};
    LtNat32 walked = 0;
    for (void *polygon = first; polygon && walked < kLongestRing; ++walked) {
        double plane[4];
        // The plane is copied straight from the polygon if the layout stores it, otherwise asked
        // for. A polygon for which neither works is skipped, not treated as an error.
        const bool planeRead =
            S().plane >= 0
                ? (std::memcpy(plane, static_cast<unsigned char *>(polygon) + S().plane, sizeof plane), true)
                : RlPolygonPlaneRead(p, polygon, plane);
        if (planeRead) {
            const double side = plane[0] * o[0] + plane[1] * o[1] + plane[2] * o[2] + plane[3];
            const double den = plane[0] * d[0] + plane[1] * d[1] + plane[2] * d[2];
            // A positive side means the ray starts in front of the polygon, which one-sided
            // primitives require. A tiny den means the ray runs almost along the plane and t would
            // be unreliable.
            if ((twoSided || side > 0) && std::fabs(den) >= kParallel) {
                // For the plane z = 0 facing up, an origin at z = 5 and a direction of (0, 0, -1),
                // side is 5, den is -1 and t is 5.
                const double t = -side / den;
                // The cheap range test comes before the corners are gathered. The strict
                // comparison with hit.t keeps the earlier polygon on a tie.
                if (t >= S().tMin && t <= S().tMax && t < hit.t) {
                    const double P[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
                    int cross = 0, scan = 0;
                    Projection(plane, cross, scan);
                    if (Corners(p, polygon, corners) && Inside(corners, P, cross, scan)) {
                        hit.t = t;
                        hit.found = true;
                        std::memcpy(bestPlane, plane, sizeof plane);
                        std::memcpy(bestP, P, sizeof P);
                        // Swapping saves a copy; what lands in corners is cleared by the next call
                        // of Corners.
                        best.swap(corners);
                    }
                }
            }
        }
        Poll();
        // An interrupt ends the walk but keeps the nearest hit so far. A layout without links
        // between polygons has just its first polygon tested.
        if (Interrupted() || S().nextPoly < 0)
            break;
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == first)
            break;
    }
    if (!hit.found)
        return;
    // The plane's normal is the fallback and stays if no vertex can be made or the layout has no
    // vertex normals.
    std::memcpy(hit.normal, bestPlane, sizeof hit.normal);
    const bool wantVertex = S().normal >= 0 || (with && with->hit);
    if (!wantVertex)
        return;
    int cross = 0, scan = 0;
    // The axes must be worked out again, since those in the loop belonged to each polygon in turn
    // and not to the best one.
    Projection(bestPlane, cross, scan);
    void *vertex = InterpolateVertex(p, best, bestP, cross, scan);
    if (!vertex)
        return;
    if (placed) {
        if (S().world >= 0) {
            auto *w = reinterpret_cast<double *>(static_cast<unsigned char *>(vertex) + S().world);
            LiTransformPoint(w, w, placed);
        }
        if (S().normal >= 0) {
            auto *n = reinterpret_cast<double *>(static_cast<unsigned char *>(vertex) + S().normal);
            // bestP is still in the primitive's own frame, as the normal is before this call.
            LiTransformNormal(n, bestP, n, placed);
        }
    }
    if (S().normal >= 0)
        std::memcpy(hit.normal, static_cast<unsigned char *>(vertex) + S().normal, sizeof hit.normal);
    if (with && with->hit) {
        // The hook gets copies, so it holds no pointers into the shared ray. The vertex passes to
        // the hook and is not destroyed here; without a hook it is.
        const double origin[3] = {o[0], o[1], o[2]}, direction[3] = {d[0], d[1], d[2]};
        with->hit(with, origin, direction, p, vertex);
    } else {
        LiVertexDestroy(p, vertex);
    }
}

bool BoxOf(LtPrimitive p, double box[6])
{
    // A primitive whose bounds cannot be had is left out of the search.
    if (LiPrimitiveGetBounds(p, box) & 2)
        return false;
    if (LiPrimitiveGetFlags(p) & kPrimHasTransform) {
        LtTransform t = LiPrimitiveGetTransform ? LiPrimitiveGetTransform(p) : nullptr;
        double moved[6];
        // The result goes to a separate array, so a failed transform leaves the untransformed box
        // in use.
        if (t && LiTransformBounds(moved, box, t) == 0)
            std::memcpy(box, moved, sizeof moved);
    }
    return true;
}

void PrimitiveTest(LtPrimitive p, LtIntersection with, Hit &hit, int depth);

// Tests the members of the primitive's expansion; false when expansion
// gives none.
bool ExpandedTest(LtPrimitive p, LtIntersection with, Hit &hit, int depth)
{
    // Answering true at the limit reports the case as handled with no hit, which keeps
    // PrimitiveTest from falling back to the polygons.
    if (depth >= kDeepestExpansion)
        return true;
    LtReference *members = LiPrimitiveExpand(p, S().match, 2);
    auto *ring = reinterpret_cast<RlGenericReference *>(members);
    if (!ring)
        return false;
    RlGenericReference *n = ring->next;
    do {
        if (n->data) {
            Hit member;
            // With an intersection given, its hook can run for several members, not only the
            // nearest, since each member is tested in full.
            PrimitiveTest(static_cast<LtPrimitive>(n->data), with, member, depth + 1);
            // Ties keep the later member.
            if (member.found && member.t <= hit.t)
                hit = member;
        }
        Poll();
        // Leaves by break, not return, so that the contraction below still happens.
        if (Interrupted())
            break;
        n = n->next;
    } while (n != ring->next);
    // Pairs with the expansion above. A Hit holds only numbers, so nothing kept refers to the
    // members afterwards.
    LiPrimitiveReferenceContract(members);
    return true;
}

void StoreRay(const double origin[3], const double direction[3]);

// A transformed polygonal primitive that expansion does not copy is tested
// in its own frame: t along the ray is the same there, since the direction
// goes through the same linear part.
void PlacedPolygonTest(LtPrimitive p, LtTransform t, LtIntersection with, Hit &hit)
{
    double origin[3], direction[3], localOrigin[3], localDirection[3];
    // StoreRay is about to overwrite the world ray, and the primitives that follow need it back.
    std::memcpy(origin, S().origin, sizeof origin);
    std::memcpy(direction, S().direction, sizeof direction);
    // Fails before the stored ray is touched, so there is nothing to restore.
    if (LiTransformInversePoint(localOrigin, origin, t) != 0 ||
        LiTransformInverseVector(localDirection, direction, t) != 0)
        return;
    // The direction is not normalised again, or t would change. Under a scale of 2, direction (0,
    // 0, 1) becomes (0, 0, 0.5), and a point at world z = 4 lies at local z = 2: t is 4 both ways
    // from the frame's origin.
    StoreRay(localOrigin, localDirection);
    PolygonTest(p, with, hit, t);
    // Must come before the return for a miss, or the rest of the list would be tested with the
    // local ray.
    StoreRay(origin, direction);
    if (!hit.found)
        return;
    // The interpolated normal was placed back already; a plane normal is
    // placed here, at the hit point of the primitive's frame.
    if (S().normal < 0) {
        const double local[3] = {localOrigin[0] + hit.t * localDirection[0],
                                 localOrigin[1] + hit.t * localDirection[1],
                                 localOrigin[2] + hit.t * localDirection[2]};
        LiTransformNormal(hit.normal, local, hit.normal, t);
    }
}

void PrimitiveTest(LtPrimitive p, LtIntersection with, Hit &hit, int depth)
{
    hit = Hit{};
    double box[6];
    // The box is the cheap way out; a miss here spares the expansion and the polygon walk.
    if (!BoxOf(p, box) || !SlabPasses(box))
        return;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    const LtNat32 type = flags & 0xF;
    const bool polygonal = type == LI_PRIM_TYPE_POLYGON || type == LI_PRIM_TYPE_MESH;
    if (!(flags & kPrimHasTransform) && polygonal) {
        // Polygonal primitives without a transform need no expansion. The others are expanded
        // first, and only polygonal ones have a fallback if that yields nothing; a different type
        // then has no hit.
        PolygonTest(p, with, hit);
    } else if (!ExpandedTest(p, with, hit, depth) && polygonal) {
        if (LtTransform t = LiPrimitiveGetTransform ? LiPrimitiveGetTransform(p) : nullptr)
            PlacedPolygonTest(p, t, with, hit);
        else
            PolygonTest(p, with, hit);
    }
    hit.t = std::min(hit.t, kRlSelectFar);
}

void StoreRay(const double origin[3], const double direction[3])
{
    for (int i = 0; i < 3; ++i) {
        S().origin[i] = origin[i];
        S().direction[i] = direction[i];
        // Components below 1e-6 are treated as parallel to their faces, which avoids huge
        // inverses. The direction is stored at its given length, so t counts in multiples of that
        // length.
        if (std::fabs(direction[i]) >= kAxisSmall) {
            S().sign[i] = direction[i] > 0 ? 1 : -1;
            S().inverse[i] = 1 / direction[i];
        } else {
            S().sign[i] = 0;
            S().inverse[i] = 0;
        }
    }
}

RlGenericReference *Ring(LtReference *r)
{
    return reinterpret_cast<RlGenericReference *>(r);
}

} // namespace

LtStatus RlSelectCast(const double origin[3], const double direction[3], LtReference **out)
{
    *out = nullptr;
    // Clears an interrupt left from earlier work, which would otherwise end this walk after one
    // primitive.
    if (S().interrupt)
        S().interrupt->fetch_and(~kLiSelectInterrupted);
    RlGenericReference *list = Ring(LiPrimitiveListGet());
    // An empty list is a success with a null ring.
    if (!list)
        return 0;
    StoreRay(origin, direction);
    // Hits in ascending t; a hit ties before those of equal t already made.
    std::vector<RlGenericReference *> sorted;
    // Until the end each node is a ring of its own, so each is destroyed separately, together with
    // its record.
    auto fail = [&] {
        for (RlGenericReference *node : sorted)
            LiIntersectionReferenceDestroy(reinterpret_cast<LtReference *>(node), 1);
        return kRlSelectNoMemory;
    };
    RlGenericReference *n = list->next;
    LtNat32 walked = 0;
    do {
        if (n->data) {
            auto *p = static_cast<LtPrimitive>(n->data);
            Hit hit;
            // No record is passed, so no hook runs during a cast.
            PrimitiveTest(p, nullptr, hit, 0);
            if (hit.found) {
                LtIntersection x = LiIntersectionCreate();
                if (!x)
                    return fail();
                // Names the primitive of the list, even if the hit was on a member of its
                // expansion.
                x->primitive = p;
                x->t = hit.t;
                std::memcpy(x->normal, hit.normal, sizeof hit.normal);
                for (int i = 0; i < 3; ++i)
                    x->point[i] = origin[i] + hit.t * direction[i];
                RlGenericReference *node = LiGenericReferenceCreate(x);
                if (!node) {
                    // The record is in no ring yet, so fail would not reach it.
                    LiIntersectionDestroy(x);
                    return fail();
                }
                auto at = std::lower_bound(sorted.begin(), sorted.end(), hit.t,
                                           [](RlGenericReference *e, double t) {
                                               return static_cast<LtIntersection>(e->data)->t < t;
                                           });
                sorted.insert(at, node);
            }
        }
        Poll();
        // An interrupted cast still returns 0 with the hits found so far.
        if (Interrupted())
            break;
        n = n->next;
    } while (n != list->next && ++walked < kLongestRing);
    RlGenericReference *ring = nullptr;
    // Appending in ascending order makes the last node the ring pointer, so its next is the
    // nearest hit.
    for (RlGenericReference *node : sorted)
        ring = LiGenericReferenceAppend(ring, node);
    // Handed out by the nearest node.
    *out = ring ? reinterpret_cast<LtReference *>(ring->next) : nullptr;
    return 0;
}

LtStatus LiIntersectionPickRay(const LtFloat *origin, const LtFloat *direction, LtNat32 flags,
                               LtReference **out)
{
    if (!origin || !direction || !out || flags || !g_rlSelect)
        return kRlSelectRefused;
    // Starting at 0 drops hits behind the origin. LiPrimitivePick sets its own range and calls
    // RlSelectCast directly.
    S().tMin = 0;
    S().tMax = kRlSelectFar;
    return RlSelectCast(origin, direction, out);
}

LtStatus LiIntersectionProcess(const LtFloat *origin, const LtFloat *direction, LtReference *ring,
                               LtIntersectionHitFunc hit, LtIntersectionReleaseFunc release)
{
    if (!g_rlSelect)
        return kRlSelectRefused;
    // A missing argument is no error: nothing is done and the result is 0. Only missing state is
    // refused.
    if (!origin || !direction || !ring || !hit)
        return 0;
    S().tMin = 0;
    S().tMax = kRlSelectFar;
    if (S().interrupt)
        S().interrupt->fetch_and(~kLiSelectInterrupted);
    StoreRay(origin, direction);
    RlGenericReference *start = Ring(ring), *n = start;
    LtNat32 walked = 0;
    do {
        auto *x = static_cast<LtIntersection>(n->data);
        if (x && x->primitive) {
            // The hooks must be set before the test, because PolygonTest reads with->hit. The
            // release hook stays in the record until LiIntersectionDestroy calls it.
            x->hit = hit;
            x->release = release;
            // This result is dropped and the record's own t, point and normal are not updated; the
            // caller learns of hits through the hook alone.
            Hit found;
            PrimitiveTest(x->primitive, x, found, 0);
        }
        if (Interrupted())
            break;
        n = n->next;
    } while (n != start && ++walked < kLongestRing);
    return 0;
}
