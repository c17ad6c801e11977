/*
 * Evaluates a single Bezier patch over 0 to 1 in both directions by repeated linear interpolation
 * of four-component weighted poles. A point is found by reducing the grid along one direction to a
 * single line of poles and then reducing that line; derivatives come from the last interpolation
 * level. The pole grid holds all the data, so editing, reversing and closedness tests go to it.
 * Unlike the B-spline surface, evaluation here works in local arrays.
 */
#include "surface/LcOgBezierSurface.h"

#include <algorithm>

#include "vector/LcLVec.h"

namespace
{

// Largest pole count in one direction.
const int kMaxPoles = 26;

// De Casteljau of n + 1 weighted poles with the derivative of the curve they
// span: the two points of the last level give n (P1 - P0).
void DeCasteljauD1(const LcLHVec3f *first, int stride, int n, double t, LcLHVec3f *point, LcLHVec3f *der)
{
    // Works on a copy, so the poles stay unchanged; n may be at most 25 for it to fit.
    LcLHVec3f p[kMaxPoles];
    for (int i = 0; i <= n; ++i)
        p[i] = first[i * stride];
    // A single pole has no second point to subtract, so the derivative is zero.
    if (n == 0) {
        *point = p[0];
        der->SetValue(0.0, 0.0, 0.0, 0.0);
        return;
    }
    // Stops one level early, leaving two points. Values 0, 1, 4 at t = 0.5 reduce to 0.5 and 2.5,
    // giving the point 1.5 and the derivative 2 * 2 = 4.
    for (int k = 1; k < n; ++k)
        for (int i = 0; i <= n - k; ++i)
            for (int c = 0; c < 4; ++c)
                p[i][c] = (1.0 - t) * p[i][c] + t * p[i + 1][c];
    for (int c = 0; c < 4; ++c) {
        (*point)[c] = (1.0 - t) * p[0][c] + t * p[1][c];
        (*der)[c] = n * (p[1][c] - p[0][c]);
    }
}

} // namespace

LcOgBezierSurface::LcOgBezierSurface(const LcOgBezierSurface &other) = default;
LcOgBezierSurface &LcOgBezierSurface::operator=(const LcOgBezierSurface &other) = default;
LcOgBezierSurface::~LcOgBezierSurface() = default;

int LcOgBezierSurface::SetNumPoles(int nu, int nv)
{
    return m_grid.SetNumPoles(nu, nv);
}

// The grid is resized before poles is tested, so a null poles returns 0 but still replaces the old
// size. IsValid is not called, so a return of 1 does not vouch for the weights or the pole counts.
int LcOgBezierSurface::ConstructFromArrays(int nu, int nv, const LcLPos3f *poles, const double *weights)
{
    if (!SetNumPoles(nu, nv) || !poles)
        return 0;
    int n = nu * nv;
    for (int k = 0; k < n; ++k) {
        m_grid.m_poles[k] = poles[k];
        if (weights)
            m_grid.m_weights[k] = weights[k];
        // Has to follow both stores, since the weighted pole is made from the pole and its weight.
        m_grid.UpdateWeighted(k);
    }
    return 1;
}

void LcOgBezierSurface::SetPole(int i, int j, const LcLPos3f &p)
{
    m_grid.SetPole(i, j, p);
}

void LcOgBezierSurface::SetWeight(int i, int j, double w)
{
    m_grid.SetWeight(i, j, w);
}

int LcOgBezierSurface::IsRational() const
{
    return m_grid.IsRational();
}

void LcOgBezierSurface::MakeNonRational()
{
    m_grid.MakeNonRational();
}

// Needs 2 to MaxDegree() poles in each direction; the limit is compared with the pole count, not
// with the count minus one.
int LcOgBezierSurface::IsValid() const
{
    if (m_grid.m_nu <= 1 || m_grid.m_nv <= 1 || m_grid.m_nu > MaxDegree() || m_grid.m_nv > MaxDegree())
        return 0;
    if (!m_grid.IsPresent())
        return 0;
    return m_grid.WeightsPositive();
}

// Reduces n + 1 poles, stride apart, to one point. Going up in i is what allows the update in
// place: p[i + 1] still holds the previous level when p[i] is computed.
LcLHVec3f LcOgBezierSurface::deCasteljauW(const LcLHVec3f *first, int stride, int n, double t)
{
    LcLHVec3f p[kMaxPoles];
    for (int i = 0; i <= n; ++i)
        p[i] = first[i * stride];
    for (int k = 1; k <= n; ++k)
        for (int i = 0; i <= n - k; ++i)
            for (int c = 0; c < 4; ++c)
                p[i][c] = (1.0 - t) * p[i][c] + t * p[i + 1][c];
    return p[0];
}

