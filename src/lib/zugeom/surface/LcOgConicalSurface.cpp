/*
 * Evaluates and inverts a cone whose radius r = R + v sin a passes through zero at the apex and is
 * negative beyond it. Value, D1 and Parameters share that signed radius, so one parametrisation
 * covers both halves. The setters ignore values out of range and keep the old ones, so a negative
 * half angle comes from VReverse.
 */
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
        m_ref_radius = radius;
}

void LcOgConicalSurface::SetHalfAngle(double a)
{
    if (a > 0.0 && a <= 1.5707963267948966)
        m_half_angle = a;
}

LcLPos3f LcOgConicalSurface::Value(double u, double v) const
{
    double r = m_ref_radius + v * std::sin(m_half_angle);
    return m_location + r * RadialDir(u) + (v * std::cos(m_half_angle)) * m_main_axis.Vec();
}

void LcOgConicalSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    double sa = std::sin(m_half_angle), ca = std::cos(m_half_angle);
    double r = m_ref_radius + v * sa;
    LcLVec3f er = RadialDir(u);
    *p = m_location + r * er + (v * ca) * m_main_axis.Vec();
    *du = r * TangentDir(u);
    *dv = sa * er + ca * m_main_axis.Vec();
}

// The v used here gives r = R (1 + cos a) + 2 sin |a|, above zero even for R = 0.
LcLUnitVec3f LcOgConicalSurface::Normal(double u, double) const
{
    // Taken on the reference circle's side away from the apex, where the
    // derivatives never vanish (for a reversed cone that side has v < 0).
    return LcOgSurface::Normal(u, m_ref_radius / std::tan(m_half_angle) + std::copysign(2.0, m_half_angle));
}

void LcOgConicalSurface::VReverse()
{
    m_main_axis.Negate();
    // Assigned directly, since SetHalfAngle would refuse a negative angle.
    m_half_angle = -m_half_angle;
}

LcLPos2f LcOgConicalSurface::Parameters(const LcLPos3f &p) const
{
    LcLPos3f q = ToLocal(p);
    double u = 0.0;
    if (q[0] != 0.0 || q[1] != 0.0) {
        // A point beyond the apex lies opposite e_r(u), so both components are negated to recover
        // the u that Value needs.
        if (std::tan(m_half_angle) * q[2] >= -m_ref_radius)
            u = std::atan2(q[1], q[0]);
        else
            u = std::atan2(-q[1], -q[0]);
        u = NormaliseAngle(u);
    }
    // Projects onto the generator at u: q = (2, 0, 1) with R = 1 and a = pi/4 gives v = 0.707 +
    // 0.707 = 1.414.
    double v = (q[1] * std::sin(u) + q[0] * std::cos(u) - m_ref_radius) * std::sin(m_half_angle) +
               q[2] * std::cos(m_half_angle);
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
    // 2 marks V as unbounded; its limits are only filled with 0.
    return 2;
}

double LcOgConicalSurface::UPeriod() const
{
    return 6.283185307179586;
}
