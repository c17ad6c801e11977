// LcOgBSplineCurve2d: the B-spline curve of the parameter plane, evaluated
// through the B-spline basis; a parameter outside the knot range fails.
#include "curve/LcOgBSplineCurve2d.h"

#include <new>
#include <utility>

#include "bspline/LcOgBSplineLib.h"

LcOgBSplineCurve2d::LcOgBSplineCurve2d(const LcOgBSplineCurve2d &other) : LcOgBoundedCurve2d(other)
{
    CopyFrom(other);
}

LcOgBSplineCurve2d &LcOgBSplineCurve2d::operator=(const LcOgBSplineCurve2d &other)
{
    if (this != &other) {
        LcOgBoundedCurve2d::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

LcOgBSplineCurve2d::~LcOgBSplineCurve2d()
{
    FreePoles();
    FreeKnots();
}

void LcOgBSplineCurve2d::FreePoles()
{
    delete[] m_poles;
    delete[] m_weights;
    m_poles = nullptr;
    m_weights = nullptr;
    m_numPoles = 0;
}

void LcOgBSplineCurve2d::FreeKnots()
{
    delete[] m_knots;
    m_knots = nullptr;
    m_numKnots = 0;
}

void LcOgBSplineCurve2d::CopyFrom(const LcOgBSplineCurve2d &other)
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

int LcOgBSplineCurve2d::SetNumPoles(int n)
{
    FreePoles();
    if (n <= 1)
        return 0;
    m_poles = new (std::nothrow) LcLPos2f[n];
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

int LcOgBSplineCurve2d::SetNumKnots(int n)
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

int LcOgBSplineCurve2d::SetDegree(int d)
{
    m_degree = (d >= 1 && d <= 25) ? d : 0;
    return m_degree;
}

int LcOgBSplineCurve2d::ConstructFromArrays(int numPoles, const LcLPos2f *poles,
                                            const double *weights, int numKnots,
                                            const double *knots, int degree)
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

int LcOgBSplineCurve2d::IsRational() const
{
    for (int i = 1; i < m_numPoles; ++i)
        if (m_weights[i] != m_weights[i - 1])
            return 1;
    return 0;
}

void LcOgBSplineCurve2d::MakeNonRational()
{
    for (int i = 0; i < m_numPoles; ++i)
        m_weights[i] = 1.0;
}

LcOgCurve2d *LcOgBSplineCurve2d::Clone() const
{
    return new LcOgBSplineCurve2d(*this);
}

LcLPos2f LcOgBSplineCurve2d::Value(double t) const
{
    LcLPos2f p(0.0, 0.0);
    LcLVec2f d;
    if (!D1(t, &p, &d))
        p.MakeOrigin();
    return p;
}

int LcOgBSplineCurve2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    if (!m_poles || !m_knots || m_degree < 1 || m_numKnots != m_numPoles + m_degree + 1)
        return 0;
    return LcOgBSplineLib::CurvePoint(m_degree, m_numPoles, m_knots, 2, m_poles[0].GetValue(),
                                      m_weights, t, p->EditValue(), d->EditValue());
}

LcLBox2f LcOgBSplineCurve2d::SegmentBounds(double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    if (!IsValid())
        return box;
    int m = m_numKnots - 1;
    double lo = m_knots[m_degree], hi = m_knots[m - m_degree];
    double a = t0 < lo ? lo : (t0 > hi ? hi : t0);
    double b = t1 > hi ? hi : (t1 < lo ? lo : t1);
    int s0 = LcOgBSplineLib::FindSpan(m_degree, m, m_knots, a);
    int s1 = LcOgBSplineLib::FindSpan(m_degree, m, m_knots, b);
    if (s0 < 0 || s1 < 0)
        return box;
    // Only the poles of the spans between t0 and t1 act there, and the
    // curve lies in their convex hull (positive weights).
    for (int i = s0 - m_degree; i <= s1; ++i)
        box.ExtendBy(m_poles[i]);
    return box;
}

void LcOgBSplineCurve2d::Transform(const LcLAffine2f &a)
{
    for (int i = 0; i < m_numPoles; ++i)
        m_poles[i] = m_poles[i] * a;
}

void LcOgBSplineCurve2d::Reverse()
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

int LcOgBSplineCurve2d::Bounds(double *t0, double *t1) const
{
    if (!m_knots || m_degree >= m_numKnots) {
        *t0 = *t1 = 0.0;
        return 0;
    }
    *t0 = m_knots[m_degree];
    *t1 = m_knots[m_numKnots - m_degree - 1];
    return 0;
}

int LcOgBSplineCurve2d::IsValid() const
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

int LcOgBSplineCurve2d::SpanBreaks(double *breaks, int maxBreaks) const
{
    if (!IsValid())
        return 0;
    int count = 0;
    double last = 0.0;
    for (int i = m_degree; i <= m_numKnots - m_degree - 1; ++i) {
        double u = m_knots[i];
        if (count > 0 && u == last)
            continue;
        if (count < maxBreaks)
            breaks[count] = u;
        last = u;
        ++count;
    }
    return count >= 2 ? count : 0;
}