LcLHVec3f LcOgBezierSurface::WeightedPointOnSurface(int uDegree, int vDegree, double u, double v) const
{
    LcLHVec3f h[kMaxPoles];
    // Reducing the lower degree first takes fewer interpolations. For degrees 1 and 3, four rows
    // of 1 plus a final 6 make 10, while two columns of 6 plus 1 make 13.
    if (uDegree <= vDegree) {
        for (int j = 0; j <= vDegree; ++j)
            h[j] = deCasteljauW(m_grid.m_wpoles + j * m_grid.m_nu, 1, uDegree, u);
        return deCasteljauW(h, 1, vDegree, v);
    }
    for (int i = 0; i <= uDegree; ++i)
        h[i] = deCasteljauW(m_grid.m_wpoles + i, m_grid.m_nu, vDegree, v);
    return deCasteljauW(h, 1, uDegree, u);
}

// Parameters are not clamped: values outside 0 to 1 extend the polynomial beyond the patch.
LcLPos3f LcOgBezierSurface::Value(double u, double v) const
{
    if (!m_grid.m_wpoles)
        return LcLPos3f(0.0, 0.0, 0.0);
    LcLHVec3f h = WeightedPointOnSurface(m_grid.m_nu - 1, m_grid.m_nv - 1, u, v);
    return LcOgSurfacePoleGrid::PointOf(h);
}

void LcOgBezierSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    *p = Value(u, v);
    if (!m_grid.m_wpoles) {
        du->MakeZero();
        dv->MakeZero();
        return;
    }
    // Each row at u with its u-derivative, then both along v.
    LcLHVec3f h[kMaxPoles], hu[kMaxPoles];
    for (int j = 0; j < m_grid.m_nv; ++j)
        DeCasteljauD1(m_grid.m_wpoles + j * m_grid.m_nu, 1, m_grid.m_nu - 1, u, &h[j], &hu[j]);
    // The weighted point is computed again because Value returns only the final position. Reducing
    // hu along v gives the u-derivative; its own v-derivative is the mixed one, which is not
    // needed.
    LcLHVec3f pt, ptv, ptu, unused;
    DeCasteljauD1(h, 1, m_grid.m_nv - 1, v, &pt, &ptv);
    DeCasteljauD1(hu, 1, m_grid.m_nv - 1, v, &ptu, &unused);
    *du = LcOgSurfacePoleGrid::RationalDerivative(pt, ptu);
    *dv = LcOgSurfacePoleGrid::RationalDerivative(pt, ptv);
}

LcLPos2f LcOgBezierSurface::Parameters(const LcLPos3f &p) const
{
    if (!IsValid())
        return LcLPos2f(0.0, 0.0);
    // Twice the larger pole count, but at least 8: 3 by 3 poles give 8, 6 by 4 give 12.
    int n = std::max(8, 2 * std::max(m_grid.m_nu, m_grid.m_nv));
    return InvertNumerically(p, 0.0, 1.0, 0.0, 1.0, n);
}

LtOgSplitAction LcOgBezierSurface::SplitPoint(double uMin, double uMax, double vMin, double vMax,
                                              double *at) const
{
    return SplitLongerSide(uMin, uMax, vMin, vMax, at);
}

int LcOgBezierSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *) const
{
    // The patch is one polynomial piece with no interior knots, so it has no required cuts.
    return 0;
}

// Reversing the poles is enough, as there are no knots to mirror: the point at u moves to 1 - u.
void LcOgBezierSurface::UReverse()
{
    m_grid.UReverse();
}

void LcOgBezierSurface::VReverse()
{
    m_grid.VReverse();
}

int LcOgBezierSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = 0.0;
    *uMax = 1.0;
    *vMin = 0.0;
    *vMax = 1.0;
    return 0;
}

int LcOgBezierSurface::ComputeIsClosed(int)
{
    // The edges v = 0 and v = 1 meet when the first and last rows coincide,
    // u = 0 and u = 1 when the first and last columns do.
    return m_grid.ComputeIsClosed(&m_u_closed, &m_v_closed);
}
