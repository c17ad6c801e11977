// The geometry store's faceted shapes: the shared circle-point table sized
// from the facet deviation, discs, ellipses and sectors, cone and cylinder
// mantles, boxes, spheres, the receiver of faceted parametric surfaces and
// the faceting of B-rep shells.
#include <algorithm>
#include <cmath>

#include "brep/LcOgBRepTool.h"
#include "geometry/LcOaGeometryImpl.h"
#include "refine/LcOgFacetRefinement.h"
#include "surface/LcOgSphericalSurface.h"
#include "trimesh/LcOgTriMeshBuilder.h"
#include "vector/LcLVec.h"

namespace
{

const double kPi = 3.14159265358979323846;
const double kTwoPi = 2.0 * kPi;
// The relative deviation of the default faceting factor: 0.9 % of a size.
const double kDeviationRatio = 0.009;
// Below cos 45° a circle gets the fewest points; above this cosine the most.
const double kCos45 = 0.7071067811865475;
// The computed count ends just below this cosine: acos(0.9999) is about 0.01414, which gives 223
// points, rounded up to 224 in SetNumCirclePts. Finer circles jump straight to 256.
const double kFinestCos = 0.9999;
const int kMinCirclePts = 4;
// Must not exceed the first dimension of m_circle_pts, because SetNumCirclePts writes up to this
// many entries.
const int kMaxCirclePts = 256;

// Two unit vectors across a direction: u = unit(n × ref), w = unit(n × u),
// with ref the x axis unless n lies too close to it.
void AcrossAxes(const LcLVec3f &n, LcLVec3f *u, LcLVec3f *w)
{
    LcLVec3f ref(1.0, 0.0, 0.0);
    // The 0.5 test presumes that n has unit length. The results satisfy u × w = n, so an ellipse
    // spanned by u and w gets n as its normal; for n = z they are u = y and w = -x.
    if (std::fabs(n.Dot(ref)) > 0.5)
        ref = LcLVec3f(0.0, 1.0, 0.0);
    *u = n.Cross(ref);
    u->Normalize();
    *w = n.Cross(*u);
    w->Normalize();
}

} // namespace

// ---------------------------------------------------------------------------
// Circle table

double LcOaGeometryImpl::GetFacetDeviation(double size) const
{
    // A factor of 0 switches the relative rule off and leaves the absolute limit alone, while a
    // limit of 0 means no limit. With size 100, factor 1 gives 0.9 and factor 2 gives 0.45; factor
    // 0.001 would give 900 and is cut to 100.
    const double f = m_faceting_factor;
    const double m = m_max_facet_deviation;
    if (f == 0.0)
        return m;
    double d = size * kDeviationRatio / f;
    if (d > size)
        d = size;
    if (m != 0.0 && d > m)
        d = m;
    return d;
}

