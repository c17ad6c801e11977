#include "surface/LcOgBezierSurface.h"

#include <algorithm>
#include <new>

#include "vector/LcLVec.h"

namespace {

// Largest pole count in one direction.
const int kMaxPoles = 26;

// De Casteljau of n + 1 weighted poles with the derivative of the curve they
// span: the two points of the last level give n (P1 - P0).
void DeCasteljauD1(const LcLHVec3f *first, int stride, int n, double t, LcLHVec3f *point,
                   LcLHVec3f *der)
{
    LcLHVec3f p[kMaxPoles];
    for (int i = 0; i <= n; ++i)
        p[i] = first[i * stride];
    if (n == 0) {
        *point = p[0];
        der->SetValue(0.0, 0.0, 0.0, 0.0);
        return;
    }
    for (int k = 1; k < n; ++k)
        for (int i = 0; i <= n - k; ++i)
            for (int c = 0; c < 4; ++c)
                p[i][c] = (1.0 - t) * p[i][c] + t * p[i + 1][c];
    for (int c = 0; c < 4; ++c) {
        (*point)[c] = (1.0 - t) * p[0][c] + t * p[1][c];
        (*der)[c] = n * (p[1][c] - p[0][c]);
    }
}

// The Cartesian derivative of a rational point from the homogeneous one.
LcLVec3f RationalDerivative(const LcLHVec3f &h, const LcLHVec3f &hd)
{
    double w = h[3];
    if (w == 0.0)
        return LcLVec3f(0.0, 0.0, 0.0);
    LcLVec3f s(h[0] / w, h[1] / w, h[2] / w);
    return LcLVec3f((hd[0] - hd[3] * s[0]) / w, (hd[1] - hd[3] * s[1]) / w, (hd[2] - hd[3] * s[2]) / w);
}

} // namespace

LcOgBezierSurface::LcOgBezierSurface(const LcOgBezierSurface &other) : LcOgBoundedSurface(other)
{
    *this = other;
}

LcOgBezierSurface &LcOgBezierSurface::operator=(const LcOgBezierSurface &other)
{
    if (this == &other)
        return *this;
    LcOgBoundedSurface::operator=(other);
    if (SetNumPoles(other.m_nu, other.m_nv)) {
        std::copy(other.m_poles, other.m_poles + m_nu * m_nv, m_poles);
        std::copy(other.m_weights, other.m_weights + m_nu * m_nv, m_weights);
        std::copy(other.m_wpoles, other.m_wpoles + m_nu * m_nv, m_wpoles);
    }
    return *this;
}

LcOgBezierSurface::~LcOgBezierSurface()
{
    DeallocMemory();
}

void LcOgBezierSurface::DeallocMemory()
{
    delete[] m_poles;
    delete[] m_weights;
    delete[] m_wpoles;
    m_poles = nullptr;
    m_weights = nullptr;
    m_wpoles = nullptr;
    m_nu = m_nv = 0;
}

int LcOgBezierSurface::SetNumPoles(int nu, int nv)
{
    DeallocMemory();
    if (nu < 2 || nv < 2 || nu > MaxDegree() + 1 || nv > MaxDegree() + 1)
        return 0;
    int n = nu * nv;
    m_poles = new (std::nothrow) LcLPos3f[n];
    m_weights = new (std::nothrow) double[n];
    m_wpoles = new (std::nothrow) LcLHVec3f[n];
    if (!m_poles || !m_weights || !m_wpoles) {
        DeallocMemory();
        return 0;
    }
    for (int k = 0; k < n; ++k) {
        m_poles[k].SetValue(0.0, 0.0, 0.0);
        m_weights[k] = 1.0;
        m_wpoles[k].SetValue(0.0, 0.0, 0.0, 1.0);
    }
    m_nu = nu;
    m_nv = nv;
    return n;
}

int LcOgBezierSurface::ConstructFromArrays(int nu, int nv, const LcLPos3f *poles, const double *weights)
{
    if (!SetNumPoles(nu, nv) || !poles)
        return 0;
    int n = nu * nv;
    for (int k = 0; k < n; ++k) {
        m_poles[k] = poles[k];
        if (weights)
            m_weights[k] = weights[k];
        UpdateWeighted(k);
    }
    return 1;
}

void LcOgBezierSurface::UpdateWeighted(int k)
{
    m_wpoles[k].SetFromPoint(m_poles[k], m_weights[k]);
}

void LcOgBezierSurface::SetPole(int i, int j, const LcLPos3f &p)
{
    int k = i + j * m_nu;
    m_poles[k] = p;
    UpdateWeighted(k);
}

void LcOgBezierSurface::SetWeight(int i, int j, double w)
{
    int k = i + j * m_nu;
    m_weights[k] = w;
    UpdateWeighted(k);
}

