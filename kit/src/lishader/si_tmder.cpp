// Texture-map derivatives from a polygon's first non-degenerate triangle.
#include "si_tmder.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr LtStatus kDegenerate = 0x2000000a;
// A determinant below this leaves the map's system unsolved.
constexpr double kDeterminantLimit = 1e-12;
// A derivative shorter than this says the coordinate does not move P.
constexpr double kLengthLimit = 1e-6;
// The length of a derivative the data cannot determine: the coordinate
// barely changes along it.
constexpr double kUndetermined = 1e6;
// Relative tolerances of equal texture coordinates and equal directions.
constexpr double kCoordTolerance = 1e-4, kDirectionTolerance = 1e-6;
// A map too flat to invert is scaled by at least this much.
constexpr double kMinimumRescale = 1000;

struct Vec
{
    double x = 0, y = 0, z = 0;
};

Vec Load(const double *v)
{
    return {v[0], v[1], v[2]};
}
void Store(const Vec &v, double *out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vec operator-(const Vec &a, const Vec &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(const Vec &a, const Vec &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(const Vec &a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(const Vec &a, const Vec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec &a)
{
    return std::sqrt(Dot(a, a));
}
Vec Unit(const Vec &a)
{
    const double l = Length(a);
    return l > 0 ? a * (1 / l) : a;
}

double Det(const Vec &r0, const Vec &r1, const Vec &r2)
{
    return Dot(r0, Cross(r1, r2));
}

// Cramer's rule for the rows r with determinant d and right side b.
Vec Solve(const Vec &r0, const Vec &r1, const Vec &r2, double d, const Vec &b)
{
    const Vec c0{r0.x, r1.x, r2.x}, c1{r0.y, r1.y, r2.y}, c2{r0.z, r1.z, r2.z};
    auto detColumns = [](const Vec &a, const Vec &b2, const Vec &c) {
        // The determinant of the matrix with these columns.
        return Det({a.x, b2.x, c.x}, {a.y, b2.y, c.y}, {a.z, b2.z, c.z});
    };
    return {detColumns(b, c1, c2) / d, detColumns(c0, b, c2) / d, detColumns(c0, c1, b) / d};
}

bool SameCoord(double a, double b)
{
    return std::fabs(a - b) < (std::fabs(a) + std::fabs(b) + 1) * kCoordTolerance;
}

bool SameComponent(double a, double b)
{
    return std::fabs(a - b) < (std::fabs(a) + std::fabs(b) + 1) * kDirectionTolerance;
}

bool SameDirection(const Vec &a, const Vec &b)
{
    return SameComponent(a.x, b.x) && SameComponent(a.y, b.y) && SameComponent(a.z, b.z);
}

// The triangle the derivatives are fitted to.
struct Triangle
{
    Vec p[3];
    double s[3], t[3];
    bool sConstant, tConstant;
};

// The first three vertices, the third moved on while it stays on the line
// of the first two.
Triangle Gather(LtNat32 count, const double *positions, const double *texture)
{
    Triangle tri{};
    for (int i = 0; i < 3; ++i) {
        tri.p[i] = Load(positions + 3 * i);
        tri.s[i] = texture[2 * i];
        tri.t[i] = texture[2 * i + 1];
    }
    const Vec first = Unit(tri.p[1] - tri.p[0]);
    for (LtNat32 next = 3; SameDirection(first, Unit(tri.p[2] - tri.p[1])) && next < count; ++next) {
        tri.p[2] = Load(positions + 3 * next);
        if (!SameDirection(first, Unit(tri.p[2] - tri.p[1]))) {
            tri.s[2] = texture[2 * next];
            tri.t[2] = texture[2 * next + 1];
        }
    }
    tri.sConstant = SameCoord(tri.s[0], tri.s[1]) && SameCoord(tri.s[0], tri.s[2]);
    tri.tConstant = SameCoord(tri.t[0], tri.t[1]) && SameCoord(tri.t[0], tri.t[2]);
    return tri;
}

// Two vertices sharing both coordinates, as the base A' (the foot of the
// third vertex C on their line) and C, with the coordinates of A and C.
bool CoincidentPair(const Triangle &tri, Vec &base, Vec &c, double &ds, double &dt)
{
    int a = -1, b = -1, k = -1;
    auto same = [&](int i, int j) { return SameCoord(tri.s[i], tri.s[j]) && SameCoord(tri.t[i], tri.t[j]); };
    if (same(0, 1)) {
        a = 0, b = 1, k = 2;
    } else if (!SameCoord(tri.s[0], tri.s[1]) && same(0, 2)) {
        a = 0, b = 2, k = 1;
    } else if (!SameCoord(tri.s[0], tri.s[1]) && !SameCoord(tri.s[0], tri.s[2]) && same(1, 2)) {
        a = 1, b = 2, k = 0;
    } else {
        return false;
    }
    const Vec u = Unit(tri.p[b] - tri.p[a]);
    base = tri.p[a] + u * Dot(tri.p[k] - tri.p[a], u);
    c = tri.p[k];
    ds = tri.s[k] - tri.s[a];
    dt = tri.t[k] - tri.t[a];
    return true;
}

} // namespace

LtStatus RlTexMapFromTriangle(double positions[9], const double texture[9], double map[9])
{
    Vec p0 = Load(positions), p1 = Load(positions + 3), p2 = Load(positions + 6);
    double d = Det(p0, p1, p2);
    if (std::fabs(d) < kDeterminantLimit) {
        // Positions in a plane through the origin: a map through the
        // origin needs them moved off it.
        for (int i = 0; i < 9; ++i)
            positions[i] += 1.0;
        p0 = Load(positions), p1 = Load(positions + 3), p2 = Load(positions + 6);
        d = Det(p0, p1, p2);
        if (std::fabs(d) < kDeterminantLimit)
            return kDegenerate;
    }
    Store(Solve(p0, p1, p2, d, {texture[0], texture[3], texture[6]}), map);
    Store(Solve(p0, p1, p2, d, {texture[1], texture[4], texture[7]}), map + 3);
    return 0;
}

LtStatus RlTexMapDerivatives(double map[9], double point[3], double s, double t, const double normal[3],
                             double dPds[3], double dPdt[3], double *lengthS, double *lengthT)
{
    for (int i = 0; i < 3; ++i)
        map[6 + i] = normal[i];
    Vec gs = Load(map), gt = Load(map + 3), p = Load(point);
    const Vec n = Load(normal);
    double a = 1;
    double d = Det(gs, gt, n);
    if (std::fabs(d) < kDeterminantLimit) {
        const double m = std::fabs(s) + std::fabs(t);
        a = m > 0.01 ? std::max((std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)) / m, kMinimumRescale)
                     : kMinimumRescale;
        gs = gs * a;
        gt = gt * a;
        p = p * (1 / a);
        Store(gs, map);
        Store(gt, map + 3);
        Store(p, point);
        d = Det(gs, gt, n);
        if (std::fabs(d) < kDeterminantLimit)
            return kDegenerate;
    }
    const double height = Dot(p, n);
    const Vec ds = Solve(gs, gt, n, d, {s + 1, t, height}) - p;
    const Vec dt = Solve(gs, gt, n, d, {s, t + 1, height}) - p;
    const double ls = Length(ds), lt = Length(dt);
    if (!(ls >= kLengthLimit) || !(lt >= kLengthLimit))
        return kDegenerate;
    Store(ds * (1 / ls), dPds);
    Store(dt * (1 / lt), dPdt);
    *lengthS = ls * a;
    *lengthT = lt * a;
    return 0;
}

LtStatus RlTexCoordGradient(const double positions[9], const double coords[3], const double normal[3],
                            double direction[3], double *length)
{
    const Vec p0 = Load(positions), p1 = Load(positions + 3), p2 = Load(positions + 6), n = Load(normal);
    const Vec r0 = p0 - p1, r1 = p0 - p2;
    const double d = Det(r0, r1, n);
    if (!(std::fabs(d) >= kDeterminantLimit))
        return kDegenerate;
    const Vec x = Solve(r0, r1, n, d, {coords[0] - coords[1], coords[0] - coords[2], 0});
    const double l = Length(x);
    if (!(l >= kLengthLimit))
        return kDegenerate;
    Store(x * (1 / l), direction);
    // The coordinate grows by |X| per unit distance along X, so P moves
    // 1 / |X| per unit of the coordinate.
    *length = 1 / l;
    return 0;
}

LtStatus RlTexDerivsFromVertices(LtNat32 count, const double *positions, const double *texture,
                                 const double normal[3], double dPds[3], double dPdt[3], double *lengthS,
                                 double *lengthT, LtNat32 *flip)
{
    if (count < 3 || !positions || !texture || !normal || !dPds || !dPdt || !lengthS || !lengthT || !flip)
        return kDegenerate;
    Triangle tri = Gather(count, positions, texture);
    const Vec n = Load(normal);
    double p[9];
    for (int i = 0; i < 3; ++i)
        Store(tri.p[i], p + 3 * i);
    LtStatus status = 0;
    Vec base, c;
    double deltaS = 0, deltaT = 0;
    if (tri.sConstant && tri.tConstant)
        return kDegenerate;
    if (tri.sConstant || tri.tConstant) {
        // One coordinate varies: its gradient gives its derivative, the
        // other lies across it in the surface and cannot be measured.
        double *along = tri.sConstant ? dPdt : dPds;
        double *across = tri.sConstant ? dPds : dPdt;
        if (LtStatus s = RlTexCoordGradient(p, tri.sConstant ? tri.t : tri.s, normal, along,
                                            tri.sConstant ? lengthT : lengthS))
            return s;
        Store(Cross(Load(along), n), across);
        *(tri.sConstant ? lengthS : lengthT) = kUndetermined;
    } else if (CoincidentPair(tri, base, c, deltaS, deltaT)) {
        // Two vertices share their coordinates: only the direction from
        // their line to the third vertex is measured, along the coordinate
        // that changes most; the distance per unit of it is L / delta.
        const Vec e = c - base;
        const double l = Length(e);
        if (!(l > kDeterminantLimit))
            return kDegenerate;
        if (std::fabs(deltaS) > std::fabs(deltaT)) {
            const double k = l / deltaS;
            Store(e * (k < 0 ? -1 / l : 1 / l), dPds);
            *lengthS = std::fabs(k);
            Store(Cross(Load(dPds), n), dPdt);
            *lengthT = kUndetermined;
        } else {
            const double k = l / deltaT;
            Store(e * (k < 0 ? -1 / l : 1 / l), dPdt);
            *lengthT = std::fabs(k);
            Store(Cross(n, Load(dPdt)), dPds);
            *lengthS = kUndetermined;
        }
    } else {
        double map[9] = {};
        const double tex[9] = {tri.s[0], tri.t[0], 1, tri.s[1], tri.t[1], 1, tri.s[2], tri.t[2], 1};
        status |= RlTexMapFromTriangle(p, tex, map);
        if (status & 2)
            return status;
        double at[3] = {p[3], p[4], p[5]};
        status |= RlTexMapDerivatives(map, at, tri.s[1], tri.t[1], normal, dPds, dPdt, lengthS, lengthT);
        if (status & 2)
            return status;
    }
    const Vec us = Load(dPds), ut = Load(dPdt);
    const double cosine = std::fabs(Dot(us, ut));
    if (std::fabs(cosine - 1) <= (cosine + 2) * kDirectionTolerance)
        return kDegenerate;
    *flip = Dot(Cross(us, ut), n) < 0 ? 1 : 0;
    return status;
}

LtStatus RlTexTriangleGather(LtNat32 count, const double *positions, const double *texture,
                             double triangle[9], double coords[9], LtNat32 *constant)
{
    if (count < 3 || !positions || !texture || !triangle || !coords || !constant)
        return kDegenerate;
    const Triangle tri = Gather(count, positions, texture);
    for (int i = 0; i < 3; ++i) {
        Store(tri.p[i], triangle + 3 * i);
        coords[3 * i] = tri.s[i];
        coords[3 * i + 1] = tri.t[i];
        coords[3 * i + 2] = 1;
    }
    *constant = (tri.sConstant ? 1u : 0u) | (tri.tConstant ? 2u : 0u);
    return 0;
}
