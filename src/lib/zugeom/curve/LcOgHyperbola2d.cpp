// LcOgHyperbola2d: one branch of the hyperbola of the parameter plane.
#include "curve/LcOgHyperbola2d.h"

#include <cmath>

#include "maths/LcLMaths.h"

// Evaluates a hyperbola branch in its local frame and maps it to the parameter plane, with Value
// as the base of the tangent and box computations. Parameter goes back through the local Y
// coordinate. The radii shape all results, and the implicit form is given only while both are
// nonzero.
LcOgHyperbola2d::LcOgHyperbola2d() : m_major(1.0), m_minor(0.5) {}

LcOgHyperbola2d::LcOgHyperbola2d(const LcLPos2f &location, const LcLVec2f &xdir, double major, double minor,
                                 int clockwise)
    : LcOgConic2d(location, xdir, clockwise), m_major(major), m_minor(minor)
{}

LcOgHyperbola2d::LcOgHyperbola2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir,
                                 double major, double minor)
    : LcOgConic2d(location, xdir, ydir), m_major(major), m_minor(minor)
{}

LcOgCurve2d *LcOgHyperbola2d::Clone() const
{
    return new LcOgHyperbola2d(*this);
}

LcLPos2f LcOgHyperbola2d::Value(double t) const
{
    return LocalToPlane(m_major * std::cosh(t), m_minor * std::sinh(t));
}

int LcOgHyperbola2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    *p = Value(t);
    *d = LocalToPlaneVec(m_major * std::sinh(t), m_minor * std::cosh(t));
    return 1;
}

double LcOgHyperbola2d::Parameter(const LcLPos2f &q) const
{
    return LcLMaths::asinh((q - m_location).Dot(m_y_axis.Vec()) / m_minor);
}

// Expects t0 ≤ t1: the inner extremes are added only when they lie strictly between the two.
LcLBox2f LcOgHyperbola2d::SegmentBounds(double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    box.ExtendBy(Value(t0));
    box.ExtendBy(Value(t1));
    if (t0 < 0.0 && 0.0 < t1)
        box.ExtendBy(Value(0.0));
    // Each coordinate is A cosh t + B sinh t, extreme where tanh t = −B / A;
    // for a turned frame that is not the vertex.
    for (int axis = 0; axis < 2; ++axis) {
        // With a = 1, b = 0.5, X = (0.6, 0.8) and Y = (−0.8, 0.6), u has A = 0.6, B = −0.4 and
        // turns at atanh(2/3) ≈ 0.805.
        double A = m_major * m_x_axis[axis], B = m_minor * m_y_axis[axis];
        // If |B| ≥ |A| the coordinate has no turning point and atanh would get an argument outside
        // (−1, 1); the end points then suffice.
        if (A == 0.0 || !(std::fabs(B) < std::fabs(A)))
            continue;
        double t = std::atanh(-B / A);
        if (t0 < t && t < t1)
            box.ExtendBy(Value(t));
    }
    return box;
}

int LcOgHyperbola2d::Bounds(double *t0, double *t1) const
{
    *t0 = *t1 = 0.0;
    return 1;
}

double LcOgHyperbola2d::Eccentricity() const
{
    return Focal() / m_major;
}

void LcOgHyperbola2d::SetMajorRadius(double a)
{
    if (a >= 0.0)
        m_major = a;
}

void LcOgHyperbola2d::SetMinorRadius(double b)
{
    if (b >= 0.0)
        m_minor = b;
}

double LcOgHyperbola2d::Focal() const
{
    return std::sqrt(m_major * m_major + m_minor * m_minor);
}

int LcOgHyperbola2d::Coefficients(LcLMatrix2f *M, LcLVec2f *b, double *c) const
{
    // The outputs are left untouched here, as the reciprocals below need nonzero radii.
    if (m_major == 0.0 || m_minor == 0.0)
        return 0;
    // In local coordinates x²/a² − y²/b² − 1 = 0; the vertex (a, 0) gives 1 − 0 − 1.
    M->SetValue(1.0 / (m_major * m_major), 0.0, 0.0, -1.0 / (m_minor * m_minor));
    b->SetValue(0.0, 0.0);
    *c = -1.0;
    return 1;
}
