// Applying transforms to points, vectors, normals, homogeneous points,
// planes and boxes, forwards and through the inverse. The identity and
// linear kinds are computed here without the class table; an affine
// mapping skips the homogeneous division, normals and planes use the
// stored inverse, and a rigid similarity keeps normals as they come.
// Every result is computed before it is written, so the output may be the
// input.
#include "xf_vars.h"

#include <cmath>
#include <cstring>

namespace
{

bool IsIdentity(LtTransform t)
{
    return !t || t->transformClass->kind == kRlXformKindIdentity;
}

bool IsLinear(LtTransform t)
{
    return t->transformClass->kind == kRlXformKindLinear;
}

void Copy(double *out, const double *in, int count)
{
    std::memmove(out, in, static_cast<size_t>(count) * sizeof(double));
}

// x . m with the point's weight 1; through a mapping that is not affine
// the result is divided by its weight, which must not vanish.
LtStatus PointThrough(const double *m, bool affine, double *out, const double *p)
{
    const double x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    const double y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
    const double z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
    if (affine) {
        out[0] = x;
        out[1] = y;
        out[2] = z;
        return 0;
    }
    const double w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
    if (!(std::fabs(w) >= kRlXformEpsilon))
        return kRlXformRefused;
    out[0] = x / w;
    out[1] = y / w;
    out[2] = z / w;
    return 0;
}

void VectorThrough(const double *m, double *out, const double *v)
{
    const double x = v[0] * m[0] + v[1] * m[4] + v[2] * m[8];
    const double y = v[0] * m[1] + v[1] * m[5] + v[2] * m[9];
    const double z = v[0] * m[2] + v[1] * m[6] + v[2] * m[10];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// A normal carried by the transpose of m: m is the inverse for forward
// normals and the matrix itself for inverse ones. Through a mapping that
// is not affine the plane's offset d = -(p . n) takes part.
LtStatus NormalThrough(const double *m, LtTransform t, double *out, const double *p, const double *n)
{
    // Plain locals rather than a small array keep the sums in registers.
    double r0 = m[0] * n[0] + m[1] * n[1] + m[2] * n[2];
    double r1 = m[4] * n[0] + m[5] * n[1] + m[6] * n[2];
    double r2 = m[8] * n[0] + m[9] * n[1] + m[10] * n[2];
    if (RlXformIsAffine(t)) {
        if ((t->flags & kLiTransformSimilarity) && RlXformNearOne(RlLinear(t)->scale)) {
            out[0] = r0;
            out[1] = r1;
            out[2] = r2;
            return 0;
        }
    } else {
        if ((t->flags & kLiTransformSingular) || !p)
            return kRlXformRefused;
        const double d = -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]);
        r0 += m[3] * d;
        r1 += m[7] * d;
        r2 += m[11] * d;
    }
    const double length = std::sqrt(r0 * r0 + r1 * r1 + r2 * r2);
    if (!(length >= kRlXformEpsilon)) {
        out[0] = out[1] = out[2] = 0;
        return 0;
    }
    const double f = 1 / length;
    out[0] = r0 * f;
    out[1] = r1 * f;
    out[2] = r2 * f;
    return 0;
}

void HPointThrough(const double *m, bool affine, double *out, const double *p)
{
    double r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    if (affine)
        r[3] = p[3];
    Copy(out, r, 4);
}

// P' = M^-1 . P with the plane as a column.
LtStatus PlaneThrough(LtTransform t, double *out, const double *plane)
{
    const double *m = RlLinear(t)->inverse;
    double r[4];
    if (RlXformIsAffine(t)) {
        for (int i = 0; i < 4; ++i)
            r[i] = m[4 * i] * plane[0] + m[4 * i + 1] * plane[1] + m[4 * i + 2] * plane[2];
        r[3] += plane[3];
    } else {
        if (t->flags & kLiTransformSingular)
            return kRlXformRefused;
        for (int i = 0; i < 4; ++i)
            r[i] = m[4 * i] * plane[0] + m[4 * i + 1] * plane[1] + m[4 * i + 2] * plane[2] +
                   m[4 * i + 3] * plane[3];
    }
    Copy(out, r, 4);
    return 0;
}

void PlaneOf(double *out, const double *p, const double *n)
{
    const double d = -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]);
    out[0] = n[0];
    out[1] = n[1];
    out[2] = n[2];
    out[3] = d;
}

// The least and greatest output coordinate a of the box's corners
// through the affine matrix m.
inline void AxisRange(const double *m, const double *b, int a, double *lo, double *hi)
{
    double l = m[12 + a], h = m[12 + a];
    for (int k = 0; k < 3; ++k) {
        const double e0 = b[2 * k] * m[4 * k + a], e1 = b[2 * k + 1] * m[4 * k + a];
        l += e0 < e1 ? e0 : e1;
        h += e0 < e1 ? e1 : e0;
    }
    *lo = l;
    *hi = h;
}