double LcOaGeometryImpl::GetFacetDeviation(const LcLVec3f &boxSize) const
{
    // The longest edge counts for at most twice the middle one, so a long thin box is not faceted
    // coarsely just for its length. A box of 1 × 2 × 100 is measured as 1, 2, 4: a diagonal of
    // about 4.58 instead of about 100.
    double s[3] = {boxSize[0], boxSize[1], boxSize[2]};
    std::sort(s, s + 3);
    if (s[2] > 2.0 * s[1])
        s[2] = 2.0 * s[1];
    return GetFacetDeviation(std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
}

int LcOaGeometryImpl::SetNumCirclePtsForRadius(double r)
{
    // A radius that is not a number draws nothing: the point count below
    // would be the integer conversion of a NaN.
    if (r == 0.0 || std::isnan(r))
        return 0;
    r = std::fabs(r);
    const double d = GetFacetDeviation(2.0 * r);
    int n;
    if (d >= r) {
        n = kMinCirclePts;
    } else {
        // A chord whose half angle is h lies r(1 - cos h) inside the circle, so c is the cosine of
        // the largest half angle allowed, and π / h is the number of chords. With radius 10,
        // factor 1 and no limit, d is 0.18, c is 0.982 and n is 17, which the table rounds up to
        // 20. Without a limit d grows with r, so the count does not depend on the radius.
        const double c = 1.0 - d / r;
        if (c > kFinestCos)
            n = kMaxCirclePts;
        else if (c < kCos45)
            n = kMinCirclePts;
        else
            n = (int)(kPi / std::acos(c) + 0.999);
    }
    SetNumCirclePts(n);
    m_circle_valid = 1;
    return 1;
}

void LcOaGeometryImpl::SetNumCirclePts(int n)
{
    n = std::clamp(n, kMinCirclePts, kMaxCirclePts);
    // A multiple of four puts a point on each axis direction and lets one quadrant be mirrored
    // into the others: 17 becomes 20, and 256 stays 256, so the table cannot overflow.
    const int N = 4 * ((n + 3) / 4);
    if (N == m_num_circle_pts && m_circle_exterior == m_exterior_faceting)
        return;
    const double step = kTwoPi / N;
    // Circumscribing polygons push their corners out so their edges touch
    // the circle.
    const double scale = m_exterior_faceting ? 1.0 / std::cos(step / 2.0) : 1.0;
    const int q = N / 4;
    auto set = [&](int k, double x, double y) {
        m_circle_pts[k][0] = x;
        m_circle_pts[k][1] = y;
    };
    set(0, scale, 0.0);
    set(q, 0.0, scale);
    set(2 * q, -scale, 0.0);
    set(3 * q, 0.0, -scale);
    // Only the points strictly inside the first quadrant are computed. The other three quadrants
    // reuse the same c and s with changed signs, which keeps the polygon exactly symmetric.
    for (int k = 1; k < q; ++k) {
        const double c = scale * std::cos(k * step);
        const double s = scale * std::sin(k * step);
        set(k, c, s);
        set(N / 2 - k, -c, s);
        set(N / 2 + k, -c, -s);
        set(N - k, c, -s);
    }
    m_num_circle_pts = N;
    m_circle_exterior = m_exterior_faceting;
}

int LcOaGeometryImpl::IsInitFacet()
{
    // A result of 1 means that the caller must size the table, 0 that the table can be used as it
    // is.
    if (!m_circle_valid)
        return 1;
    if (m_circle_exterior != m_exterior_faceting) {
        // The old count is already a multiple of four within the limits, so the rebuild changes
        // only the scale of the points and not their number.
        const int n = m_num_circle_pts;
        m_num_circle_pts = 0;
        SetNumCirclePts(n);
    }
    return 0;
}

// The table rule of every shape: reuse a valid table (re-built for a
// changed exterior mode), else size it for r. 0 when nothing is drawn.
int LcOaGeometryImpl::PrepareCircleTable(double r)
{
    // Once sized, the table serves later shapes whatever their radius, until the valid flag is
    // cleared, as FacetRadius and FacetEnd do. This also lets Circle and Cylinder size it by their
    // radius before Ellipse or Conic asks again.
    if (!IsInitFacet())
        return 1;
    return SetNumCirclePtsForRadius(r);
}

int LcOaGeometryImpl::FacetRadius(double r)
{
    // Zero returns before the flag is cleared, so an existing table stays in use.
    if (r == 0.0)
        return 0;
    m_circle_valid = 0;
    return SetNumCirclePtsForRadius(r);
}

void LcOaGeometryImpl::FacetEnd()
{
    m_circle_valid = 0;
    // With the count at 0, the next SetNumCirclePts cannot take its early return and fills the
    // table anew.
    m_num_circle_pts = 0;
}

// Calls emit(k, angle, x, y) for each position of an arc from start to end:
// k -1 for the exact ends (x, y unscaled cos and sin of the angle), else the
// table entry k with its own (x, y).
template <class Emit>
void LcOaGeometryImpl::ArcPositions(double start, double end, Emit &&emit)
{
    const int N = m_num_circle_pts;
    // Angles that are not finite draw nothing.
    if (!std::isfinite(start) || !std::isfinite(end) || N <= 0)
        return;
    // Turns an angle into a fractional table position in 0..N: with N = 20, π/2 becomes 5 and -π/2
    // becomes 15.
    auto tablePos = [&](double a) {
        double p = std::fmod(a / kTwoPi * N, (double)N);
        if (p < 0.0)
            p += N;
        // fmod of a tiny negative value can round up to N itself.
        return p >= N ? 0.0 : p;
    };
    const double ps = tablePos(start);
    const double pe = tablePos(end);
    // i0 is the first table entry after the start, and i1 is the entry at which the loop stops,
    // itself not emitted. The 0.001 margins drop entries that practically coincide with an exact
    // end. For N = 20 and the arc 0 to π/2, i0 is 1 and i1 is 5, so entries 1 to 4 lie between the
    // two ends.
    int i0 = (int)(ps + 1.001);
    if (i0 >= N)
        i0 = 0;
    int i1 = (int)(pe + 0.999);
    if (i1 >= N)
        i1 = 0;
    // An arc that passes entry 0 has its end before its start: from 18 to 3 with N = 20 the span
    // is -15 + 20 = 5.
    double span = pe - ps;
    if (span < 0.0)
        span += N;
    bool fullTurn = false;
    // Within the margins i0 can land beyond i1: positions 2.9995 and 3.0005 give i0 = 4 and i1 =
    // 3, and the loop would run round nearly the whole circle. Equal indices make it emit nothing.
    if (span > 0.0 && span < 0.002)
        i1 = i0;
    else if (i0 == i1 && span > 2.0)
        fullTurn = true;
    emit(-1, start, std::cos(start), std::sin(start));
    int i = i0;
    // At most one full turn of the table.
    for (int guard = 0; (fullTurn || i != i1) && guard <= N; ++guard) {
        fullTurn = false;
        // A stop index of 0 stands for the end of the table here, so the arc 0 to 2π emits entries
        // 1 to N - 1 between its exact ends.
        if (i == N) {
            if (i1 == 0)
                break;
            i = 0;
        }
        emit(i, i * kTwoPi / N, m_circle_pts[i][0], m_circle_pts[i][1]);
        ++i;
    }
    emit(-1, end, std::cos(end), std::sin(end));
}

// ---------------------------------------------------------------------------
// Discs and ellipses

void LcOaGeometryImpl::Circle(const LcLPos3f &p1, const LcLPos3f &p2, const LcLPos3f &p3)
{
    // The three dot products give the circumcentre as a weighted mean of the points. For (0,0),
    // (2,0), (0,2) they are 0, 4 and 4, so c is 16, the centre (1,1) and the radius √2.
    const double d1 = (p2 - p1).Dot(p3 - p1);
    const double d2 = (p1 - p2).Dot(p3 - p2);
    const double d3 = (p2 - p3).Dot(p1 - p3);
    const double c1 = d2 * d3;
    const double c2 = d3 * d1;
    const double c3 = d1 * d2;
    const double c = c1 + c2 + c3;
    // c equals the squared length of the cross product of two edges. It is zero for collinear or
    // coincident points, which have no circle and would divide by zero below.
    if (c == 0.0)
        return;
    const double radius = std::sqrt((d1 + d2) * (d2 + d3) * (d3 + d1) / c) / 2.0;
    const LcLVec3f centre =
        ((c2 + c3) * p1.Vec() + (c3 + c1) * p2.Vec() + (c1 + c2) * p3.Vec()) * (1.0 / (2.0 * c));
    const LcLUnitVec3f normal((p2 - p1).Cross(p3 - p1));
    Circle(centre.Pos(), normal, radius);
}

void LcOaGeometryImpl::Circle(const LcLPos3f &centre, const LcLUnitVec3f &normal, double radius)
{
    if (!PrepareCircleTable(radius))
        return;
    LcLVec3f u, w;
    AcrossAxes(normal.Vec(), &u, &w);
    Ellipse(centre, radius * u, radius * w, 0.0, 0.0);
}

void LcOaGeometryImpl::Ellipse(const LcLPos3f &centre, const LcLVec3f &a, const LcLVec3f &b, double start,
                               double end)
{
    if (!PrepareCircleTable(std::max(a.Length(), b.Length())))
        return;
    if (m_vertex_props & eNORMALS)
        Normal(LcLUnitVec3f(a.Cross(b)));
    const bool tex = (m_vertex_props & eTEXCOORDS) != 0;
    auto vertex = [&](double x, double y) {
        // The attribute has to be set before the vertex that carries it. The second coordinate
        // runs against y, so the point at y = 1 gets 0.
        if (tex)
            m_tex_coord = LcLVec2f(0.5 + 0.5 * x, 0.5 - 0.5 * y);
        TriFanVertex(centre + x * a + y * b);
    };
    m_seq_count = m_accum_count = 0;
    if (tex)
        m_tex_coord = LcLVec2f(0.5, 0.5);
    TriFanVertex(centre);
    const int N = m_num_circle_pts;
    // Equal angles mean the closed ellipse, not an empty arc. Its first point is given again to
    // close the fan: with N = 20, the centre and 21 rim points make 20 triangles.
    if (start == end) {
        for (int k = 0; k < N; ++k)
            vertex(m_circle_pts[k][0], m_circle_pts[k][1]);
        vertex(m_circle_pts[0][0], m_circle_pts[0][1]);
    } else {
        ArcPositions(start, end, [&](int, double, double x, double y) { vertex(x, y); });
    }
    m_seq_count = m_accum_count = 0;
}

void LcOaGeometryImpl::PolygonEllipse(const LcLPos3f &centre, const LcLVec3f &a, const LcLVec3f &b,
                                      double start, double end)
{
    if (!PrepareCircleTable(std::max(a.Length(), b.Length())))
        return;
    const int N = m_num_circle_pts;
    // The first point is not repeated, since GLU closes a contour itself. The centre is not given
    // either, so an arc yields the area cut off by its chord, where Ellipse yields a sector.
    // Opening and closing the polygon and its contour is left to the caller.
    if (start == end) {
        for (int k = 0; k < N; ++k)
            PolygonVertex(centre + m_circle_pts[k][0] * a + m_circle_pts[k][1] * b);
        m_seq_count = m_accum_count = 0;
    } else {
        ArcPositions(start, end,
                     [&](int, double, double x, double y) { PolygonVertex(centre + x * a + y * b); });
    }
}

// ---------------------------------------------------------------------------
// Mantles and boxes

void LcOaGeometryImpl::Cylinder(const LcLPos3f &p1, const LcLPos3f &p2, double radius)
{
    if (!PrepareCircleTable(radius))
        return;
    LcLVec3f axis = p2 - p1;
    axis.Normalize();
    LcLVec3f u, w;
    AcrossAxes(axis, &u, &w);
    Conic(p1, radius * u, radius * w, p2, radius * u, radius * w, 0.0, 0.0);
}

void LcOaGeometryImpl::Conic(const LcLPos3f &c1, const LcLVec3f &a1, const LcLVec3f &b1, const LcLPos3f &c2,
                             const LcLVec3f &a2, const LcLVec3f &b2, double start, double end)
{
    const double largest = std::max(std::max(a1.Length(), b1.Length()), std::max(a2.Length(), b2.Length()));
    if (!PrepareCircleTable(largest))
        return;
    const bool normals = (m_vertex_props & eNORMALS) != 0;
    const bool tex = (m_vertex_props & eTEXCOORDS) != 0;
    LcLVec3f d1a, d1b, d2a, d2b;
    if (normals) {
        const double e = LcLVec::GetResabs();
        const bool end1 = a1.Length() >= e && b1.Length() >= e;
        const bool end2 = a2.Length() >= e && b2.Length() >= e;
        LcLVec3f k;
        auto unit = [](LcLVec3f v) {
            v.Normalize();
            return v;
        };
        // An end with an axis shorter than the resolution has no usable directions, as at the tip
        // of a cone, so it borrows those of the other end.
        if (end1 && end2) {
            d1a = unit(a1), d1b = unit(b1), d2a = unit(a2), d2b = unit(b2);
            k = a1.Cross(b1);
        } else if (end1) {
            d1a = d2a = unit(a1), d1b = d2b = unit(b1);
            k = a1.Cross(b1);
        } else {
            d1a = d2a = unit(a2), d1b = d2b = unit(b2);
            k = a2.Cross(b2);
        }
        // The winding of the strip depends on how a × b lies to the axis. With a = x, b = y and c2
        // - c1 along z, its first three vertices turn about an outward normal; along -z they turn
        // the other way, and the normals are negated to agree.
        if (k.Dot(c2 - c1) < 0.0) {
            d1a.Negate(), d1b.Negate(), d2a.Negate(), d2b.Negate();
        }
    }
    auto pair = [&](double x, double y, double u) {
        if (normals)
            Normal(LcLUnitVec3f(x * d2a + y * d2b));
        if (tex)
            m_tex_coord = LcLVec2f(u, 0.0);
        TriStripVertex(c2 + x * a2 + y * b2);
        if (normals)
            Normal(LcLUnitVec3f(x * d1a + y * d1b));
        if (tex)
            m_tex_coord = LcLVec2f(u, 1.0);
        TriStripVertex(c1 + x * a1 + y * b1);
    };
    m_seq_count = m_accum_count = 0;
    const int N = m_num_circle_pts;
    if (start == end) {
        for (int i = 0; i < N; ++i)
            pair(m_circle_pts[i][0], m_circle_pts[i][1], (double)i / N);
        // The closing pair repeats the first position but takes 1.0 as its texture coordinate.
        // With 0 the texture would run backwards across the last facet.
        pair(m_circle_pts[0][0], m_circle_pts[0][1], 1.0);
    } else {
        ArcPositions(start, end, [&](int k, double angle, double x, double y) {
            // Exact ends have no table index, so they derive the coordinate from the angle. Both
            // forms agree: entry 5 of 20 and the angle π/2 each give 0.25.
            pair(x, y, k < 0 ? angle / kTwoPi : (double)k / N);
        });
    }
    m_seq_count = m_accum_count = 0;
}

void LcOaGeometryImpl::Cuboid(const LcLPos3f &p, const LcLPos3f &q)
{
    // Corners 0 to 3 lie at p's x and 4 to 7 opposite them at q's x. The face table adds its
    // numbers to the first index, so the eight points must be added in this order with nothing
    // between them.
    const int v = IndexedVertex(LcLPos3f(p[0], p[1], p[2]));
    IndexedVertex(LcLPos3f(p[0], q[1], p[2]));
    IndexedVertex(LcLPos3f(p[0], q[1], q[2]));
    IndexedVertex(LcLPos3f(p[0], p[1], q[2]));
    IndexedVertex(LcLPos3f(q[0], p[1], p[2]));
    IndexedVertex(LcLPos3f(q[0], q[1], p[2]));
    IndexedVertex(LcLPos3f(q[0], q[1], q[2]));
    IndexedVertex(LcLPos3f(q[0], p[1], q[2]));
    if (v < 0)
        return;
    static const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 5, 1},
                                    {3, 7, 6, 2}, {1, 5, 6, 2}, {0, 4, 7, 3}};
    for (int f = 0; f < 6; ++f) {
        // Ending the sequence between faces starts a new fan for each, otherwise the next face
        // would be joined to the previous one's first corner.
        if (f > 0)
            m_seq_count = m_accum_count = 0;
        for (int k = 0; k < 4; ++k)
            ConvexPolyIndex(v + faces[f][k]);
    }
    m_seq_count = m_accum_count = 0;
}

