/*
 * Keeps the location and axes that place an analytic surface, and supplies the frame conversions
 * and angle helpers for evaluating it. SetDirection derives Z from X and Y, but each reversal
 * negates one axis alone, so after a single reversal Z is -(X x Y) and the two must not be
 * interchanged.
 */
#include "surface/LcOgElementarySurface.h"

#include <cmath>

#include "vector/LcLVec.h"

LcOgElementarySurface::LcOgElementarySurface(LtOgSense sense) : LcOgSurface(sense), m_location(0.0, 0.0, 0.0)
{
    m_x_axis.SetUnitValue(1.0, 0.0, 0.0);
    m_y_axis.SetUnitValue(0.0, 1.0, 0.0);
    m_main_axis.SetUnitValue(0.0, 0.0, 1.0);
}

LcOgElementarySurface::LcOgElementarySurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y,
                                             LtOgSense sense)
    : LcOgElementarySurface(sense)
{
    // The location is kept even when the directions are refused.
    m_location = loc;
    SetDirection(x, y);
}

void LcOgElementarySurface::SetDirection(const LcLUnitVec3f &x, const LcLUnitVec3f &y)
{
    // The negated test also refuses NaN.
    if (!(std::fabs(x.Dot(y)) <= LcLVec::m_resop))
        return;
    m_x_axis = x;
    m_y_axis = y;
    m_main_axis = LcLUnitVec3f(x.Cross(y));
}

void LcOgElementarySurface::SetDirection(const LcLVec3f &x, const LcLVec3f &y)
{
    // A zero vector passes the perpendicularity test but gives no direction.
    if (!(std::fabs(x.Dot(y)) <= LcLVec::m_resop) || x.IsZero() || y.IsZero())
        return;
    m_x_axis = LcLUnitVec3f(x);
    m_y_axis = LcLUnitVec3f(y);
    m_main_axis = LcLUnitVec3f(m_x_axis.Cross(m_y_axis));
}

void LcOgElementarySurface::UReverse()
{
    // The former e_r(u) is now e_r(-u), and Z is deliberately not recomputed, so v keeps its
    // direction.
    m_y_axis.Negate();
}

void LcOgElementarySurface::VReverse()
{
    m_main_axis.Negate();
}

LcLAffine3f LcOgElementarySurface::MakeTransform() const
{
    LcLMatrix3f m(m_x_axis[0], m_x_axis[1], m_x_axis[2], m_y_axis[0], m_y_axis[1], m_y_axis[2],
                  m_main_axis[0], m_main_axis[1], m_main_axis[2]);
    return LcLAffine3f(m, m_location.Vec());
}

LcLAffine3f LcOgElementarySurface::MakeInverseTransform() const
{
    return MakeTransform().Inverse();
}

LcLVec3f LcOgElementarySurface::RadialDir(double u) const
{
    double c = std::cos(u), s = std::sin(u);
    return c * m_x_axis.Vec() + s * m_y_axis.Vec();
}

LcLVec3f LcOgElementarySurface::TangentDir(double u) const
{
    double c = std::cos(u), s = std::sin(u);
    return -s * m_x_axis.Vec() + c * m_y_axis.Vec();
}

double LcOgElementarySurface::NormaliseAngle(double a)
{
    // One shift is enough for atan2 results, such as -pi/2 to 3 pi/2. A value like -1e-17 would
    // round to 2 pi itself if shifted, so it becomes 0.
    if (a < -1e-16)
        return a + 6.283185307179586;
    if (a < 0.0)
        return 0.0;
    return a;
}
