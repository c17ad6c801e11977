// LcOgBSplineCurve: the model-space B-spline curve, evaluated through the
// B-spline basis; a parameter outside the knot range fails the evaluation.
// The arrays and their work live in LcOgBSplineCurveCore, shared with the
// parameter-plane twin.
#include "curve/LcOgBSplineCurve.h"

LcOgBSplineCurve::LcOgBSplineCurve(const LcOgBSplineCurve &other) = default;
LcOgBSplineCurve &LcOgBSplineCurve::operator=(const LcOgBSplineCurve &other) = default;
LcOgBSplineCurve::~LcOgBSplineCurve() = default;

int LcOgBSplineCurve::SetNumPoles(int n)
{
    return m_core.SetNumPoles(n);
}

int LcOgBSplineCurve::SetNumKnots(int n)
{
    return m_core.SetNumKnots(n);
}

int LcOgBSplineCurve::SetDegree(int d)
{
    return m_core.SetDegree(d);
}

int LcOgBSplineCurve::ConstructFromArrays(int numPoles, const LcLPos3f *poles, const double *weights,
                                          int numKnots, const double *knots, int degree)
{
    return m_core.ConstructFromArrays(numPoles, poles, weights, numKnots, knots, degree);
}

int LcOgBSplineCurve::IsRational() const
{
    return m_core.IsRational();
}

void LcOgBSplineCurve::MakeNonRational()
{
    m_core.MakeNonRational();
}

// A failed evaluation returns the origin, which a caller cannot tell from a curve point lying
// there; D1 reports the failure in its result. Resetting p keeps the answer independent of
// whatever the failed call left in it.
LcLPos3f LcOgBSplineCurve::Value(double t) const
{
    LcLPos3f p(0.0, 0.0, 0.0);
    LcLVec3f d;
    if (!D1(t, &p, &d))
        p.MakeOrigin();
    return p;
}

// The core works on the plain doubles of the vector, and d is dereferenced before the core runs. A
// caller that wants only the point still has to pass a vector.
int LcOgBSplineCurve::D1(double t, LcLPos3f *p, LcLVec3f *d) const
{
    return m_core.D1(t, p, d->EditValue());
}

double LcOgBSplineCurve::Parameter(const LcLPos3f &p) const
{
    // The count given to NearestParameter grows with the poles, 80 for ten of them, and stays at 8
    // for a curve without poles.
    return NearestParameter(p, 8 * (NumPoles() > 0 ? NumPoles() : 1));
}

void LcOgBSplineCurve::Transform(const LcLAffine3f &a)
{
    m_core.Transform(a);
}

void LcOgBSplineCurve::Reverse()
{
    m_core.Reverse();
}

int LcOgBSplineCurve::Bounds(double *t0, double *t1) const
{
    return m_core.Bounds(t0, t1);
}

int LcOgBSplineCurve::IsValid() const
{
    return m_core.IsValid();
}
