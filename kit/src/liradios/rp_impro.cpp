// Mesh improvement: after light has been shot, every interior edge of the
// meshed entities whose quadrilateral is flat and convex is turned into
// the other diagonal when that diagonal follows the brightness of the
// vertices better and leaves both triangles well shaped. Sweeps repeat
// until one swaps nothing (or once, with the single-pass switch).
#include "rp_impro.h"

#include "ge_model.h"
#include "liphoto.h"
#include "rp_entity.h"
#include "rp_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x40000012;
// The cosine of 0.1 degree: flatter than this two elements are coplanar.
constexpr double kCoplanar = 0.9999984769132877;
constexpr double kTiny = 0.00001;
constexpr double kSide = 0.000001;
// Sweeps a pass makes at most: every swap makes its own quadrilateral
// follow the brightness better, but swaps of neighbouring edges could in
// principle undo each other, and a pass must end.
constexpr LtNat32 kMaxSweeps = 1000;

using Vec = std::array<double, 3>;

Vec Sub(const Vec &a, const Vec &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Vec &a, const Vec &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec &a, const Vec &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const Vec &a)
{
    return std::sqrt(Dot(a, a));
}

Vec PositionOf(LtPrimitive mesh, void *vertex)
{
    const double *p = RlModelDoubles(mesh, vertex, LI_PROP_VERT_WORLD);
    return p ? Vec{p[0], p[1], p[2]} : Vec{0, 0, 0};
}

double LuminanceOf(LtPrimitive mesh, void *vertex)
{
    const double *c = RlModelDoubles(mesh, vertex, LI_PROP_VERT_COLOUR);
    return c ? LiPhotoConvertToPhoto(c) : 0.0;
}

// A missing plane gives the zero vector, whose product with any normal is 0, below kCoplanar, so
// the sweep leaves that edge alone.
Vec NormalOf(LtPrimitive mesh, void *element)
{
    const double *p = RlModelDoubles(mesh, element, LI_PROP_POLY_PLANE);
    return p ? Vec{p[0], p[1], p[2]} : Vec{0, 0, 0};
}

// The corner of a triangle that is neither u nor v.
void *ThirdCorner(LtPrimitive mesh, void *element, const void *u, const void *v)
{
    const std::vector<void *> corners = RlRadiosityElementCorners(mesh, element);
    if (corners.size() != 3)
        return nullptr;
    for (void *c : corners)
        if (c != u && c != v)
            return c;
    return nullptr;
}

// The apex of the triangle across the element's edge between u and v:
// the neighbour's corner that is not on the edge, or none at a border.
void *ApexAcross(LtPrimitive mesh, void *element, const void *u, const void *v)
{
    for (LtNat32 slot = 0; slot < 3; ++slot) {
        const RlRadiosityEdge *e = RlRadiosityElementEdge(mesh, element, slot);
        if (!e || !((e->vertex1 == u && e->vertex2 == v) || (e->vertex1 == v && e->vertex2 == u)))
            continue;
        void *other = e->polygon[0] == element ? e->polygon[1] : e->polygon[0];
        return other && other != element ? ThirdCorner(mesh, other, u, v) : nullptr;
    }
    return nullptr;
}

// Tells whether q and r lie on opposite sides of the line a-b, as both new triangles need. N is
// that line's unit normal within the plane. With n = (0,0,1), a = (0,1,0) and b = (0,-1,0), N is
// (-1,0,0); q = (-1,0,0) gives 1 and r = (1,0,0) gives -1, which passes, while r = (-0.5,0,0)
// gives 0.5 and fails.
bool ConvexAcross(const Vec &n, const Vec &q, const Vec &r, const Vec &a, const Vec &b)
{
    Vec N = Cross(n, Sub(a, b));
    const double length = Length(N);
    if (!(length > 0))
        return false;
    for (double &c : N)
        c /= length;
    return Dot(N, Sub(q, b)) >= kSide && Dot(N, Sub(r, b)) <= -kSide;
}

// The two elements of an edge and its four corners.
struct Quad
{
    // The first element has corners q, r, a and the second q, r, b: q-r is the present diagonal
    // and a-b the one that may replace it.
    void *first, *second;
    void *q, *r, *a, *b;
};

