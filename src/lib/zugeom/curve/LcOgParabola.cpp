// LcOgParabola: the model-space parabola. A focal distance of exactly 0 makes
// the curve the line C + t·X, evaluated as such instead of dividing by 0.
#include "curve/LcOgParabola.h"

LcOgParabola::LcOgParabola() : m_focal(1.0) {}

LcOgParabola::LcOgParabola(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir, double focal)
    : LcOgConic(location, xdir, ydir), m_focal(1.0)
{
    SetFocal(focal);
}

LcLPos3f LcOgParabola::Value(double t) const
{
    if (m_focal == 0.0)
        return LocalToModel(t, 0.0);
    return LocalToModel(t * t / (4.0 * m_focal), t);
}

int LcOgParabola::D1(double t, LcLPos3f *p, LcLVec3f *d) const
{
    *p = Value(t);
    *d = m_focal == 0.0 ? m_x_axis.Vec() : LocalToModelVec(t / (2.0 * m_focal), 1.0);
    return 1;
}

double LcOgParabola::Parameter(const LcLPos3f &p) const
{
    LcLVec3f v = p - m_location;
    return m_focal == 0.0 ? v.Dot(m_x_axis.Vec()) : v.Dot(m_y_axis.Vec());
}

int LcOgParabola::Bounds(double *t0, double *t1) const
{
    *t0 = *t1 = 0.0;
    return 1;
}

void LcOgParabola::SetFocal(double f)
{
    if (f >= 0.0)
        m_focal = f;
}

LcLPos3f LcOgParabola::FocusPoint() const
{
    return m_location + m_focal * m_x_axis.Vec();
}
