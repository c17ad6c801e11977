// LcOgParabola2d: the parabola of the parameter plane. A focal distance of
// exactly 0 makes it the line C + t·X, handled as such wherever f divides.
#include "curve/LcOgParabola2d.h"

#include <cmath>

LcOgParabola2d::LcOgParabola2d() : m_focal(1.0) {}

LcOgParabola2d::LcOgParabola2d(const LcLPos2f &location, const LcLVec2f &xdir, double focal, int clockwise)
    : LcOgConic2d(location, xdir, clockwise), m_focal(1.0)
{
    SetFocal(focal);
}

LcOgParabola2d::LcOgParabola2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir,
                               double focal)
    : LcOgConic2d(location, xdir, ydir), m_focal(1.0)
{
    SetFocal(focal);
}

LcOgCurve2d *LcOgParabola2d::Clone() const
{
    return new LcOgParabola2d(*this);
}

LcLPos2f LcOgParabola2d::Value(double t) const
{
    if (m_focal == 0.0)
        return LocalToPlane(t, 0.0);
    return LocalToPlane(t * t / (4.0 * m_focal), t);
}

int LcOgParabola2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    *p = Value(t);
    *d = m_focal == 0.0 ? m_x_axis.Vec() : LocalToPlaneVec(t / (2.0 * m_focal), 1.0);
    return 1;
}

double LcOgParabola2d::Parameter(const LcLPos2f &q) const
{
    LcLVec2f v = q - m_location;
    return m_focal == 0.0 ? v.Dot(m_x_axis.Vec()) : v.Dot(m_y_axis.Vec());
}

LcLBox2f LcOgParabola2d::SegmentBounds(double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    box.ExtendBy(Value(t0));
    box.ExtendBy(Value(t1));
    // A flat parabola is a line: no inner extremes. Otherwise u and v are
    // each a quadratic in t with its own extreme; both belong in the box.
    if (m_focal == 0.0)
        return box;
    for (int axis = 0; axis < 2; ++axis) {
        double x = m_x_axis[axis], y = m_y_axis[axis];
        if (x == 0.0)
            continue;
        double t = -y * 2.0 * m_focal / x;
        if (t0 < t && t < t1)
            box.ExtendBy(Value(t));
    }
    return box;
}

int LcOgParabola2d::Bounds(double *t0, double *t1) const
{
    *t0 = *t1 = 0.0;
    return 1;
}

void LcOgParabola2d::SetFocal(double f)
{
    if (f >= 0.0)
        m_focal = f;
}

LcLPos2f LcOgParabola2d::FocusPoint() const
{
    return m_location + m_focal * m_x_axis.Vec();
}

int LcOgParabola2d::Coefficients(LcLMatrix2f *M, LcLVec2f *b, double *c) const
{
    M->SetValue(0.0, 0.0, 0.0, 1.0);
    b->SetValue(-4.0 * m_focal, 0.0);
    *c = 0.0;
    return 1;
}
