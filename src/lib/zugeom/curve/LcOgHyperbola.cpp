// LcOgHyperbola: one branch of the model-space hyperbola.
#include "curve/LcOgHyperbola.h"

#include <cmath>

#include "maths/LcLMaths.h"

// Evaluates the curve in the conic's local frame and hands the pair to the inherited mapping for
// model space. cosh t is at least 1, so t = 0 gives the vertex and a positive major radius keeps
// the curve on the +X side. Parameter inverts Value through the Y coordinate.
LcOgHyperbola::LcOgHyperbola() : m_major(1.0), m_minor(0.5) {}

LcOgHyperbola::LcOgHyperbola(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir,
                             double major, double minor)
    : LcOgConic(location, xdir, ydir), m_major(major), m_minor(minor)
{}

LcLPos3f LcOgHyperbola::Value(double t) const
{
    return LocalToModel(m_major * std::cosh(t), m_minor * std::sinh(t));
}

int LcOgHyperbola::D1(double t, LcLPos3f *p, LcLVec3f *d) const
{
    *p = Value(t);
    *d = LocalToModelVec(m_major * std::sinh(t), m_minor * std::cosh(t));
    return 1;
}

double LcOgHyperbola::Parameter(const LcLPos3f &p) const
{
    // Y alone decides, because sinh is one-to-one while cosh t equals cosh(−t).
    return LcLMaths::asinh((p - m_location).Dot(m_y_axis.Vec()) / m_minor);
}

int LcOgHyperbola::Bounds(double *t0, double *t1) const
{
    *t0 = *t1 = 0.0;
    return 1;
}

double LcOgHyperbola::Eccentricity() const
{
    return Focal() / m_major;
}

void LcOgHyperbola::SetMajorRadius(double a)
{
    // A NaN fails this test too, so the old radius stays.
    if (a >= 0.0)
        m_major = a;
}

void LcOgHyperbola::SetMinorRadius(double b)
{
    if (b >= 0.0)
        m_minor = b;
}

double LcOgHyperbola::Focal() const
{
    return std::sqrt(m_major * m_major + m_minor * m_minor);
}
