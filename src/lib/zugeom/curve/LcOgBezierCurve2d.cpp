// LcOgBezierCurve2d: the Bezier curve of the parameter plane, evaluated
// through the B-spline basis over its knot vector.
#include "curve/LcOgBezierCurve2d.h"

#include <new>
#include <utility>

#include "bspline/LcOgBSplineLib.h"

static_assert(sizeof(LcLPos2f) == 2 * sizeof(double), "poles are read as packed doubles");

LcOgBezierCurve2d::LcOgBezierCurve2d(const LcOgBezierCurve2d &other) : LcOgBoundedCurve2d(other)
{
    CopyFrom(other);
}

LcOgBezierCurve2d &LcOgBezierCurve2d::operator=(const LcOgBezierCurve2d &other)
{
    if (this != &other) {
        LcOgBoundedCurve2d::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

LcOgBezierCurve2d::~LcOgBezierCurve2d()
{
    Free();
}

void LcOgBezierCurve2d::Free()
{
    delete[] m_poles;
    delete[] m_weights;
    delete[] m_knots;
    m_poles = nullptr;
    m_weights = nullptr;
    m_knots = nullptr;
    m_numPoles = 0;
}

void LcOgBezierCurve2d::CopyFrom(const LcOgBezierCurve2d &other)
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

int LcOgBezierCurve2d::SetNumPoles(int n)
{
    Free();
    if (n < 2 || n > MaxDegree() + 1)
        return 0;
    m_poles = new (std::nothrow) LcLPos2f[n];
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

int LcOgBezierCurve2d::ConstructFromArrays(int n, const LcLPos2f *poles, const double *weights)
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

int LcOgBezierCurve2d::IsRational() const
{
    for (int i = 1; i < m_numPoles; ++i)
        if (m_weights[i] != m_weights[i - 1])
            return 1;
    return 0;
}

void LcOgBezierCurve2d::MakeNonRational()
{
    for (int i = 0; i < m_numPoles; ++i)
        m_weights[i] = 1.0;
}

LcOgCurve2d *LcOgBezierCurve2d::Clone() const
{
    return new LcOgBezierCurve2d(*this);
}

LcLPos2f LcOgBezierCurve2d::Value(double t) const
{
    LcLPos2f p(0.0, 0.0);
    LcLVec2f d;
    if (!D1(t, &p, &d))
        p.MakeOrigin();
    return p;
}

int LcOgBezierCurve2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    if (m_numPoles < 2 || !m_poles)
        return 0;
    return LcOgBSplineLib::CurvePoint(m_numPoles - 1, m_numPoles, m_knots, 2, m_poles[0].GetValue(),
                                      m_weights, t, p->EditValue(), d->EditValue());
}

LcLBox2f LcOgBezierCurve2d::SegmentBounds(double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    if (m_numPoles < 2 || !m_poles)
        return box;
    for (int i = 0; i < m_numPoles; ++i)
        box.ExtendBy(m_poles[i]);
    LcLPos2f p;
    if (D0(t0, &p))
        box.ExtendBy(p);
    if (D0(t1, &p))
        box.ExtendBy(p);
    return box;
}

void LcOgBezierCurve2d::Transform(const LcLAffine2f &a)
{
    for (int i = 0; i < m_numPoles; ++i)
        m_poles[i] = m_poles[i] * a;
}

void LcOgBezierCurve2d::Reverse()
{
    for (int i = 0, j = m_numPoles - 1; i < j; ++i, --j) {
        std::swap(m_poles[i], m_poles[j]);
        std::swap(m_weights[i], m_weights[j]);
    }
}

int LcOgBezierCurve2d::Bounds(double *t0, double *t1) const
{
    *t0 = 0.0;
    *t1 = 1.0;
    return 0;
}

int LcOgBezierCurve2d::IsValid() const
{
    if (m_numPoles < 2 || m_numPoles > MaxDegree() || !m_poles || !m_weights)
        return 0;
    for (int i = 0; i < m_numPoles; ++i)
        if (!(m_weights[i] > 0.0))
            return 0;
    return 1;
}

int LcOgBezierCurve2d::SpanBreaks(double *breaks, int maxBreaks) const
{
    if (m_numPoles < 2 || !m_poles)
        return 0;
    if (maxBreaks >= 2) {
        breaks[0] = 0.0;
        breaks[1] = 1.0;
    }
    return 2;
}