// The box around the box's corners through the mapping. Through a
// projective mapping each corner is divided by its weight, x outermost,
// then y, then z; a corner whose weight vanishes has no place in space,
// and the box is refused whole rather than stretched to infinity or
// filled with NaN.
LtStatus BoundsThrough(LtTransform t, double *out, const double *b)
{
    const double *m = RlLinear(t)->matrix;
    const bool affine = RlXformIsAffine(t);
    if (affine) {
        // Each output coordinate of a corner is a sum of one term per input
        // axis, so its least and greatest values over the eight corners
        // are the sums of each term's least and greatest. All six are
        // found before any is written, as the output may be the input.
        double lo0, hi0, lo1, hi1, lo2, hi2;
        AxisRange(m, b, 0, &lo0, &hi0);
        AxisRange(m, b, 1, &lo1, &hi1);
        AxisRange(m, b, 2, &lo2, &hi2);
        out[0] = lo0;
        out[1] = hi0;
        out[2] = lo1;
        out[3] = hi1;
        out[4] = lo2;
        out[5] = hi2;
        return 0;
    }
    double r[6] = {};
    bool first = true;
    for (int ix = 0; ix < 2; ++ix) {
        for (int iy = 0; iy < 2; ++iy) {
            for (int iz = 0; iz < 2; ++iz) {
                const double corner[3] = {b[ix], b[2 + iy], b[4 + iz]};
                double q[3];
                if (LtStatus status = PointThrough(m, affine, q, corner); status & 2)
                    return status;
                for (int a = 0; a < 3; ++a) {
                    if (first) {
                        r[2 * a] = r[2 * a + 1] = q[a];
                    } else if (q[a] < r[2 * a]) {
                        r[2 * a] = q[a];
                    } else if (q[a] > r[2 * a + 1]) {
                        r[2 * a + 1] = q[a];
                    }
                }
                first = false;
            }
        }
    }
    Copy(out, r, 6);
    return 0;
}

LtStatus Point(double *out, const double *p, LtTransform t, bool inverse)
{
    if (!out || !p)
        return kRlXformRefused;
    if (IsIdentity(t)) {
        Copy(out, p, 3);
        return 0;
    }
    if (!IsLinear(t))
        return kRlXformRefused;
    const RlLinearData *d = RlLinear(t);
    return PointThrough(inverse ? d->inverse : d->matrix, RlXformIsAffine(t), out, p);
}

LtStatus Normal(double *out, const double *p, const double *n, LtTransform t, bool inverse)
{
    if (!out || !n)
        return kRlXformRefused;
    if (IsIdentity(t)) {
        Copy(out, n, 3);
        return 0;
    }
    if (!IsLinear(t))
        return kRlXformRefused;
    const RlLinearData *d = RlLinear(t);
    return NormalThrough(inverse ? d->matrix : d->inverse, t, out, p, n);
}

LtStatus Vector(double *out, const double *v, LtTransform t)
{
    if (!out || !v)
        return kRlXformRefused;
    if (IsIdentity(t)) {
        Copy(out, v, 3);
        return 0;
    }
    if (!IsLinear(t) || !RlXformIsAffine(t))
        return kRlXformRefused;
    VectorThrough(RlLinear(t)->matrix, out, v);
    return 0;
}

LtStatus HPoint(double *out, const double *p, LtTransform t)
{
    if (!out || !p)
        return kRlXformRefused;
    if (IsIdentity(t)) {
        Copy(out, p, 4);
        return 0;
    }
    if (!IsLinear(t))
        return kRlXformRefused;
    HPointThrough(RlLinear(t)->matrix, RlXformIsAffine(t), out, p);
    return 0;
}

LtStatus PlaneEquation(double *out, const double *plane, LtTransform t)
{
    if (!out || !plane)
        return kRlXformRefused;
    if (IsIdentity(t)) {
        Copy(out, plane, 4);
        return 0;
    }
    return IsLinear(t) ? PlaneThrough(t, out, plane) : kRlXformRefused;
}

} // namespace

// The calls of other kinds go to their class's slot, when it has one.
#define RL_XFORM_SLOT(slot, ...)                                                                             \
    do {                                                                                                     \
        if (transform && transform->transformClass->kind > kRlXformKindLinear)                               \
            return transform->transformClass->slot ? transform->transformClass->slot(__VA_ARGS__)            \
                                                   : kRlXformRefused;                                        \
    } while (0)

LtStatus LiTransformPoint(LtFloat out[3], const LtFloat point[3], LtTransform transform)
{
    RL_XFORM_SLOT(point, out, point, transform);
    return Point(out, point, transform, false);
}

LtStatus LiTransformDoublePoint(LtDouble out[3], const LtDouble point[3], LtTransform transform)
{
    RL_XFORM_SLOT(doublePoint, out, point, transform);
    return Point(out, point, transform, false);
}

