// LcOgEllipse: the model-space ellipse.
#include "curve/LcOgEllipse.h"

#include <cmath>

#include "vector/LcLVec.h"

namespace
{
const double kTwoPi = 6.283185307179586;
}

LcOgEllipse::LcOgEllipse() : m_major(1.0), m_minor(0.5) {}

LcOgEllipse::LcOgEllipse(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir, double major,
                         double minor)
    : LcOgConic(location, xdir, ydir), m_major(major), m_minor(minor)
{}

LcLPos3f LcOgEllipse::Value(double t) const
{
    return LocalToModel(m_major * std::cos(t), m_minor * std::sin(t));
}

int LcOgEllipse::D1(double t, LcLPos3f *p, LcLVec3f *d) const
{
    double c = std::cos(t), s = std::sin(t);
    *p = LocalToModel(m_major * c, m_minor * s);
    *d = LocalToModelVec(-m_major * s, m_minor * c);
    return 1;
}

double LcOgEllipse::Parameter(const LcLPos3f &p) const
{
    LcLVec3f v = p - m_location;
    double x = v.Dot(m_x_axis.Vec()), y = v.Dot(m_y_axis.Vec());
    // The centre has no direction, so a point within the tolerance on both axes answers 0 before
    // any angle is taken.
    if (std::fabs(x) <= LcLVec::m_resnor && std::fabs(y) <= LcLVec::m_resnor)
        return 0.0;
    // Stretch the minor axis to a circle of radius a; a flat ellipse (b = 0)
    // only tells the side along X.
    double ys = m_minor != 0.0 ? y * m_major / m_minor : 0.0;
    if (m_minor == 0.0 && x == 0.0)
        return 0.0;
    // Scaling y by a/b turns the polar angle into the eccentric one: with a = 2, b = 1 the local
    // point (1.414, 0.707) becomes (1.414, 1.414) and gives π/4, where the unscaled angle would be
    // about 0.46.
    return AngleOf(LocalToModelVec(x, ys));
}

int LcOgEllipse::Bounds(double *t0, double *t1) const
{
    *t0 = 0.0;
    *t1 = kTwoPi;
    return 0;
}

double LcOgEllipse::Period() const
{
    return kTwoPi;
}

double LcOgEllipse::Eccentricity() const
{
    return Focal() / m_major;
}

void LcOgEllipse::SetMajorRadius(double a)
{
    // A refused radius silently leaves the old one, so order matters: going from (1, 0.5) to (3,
    // 2) needs the major radius set first.
    if (a >= m_minor)
        m_major = a;
}

void LcOgEllipse::SetMinorRadius(double b)
{
    if (b >= 0.0 && b <= m_major)
        m_minor = b;
}

double LcOgEllipse::Focal() const
{
    // Real only while b ≤ a; the setters keep that order, the constructor does not check it.
    return std::sqrt(m_major * m_major - m_minor * m_minor);
}
