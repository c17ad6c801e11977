// LcOgCircle: the model-space circle.
#include "curve/LcOgCircle.h"

#include <cmath>

namespace
{
// Evaluates the circle as an angle in the local frame of LcOgConic, scaled by the radius, and
// inverts it with AngleOf in that same frame. Moving or reversing the circle therefore changes
// only the frame, never m_radius.
const double kTwoPi = 6.283185307179586;
}

LcOgCircle::LcOgCircle() : m_radius(1.0) {}

LcOgCircle::LcOgCircle(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir, double radius)
    : LcOgConic(location, xdir, ydir), m_radius(radius)
{}

LcLPos3f LcOgCircle::Value(double t) const
{
    return LocalToModel(m_radius * std::cos(t), m_radius * std::sin(t));
}

int LcOgCircle::D1(double t, LcLPos3f *p, LcLVec3f *d) const
{
    double c = std::cos(t), s = std::sin(t);
    *p = LocalToModel(m_radius * c, m_radius * s);
    *d = LocalToModelVec(-m_radius * s, m_radius * c);
    return 1;
}

double LcOgCircle::Parameter(const LcLPos3f &p) const
{
    return AngleOf(p - m_location);
}

int LcOgCircle::Bounds(double *t0, double *t1) const
{
    *t0 = 0.0;
    *t1 = kTwoPi;
    return 0;
}

double LcOgCircle::Period() const
{
    return kTwoPi;
}

void LcOgCircle::SetRadius(double r)
{
    // Zero is accepted and shrinks the circle to its centre; a negative or NaN radius leaves the
    // old one.
    if (r >= 0.0)
        m_radius = r;
}
