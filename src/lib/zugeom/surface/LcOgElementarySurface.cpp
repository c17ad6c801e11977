#include "surface/LcOgElementarySurface.h"

#include <cmath>

#include "vector/LcLVec.h"

LcOgElementarySurface::LcOgElementarySurface(LtOgSense sense)
    : LcOgSurface(sense), m_location(0.0, 0.0, 0.0)
{
    m_xAxis.SetUnitValue(1.0, 0.0, 0.0);
    m_yAxis.SetUnitValue(0.0, 1.0, 0.0);
    m_mainAxis.SetUnitValue(0.0, 0.0, 1.0);
}

LcOgElementarySurface::LcOgElementarySurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y,
                                             LtOgSense sense)
    : LcOgElementarySurface(sense)
{
    m_location = loc;
    SetDirection(x, y);
}

void LcOgElementarySurface::SetDirection(const LcLUnitVec3f &x, const LcLUnitVec3f &y)
{
    if (!(std::fabs(x.Dot(y)) <= LcLVec::m_resop))
        return;
    m_xAxis = x;
    m_yAxis = y;
    m_mainAxis = LcLUnitVec3f(x.Cross(y));
}

void LcOgElementarySurface::SetDirection(const LcLVec3f &x, const LcLVec3f &y)
{
    // A zero vector passes the perpendicularity test but gives no direction.
    if (!(std::fabs(x.Dot(y)) <= LcLVec::m_resop) || x.IsZero() || y.IsZero())
        return;
    m_xAxis = LcLUnitVec3f(x);
    m_yAxis = LcLUnitVec3f(y);
    m_mainAxis = LcLUnitVec3f(m_xAxis.Cross(m_yAxis));
}

void LcOgElementarySurface::UReverse()
{
    m_yAxis.Negate();
}

void LcOgElementarySurface::VReverse()
{
    m_mainAxis.Negate();
}

LcLAffine3f LcOgElementarySurface::MakeTransform() const
{
    LcLMatrix3f m(m_xAxis[0], m_xAxis[1], m_xAxis[2], m_yAxis[0], m_yAxis[1], m_yAxis[2], m_mainAxis[0],
                  m_mainAxis[1], m_mainAxis[2]);
    return LcLAffine3f(m, m_location.Vec());
}

LcLAffine3f LcOgElementarySurface::MakeInverseTransform() const
{
    return MakeTransform().Inverse();
}

LcLVec3f LcOgElementarySurface::RadialDir(double u) const
{
    double c = std::cos(u), s = std::sin(u);
    return c * m_xAxis.Vec() + s * m_yAxis.Vec();
}

LcLVec3f LcOgElementarySurface::TangentDir(double u) const
{
    double c = std::cos(u), s = std::sin(u);
    return -s * m_xAxis.Vec() + c * m_yAxis.Vec();
}

double LcOgElementarySurface::NormaliseAngle(double a)
{
    if (a < -1e-16)
        return a + 6.283185307179586;
    if (a < 0.0)
        return 0.0;
    return a;
}