// ---------------------------------------------------------------------------
// Spheres and surfaces

void LcOaGeometryImpl::SurfaceVertexAttributes(const LcOgSurface &surface, double u, double v, int normals,
                                               int texCoords)
{
    if (texCoords)
        m_tex_coord = LcLVec2f(u, v);
    if (normals) {
        const LcLUnitVec3f n = surface.Normal(u, v);
        // The normal is stored directly, so the transform is applied here. The surface point, in
        // contrast, goes untransformed to the strip or fan call, which places it itself.
        m_normal = m_transform.IsVecTransformed() ? LcLUnitVec3f(n.Vec() * m_transform) : n;
    }
}

void LcOaGeometryImpl::SurfaceTriStripVertex(const LcOgSurface &surface, double u, double v, int normals,
                                             int texCoords)
{
    SurfaceVertexAttributes(surface, u, v, normals, texCoords);
    TriStripVertex(surface.Value(u, v));
}

void LcOaGeometryImpl::SurfaceTriFanVertex(const LcOgSurface &surface, double u, double v, int normals,
                                           int texCoords)
{
    SurfaceVertexAttributes(surface, u, v, normals, texCoords);
    TriFanVertex(surface.Value(u, v));
}

void LcOaGeometryImpl::Sphere(const LcLPos3f &centre, double radius)
{
    if (!PrepareCircleTable(radius))
        return;
    // Only the size of the circle table is used: N steps around and N from pole to pole. For N =
    // 20 that makes two caps and 18 bands.
    const int N = m_num_circle_pts;
    const double du = kTwoPi / N;
    const double dv = kPi / N;
    const LcOgSphericalSurface sphere(centre, LcLVec3f(1.0, 0.0, 0.0), LcLVec3f(0.0, 1.0, 0.0), radius, 1);
    const int normals = (m_vertex_props & eNORMALS) != 0;
    const bool tex = (m_vertex_props & eTEXCOORDS) != 0;
    // Texture coordinates of a sphere run 0..1 around and from top to bottom.
    auto vertex = [&](bool strip, double u, double v) {
        // These scaled coordinates are set here and the calls below get 0 for texCoords, otherwise
        // the raw u and v would overwrite them.
        if (tex)
            m_tex_coord = LcLVec2f(u / kTwoPi, 1.0 - (v + kPi / 2.0) / kPi);
        if (strip)
            SurfaceTriStripVertex(sphere, u, v, normals, 0);
        else
            SurfaceTriFanVertex(sphere, u, v, normals, 0);
    };

    // Lower cap.
    m_seq_count = m_accum_count = 0;
    vertex(false, 0.0, -kPi / 2.0);
    const double ring0 = -kPi / 2.0 + dv;
    // The last rim point uses the same u as the first, so the fan closes on an identical position
    // instead of one that differs by rounding.
    for (int i = 0; i <= N; ++i)
        vertex(false, i == N ? kTwoPi : kTwoPi - i * du, ring0);

    // Bands, one strip without restarts.
    m_seq_count = m_accum_count = 0;
    // Each row ends at the seam on its upper ring, which is where the next row starts, so the
    // joint adds only two triangles without area. A row has 2(N + 1) vertices, an even number, so
    // the alternating winding carries over unchanged.
    for (int row = 1; row < N - 1; ++row) {
        const double v = -kPi / 2.0 + row * dv;
        for (int j = 0; j <= N; ++j) {
            double u = kTwoPi - j * du;
            if (j == N && !normals)
                u = kTwoPi;
            vertex(true, u, v);
            vertex(true, u, v + dv);
        }
    }

    // Upper cap.
    m_seq_count = m_accum_count = 0;
    vertex(false, 0.0, kPi / 2.0);
    const double ringTop = kPi / 2.0 - dv;
    for (int i = 0; i <= N; ++i) {
        // u rises here but falls in the lower cap, so that both caps wind alike when seen from
        // outside.
        double u = i * du;
        if (i == N || (i == 0 && !normals))
            u = kTwoPi;
        vertex(false, u, ringTop);
    }
    m_seq_count = m_accum_count = 0;
}