// Treats brightness as height: the vertices are moved into a frame at q and lifted by their
// relative luminance, then the folds towards the four surrounding triangles are compared for both
// diagonals. True means a-b fits better.
bool BrightnessAccepts(LtPrimitive mesh, const Quad &k, const Vec &n, double minShape)
{
    // Gathered vertices: q, r, a, b, then the apexes across (q, a), (a, r),
    // (q, b) and (b, r).
    std::array<void *, 8> v = {k.q,
                               k.r,
                               k.a,
                               k.b,
                               ApexAcross(mesh, k.first, k.q, k.a),
                               ApexAcross(mesh, k.first, k.a, k.r),
                               ApexAcross(mesh, k.second, k.q, k.b),
                               ApexAcross(mesh, k.second, k.b, k.r)};
    std::array<double, 8> L{};
    double M = 0;
    bool any = false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i])
            continue;
        L[i] = LuminanceOf(mesh, v[i]);
        M = any ? std::max(M, L[i]) : L[i];
        any = true;
    }
    // A dark neighbourhood has no brightness to follow, and M is the divisor of the luminances
    // next.
    if (std::fabs(M) < kTiny)
        return false;
    for (double &l : L)
        l /= M;
    if (!v[4] && !v[5] && !v[6] && !v[7])
        return false;
    const Vec q = PositionOf(mesh, k.q), r = PositionOf(mesh, k.r), a = PositionOf(mesh, k.a),
              b = PositionOf(mesh, k.b);
    if (RlRadiosityTriangleShape(a.data(), b.data(), r.data()) < minShape ||
        RlRadiosityTriangleShape(q.data(), b.data(), a.data()) < minShape)
        return false;
    Vec e = Sub(r, q);
    const double qr = Length(e);
    if (qr < kTiny)
        return false;
    for (double &c : e)
        c /= qr;
    const Vec side = Cross(n, e);
    std::array<Vec, 8> h{};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i])
            continue;
        const Vec d = Sub(PositionOf(mesh, v[i]), q);
        // Along the edge, across it, and off the plane plus brightness. Luminances of 2 and 8 with
        // a maximum of 8 lift their vertices by 0.25 and 1.
        h[i] = {Dot(e, d), Dot(side, d), Dot(n, d) + L[i]};
    }
    auto normal = [](const Vec &A, const Vec &B, const Vec &C) {
        Vec out{};
        RlRadiosityTriangleNormal(out.data(), A.data(), B.data(), C.data());
        return out;
    };
    const Vec &Q = h[0], &R = h[1], &A = h[2], &B = h[3];
    // N1 and N2 are the present triangles, N3 and N4 those after the swap. The corners are ordered
    // so that on a flat, evenly lit quadrilateral all four normals point the same way.
    const Vec N1 = normal(R, Q, A), N2 = normal(B, Q, R), N3 = normal(B, Q, A), N4 = normal(A, R, B);
    std::array<double, 4> now{}, after{};
    struct Outer
    {
        size_t apex;
        std::function<Vec(const Vec &)> normal;
        const Vec *now, *after;
    };
    // A row is one outer edge: the apex beyond it, the triangle formed there, and the inner
    // triangle bordering it before and after the swap. Edge q-b, for one, borders N2 now and N3
    // afterwards.
    const Outer outer[4] = {
        {6, [&](const Vec &c) { return normal(c, Q, B); }, &N2, &N3},
        {7, [&](const Vec &c) { return normal(c, B, R); }, &N2, &N4},
        {4, [&](const Vec &c) { return normal(A, Q, c); }, &N1, &N3},
        {5, [&](const Vec &c) { return normal(R, A, c); }, &N1, &N4},
    };
    for (size_t i = 0; i < 4; ++i) {
        // A row skipped here or below stays 0 in both lists. The smallest entry of after is then 0
        // and can't beat now by 0.05, so a swap is accepted only with four usable outer triangles.
        if (!v[outer[i].apex])
            continue;
        const Vec m = outer[i].normal(h[outer[i].apex]);
        if (Length(m) <= kTiny)
            continue;
        now[i] = std::fabs(Dot(m, *outer[i].now));
        after[i] = std::fabs(Dot(m, *outer[i].after));
    }
    std::sort(now.begin(), now.end(), std::greater<>());
    std::sort(after.begin(), after.end(), std::greater<>());
    // A value of 1 is a smooth continuation and 0 a right-angled fold; after sorting, [3] is the
    // sharpest fold and [0] the smoothest. With now at 0.98 and 0.70, after passes at 0.99 and
    // 0.80, but not at 0.99 and 0.74.
    if (!(after[3] > now[3] + 0.05 && after[0] >= now[0]))
        return false;
    const double g = Length(Sub(B, A)), hq = Length(Sub(R, Q));
    // A longer new diagonal is accepted only when it climbs no more steeply than the old one: an
    // old rise of 0.3 over length 1 against a new 0.2 over 2 is 0.3 to 0.1, and passes. hq can't
    // be 0, as qr is at least kTiny.
    return g <= hq || std::fabs(Q[2] - R[2]) / hq >= std::fabs(B[2] - A[2]) / g;
}

