// The ray-trace core's geometric tests. All reals are 64-bit; the tests
// are written so that a NaN in a polygon or a ray makes it miss, never hit.
#include "rc_geom.h"

#include <cmath>

namespace
{

// The (u, v) axes of the projections by the low two bits of a kind code.
constexpr int kProjectionU[4] = {0, 0, 2, 1};
constexpr int kProjectionV[4] = {0, 1, 0, 2};

const double *Vertex(const RlRayPolygon *polygon, LtNat32 i)
{
    return polygon->positions + 3 * i;
}

// The crossing count of one edge of the ring against the point (pu, pv);
// answers true when the point lies on the edge. s² carrying the sign of s
// is compared with tolerance × |R − L|², so the tolerance is a squared
// perpendicular distance; with squared false s itself is compared with
// ±tolerance.
bool EdgeCross(const double *a, const double *b, int u, int v, double pu, double pv, double tolerance,
               bool squared, int *above, int *below)
{
    const bool leftA = a[u] < pu, leftB = b[u] < pu;
    if (leftA == leftB)
        return false;
    const bool aboveA = a[v] > pv + kRlGeomTolerance, aboveB = b[v] > pv + kRlGeomTolerance;
    const bool belowA = a[v] < pv - kRlGeomTolerance, belowB = b[v] < pv - kRlGeomTolerance;
    if (belowA && belowB) {
        ++*below;
        return false;
    }
    if (aboveA && aboveB) {
        ++*above;
        return false;
    }
    if (!aboveA && !belowA && !aboveB && !belowB)
        return true;
    const double *l = leftA ? a : b, *r = leftA ? b : a;
    const double s = (l[v] - pv) * (r[u] - l[u]) - (l[u] - pu) * (r[v] - l[v]);
    double lhs = s, bound = tolerance;
    if (squared) {
        const double du = r[u] - l[u], dv = r[v] - l[v];
        lhs = s * std::fabs(s);
        bound = tolerance * (du * du + dv * dv);
    }
    if (lhs > bound)
        ++*above;
    else if (lhs >= -bound)
        return true;
    else if (lhs < -bound)
        ++*below;
    return false;
}

int RingContains(int u, int v, const double point[3], const RlRayPolygon *polygon, double tolerance,
                 bool squared)
{
    const LtNat32 n = polygon->count;
    if (n < 3 || !polygon->positions)
        return 0;
    const double pu = point[u], pv = point[v];
    int above = 0, below = 0;
    // Edges from each vertex to the next, the last back to the first,
    // stepped rather than taken modulo the count (a division an edge).
    const double *a = Vertex(polygon, 0);
    for (LtNat32 i = 1; i <= n; ++i) {
        const double *b = Vertex(polygon, i == n ? 0 : i);
        if (EdgeCross(a, b, u, v, pu, pv, tolerance, squared, &above, &below))
            return 1;
        a = b;
    }
    return ((above & 1) || (below & 1)) ? 1 : 0;
}

// Outcode of a point against the box: bit 1 below min x, 2 above max x, 4
// and 8 for y, 16 and 32 for z; a point on a face is inside.
LtNat32 Outcode(const double *p, const double box[6])
{
    LtNat32 code = 0;
    for (int k = 0; k < 3; ++k) {
        if (p[k] < box[2 * k])
            code |= 1u << (2 * k);
        else if (p[k] > box[2 * k + 1])
            code |= 2u << (2 * k);
    }
    return code;
}

// Whether the line through a and b may cross the box: on each coordinate
// plane the box corners extreme across the line's direction must not lie
// on one side of it by at least the tolerance.
bool SegmentMayCrossBox(const double *a, const double *b, const double box[6])
{
    static constexpr int kPlanes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (const auto &plane : kPlanes) {
        const int i = plane[0], j = plane[1];
        const double di = b[i] - a[i], dj = b[j] - a[j];
        double lowest = 0.0, highest = 0.0;
        bool first = true;
        for (int corner = 0; corner < 4; ++corner) {
            const double ci = box[2 * i + (corner & 1)], cj = box[2 * j + ((corner >> 1) & 1)];
            const double cross = (ci - a[i]) * dj - (cj - a[j]) * di;
            if (first || cross < lowest)
                lowest = cross;
            if (first || cross > highest)
                highest = cross;
            first = false;
        }
        if (lowest >= kRlGeomTolerance || highest <= -kRlGeomTolerance)
            return false;
    }
    return true;
}

} // namespace

