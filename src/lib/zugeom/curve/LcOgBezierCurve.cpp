// LcOgBezierCurve: the model-space Bezier curve, evaluated through the
// B-spline basis over its knot vector (degree + 1 zeros, degree + 1 ones).
#include "curve/LcOgBezierCurve.h"

#include <new>
#include <utility>

#include "bspline/LcOgBSplineLib.h"

static_assert(sizeof(LcLPos3f) == 3 * sizeof(double), "poles are read as packed doubles");

LcOgBezierCurve::LcOgBezierCurve(const LcOgBezierCurve &other) : LcOgBoundedCurve(other)
{
    CopyFrom(other);
}

LcOgBezierCurve &LcOgBezierCurve::operator=(const LcOgBezierCurve &other)
{
    if (this != &other) {
        LcOgBoundedCurve::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

LcOgBezierCurve::~LcOgBezierCurve()
{
    Free();
}

void LcOgBezierCurve::Free()
{
    delete[] m_poles;
    delete[] m_weights;
    delete[] m_knots;
    m_poles = nullptr;
    m_weights = nullptr;
    m_knots = nullptr;
    m_numPoles = 0;
}

void LcOgBezierCurve::CopyFrom(const LcOgBezierCurve &other)
{
    if (other.m_numPoles == 0 || !other.m_poles) {
        Free();
        return;
    }
    if (SetNumPoles(other.m_numPoles) == 0)
        return;
    for (int i = 0; i < m_numPoles; ++i) {
        m_poles[i] = other.m_poles[i];
        m_weights[i] = other.m_weights[i];
    }
}

int LcOgBezierCurve::SetNumPoles(int n)
{
    Free();
    if (n < 2 || n > MaxDegree() + 1)
        return 0;
    m_poles = new (std::nothrow) LcLPos3f[n];
    m_weights = new (std::nothrow) double[n];
    m_knots = new (std::nothrow) double[2 * n];
    if (!m_poles || !m_weights || !m_knots) {
        Free();
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        m_weights[i] = 1.0;
        m_knots[i] = 0.0;
        m_knots[n + i] = 1.0;
    }
    m_numPoles = n;
    return n;
}

int LcOgBezierCurve::ConstructFromArrays(int n, const LcLPos3f *poles, const double *weights)
{
    if (SetNumPoles(n) == 0)
        return 0;
    for (int i = 0; i < n; ++i)
        m_poles[i] = poles[i];
    if (weights)
        for (int i = 0; i < n; ++i)
            m_weights[i] = weights[i];
    return 1;
}

int LcOgBezierCurve::IsRational() const
{
    for (int i = 1; i < m_numPoles; ++i)
        if (m_weights[i] != m_weights[i - 1])
            return 1;
    return 0;
}

void LcOgBezierCurve::MakeNonRational()
{
    for (int i = 0; i < m_numPoles; ++i)
        m_weights[i] = 1.0;
}

LcLPos3f LcOgBezierCurve::Value(double t) const
{
    LcLPos3f p(0.0, 0.0, 0.0);
    LcLVec3f d;
    if (!D1(t, &p, &d))
        p.MakeOrigin();
    return p;
}

int LcOgBezierCurve::D1(double t, LcLPos3f *p, LcLVec3f *d) const
{
    if (m_numPoles < 2 || !m_poles)
        return 0;
    return LcOgBSplineLib::CurvePoint(m_numPoles - 1, m_numPoles, m_knots, 3, m_poles[0].GetValue(),
                                      m_weights, t, p->EditValue(), d->EditValue());
}

double LcOgBezierCurve::Parameter(const LcLPos3f &p) const
{
    return NearestParameter(p, 8 * (m_numPoles > 0 ? m_numPoles : 1));
}

void LcOgBezierCurve::Transform(const LcLAffine3f &a)
{
    for (int i = 0; i < m_numPoles; ++i)
        m_poles[i] = m_poles[i] * a;
}

void LcOgBezierCurve::Reverse()
{
    for (int i = 0, j = m_numPoles - 1; i < j; ++i, --j) {
        std::swap(m_poles[i], m_poles[j]);
        std::swap(m_weights[i], m_weights[j]);
    }
}

int LcOgBezierCurve::Bounds(double *t0, double *t1) const
{
    *t0 = 0.0;
    *t1 = 1.0;
    return 0;
}

int LcOgBezierCurve::IsValid() const
{
    if (m_numPoles < 2 || m_numPoles > MaxDegree() || !m_poles || !m_weights)
        return 0;
    for (int i = 0; i < m_numPoles; ++i)
        if (!(m_weights[i] > 0.0))
            return 0;
    return 1;
}
