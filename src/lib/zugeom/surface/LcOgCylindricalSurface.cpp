/*
 * Evaluates and inverts a cylinder in the frame held by the base class: u turns the radial
 * direction about the axis and v moves along the unit main axis. The radius scales points and the
 * U derivative, but neither the normal nor the inversion depends on it.
 */
#include "surface/LcOgCylindricalSurface.h"

#include <cmath>

#include "surface/LcOgSplitPoint.h"

LcOgCylindricalSurface::LcOgCylindricalSurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y,
                                               double radius, LtOgSense sense)
    : LcOgElementarySurface(loc, x, y, sense)
{
    SetRadius(radius);
}

void LcOgCylindricalSurface::SetRadius(double radius)
{
    // A negative or NaN radius fails the test and leaves the old one.
    if (radius >= 0.0)
        m_radius = radius;
}

LcLPos3f LcOgCylindricalSurface::Value(double u, double v) const
{
    return m_location + m_radius * RadialDir(u) + v * m_main_axis.Vec();
}

LcLUnitVec3f LcOgCylindricalSurface::Normal(double u, double) const
{
    return LcLUnitVec3f(RadialDir(u));
}

void LcOgCylindricalSurface::ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const
{
    LcLVec3f r = RadialDir(u);
    n->SetUnitValue(r);
    *p = m_location + m_radius * r + v * m_main_axis.Vec();
}

void LcOgCylindricalSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    *p = Value(u, v);
    *du = m_radius * TangentDir(u);
    *dv = m_main_axis.Vec();
}

LcLPos2f LcOgCylindricalSurface::Parameters(const LcLPos3f &p) const
{
    LcLPos3f q = ToLocal(p);
    // q = (0, -2, 5) gives atan2 = -pi/2, hence u = 3 pi/2, and v = 5, whatever the radius is.
    return LcLPos2f(NormaliseAngle(std::atan2(q[1], q[0])), q[2]);
}

LtOgSplitAction LcOgCylindricalSurface::SplitPoint(double uMin, double uMax, double, double, double *at) const
{
    *at = uMin + (uMax - uMin) / 2.0;
    return 2;
}

int LcOgCylindricalSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const
{
    // Cuts at each quarter turn, so no starting piece spans more than pi/2.
    points->PushBackOwn(new LcOgSplitPoint(2, 1.5707963267948966));
    points->PushBackOwn(new LcOgSplitPoint(2, 3.141592653589793));
    points->PushBackOwn(new LcOgSplitPoint(2, 4.71238898038469));
    return 3;
}

int LcOgCylindricalSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = 0.0;
    *uMax = 6.283185307179586;
    *vMin = *vMax = 0.0;
    return 2;
}

double LcOgCylindricalSurface::UPeriod() const
{
    return 6.283185307179586;
}