int RlTriangleContainsPoint(int u, int v, const double point[3], const RlRayPolygon *polygon,
                            double tolerance)
{
    // The triangle takes the polygon rule over its three edges.
    return polygon->count == 3 ? RingContains(u, v, point, polygon, tolerance, true) : 0;
}

int RlPolygonContainsPoint(int u, int v, const double point[3], const RlRayPolygon *polygon, double tolerance)
{
    return RingContains(u, v, point, polygon, tolerance, true);
}

int RlPolygonContainsPointByKind(LtNat32 kind, const double point[3], const RlRayPolygon *polygon,
                                 double tolerance)
{
    const LtNat32 plane = kind & 3;
    if (plane == 0 || kind > 7)
        return 0;
    const int u = kProjectionU[plane], v = kProjectionV[plane];
    return (kind & 4) ? RlPolygonContainsPoint(u, v, point, polygon, tolerance)
                      : RlTriangleContainsPoint(u, v, point, polygon, tolerance);
}

LtNat32 RlRayPolygonKind(const RlRayPolygon *polygon)
{
    const double nx = std::fabs(polygon->plane[0]), ny = std::fabs(polygon->plane[1]),
                 nz = std::fabs(polygon->plane[2]);
    LtNat32 kind = 1;
    if (nx >= ny && nz <= nx)
        kind = 3;
    else if (nx < ny && nz <= ny)
        kind = 2;
    if (polygon->count != 3)
        kind |= 4;
    return kind;
}

int RlPolygonBoxOverlapByKind(LtNat32 kind, const double box[6], const RlRayPolygon *polygon)
{
    const LtNat32 planeBits = kind & 3;
    if (planeBits == 0 || kind > 7 || polygon->count == 0 || !polygon->positions)
        return 2;
    const double *n = polygon->plane;
    // The plane against the box: the corners nearest and farthest along n.
    double nearCorner[3], farCorner[3];
    for (int k = 0; k < 3; ++k) {
        nearCorner[k] = n[k] >= 0.0 ? box[2 * k] : box[2 * k + 1];
        farCorner[k] = n[k] >= 0.0 ? box[2 * k + 1] : box[2 * k];
    }
    const double e = n[0] * nearCorner[0] + n[1] * nearCorner[1] + n[2] * nearCorner[2] + n[3];
    const double f = n[0] * farCorner[0] + n[1] * farCorner[1] + n[2] * farCorner[2] + n[3];
    if (f < -kRlGeomTolerance || e > kRlGeomTolerance)
        return 2;
    // Vertices inside the box, or all outside one face.
    LtNat32 shared = ~0u;
    const LtNat32 count = polygon->count;
    for (LtNat32 i = 0; i < count; ++i) {
        const LtNat32 code = Outcode(Vertex(polygon, i), box);
        if (code == 0)
            return 3;
        shared &= code;
    }
    if (shared)
        return 2;
    // Edges that may pass through the box.
    for (LtNat32 i = 0; i < count; ++i) {
        const double *a = Vertex(polygon, i), *b = Vertex(polygon, i + 1 == count ? 0 : i + 1);
        const LtNat32 ca = Outcode(a, box), cb = Outcode(b, box);
        if (ca != cb && (ca & cb) == 0 && SegmentMayCrossBox(a, b, box))
            return 3;
    }
    // Where the plane cuts the diagonal from the near to the far corner:
    // inside the polygon means the polygon covers part of the cell.
    const double w = (f == e) ? 0.5 : -e / (f - e);
    double x[3];
    for (int k = 0; k < 3; ++k)
        x[k] = nearCorner[k] + w * (farCorner[k] - nearCorner[k]);
    return RingContains(kProjectionU[planeBits], kProjectionV[planeBits], x, polygon, kRlGeomTolerance, false)
               ? 1
               : 2;
}

