/*
 * Converts between space and plane coordinates: Value steps along the two axes, and ProjectPoint
 * undoes that with dot products, which relies on the axes being perpendicular unit vectors.
 */
#include "surface/LcOgPlane.h"

LcLVec2f LcOgPlane::ProjectVector(const LcLVec3f &w) const
{
    return LcLVec2f(m_x_axis.Dot(w), m_y_axis.Dot(w));
}

LcLPos2f LcOgPlane::ProjectPoint(const LcLPos3f &p) const
{
    LcLVec3f d = p - m_location;
    return LcLPos2f(m_x_axis.Dot(d), m_y_axis.Dot(d));
}

LcLPos3f LcOgPlane::Value(double u, double v) const
{
    return m_location + u * m_x_axis.Vec() + v * m_y_axis.Vec();
}

LcLUnitVec3f LcOgPlane::Normal(double, double) const
{
    return m_main_axis;
}

void LcOgPlane::ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const
{
    *p = Value(u, v);
    *n = m_main_axis;
}

void LcOgPlane::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    *p = Value(u, v);
    *du = m_x_axis.Vec();
    *dv = m_y_axis.Vec();
}

LtOgSplitAction LcOgPlane::SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const
{
    // The longer extent is halved and U wins a tie. From the origin, 4 by 2 returns 2 with the cut
    // at u = 2, while 2 by 4 returns 3 with the cut at v = 2.
    if (uMax - uMin >= vMax - vMin) {
        *at = uMin + (uMax - uMin) / 2.0;
        return 2;
    }
    *at = vMin + (vMax - vMin) / 2.0;
    return 3;
}

int LcOgPlane::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *) const
{
    return 0;
}

void LcOgPlane::UReverse()
{
    // Negating one axis flips X cross Y relative to the stored m_main_axis.
    m_x_axis.Negate();
}

void LcOgPlane::VReverse()
{
    m_y_axis.Negate();
}

int LcOgPlane::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = *uMax = *vMin = *vMax = 0.0;
    return 3;
}
