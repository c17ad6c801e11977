/*
 * Evaluates a sphere from the unit outward direction that Normal builds out of longitude and
 * latitude; Value and ValueNormal scale it by the radius and add the centre. Parameters inverts
 * this in the local frame.
 */
#include "surface/LcOgSphericalSurface.h"

#include <cmath>

#include "surface/LcOgSplitPoint.h"
#include "vector/LcLVec.h"

LcOgSphericalSurface::LcOgSphericalSurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y,
                                           double radius, LtOgSense sense)
    : LcOgElementarySurface(loc, x, y, sense)
{
    SetRadius(radius);
}

void LcOgSphericalSurface::SetRadius(double radius)
{
    // A negative or NaN radius fails the test and leaves the old value, which is the default 1.0
    // during construction.
    if (radius >= 0.0)
        m_radius = radius;
}

LcLUnitVec3f LcOgSphericalSurface::Normal(double u, double v) const
{
    LcLUnitVec3f n;
    n.SetUnitValue(std::cos(v) * RadialDir(u) + std::sin(v) * m_main_axis.Vec());
    return n;
}

LcLPos3f LcOgSphericalSurface::Value(double u, double v) const
{
    return m_location + m_radius * Normal(u, v).Vec();
}

void LcOgSphericalSurface::ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const
{
    *n = Normal(u, v);
    *p = m_location + m_radius * n->Vec();
}

void LcOgSphericalSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    // The u derivative shrinks with cos v and vanishes at the poles, so a normal cannot be taken
    // from du cross dv there.
    double cv = std::cos(v), sv = std::sin(v);
    LcLVec3f er = RadialDir(u);
    *p = m_location + m_radius * (cv * er + sv * m_main_axis.Vec());
    *du = (m_radius * cv) * TangentDir(u);
    *dv = (-m_radius * sv) * er + (m_radius * cv) * m_main_axis.Vec();
}

LcLPos2f LcOgSphericalSurface::Parameters(const LcLPos3f &p) const
{
    LcLPos3f q = ToLocal(p);
    double rho = std::sqrt(q[0] * q[0] + q[1] * q[1]);
    // The threshold keeps the division by rho away from zero. The radius plays no part, so a point
    // off the sphere gets the parameters of its radial projection: local (3, 0, 3) gives u = 0, v
    // = pi/4.
    if (rho >= LcLVec::m_resop)
        return LcLPos2f(NormaliseAngle(std::atan2(q[1], q[0])), std::atan2(q[2] / rho, 1.0));
    return LcLPos2f(0.0, q[2] > 0.0 ? 1.5707963267948966 : -1.5707963267948966);
}

LtOgSplitAction LcOgSphericalSurface::SplitLonger(double uMin, double uMax, double vMin, double vMax,
                                                  double *at)
{
    // The factor favours U for nearly equal extents: with a U extent of 1, a V extent of 1.05
    // still cuts U and 1.2 cuts V.
    if (vMax - vMin > 1.1 * (uMax - uMin)) {
        *at = vMin + (vMax - vMin) / 2.0;
        return 3;
    }
    *at = uMin + (uMax - uMin) / 2.0;
    return 2;
}

LtOgSplitAction LcOgSphericalSurface::SplitPoint(double uMin, double uMax, double vMin, double vMax,
                                                 double *at) const
{
    return SplitLonger(uMin, uMax, vMin, vMax, at);
}

int LcOgSphericalSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const
{
    // The cuts at u = pi and v = 0 divide the full sphere into four patches.
    points->PushBackOwn(new LcOgSplitPoint(2, 3.141592653589793));
    points->PushBackOwn(new LcOgSplitPoint(3, 0.0));
    return 2;
}

int LcOgSphericalSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = 0.0;
    *uMax = 6.283185307179586;
    *vMin = -1.5707963267948966;
    *vMax = 1.5707963267948966;
    return 0;
}

double LcOgSphericalSurface::UPeriod() const
{
    return 6.283185307179586;
}