int RlRayFaceFilter(const RlRayQuery *, const RlRayPrimitive *primitive, const RlRayPolygon *, double nd)
{
    return nd > 0.0 && !(primitive->flags & kRlRayTwoSided);
}

int RlShadowFaceFilter(const RlRayQuery *, const RlRayPrimitive *primitive, const RlRayPolygon *, double nd)
{
    if (primitive->flags & kRlRayNoShadowCast)
        return 1;
    return nd < 0.0 && !(primitive->flags & kRlRayTwoSided);
}

LtNat32 RlOctreeLeafTest(RlRayQuery *query, const RlRayHandle *handles, LtNat32 count)
{
    RlRayTraceState *state = query->state;
    const double eps = state->controls.startTolerance;
    const double tolerance = state->controls.edgeTolerance;
    const bool shadow = state->currentKind == kRlRayKindShadow;
    const double *o = query->origin, *d = query->direction;
    LtNat32 accepted = 0;
    for (LtNat32 h = 0; h < count; ++h) {
        const RlRayHandle handle = handles[h];
        RlRayItem *item = RlRayItemGet(state, handle);
        LtNat32 &stamp = state->stamps ? state->stamps[handle >> 3] : item->stamp;
        if (stamp == query->stamp)
            continue;
        stamp = query->stamp;
        const RlRayPolygon *polygon = item->polygon;
        if (polygon == query->leavesPolygon)
            continue;
        const double *n = polygon->plane;
        const double m = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
        if (query->filter == RlRayFaceFilter) {
            // The eye and secondary rays' filter, written out: the
            // primitive's flags are read only for a face turned away.
            if (m > 0.0 && !(item->primitive->flags & kRlRayTwoSided))
                continue;
        } else if (query->filter && query->filter(query, item->primitive, polygon, m)) {
            continue;
        }
        // Parallel to the plane (a NaN normal lands here too).
        if (!(m < -kRlGeomTolerance || m > kRlGeomTolerance))
            continue;
        const double t = -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2] + n[3]) / m;
        if (!(query->nearDistance - t <= eps))
            continue;
        if (!(t - query->farDistance <= eps)) {
            if (shadow)
                stamp = 0;
            continue;
        }
        // Of two hits within ε the one facing the ray more squarely wins;
        // on equal facing the later one.
        if (t > query->farDistance - eps && m > state->bestFacing) {
            if (shadow)
                stamp = 0;
            continue;
        }
        double p[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
        const double off = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + n[3];
        for (int k = 0; k < 3; ++k)
            p[k] -= n[k] * off;
        if (!RlPolygonContainsPointByKind(handle & 7, p, polygon, tolerance))
            continue;
        if (shadow) {
            stamp = 0;
        } else if (state->currentKind != kRlRayKindEye && query->leavesPrimitive &&
                   std::fabs(t) <= item->record->diagonal * state->minDistanceFactor &&
                   query->leavesPrimitive->tag == item->primitive->tag) {
            // A secondary ray meeting the surface it leaves, facing the
            // same way, is a self-hit.
            const double *ng = state->shadingNormal;
            if (ng[0] * n[0] + ng[1] * n[1] + ng[2] * n[2] > state->controls.facingThreshold)
                continue;
        }
        state->hitDistance = t;
        state->bestFacing = m;
        query->farDistance = t;
        state->hitItem = handle;
        state->hitPoint[0] = p[0];
        state->hitPoint[1] = p[1];
        state->hitPoint[2] = p[2];
        ++accepted;
    }
    if (accepted && state->root && state->cells) {
        // The traversal stops at the hit's cell.
        const double K = state->cells;
        for (int k = 0; k < 3; ++k) {
            const bool negative = (query->octant >> k) & 1;
            const double g = negative
                                 ? (state->rootBox[2 * k + 1] - state->hitPoint[k]) * state->inverseExtent[k]
                                 : (state->hitPoint[k] - state->rootBox[2 * k]) * state->inverseExtent[k];
            double cell = std::trunc(K * g);
            if (!(cell >= 0.0))
                cell = 0.0;
            if (cell > K)
                cell = K;
            query->endCell[k] = static_cast<int64_t>(cell);
        }
    }
    return accepted;
}
