// LcOgBSplineCurve: the model-space B-spline curve, evaluated through the
// B-spline basis; a parameter outside the knot range fails the evaluation.
#include "curve/LcOgBSplineCurve.h"

#include <new>
#include <utility>

#include "bspline/LcOgBSplineLib.h"

LcOgBSplineCurve::LcOgBSplineCurve(const LcOgBSplineCurve &other) : LcOgBoundedCurve(other)
{
    CopyFrom(other);
}

LcOgBSplineCurve &LcOgBSplineCurve::operator=(const LcOgBSplineCurve &other)
{
    if (this != &other) {
        LcOgBoundedCurve::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

LcOgBSplineCurve::~LcOgBSplineCurve()
{
    FreePoles();
    FreeKnots();
}

void LcOgBSplineCurve::FreePoles()
{
    delete[] m_poles;
    delete[] m_weights;
    m_poles = nullptr;
    m_weights = nullptr;
    m_numPoles = 0;
}

void LcOgBSplineCurve::FreeKnots()
{
    delete[] m_knots;
    m_knots = nullptr;
    m_numKnots = 0;
}

void LcOgBSplineCurve::CopyFrom(const LcOgBSplineCurve &other)
{
    FreePoles();
    FreeKnots();
    m_degree = other.m_degree;
    if (other.m_poles && SetNumPoles(other.m_numPoles))
        for (int i = 0; i < m_numPoles; ++i) {
            m_poles[i] = other.m_poles[i];
            m_weights[i] = other.m_weights[i];
        }
    if (other.m_knots && SetNumKnots(other.m_numKnots))
        for (int i = 0; i < m_numKnots; ++i)
            m_knots[i] = other.m_knots[i];
}

int LcOgBSplineCurve::SetNumPoles(int n)
{
    FreePoles();
    if (n <= 1)
        return 0;
    m_poles = new (std::nothrow) LcLPos3f[n];
    m_weights = new (std::nothrow) double[n];
    if (!m_poles || !m_weights) {
        FreePoles();
        return 0;
    }
    for (int i = 0; i < n; ++i)
        m_weights[i] = 1.0;
    m_numPoles = n;
    return n;
}

int LcOgBSplineCurve::SetNumKnots(int n)
{
    FreeKnots();
    if (n <= 0)
        return 0;
    m_knots = new (std::nothrow) double[n];
    if (!m_knots)
        return 0;
    m_numKnots = n;
    return n;
}

int LcOgBSplineCurve::SetDegree(int d)
{
    m_degree = (d >= 1 && d <= 25) ? d : 0;
    return m_degree;
}

int LcOgBSplineCurve::ConstructFromArrays(int numPoles, const LcLPos3f *poles, const double *weights,
                                          int numKnots, const double *knots, int degree)
{
    if (SetNumPoles(numPoles) == 0)
        return 0;
    if (weights)
        for (int i = 0; i < numPoles; ++i)
            m_weights[i] = weights[i];
    if (SetNumKnots(numKnots) == 0)
        return 0;
    for (int i = 0; i < numKnots; ++i)
        m_knots[i] = knots[i];
    if (SetDegree(degree) == 0)
        return 0;
    if (!IsValid())
        return 0;
    for (int i = 0; i < numPoles; ++i)
        m_poles[i] = poles[i];
    return 1;
}

int LcOgBSplineCurve::IsRational() const
{
    for (int i = 1; i < m_numPoles; ++i)
        if (m_weights[i] != m_weights[i - 1])
            return 1;
    return 0;
}

void LcOgBSplineCurve::MakeNonRational()
{
    for (int i = 0; i < m_numPoles; ++i)
        m_weights[i] = 1.0;
}

LcLPos3f LcOgBSplineCurve::Value(double t) const
{
    LcLPos3f p(0.0, 0.0, 0.0);
    LcLVec3f d;
    if (!D1(t, &p, &d))
        p.MakeOrigin();
    return p;
}

int LcOgBSplineCurve::D1(double t, LcLPos3f *p, LcLVec3f *d) const
{
    if (!m_poles || !m_knots || m_degree < 1 || m_numKnots != m_numPoles + m_degree + 1)
        return 0;
    return LcOgBSplineLib::CurvePoint(m_degree, m_numPoles, m_knots, 3, m_poles[0].GetValue(),
                                      m_weights, t, p->EditValue(), d->EditValue());
}

double LcOgBSplineCurve::Parameter(const LcLPos3f &p) const
{
    return NearestParameter(p, 8 * (m_numPoles > 0 ? m_numPoles : 1));
}

void LcOgBSplineCurve::Transform(const LcLAffine3f &a)
{
    for (int i = 0; i < m_numPoles; ++i)
        m_poles[i] = m_poles[i] * a;
}

void LcOgBSplineCurve::Reverse()
{
    if (!IsValid())
        return;
    double lo = m_knots[m_degree], hi = m_knots[m_numKnots - m_degree - 1];
    for (int i = 0, j = m_numPoles - 1; i < j; ++i, --j) {
        std::swap(m_poles[i], m_poles[j]);
        std::swap(m_weights[i], m_weights[j]);
    }
    for (int i = 0, j = m_numKnots - 1; i <= j; ++i, --j) {
        double a = m_knots[i], b = m_knots[j];
        m_knots[i] = lo + hi - b;
        m_knots[j] = lo + hi - a;
    }
}

int LcOgBSplineCurve::Bounds(double *t0, double *t1) const
{
    if (!m_knots || m_numKnots - m_degree - 1 < 0 || m_degree >= m_numKnots) {
        *t0 = *t1 = 0.0;
        return 0;
    }
    *t0 = m_knots[m_degree];
    *t1 = m_knots[m_numKnots - m_degree - 1];
    return 0;
}

int LcOgBSplineCurve::IsValid() const
{
    if (m_numPoles < 2 || !m_poles || !m_weights || !m_knots)
        return 0;
    for (int i = 0; i < m_numPoles; ++i)
        if (!(m_weights[i] > 0.0))
            return 0;
    if (m_degree < 1 || m_degree > 25 || m_numKnots - m_degree != m_numPoles + 1)
        return 0;
    for (int i = 0; i + 1 < m_numKnots; ++i)
        if (!(m_knots[i] <= m_knots[i + 1]))
            return 0;
    return 1;
}
