// LcOgCircle2d: the circle of the parameter plane.
#include "curve/LcOgCircle2d.h"

#include <cmath>

namespace
{
// Evaluates the circle in the local frame of LcOgConic2d and supplies the implicit coefficients
// from which the base class computes isocurve intersections. Boxes and inversion also go through
// base helpers, so the radius is the only state kept here.
const double kTwoPi = 6.283185307179586;
}

LcOgCircle2d::LcOgCircle2d() : m_radius(1.0) {}

LcOgCircle2d::LcOgCircle2d(const LcLPos2f &location, const LcLVec2f &xdir, double radius, int clockwise)
    : LcOgConic2d(location, xdir, clockwise), m_radius(radius)
{}

LcOgCircle2d::LcOgCircle2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir,
                           double radius)
    : LcOgConic2d(location, xdir, ydir), m_radius(radius)
{}

LcOgCurve2d *LcOgCircle2d::Clone() const
{
    return new LcOgCircle2d(*this);
}

LcLPos2f LcOgCircle2d::Value(double t) const
{
    return LocalToPlane(m_radius * std::cos(t), m_radius * std::sin(t));
}

int LcOgCircle2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    double c = std::cos(t), s = std::sin(t);
    *p = LocalToPlane(m_radius * c, m_radius * s);
    *d = LocalToPlaneVec(-m_radius * s, m_radius * c);
    return 1;
}

double LcOgCircle2d::Parameter(const LcLPos2f &q) const
{
    return AngleOf(q - m_location);
}

LcLBox2f LcOgCircle2d::SegmentBounds(double t0, double t1) const
{
    // Equal semi-axes make the shared cosine and sine bounds those of a circle.
    return TrigSegmentBounds(m_radius, m_radius, t0, t1);
}

int LcOgCircle2d::Bounds(double *t0, double *t1) const
{
    *t0 = 0.0;
    *t1 = kTwoPi;
    return 0;
}

double LcOgCircle2d::Period() const
{
    return kTwoPi;
}

void LcOgCircle2d::SetRadius(double r)
{
    if (r >= 0.0)
        m_radius = r;
}

int LcOgCircle2d::Coefficients(LcLMatrix2f *M, LcLVec2f *b, double *c) const
{
    // Without this, k would divide by zero; the 0 result makes Intersect return -2.
    if (m_radius == 0.0)
        return 0;
    // For radius 2, k is 0.25 and the local point (2, 0) gives 0.25 * 4 - 1 = 0, so it lies on the
    // circle.
    double k = 1.0 / (m_radius * m_radius);
    M->SetValue(k, 0.0, 0.0, k);
    b->SetValue(0.0, 0.0);
    *c = -1.0;
    return 1;
}