void LcOaGeometryImpl::BeginSurface(LcOgSurface *surface, LtOgSense sense)
{
    // Only the pointer is kept, so the surface has to stay alive until EndSurface.
    m_surface = surface;
    m_surface_sense = sense;
}

void LcOaGeometryImpl::EndSurface()
{
    m_surface = nullptr;
    m_surface_sense = 1;
}

int LcOaGeometryImpl::SurfaceIndexedVertex(const LcOgPatchVertex &pv)
{
    if (pv.Index() < 0)
        return 0;
    if (m_surface && (m_vertex_props & eNORMALS)) {
        LcLUnitVec3f n = m_surface->Normal(pv.U(), pv.V());
        // A reversed face uses the surface's opposite side, so its normal is flipped before the
        // transform is applied.
        if (m_surface_sense == -1)
            n.Negate();
        m_normal = m_transform.IsVecTransformed() ? LcLUnitVec3f(n.Vec() * m_transform) : n;
    }
    if (m_vertex_props & eTEXCOORDS)
        m_tex_coord = LcLVec2f(pv.U(), pv.V());
    // The corner is gathered after its normal and texture coordinate are set. The third one
    // completes a triangle from slots 0, 1 and 2, and the count returns to 0 for the next.
    AccumIndex(pv.Index());
    if (m_accum_count == 3) {
        AddLastIndexedTriangle(0, 1, 2);
        m_accum_count = 0;
    }
    return 1;
}