// One sweep over an entity's edges: the number of swaps, or a failure.
LtStatus SweepEntity(RlRadiosityEntity *entity, const RlRadiosityState &s, LtNat32 *swaps)
{
    LtPrimitive mesh = entity->mesh;
    // The ring is copied first, so the loop that flips edges doesn't depend on the links
    // meanwhile. An edge's elements and vertices are read only at its turn and so reflect earlier
    // flips. The count bounds a ring that doesn't close.
    std::vector<RlRadiosityEdge *> edges;
    if (RlRadiosityEdge *start = entity->edges.current) {
        RlRadiosityEdge *e = start;
        do {
            edges.push_back(e);
            e = e->next;
        } while (e && e != start && edges.size() <= entity->edges.count);
    }
    for (RlRadiosityEdge *edge : edges) {
        Quad k{edge->polygon[0], edge->polygon[1], edge->vertex1, edge->vertex2, nullptr, nullptr};
        if (!k.first || !k.second)
            continue;
        if (s.improveWithinPatch &&
            RlRadiosityElementPatch(mesh, k.first) != RlRadiosityElementPatch(mesh, k.second))
            continue;
        k.a = ThirdCorner(mesh, k.first, k.q, k.r);
        k.b = ThirdCorner(mesh, k.second, k.q, k.r);
        if (!k.a || !k.b || k.a == k.b)
            continue;
        const Vec n = NormalOf(mesh, k.first);
        // The product is signed, so elements facing opposite ways are refused as well as bent
        // ones.
        if (Dot(n, NormalOf(mesh, k.second)) < kCoplanar)
            continue;
        if (!ConvexAcross(n, PositionOf(mesh, k.q), PositionOf(mesh, k.r), PositionOf(mesh, k.a),
                          PositionOf(mesh, k.b)))
            continue;
        if (!BrightnessAccepts(mesh, k, n, s.minShapeQuality))
            continue;
        if (const LtStatus status = RlRadiosityEdgeFlip(entity, k.first, k.q, k.second, k.r, true))
            return status;
        ++*swaps;
    }
    return 0;
}

} // namespace

// Taken about corner b as (a-b) x (c-b): a = (1,0,0), b at the origin and c = (0,1,0) give
// (0,0,1). A cross product no longer than kTiny is handed out unscaled, and BrightnessAccepts
// recognises it by that length.
void RlRadiosityTriangleNormal(double *out, const double *a, const double *b, const double *c)
{
    const Vec n =
        Cross(Vec{a[0] - b[0], a[1] - b[1], a[2] - b[2]}, Vec{c[0] - b[0], c[1] - b[1], c[2] - b[2]});
    const double length = Length(n);
    if (length > kTiny) {
        for (int i = 0; i < 3; ++i)
            out[i] = n[i] / length;
    } else {
        for (int i = 0; i < 3; ++i)
            out[i] = n[i];
    }
}

// Twice the area over the square of the longest side, so size doesn't matter: about 0.87 for an
// equilateral triangle, 12 / 25 = 0.48 for sides 3, 4 and 5, and 0 for corners in a line or all
// alike.
double RlRadiosityTriangleShape(const double *a, const double *b, const double *c)
{
    const Vec A{a[0], a[1], a[2]}, B{b[0], b[1], b[2]}, C{c[0], c[1], c[2]};
    const Vec ab = Sub(B, A), bc = Sub(C, B), ca = Sub(A, C);
    double longest = Dot(ab, ab);
    longest = std::max(longest, Dot(bc, bc));
    longest = std::max(longest, Dot(ca, ca));
    if (!(longest > 0))
        return 0;
    return Length(Cross(ab, Sub(C, A))) / longest;
}

LtStatus RlRadiosityImprovePass(_LtPrimitive *primitive)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return kRefused;
    // Null stands for every entity. A primitive has to be the scene of at least one, otherwise the
    // pass is refused before anything is swapped.
    bool owned = primitive == nullptr;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e && !owned; e = e->next)
        owned = e->scene == primitive;
    if (!owned) {
        LiDiagnosticBegin(0x40000012, 872, kRlRadiosityModule);
        LiDiagnosticEnd();
        return kRefused;
    }
    for (LtNat32 sweep = 0; sweep < kMaxSweeps; ++sweep) {
        LtNat32 swaps = 0;
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
            if ((primitive && e->scene != primitive) || !e->mesh)
                continue;
            RlRadiosityRefinement *own = e->scene ? LiPrimitiveGetRadiosityRefinement(e->scene) : nullptr;
            if (const LtStatus status = RlRadiosityRefinementForEntity(own, e->elementCount))
                return status;
            // Read after the refinement call for this entity, and again in each sweep. Keeping
            // edges wins over accepting improvement when both bits are set.
            const LtNat32 bits = s->active->bits;
            if ((bits & kRlRefKeepEdges) || !(bits & kRlRefAcceptImprove))
                continue;
            if (const LtStatus status = SweepEntity(e, *s, &swaps))
                return status;
        }
        // The count covers all the entities of a sweep, so one swap anywhere sends every selected
        // entity through again.
        if (swaps == 0 || s->improveSinglePass)
            break;
    }
    s->meshImproved = 1;
    return 0;
}

LtStatus LiPrimitiveImproveRadiosityMesh(_LtPrimitive *primitive)
{
    if (!RlRadiosityStateGet())
        return kRefused;
    // Null is refused here, because RlRadiosityImprovePass would take it for every entity.
    if (!primitive) {
        LiDiagnosticBegin(0x40000012, 871, kRlRadiosityModule);
        LiDiagnosticEnd();
        return kRefused;
    }
    return RlRadiosityImprovePass(primitive);
}
