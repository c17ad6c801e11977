#include "surface/LcOgConicalSurface.h"

#include <cmath>

#include "surface/LcOgSplitPoint.h"

LcOgConicalSurface::LcOgConicalSurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y,
                                       double halfAngle, double refRadius, LtOgSense sense)
    : LcOgElementarySurface(loc, x, y, sense)
{
    SetRadius(refRadius);
    SetHalfAngle(halfAngle);
}

void LcOgConicalSurface::SetRadius(double radius)
{
    if (radius >= 0.0)
        m_refRadius = radius;
}

void LcOgConicalSurface::SetHalfAngle(double a)
{
    if (a > 0.0 && a <= 1.5707963267948966)
        m_halfAngle = a;
}

LcLPos3f LcOgConicalSurface::Value(double u, double v) const
{
    double r = m_refRadius + v * std::sin(m_halfAngle);
    return m_location + r * RadialDir(u) + (v * std::cos(m_halfAngle)) * m_mainAxis.Vec();
}

void LcOgConicalSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    double sa = std::sin(m_halfAngle), ca = std::cos(m_halfAngle);
    double r = m_refRadius + v * sa;
    LcLVec3f er = RadialDir(u);
    *p = m_location + r * er + (v * ca) * m_mainAxis.Vec();
    *du = r * TangentDir(u);
    *dv = sa * er + ca * m_mainAxis.Vec();
}

LcLUnitVec3f LcOgConicalSurface::Normal(double u, double) const
{
    // Taken on the reference circle's side away from the apex, where the
    // derivatives never vanish (for a reversed cone that side has v < 0).
    return LcOgSurface::Normal(u, m_refRadius / std::tan(m_halfAngle) + std::copysign(2.0, m_halfAngle));
}

void LcOgConicalSurface::VReverse()
{
    m_mainAxis.Negate();
    m_halfAngle = -m_halfAngle;
}

LcLPos2f LcOgConicalSurface::Parameters(const LcLPos3f &p) const
{
    LcLPos3f q = ToLocal(p);
    double u = 0.0;
    if (q[0] != 0.0 || q[1] != 0.0) {
        if (std::tan(m_halfAngle) * q[2] >= -m_refRadius)
            u = std::atan2(q[1], q[0]);
        else
            u = std::atan2(-q[1], -q[0]);
        u = NormaliseAngle(u);
    }
    double v = (q[1] * std::sin(u) + q[0] * std::cos(u) - m_refRadius) * std::sin(m_halfAngle) +
               q[2] * std::cos(m_halfAngle);
    return LcLPos2f(u, v);
}

LtOgSplitAction LcOgConicalSurface::SplitPoint(double uMin, double uMax, double, double, double *at) const
{
    *at = uMin + (uMax - uMin) / 2.0;
    return 2;
}

int LcOgConicalSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const
{
    points->PushBackOwn(new LcOgSplitPoint(2, 1.5707963267948966));
    points->PushBackOwn(new LcOgSplitPoint(2, 3.141592653589793));
    points->PushBackOwn(new LcOgSplitPoint(2, 4.71238898038469));
    return 3;
}

int LcOgConicalSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = 0.0;
    *uMax = 6.283185307179586;
    *vMin = *vMax = 0.0;
    return 2;
}

double LcOgConicalSurface::UPeriod() const
{
    return 6.283185307179586;
}