LtStatus LiTransformVector(LtFloat out[3], const LtFloat vector[3], LtTransform transform)
{
    RL_XFORM_SLOT(vector, out, vector, transform);
    return Vector(out, vector, transform);
}

LtStatus LiTransformDoubleVector(LtDouble out[3], const LtDouble vector[3], LtTransform transform)
{
    RL_XFORM_SLOT(doubleVector, out, vector, transform);
    return Vector(out, vector, transform);
}

LtStatus LiTransformNormal(LtFloat out[3], const LtFloat point[3], const LtFloat normal[3],
                           LtTransform transform)
{
    RL_XFORM_SLOT(normal, out, point, normal, transform);
    return Normal(out, point, normal, transform, false);
}

LtStatus LiTransformDoubleNormal(LtDouble out[3], const LtDouble point[3], const LtDouble normal[3],
                                 LtTransform transform)
{
    RL_XFORM_SLOT(doubleNormal, out, point, normal, transform);
    return Normal(out, point, normal, transform, false);
}

LtStatus LiTransformHPoint(LtFloat out[4], const LtFloat point[4], LtTransform transform)
{
    RL_XFORM_SLOT(hpoint, out, point, transform);
    return HPoint(out, point, transform);
}

LtStatus LiTransformDoubleHPoint(LtDouble out[4], const LtDouble point[4], LtTransform transform)
{
    RL_XFORM_SLOT(doubleHPoint, out, point, transform);
    return HPoint(out, point, transform);
}

LtStatus LiTransformPlaneEquation(LtFloat out[4], const LtFloat plane[4], LtTransform transform)
{
    RL_XFORM_SLOT(planeEquation, out, plane, transform);
    return PlaneEquation(out, plane, transform);
}

LtStatus LiTransformDoublePlaneEquation(LtDouble out[4], const LtDouble plane[4], LtTransform transform)
{
    RL_XFORM_SLOT(doublePlaneEquation, out, plane, transform);
    return PlaneEquation(out, plane, transform);
}

LtStatus LiTransformPlane(LtFloat out[4], const LtFloat point[3], const LtFloat normal[3],
                          LtTransform transform)
{
    if (!out || !point || !normal)
        return kRlXformRefused;
    double plane[4];
    PlaneOf(plane, point, normal);
    RL_XFORM_SLOT(planeEquation, out, plane, transform);
    return PlaneEquation(out, plane, transform);
}

LtStatus LiTransformDoublePlane(LtDouble out[4], const LtDouble point[3], const LtDouble normal[3],
                                LtTransform transform)
{
    if (!out || !point || !normal)
        return kRlXformRefused;
    double plane[4];
    PlaneOf(plane, point, normal);
    RL_XFORM_SLOT(doublePlaneEquation, out, plane, transform);
    return PlaneEquation(out, plane, transform);
}

LtStatus LiTransformBounds(LtFloat out[6], const LtFloat bounds[6], LtTransform transform)
{
    RL_XFORM_SLOT(bounds, out, bounds, transform);
    if (!out || !bounds)
        return kRlXformRefused;
    if (IsIdentity(transform)) {
        Copy(out, bounds, 6);
        return 0;
    }
    return IsLinear(transform) ? BoundsThrough(transform, out, bounds) : kRlXformRefused;
}

LtStatus LiTransformInversePoint(LtFloat out[3], const LtFloat point[3], LtTransform transform)
{
    RL_XFORM_SLOT(inversePoint, out, point, transform);
    return Point(out, point, transform, true);
}

LtStatus LiTransformInverseDoublePoint(LtDouble out[3], const LtDouble point[3], LtTransform transform)
{
    RL_XFORM_SLOT(inverseDoublePoint, out, point, transform);
    return Point(out, point, transform, true);
}

LtStatus LiTransformInverseNormal(LtFloat out[3], const LtFloat point[3], const LtFloat normal[3],
                                  LtTransform transform)
{
    RL_XFORM_SLOT(inverseNormal, out, point, normal, transform);
    return Normal(out, point, normal, transform, true);
}

LtStatus LiTransformInverseDoubleNormal(LtDouble out[3], const LtDouble point[3], const LtDouble normal[3],
                                        LtTransform transform)
{
    RL_XFORM_SLOT(inverseDoubleNormal, out, point, normal, transform);
    return Normal(out, point, normal, transform, true);
}

LtStatus LiTransformInverseVector(LtFloat out[3], const LtFloat vector[3], LtTransform transform)
{
    if (!out || !vector)
        return kRlXformRefused;
    if (IsIdentity(transform)) {
        Copy(out, vector, 3);
        return 0;
    }
    // Only an affine linear mapping has a 3 x 3 inverse to carry directions.
    if (!IsLinear(transform) || !RlXformIsAffine(transform))
        return kRlXformRefused;
    VectorThrough(RlLinear(transform)->inverse, out, vector);
    return 0;
}
