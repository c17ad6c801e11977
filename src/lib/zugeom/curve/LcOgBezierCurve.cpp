// LcOgBezierCurve: the model-space Bezier curve, evaluated through the
// B-spline basis over its knot vector (degree + 1 zeros, degree + 1 ones).
// The arrays and their work live in LcOgBezierCurveCore, shared with the
// parameter-plane twin.
#include "curve/LcOgBezierCurve.h"

LcOgBezierCurve::LcOgBezierCurve(const LcOgBezierCurve &other) = default;
LcOgBezierCurve &LcOgBezierCurve::operator=(const LcOgBezierCurve &other) = default;
LcOgBezierCurve::~LcOgBezierCurve() = default;

int LcOgBezierCurve::SetNumPoles(int n)
{
    return m_core.SetNumPoles(n);
}

int LcOgBezierCurve::ConstructFromArrays(int n, const LcLPos3f *poles, const double *weights)
{
    return m_core.ConstructFromArrays(n, poles, weights);
}

int LcOgBezierCurve::IsRational() const
{
    return m_core.IsRational();
}

void LcOgBezierCurve::MakeNonRational()
{
    m_core.MakeNonRational();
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
    return m_core.D1(t, p, d->EditValue());
}

double LcOgBezierCurve::Parameter(const LcLPos3f &p) const
{
    return NearestParameter(p, 8 * (NumPoles() > 0 ? NumPoles() : 1));
}

void LcOgBezierCurve::Transform(const LcLAffine3f &a)
{
    m_core.Transform(a);
}

void LcOgBezierCurve::Reverse()
{
    m_core.Reverse();
}

int LcOgBezierCurve::Bounds(double *t0, double *t1) const
{
    *t0 = 0.0;
    *t1 = 1.0;
    return 0;
}

int LcOgBezierCurve::IsValid() const
{
    return m_core.IsValid();
}