int LcOgBezierSurface::IsRational() const
{
    int n = m_nu * m_nv;
    for (int k = 1; k < n; ++k)
        if (m_weights[k] != m_weights[k - 1])
            return 1;
    return 0;
}

void LcOgBezierSurface::MakeNonRational()
{
    int n = m_nu * m_nv;
    for (int k = 0; k < n; ++k) {
        m_weights[k] = 1.0;
        UpdateWeighted(k);
    }
}

int LcOgBezierSurface::IsValid() const
{
    if (m_nu <= 1 || m_nv <= 1 || m_nu > MaxDegree() || m_nv > MaxDegree())
        return 0;
    if (!m_poles || !m_weights || !m_wpoles)
        return 0;
    for (int k = 0; k < m_nu * m_nv; ++k)
        if (!(m_weights[k] > 0.0))
            return 0;
    return 1;
}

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
    if (uDegree <= vDegree) {
        for (int j = 0; j <= vDegree; ++j)
            h[j] = deCasteljauW(m_wpoles + j * m_nu, 1, uDegree, u);
        return deCasteljauW(h, 1, vDegree, v);
    }
    for (int i = 0; i <= uDegree; ++i)
        h[i] = deCasteljauW(m_wpoles + i, m_nu, vDegree, v);
    return deCasteljauW(h, 1, uDegree, u);
}

LcLPos3f LcOgBezierSurface::Value(double u, double v) const
{
    if (!m_wpoles)
        return LcLPos3f(0.0, 0.0, 0.0);
    LcLHVec3f h = WeightedPointOnSurface(m_nu - 1, m_nv - 1, u, v);
    if (h[3] == 0.0)
        return LcLPos3f(h[0], h[1], h[2]);
    return h.Pos();
}

void LcOgBezierSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    *p = Value(u, v);
    if (!m_wpoles) {
        du->MakeZero();
        dv->MakeZero();
        return;
    }
    // Each row at u with its u-derivative, then both along v.
    LcLHVec3f h[kMaxPoles], hu[kMaxPoles];
    for (int j = 0; j < m_nv; ++j)
        DeCasteljauD1(m_wpoles + j * m_nu, 1, m_nu - 1, u, &h[j], &hu[j]);
    LcLHVec3f pt, ptv, ptu, unused;
    DeCasteljauD1(h, 1, m_nv - 1, v, &pt, &ptv);
    DeCasteljauD1(hu, 1, m_nv - 1, v, &ptu, &unused);
    *du = RationalDerivative(pt, ptu);
    *dv = RationalDerivative(pt, ptv);
}

LcLPos2f LcOgBezierSurface::Parameters(const LcLPos3f &p) const
{
    if (!IsValid())
        return LcLPos2f(0.0, 0.0);
    int n = std::max(8, 2 * std::max(m_nu, m_nv));
    return InvertNumerically(p, 0.0, 1.0, 0.0, 1.0, n);
}

LtOgSplitAction LcOgBezierSurface::SplitPoint(double uMin, double uMax, double vMin, double vMax,
                                              double *at) const
{
    if (uMax - uMin > vMax - vMin) {
        *at = uMin + (uMax - uMin) / 2.0;
        return 2;
    }
    *at = vMin + (vMax - vMin) / 2.0;
    return 3;
}

int LcOgBezierSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *) const
{
    return 0;
}

void LcOgBezierSurface::UReverse()
{
    for (int j = 0; j < m_nv; ++j)
        for (int i = 0, k = m_nu - 1; i < k; ++i, --k) {
            int a = i + j * m_nu, b = k + j * m_nu;
            std::swap(m_poles[a], m_poles[b]);
            std::swap(m_weights[a], m_weights[b]);
            std::swap(m_wpoles[a], m_wpoles[b]);
        }
}

void LcOgBezierSurface::VReverse()
{
    for (int i = 0; i < m_nu; ++i)
        for (int j = 0, k = m_nv - 1; j < k; ++j, --k) {
            int a = i + j * m_nu, b = i + k * m_nu;
            std::swap(m_poles[a], m_poles[b]);
            std::swap(m_weights[a], m_weights[b]);
            std::swap(m_wpoles[a], m_wpoles[b]);
        }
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
    if (m_nu < 2 || m_nv < 2)
        return 0;
    // Closed in V when the first and last rows coincide (the edges v = 0 and
    // v = 1 meet), closed in U when the first and last columns do.
    m_uClosed = 1;
    m_vClosed = 1;
    for (int i = 0; i < m_nu && m_vClosed; ++i)
        if (!Pole(i, 0).Equals(Pole(i, m_nv - 1), LcLVec::m_resabs))
            m_vClosed = 0;
    for (int j = 0; j < m_nv && m_uClosed; ++j)
        if (!Pole(0, j).Equals(Pole(m_nu - 1, j), LcLVec::m_resabs))
            m_uClosed = 0;
    return 1;
}
