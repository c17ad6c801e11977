// View evaluation: the kind delivers a camera definition, evaluation
// completes it with the view's resolution, pixel aspect and clipping,
// builds (or checks) the world-to-screen matrix and its inverse, applies
// the viewport and fills the camera record. Nothing is done while the view
// is unchanged; a failed evaluation leaves the view marked for another try.
#include "vc_vars.h"

#include <cmath>
#include <cstring>
#include <new>

namespace vc
{

double Length(const double *a)
{
    return std::sqrt(Dot(a, a));
}

// Returns the length from before the division, which callers compare with 1e-10 to refuse
// degenerate vectors. A zero vector is left as it is and gives 0.
double Normalize(double *a)
{
    const double l = Length(a);
    if (l > 0)
        for (int i = 0; i < 3; ++i)
            a[i] /= l;
    return l;
}

// Index i lies on the diagonal when i % 5 == 0, that is at 0, 5, 10 and 15.
void Identity(double *m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1 : 0;
}

// Points are row vectors here (see TransformHPoint), so in the product a acts first and b second.
// The result is gathered in t, which lets r be the same array as a or b; BuildMatrices relies on
// this when it multiplies w2s into itself.
void Multiply(double *r, const double *a, const double *b)
{
    double t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[i * 4 + k] * b[k * 4 + j];
            t[i * 4 + j] = s;
        }
    std::memcpy(r, t, sizeof t);
}

// Gauss-Jordan elimination on the matrix with the identity appended: once the left half is reduced
// to the identity, the right half is the inverse. r is untouched when a column has no usable
// pivot, but it has been written when false comes from the closing finite test.
bool Invert(const double *m, double *r)
{
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            a[i][j] = j < 4 ? m[i * 4 + j] : (j - 4 == i ? 1 : 0);
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int i = c + 1; i < 4; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[p][c]))
                p = i;
        // Written as a negated comparison so that a NaN pivot is refused together with a zero one.
        if (!(std::fabs(a[p][c]) > 0))
            return false;
        if (p != c)
            for (int j = 0; j < 8; ++j)
                std::swap(a[p][j], a[c][j]);
        const double pivot = a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] /= pivot;
        for (int i = 0; i < 4; ++i)
            if (i != c && a[i][c] != 0) {
                const double f = a[i][c];
                for (int j = 0; j < 8; ++j)
                    a[i][j] -= f * a[c][j];
            }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i][j + 4];
    return Finite(r, 16);
}

// Reduces a copy to upper triangular form and multiplies the pivots. Each row exchange flips the
// sign, and a column without a non-zero pivot makes the determinant 0.
double Determinant(const double *m)
{
    double a[4][4];
    std::memcpy(a, m, sizeof a);
    double det = 1;
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int i = c + 1; i < 4; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[p][c]))
                p = i;
        if (a[p][c] == 0)
            return 0;
        if (p != c) {
            for (int j = 0; j < 4; ++j)
                std::swap(a[p][j], a[c][j]);
            det = -det;
        }
        det *= a[c][c];
        for (int i = c + 1; i < 4; ++i) {
            const double f = a[i][c] / a[c][c];
            for (int j = c; j < 4; ++j)
                a[i][j] -= f * a[c][j];
        }
    }
    return det;
}

