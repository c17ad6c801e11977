// LcOgEllipse2d: the ellipse of the parameter plane.
#include "curve/LcOgEllipse2d.h"

#include <cmath>

namespace
{
const double kTwoPi = 6.283185307179586;
}

LcOgEllipse2d::LcOgEllipse2d() : m_major(1.0), m_minor(0.5) {}

LcOgEllipse2d::LcOgEllipse2d(const LcLPos2f &location, const LcLVec2f &xdir, double major, double minor,
                             int clockwise)
    : LcOgConic2d(location, xdir, clockwise), m_major(major), m_minor(minor)
{}

LcOgEllipse2d::LcOgEllipse2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir,
                             double major, double minor)
    : LcOgConic2d(location, xdir, ydir), m_major(major), m_minor(minor)
{}

LcOgCurve2d *LcOgEllipse2d::Clone() const
{
    // The copy shares the surface pointer but starts without references of its own; the caller
    // receives it.
    return new LcOgEllipse2d(*this);
}

LcLPos2f LcOgEllipse2d::Value(double t) const
{
    return LocalToPlane(m_major * std::cos(t), m_minor * std::sin(t));
}

int LcOgEllipse2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    double c = std::cos(t), s = std::sin(t);
    *p = LocalToPlane(m_major * c, m_minor * s);
    *d = LocalToPlaneVec(-m_major * s, m_minor * c);
    return 1;
}

double LcOgEllipse2d::Parameter(const LcLPos2f &q) const
{
    LcLVec2f v = q - m_location;
    double x = v.Dot(m_x_axis.Vec()), y = v.Dot(m_y_axis.Vec());
    // A flat ellipse (b = 0) is the segment x = a cos t: only x tells t.
    if (m_minor == 0.0) {
        if (m_major == 0.0)
            return 0.0;
        // acos answers in [0, π], so the returning half of the flat ellipse is never reported; x =
        // 1 with a = 2 gives π/3. The clamp keeps a ratio rounded past ±1 from becoming NaN.
        return std::acos(std::fmax(-1.0, std::fmin(1.0, x / m_major)));
    }
    // Stretching y by a/b puts q on the circle of radius a, where the polar angle equals t.
    return AngleOf(LocalToPlaneVec(x, y * m_major / m_minor));
}

LcLBox2f LcOgEllipse2d::SegmentBounds(double t0, double t1) const
{
    return TrigSegmentBounds(m_major, m_minor, t0, t1);
}

int LcOgEllipse2d::Bounds(double *t0, double *t1) const
{
    *t0 = 0.0;
    *t1 = kTwoPi;
    return 0;
}

double LcOgEllipse2d::Period() const
{
    return kTwoPi;
}

double LcOgEllipse2d::Eccentricity() const
{
    return Focal() / m_major;
}

void LcOgEllipse2d::SetMajorRadius(double a)
{
    if (a >= m_minor)
        m_major = a;
}

void LcOgEllipse2d::SetMinorRadius(double b)
{
    // Shrinking both radii needs this call before SetMajorRadius: from (1, 0.5) to (0.4, 0.2), a
    // major radius of 0.4 is refused while b is still 0.5.
    if (b >= 0.0 && b <= m_major)
        m_minor = b;
}

double LcOgEllipse2d::Focal() const
{
    return std::sqrt(m_major * m_major - m_minor * m_minor);
}

int LcOgEllipse2d::Coefficients(LcLMatrix2f *M, LcLVec2f *b, double *c) const
{
    // Tested before the reciprocals, which would divide by zero; the outputs stay untouched on 0.
    if (m_major == 0.0 || m_minor == 0.0)
        return 0;
    // x²/a² + y²/b² − 1 = 0: with a = 2, b = 1 the diagonal is (0.25, 1), and the local point (2,
    // 0) gives 0.25·4 − 1 = 0.
    M->SetValue(1.0 / (m_major * m_major), 0.0, 0.0, 1.0 / (m_minor * m_minor));
    // The centre is the local origin, so there is no linear term.
    b->SetValue(0.0, 0.0);
    *c = -1.0;
    return 1;
}