int LcOaGeometryImpl::SurfaceIndexedTriangle(const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                                             const LcOgPatchVertex &c)
{
    return SurfaceIndexedVertex(a) && SurfaceIndexedVertex(b) && SurfaceIndexedVertex(c);
}

int LcOaGeometryImpl::BRepShell(LcOgShell *shell)
{
    if (!shell)
        return LcOgBRepTool::eSHELL_CHECK;
    // The tool is given this object's address, so the refinement is declared first and thereby
    // outlives it.
    LcOgFacetRefinement refinement;
    refinement.SetTolerance(m_coord_tolerance);
    // A larger factor means finer facets: factor 2 halves the default deflection. Zero would
    // divide by zero, so the refinement then keeps its own setting.
    if (m_faceting_factor != 0.0)
        refinement.SetSurfaceDeflection(LcOgFacetRefinement::DefaultSurfaceDeflection() / m_faceting_factor);
    LcOgBRepTool tool(&refinement);
    int r = tool.FacetShell(shell);
    // Faceting comes before BeginMesh, so a shell that fails here adds nothing to the mesh.
    if (r < 0)
        return r;
    BeginMesh(m_vertex_props, 0);
    const int n = tool.NumPoints();
    // The points go in first and in the tool's order, because the triangles that GenerateTriangles
    // sends back to this object refer to them by index.
    for (int i = 0; i < n; ++i)
        IndexedVertex(tool.GetPoint(i));
    r = tool.GenerateTriangles(this);
    EndMesh();
    return r;
}