// Computes p * m for a row vector, so translation sits in elements 12 to 14 and w comes from
// elements 3, 7, 11 and 15. The temporary allows r to be p.
void TransformHPoint(const double *p, const double *m, double *r)
{
    double t[4];
    for (int j = 0; j < 4; ++j)
        t[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    std::memcpy(r, t, sizeof t);
}

bool Finite(const double *v, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace vc

namespace
{

// Both matrices from the definition. Answers false when the frame or the
// depth range leaves no matrix to build.
bool BuildMatrices(RlViewDefinition *d, double window)
{
    // Near and far distances are measured along the normal N, not along the viewing direction D.
    // With c the cosine between them, the near plane is reached after t = n / c along D: n = 2 and
    // c = 0.5 give t = 4. When c is 1 within tolerance, t stays n and no depth shear is made.
    const double *E = d->from, *D = d->direction, *U = d->up, *N = d->normal;
    const double n = d->nearDistance, f = d->farDistance, b = d->aspect;
    const double c = vc::Dot(D, N);
    double t = n, depthAngle = 0;
    if (!(std::fabs(c - 1) < (std::fabs(c) + 2) * 1e-10)) {
        depthAngle = std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
        t = n / c;
    }
    // P is the centre of the near plane and becomes the origin of the view frame.
    double P[3];
    for (int i = 0; i < 3; ++i)
        P[i] = E[i] + t * D[i];
    double right[3], down[3];
    vc::Cross(N, U, right);
    // An up vector parallel to the normal gives no right axis, so no frame can be built.
    if (vc::Normalize(right) < 1e-10)
        return false;
    vc::Cross(N, right, down);
    double T[16], Ti[16];
    vc::Identity(T);
    vc::Identity(Ti);
    for (int i = 0; i < 3; ++i) {
        T[12 + i] = -P[i];
        Ti[12 + i] = P[i];
    }
    // The columns of R are the frame's axes, so a row vector times R yields its right, down and
    // normal coordinates. The axes are orthonormal, which makes the transpose Rt the inverse.
    double R[16], Rt[16];
    vc::Identity(R);
    for (int i = 0; i < 3; ++i) {
        R[i * 4 + 0] = right[i];
        R[i * 4 + 1] = down[i];
        R[i * 4 + 2] = N[i];
    }
    for (int i = 0; i < 16; ++i)
        Rt[i] = R[(i % 4) * 4 + i / 4];
    double k = 1;
    double across[16], acrossInverse[16];
    vc::Identity(across);
    vc::Identity(acrossInverse);
    bool sheared = false;
    // A given right vector need not be perpendicular to down. The shear y' = y + x * tan(g) brings
    // it onto the horizontal screen axis, and g is negated when the vector leans towards down so
    // that the shear cancels the lean. Its x extent shrinks to the cosine kk, which is why k later
    // divides the horizontal scale.
    if (d->flags & kRlGivenRight) {
        double r0[3];
        vc::Copy3(r0, d->right);
        vc::Normalize(r0);
        const double kk = vc::Dot(right, r0);
        if (std::fabs(kk - 1) >= (std::fabs(kk) + 2) * 1e-10) {
            double g = std::acos(std::fmax(-1.0, std::fmin(1.0, kk)));
            if (g >= 1e-10) {
                if (vc::Dot(r0, down) > 0)
                    g = -g;
                across[1] = std::tan(g);
                acrossInverse[1] = -std::tan(g);
                sheared = vc::Finite(across, 16);
                if (sheared) {
                    k = kk;
                    d->flags |= kRlObliqueAcross;
                }
            }
        }
    }
    double depth[16], depthInverse[16];
    vc::Identity(depth);
    vc::Identity(depthInverse);
    bool depthShear = false;
    // When D is not along N, points on the viewing axis drift sideways as depth grows. The shear
    // subtracts tan(depthAngle) times the depth along the drift direction (dx, dy), so the whole
    // axis, eye included, lands on x = y = 0.
    if (depthAngle >= 1e-10) {
        double dx = vc::Dot(D, right), dy = vc::Dot(D, down);
        const double l = std::sqrt(dx * dx + dy * dy);
        if (l > 0) {
            dx /= l;
            dy /= l;
            const double s = std::tan(-depthAngle);
            depth[8] = s * dx;
            depth[9] = s * dy;
            depthInverse[8] = -s * dx;
            depthInverse[9] = -s * dy;
            depthShear = vc::Finite(depth, 16);
            if (depthShear)
                d->flags |= kRlObliqueDepth;
        }
    }
    // The window is the shorter side of the near-plane rectangle. Window 2 with aspect 1.5 is 3
    // wide and 2 high (sx = 1/3, sy = 1/2); window 2 with aspect 0.5 is 2 wide and 4 high (sx =
    // 1/2, sy = 1/4).
    const double sx = b >= 1 ? 1 / (window * b * k) : 1 / (window * k);
    const double sy = b >= 1 ? 1 / window : b / window;
    double Pm[16], Pi[16];
    vc::Identity(Pm);
    vc::Identity(Pi);
    double sz;
    // With the origin on the near plane the eye lies at z = -n, so w = 1 + z / n is 0 at the eye
    // and 1 on the near plane. At the far plane z = f - n and w = f / n, and this sz makes the
    // divided depth exactly 1.
    if (d->perspective) {
        Pm[11] = 1 / n;
        Pi[11] = -1 / n;
        sz = f / ((f - n) * n);
    } else {
        sz = 1 / (f - n);
    }
    double S[16], Si[16];
    vc::Identity(S);
    S[0] = sx;
    S[5] = sy;
    S[10] = sz;
    // The offsets are scaled by w along with the point, so after the divide the window centre is
    // at 0.5 and screen x, y and depth each run from 0 to 1 inside the view volume.
    S[12] = 0.5;
    S[13] = 0.5;
    if (!vc::Invert(S, Si))
        return false;
    double w2s[16];
    // The order is fixed: move to P, rotate, straighten depth, straighten across, project, scale.
    // The perspective step has to follow the shears, because it expects the eye on the z axis.
    vc::Multiply(w2s, T, R);
    if (depthShear)
        vc::Multiply(w2s, w2s, depth);
    if (sheared)
        vc::Multiply(w2s, w2s, across);
    if (d->perspective)
        vc::Multiply(w2s, w2s, Pm);
    vc::Multiply(w2s, w2s, S);
    double s2w[16];
    // The inverse is composed of the inverses of the single steps in reverse order; only the scale
    // matrix S is inverted numerically.
    std::memcpy(s2w, Si, sizeof s2w);
    if (d->perspective)
        vc::Multiply(s2w, s2w, Pi);
    if (sheared)
        vc::Multiply(s2w, s2w, acrossInverse);
    if (depthShear)
        vc::Multiply(s2w, s2w, depthInverse);
    vc::Multiply(s2w, s2w, Rt);
    vc::Multiply(s2w, s2w, Ti);
    if (!vc::Finite(w2s, 16) || !vc::Finite(s2w, 16))
        return false;
    // The matrices in the definition are replaced only after both are known to be finite. The
    // oblique flags may already have been set by then.
    std::memcpy(d->worldToScreen, w2s, sizeof w2s);
    std::memcpy(d->screenToWorld, s2w, sizeof s2w);
    // A sheared view keeps the right vector it was given, at its given length; RlViewEvaluate
    // normalises it for the camera. Otherwise the perpendicular right axis is stored.
    if (sheared)
        vc::Copy3(d->right, d->right);
    else
        vc::Copy3(d->right, right);
    vc::Copy3(d->down, down);
    return true;
}

bool Unproject(const double *matrix, double x, double y, double z, double *out)
{
    const double p[4] = {x, y, z, 1};
    return RlViewUnproject(p, matrix, out) != 0;
}

// The camera definition of a matrix-given view, from its screen-to-world
// matrix.
LtStatus FromMatrices(_LtView *view, RlViewDefinition *d)
{
    // Screen depth 0 is the near plane, so unprojecting (0,0), (0,1), (1,0) and the centre
    // recovers the window's corner, its down and right edges and its middle in world space.
    const double *M = d->screenToWorld;
    double o[3], py[3], px[3], centre[3];
    if (!Unproject(M, 0, 0, 0, o) || !Unproject(M, 0, 1, 0, py) || !Unproject(M, 1, 0, 0, px) ||
        !Unproject(M, 0.5, 0.5, 0, centre))
        return RlViewError(1202, view);
    double down[3], right[3];
    for (int i = 0; i < 3; ++i) {
        down[i] = py[i] - o[i];
        right[i] = px[i] - o[i];
    }
    const double height = vc::Normalize(down), width = vc::Normalize(right);
    if (height <= 0 || width <= 0)
        return RlViewError(1202, view);
    double normal[3];
    vc::Cross(right, down, normal);
    // Both edges have unit length here, so their cross product has length 1 only when they are
    // perpendicular. Any other length marks the view as oblique across.
    const double q = 1 / vc::Length(normal);
    if (!(std::fabs(q - 1) < (std::fabs(q) + 2) * 1e-10))
        d->flags |= kRlObliqueAcross;
    vc::Normalize(normal);
    for (int i = 0; i < 3; ++i)
        d->up[i] = -down[i];
    vc::Copy3(d->down, down);
    vc::Copy3(d->normal, normal);
    vc::Copy3(d->right, right);
    if (!(d->flags & kRlGivenAspect))
        d->aspect = width / height;
    // The last column yields w when a screen point is transformed. If only M[15] is non-zero, w is
    // the same for all points, nothing converges and the projection is parallel.
    const bool parallel = std::fabs(M[15]) >= 1e-10 && std::fabs(M[3]) < 1e-10 && std::fabs(M[7]) < 1e-10 &&
                          std::fabs(M[11]) < 1e-10;
    d->perspective = !parallel;
    double farCentre[3];
    bool infiniteFar = false;
    double window = 0;
    if (parallel) {
        window = std::fmin(width, height);
        d->viewDimension = window;
        if (!Unproject(M, 0.5, 0.5, 1, farCentre))
            return RlViewError(1202, view);
        for (int i = 0; i < 3; ++i)
            d->direction[i] = farCentre[i] - centre[i];
        vc::Normalize(d->direction);
        double mid[3];
        for (int i = 0; i < 3; ++i)
            mid[i] = (centre[i] + farCentre[i]) / 2;
        double span[3];
        // RlViewEvaluate preloaded from and to with the camera's previous values, so this span
        // carries the old viewing distance over to the new axis.
        for (int i = 0; i < 3; ++i)
            span[i] = d->to[i] - d->from[i];
        const double distance = vc::Length(span);
        // A point is on the axis when its distance from the near centre equals the length of its
        // projection onto the unit direction, within a relative tolerance.
        auto onAxis = [&](const double *p) {
            double off[3];
            for (int i = 0; i < 3; ++i)
                off[i] = p[i] - centre[i];
            const double a = vc::Length(off), b = std::fabs(vc::Dot(off, d->direction));
            return std::fabs(a - b) < (a + b + 1) * 1e-10;
        };
        // A parallel matrix does not fix an eye position, so as much of the old one as possible is
        // kept. A to on the axis stays, and from is rebuilt behind it unless from is on the axis
        // and already looks the right way. If only from is on the axis, to is moved.
        const bool toOn = onAxis(d->to), fromOn = onAxis(d->from);
        if (toOn) {
            if (!fromOn || vc::Dot(span, d->direction) < 0)
                for (int i = 0; i < 3; ++i)
                    d->from[i] = d->to[i] - d->direction[i] * distance;
        } else if (fromOn) {
            for (int i = 0; i < 3; ++i)
                d->to[i] = d->from[i] + d->direction[i] * distance;
        } else {
            // With neither on the axis, to becomes the middle of the volume and from is placed in
            // front of the near plane. If the near centre is at 0 and the far centre at 10 along
            // the axis, to is at 5 and from at -10.
            for (int i = 0; i < 3; ++i) {
                d->to[i] = mid[i];
                d->from[i] = centre[i] - 2 * (mid[i] - centre[i]);
            }
        }
    } else {
        if (std::fabs(M[11]) < 1e-20)
            return RlViewError(1202, view);
        // Row 2 of the matrix is the image of the homogeneous point (0, 0, 1, 0), where the lines
        // of constant screen x and y meet: the eye. M[11] is its w, hence the test for zero before
        // it.
        double eye[3] = {M[8] / M[11], M[9] / M[11], M[10] / M[11]};
        double a[3], b[3];
        // The view angle is measured across the shorter side, between the midpoints of the top and
        // bottom edges for a wide window and of the left and right edges otherwise.
        const bool wide = d->aspect > 1;
        if (!(wide ? Unproject(M, 0.5, 0, 0, a) && Unproject(M, 0.5, 1, 0, b)
                   : Unproject(M, 0, 0.5, 0, a) && Unproject(M, 1, 0.5, 0, b)))
            return RlViewError(1202, view);
        double ab[3], ea[3], eb[3];
        for (int i = 0; i < 3; ++i) {
            ab[i] = b[i] - a[i];
            ea[i] = a[i] - eye[i];
            eb[i] = b[i] - eye[i];
        }
        window = vc::Length(ab);
        vc::Normalize(ea);
        vc::Normalize(eb);
        d->viewDimension = std::acos(std::fmax(-1.0, std::fmin(1.0, vc::Dot(ea, eb))));
        bool reported = false;
        // w reaches 0 on the near plane at x = -M[15] / M[3] or y = -M[15] / M[7], which lies
        // within one screen unit of the origin when M[15] is the smaller value. This is only
        // reported, with 0 for x and 1 for y, and evaluation goes on.
        if (std::fabs(M[3]) > std::fabs(M[15]) || std::fabs(M[7]) > std::fabs(M[15])) {
            LiDiagnosticBegin(kRlViewBadArgument, 1204, kRlViewModule);
            LiDiagnosticNat32(std::fabs(M[3]) > std::fabs(M[15]) ? 0 : 1);
            LiDiagnosticEnd();
            reported = true;
        }
        // r is the screen depth, on the line x = y = 0, at which w vanishes, that is where world
        // points go to infinity. A matrix with near 1 and far 2 has r = 2, beyond the far plane at
        // depth 1. With r at or below 1 the volume has no finite far plane, and farCentre is then
        // never computed.
        const double r = -M[15] / M[11];
        if (r <= 0) {
            if (!reported) {
                LiDiagnosticBegin(kRlViewBadArgument, 1204, kRlViewModule);
                LiDiagnosticNat32(2);
                LiDiagnosticEnd();
            }
            infiniteFar = true;
        } else if (r < 1 || std::fabs(r - 1) < (r + 2) * 1e-10) {
            infiniteFar = true;
        }
        if (!infiniteFar && !Unproject(M, 0.5, 0.5, 1, farCentre))
            return RlViewError(1202, view);
        double span[3];
        for (int i = 0; i < 3; ++i)
            span[i] = d->to[i] - d->from[i];
        const double distance = vc::Length(span);
        for (int i = 0; i < 3; ++i)
            d->direction[i] = centre[i] - eye[i];
        vc::Normalize(d->direction);
        // The eye follows from the matrix, so from is replaced outright; to goes on the new axis
        // at the old viewing distance.
        vc::Copy3(d->from, eye);
        for (int i = 0; i < 3; ++i)
            d->to[i] = eye[i] + d->direction[i] * distance;
    }
    double toNear[3];
    for (int i = 0; i < 3; ++i)
        toNear[i] = centre[i] - d->from[i];
    // The near distance is the projection onto the normal. If it differs from the straight
    // distance to the near centre, the viewing axis is not perpendicular to the window.
    d->nearDistance = vc::Dot(toNear, normal);
    const double along = vc::Length(toNear);
    if (!(std::fabs(d->nearDistance - along) < (std::fabs(d->nearDistance) + along + 1) * 1e-10))
        d->flags |= kRlObliqueDepth;
    if (infiniteFar) {
        // An infinite far plane is replaced by a large finite distance: near 5 gives 5e10, and
        // near 0.1 gives 1e10.
        d->farDistance = d->nearDistance > 1 ? d->nearDistance * 1e10 : 1e10;
    } else {
        double toFar[3];
        for (int i = 0; i < 3; ++i)
            toFar[i] = farCentre[i] - d->from[i];
        d->farDistance = vc::Dot(toFar, normal);
    }
    d->flags |= kRlGivenNear | kRlGivenFar | kRlGivenUp | kRlGivenDirection | kRlGivenNormal |
                kRlGivenProjection | kRlGivenFrom | kRlGivenTo;
    if (!(d->flags & kRlGivenScreenSize)) {
        // Similar triangles carry the window from the near plane to the focal distance: window 2,
        // near 4 and focal distance 10 give screen size 5. RlViewEvaluate applies the reverse
        // formula when it rebuilds the matrices.
        d->screenSize = d->perspective && d->nearDistance != 0
                            ? window * RlViewData(view)->camera->focalDistance / d->nearDistance
                            : window;
        d->flags |= kRlGivenScreenSize;
    }
    d->windowSize = window;
    return 0;
}

} // namespace

// Transforms a homogeneous point and divides by w. A w below 1e-20 in magnitude means a point at
// infinity: the result is set to zeros and 0 is returned, so callers must test the return value.
int RlViewUnproject(const double *point, const double *matrix, double *result)
{
    double r[4];
    vc::TransformHPoint(point, matrix, r);
    if (std::fabs(r[3]) < 1e-20) {
        result[0] = result[1] = result[2] = 0;
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        result[i] = r[i] / r[3];
    return 1;
}

// Stores one item of the camera definition and sets the flag that says it was given. It works only
// while the kind's execute routine runs inside RlViewEvaluate, which raises kRlExecuteRunning
// around that call; at other times it reports 1096. Scalars are stored without range checks, since
// RlViewEvaluate tests them later.
LtStatus RlViewParamSet(_LtView *view, LtNat32 id, const LtData *value)
{
    _LtView *v = RlViewData(view);
    RlViewDefinition *d = v ? v->definition : nullptr;
    if (!d || !(d->flags & kRlExecuteRunning))
        return RlViewError(1096, view);
    if (!value)
        return RlViewError(1097, view);
    const double *x = value->value.v;
    switch (id) {
    case 3:
    case 35:
        d->aspect = x[0];
        d->flags |= kRlGivenAspect;
        break;
    case 4:
    case 36:
        vc::Copy3(d->from, x);
        d->flags |= kRlGivenFrom;
        break;
    case 11:
        // The value 2 selects perspective and anything else parallel, matching the 2 and 1 that
        // RlViewEvaluate writes to the image map.
        d->perspective = x[0] == 2;
        d->flags |= kRlGivenProjection;
        break;
    case 17:
    case 37:
        vc::Copy3(d->to, x);
        d->flags |= kRlGivenTo;
        break;
    case 18:
    case 38:
        vc::Copy3(d->up, x);
        d->flags |= kRlGivenUp;
        break;
    case 19:
    case 39:
        vc::Copy3(d->direction, x);
        d->flags |= kRlGivenDirection;
        break;
    case 20:
    case 40:
        d->nearDistance = x[0];
        d->flags |= kRlGivenNear;
        break;
    case 21:
    case 41:
        d->farDistance = x[0];
        d->flags |= kRlGivenFar;
        break;
    case 23:
    case 42:
        vc::Copy3(d->normal, x);
        d->flags |= kRlGivenNormal;
        break;
    case 24:
    case 43:
        d->viewDimension = x[0];
        // kRlGivenFinal makes RlViewEvaluate keep this view dimension instead of deriving it from
        // the window.
        d->flags |= kRlGivenFinal;
        break;
    case 33:
    case 47:
        d->screenSize = x[0];
        d->flags |= kRlGivenScreenSize;
        break;
    case 31:
    case 32: {
        const auto *m = static_cast<const double *>(value->value.ptr);
        if (!m || !vc::Finite(m, 16))
            return RlViewError(1097, view);
        if (id == 32) {
            std::memcpy(d->screenToWorld, m, sizeof d->screenToWorld);
            d->flags |= kRlGivenScreenToWorld;
            break;
        }
        // The matrix must be invertible, and a second one set during the same run must have the
        // same determinant within tolerance. The stored determinant is 0 after the reset in
        // RlViewEvaluate, so the first matrix has nothing to match. The negated test also refuses
        // NaN.
        const double det = vc::Determinant(m);
        if (!(std::fabs(det) >= 1e-20) ||
            (d->determinant != 0 &&
             std::fabs(det - d->determinant) >= (std::fabs(det) + std::fabs(d->determinant) + 1) * 1e-10))
            return RlViewError(1097, view);
        std::memcpy(d->worldToScreen, m, sizeof d->worldToScreen);
        d->determinant = det;
        d->flags |= kRlGivenWorldToScreen;
        break;
    }
    default:
        return RlViewError(1097, view);
    }
    return 0;
}

// Order matters throughout: the kind fills the definition, gaps are completed, image and clip
// planes are chosen, matrices are built or kept, and the camera is derived from the result.
LtStatus RlViewEvaluate(_LtView *view)
{
    _LtView *v = RlViewData(view);
    RlViewState *s = RlViewStateGet();
    if (!v || !s)
        return kRlViewBadArgument;
    // An interface shader whose arguments changed is prepared first: its
    // preparation corrects them and marks the view for re-evaluation.
    RlViewInterfacePrepare(v);
    if (!(v->flags & kRlViewNeedsEvaluation))
        return 0;
    if (!v->definition) {
        v->definition = new (std::nothrow) RlViewDefinition{};
        if (!v->definition)
            return kRlViewNoMemory;
    }
    RlViewDefinition *d = v->definition;
    *d = RlViewDefinition{};
    d->view = v;
    RlViewCamera *camera = v->camera;
    // These are starting values, not given ones, so no flags are set for them. FromMatrices uses
    // them to preserve the viewing distance, and a parallel view given only a direction keeps this
    // from.
    vc::Copy3(d->from, camera->from);
    vc::Copy3(d->to, camera->to);
    v->serial = ++s->serial;
    d->flags = kRlExecuteRunning;
    const RlViewTypeOps *type = v->type;
    LtStatus status = type && type->execute ? type->execute(v, v->cell) : kRlViewBadArgument;
    d->flags &= ~kRlExecuteRunning;
    if (status & 2)
        return RlViewError(1093, view);
    // Taken before the missing matrix is filled in by inversion, and it selects the path for the
    // rest of the function.
    const bool matrixGiven = d->flags & (kRlGivenWorldToScreen | kRlGivenScreenToWorld);
    if (matrixGiven) {
        if (!(d->flags & kRlGivenScreenToWorld)) {
            if (!vc::Invert(d->worldToScreen, d->screenToWorld))
                return RlViewError(1202, view);
            d->flags |= kRlGivenScreenToWorld;
        } else if (!(d->flags & kRlGivenWorldToScreen)) {
            if (!vc::Invert(d->screenToWorld, d->worldToScreen))
                return RlViewError(1202, view);
            d->flags |= kRlGivenWorldToScreen;
        }
        // The matrix flags control set in vc_entry.cpp decides who wins. Bit 1 drops the view's
        // own resolution setting and bit 2 its clipping setting; if either setting remains, the
        // given matrices are rebuilt below instead of kept.
        if (s->controlFlags & 0x1)
            v->flags &= ~kRlViewResolutionSet;
        if (s->controlFlags & 0x2)
            v->flags &= ~kRlViewClippingSet;
    } else {
        const LtNat32 f = d->flags;
        const bool frame = (f & kRlGivenUp) && (f & kRlGivenScreenSize) && (f & kRlGivenProjection);
        // A perspective view needs an eye point and somewhere to look. A parallel view manages
        // with a direction alone.
        const bool eye = d->perspective ? (f & kRlGivenFrom) && (f & (kRlGivenTo | kRlGivenDirection))
                                        : (f & kRlGivenDirection) || ((f & kRlGivenFrom) && (f & kRlGivenTo));
        if (!frame || !eye)
            return RlViewError(1093, view);
        if (!(f & kRlGivenDirection)) {
            for (int i = 0; i < 3; ++i)
                d->direction[i] = d->to[i] - d->from[i];
            d->flags |= kRlGivenDirection;
        }
        if (vc::Normalize(d->direction) < 1e-10)
            return RlViewError(1093, view);
        // The normal is turned to the same side as the direction, so that their cosine in
        // BuildMatrices is not negative and the near plane lies ahead of the eye.
        if (f & kRlGivenNormal) {
            if (vc::Dot(d->normal, d->direction) < 0)
                for (int i = 0; i < 3; ++i)
                    d->normal[i] = -d->normal[i];
            if (vc::Normalize(d->normal) < 1e-10)
                return RlViewError(1093, view);
        } else {
            vc::Copy3(d->normal, d->direction);
        }
        // Whatever the kind left out is to come from the view itself, so its clipping or
        // resolution is marked as in force.
        if (!(f & kRlGivenNear) || !(f & kRlGivenFar))
            v->flags |= kRlViewClippingSet;
        if (!(f & kRlGivenAspect))
            v->flags |= kRlViewResolutionSet;
    }
    if (matrixGiven) {
        if (LtStatus failed = FromMatrices(v, d); failed & 2)
            return failed;
    }
    if (vc::Normalize(d->up) < 1e-10)
        return kRlViewBadArgument;
    // Taken after FromMatrices has set its flags, so the comparison below shows only what the
    // image and clipping steps changed.
    const LtNat32 before = d->flags;
    RlViewEvaluateImage(v);
    if (v->flags & kRlViewResolutionSet) {
        // A resolution of 1000 by 500 with pixel aspect 1 gives 2. The cast comes first so that
        // the division is not done in integers.
        d->aspect =
            static_cast<double>(v->imageMap->resolution[0]) * v->pixelAspect / v->imageMap->resolution[1];
        d->flags |= kRlGivenAspect;
    }
    RlViewSelectClipPlanes(v);
    const bool addedNone = ((d->flags ^ before) & 0x7FF) == 0 &&
                           !((v->flags & kRlViewResolutionSet) || (v->flags & kRlViewClippingSet));
    // Nothing overrides the given matrices, so they are used exactly as supplied, and the view
    // dimension found by FromMatrices is final.
    if (matrixGiven && addedNone) {
        d->flags |= kRlGivenFinal;
    } else {
        if (d->farDistance < d->nearDistance)
            std::swap(d->nearDistance, d->farDistance);
        // Perspective divides by the near distance, so it is kept at 0.001 or more: far 100 with
        // near 0 gives near 0.1, and far 0.5 gives near 0.001.
        if (d->perspective) {
            if (d->farDistance < 0.001)
                d->farDistance = 0.001;
            if (d->nearDistance < 0.001)
                d->nearDistance = std::fmax(d->farDistance * 0.001, 0.001);
        }
        double &n = d->nearDistance, &f = d->farDistance;
        // Planes that coincide would make 1 / (f - n) blow up, so they are moved apart: both at 10
        // become 9.99 and 10.01. Below 0.002 there is no room to subtract, and a fixed pair is
        // used.
        if (std::fabs(n - f) < (std::fabs(n) + std::fabs(f) + 1) * 1e-10) {
            if (f >= 0.002) {
                const double apart = std::fmax(f * 0.001, 0.001);
                n -= apart;
                f += apart;
            } else {
                n = 0.001;
                f = 0.002;
            }
        }
        // A view whose depth range is empty or not finite has no matrices,
        // nor a parallel view whose far plane lies on the eye: refused
        // rather than built with a division by zero or a non-finite value.
        if (!(f - n > 0) || (!d->perspective && f == 0) || !std::isfinite(n) || !std::isfinite(f) ||
            !std::isfinite(d->screenSize) || !(d->screenSize > 0) || !std::isfinite(d->aspect) ||
            !(d->aspect > 0))
            return kRlViewBadArgument;
        const double window = d->perspective ? d->screenSize * n / camera->focalDistance : d->screenSize;
        d->windowSize = window;
        if (!BuildMatrices(d, window))
            return kRlViewBadArgument;
    }
    if (RlViewApplyViewport(v) & 2)
        return RlViewError(1122, view);
    if (!(d->flags & kRlGivenFinal)) {
        if (!d->perspective) {
            d->viewDimension = d->screenSize;
        } else {
            double offset[3];
            // The angle spans the shorter side, so the offset runs along right for a tall or
            // square window and along up for a wide one. Window 2 at near distance 1 gives two
            // rays 45 degrees off the axis, an angle of about 1.571.
            const double *axis = d->aspect <= 1 ? d->right : d->up;
            for (int i = 0; i < 3; ++i)
                offset[i] = axis[i] * d->windowSize / 2;
            double a[3], b[3];
            for (int i = 0; i < 3; ++i) {
                const double c = d->direction[i] * d->nearDistance;
                a[i] = c + offset[i];
                b[i] = c - offset[i];
            }
            vc::Normalize(a);
            vc::Normalize(b);
            d->viewDimension = std::acos(std::fmax(-1.0, std::fmin(1.0, vc::Dot(a, b))));
        }
    }
    // No non-finite value reaches the camera.
    if (!vc::Finite(v->imageMap->worldToScreen, 16) || !vc::Finite(v->imageMap->screenToWorld, 16) ||
        !vc::Finite(d->from, 3) || !vc::Finite(d->to, 3) || !vc::Finite(d->up, 3) ||
        !vc::Finite(d->direction, 3) || !vc::Finite(d->normal, 3) || !std::isfinite(d->viewDimension))
        return kRlViewBadArgument;
    // The camera is written whole, once every value is known to be finite.
    RlViewCamera next = *camera;
    vc::Copy3(next.from, d->from);
    vc::Copy3(next.to, d->to);
    vc::Copy3(next.up, d->up);
    vc::Copy3(next.direction, d->direction);
    vc::Copy3(next.normal, d->normal);
    vc::Copy3(next.right, d->right);
    vc::Normalize(next.right);
    vc::Copy3(next.down, d->down);
    next.viewDimension = d->viewDimension;
    next.screenSize = d->screenSize;
    next.nearDistance = d->nearDistance;
    next.farDistance = d->farDistance;
    next.aspect = d->aspect;
    next.inverseAspect = 1 / d->aspect;
    v->imageMap->projection = d->perspective ? 2 : 1;
    // Full edge vectors of the screen, with screenSize as the shorter side: size 3 and aspect 2
    // give a vertical of 3 and a horizontal of 6.
    for (int i = 0; i < 3; ++i) {
        if (d->aspect <= 1) {
            next.horizontal[i] = d->screenSize * next.right[i];
            next.vertical[i] = d->screenSize / d->aspect * next.down[i];
        } else {
            next.vertical[i] = d->screenSize * next.down[i];
            next.horizontal[i] = d->screenSize * d->aspect * next.right[i];
        }
    }
    // The focal distance is measured along the normal, so the way along the direction is longer by
    // 1 / along: focal distance 10 and cosine 0.5 give 20. Both branches amount to this value; the
    // first avoids dividing by a near distance of about 0.
    const double along = vc::Dot(d->normal, d->direction);
    const double distance = std::fabs(d->nearDistance) < 1e-10
                                ? next.focalDistance / along
                                : (d->nearDistance / along) * next.focalDistance / d->nearDistance;
    // From the screen's centre, half of each edge vector back leads to the corner at screen
    // position (0, 0).
    for (int i = 0; i < 3; ++i)
        next.screenOrigin[i] =
            d->from[i] + d->direction[i] * distance - (next.horizontal[i] + next.vertical[i]) / 2;
    if (d->perspective && d->viewDimension > 0) {
        const LtNat32 larger = std::max(v->imageMap->resolution[0], v->imageMap->resolution[1]);
        next.pixelAngle = d->viewDimension / larger;
        next.pixelTangent = std::tan(next.pixelAngle);
    } else {
        next.pixelAngle = next.pixelTangent = 0;
    }
    // The camera is checked as a plain run of doubles, so a member of another type added to
    // RlViewCamera would be misread here even if the size still passed the assertion.
    static_assert(sizeof(RlViewCamera) % sizeof(double) == 0);
    if (!vc::Finite(reinterpret_cast<const double *>(&next), sizeof next / sizeof(double)))
        return kRlViewBadArgument;
    *camera = next;
    v->flags &= ~kRlViewNeedsEvaluation;
    return 0;
}

// Other modules reach this through code 0x90400, the first slot of the call table in vc_entry.cpp.
// A view that is already up to date answers 0.
LtStatus LiViewEvaluate(LtView view)
{
    return RlViewEvaluate(view);
}
