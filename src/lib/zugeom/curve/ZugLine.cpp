// ZugLine: the model-space straight line.
#include "curve/ZugLine.h"

#include "vector/LcLVec.h"

// Evaluates a line from a base point and a unit direction, so parameters are distances.
ZugLine::ZugLine() : m_location(0.0, 0.0, 0.0), m_direction(1.0, 0.0, 0.0) {}

ZugLine::ZugLine(const LcLPos3f &location, const LcLVec3f &direction)
    : m_location(location), m_direction(direction)
{}

LcLPos3f ZugLine::Value(double t) const
{
    return m_location + t * m_direction.Vec();
}

int ZugLine::D1(double t, LcLPos3f *p, LcLVec3f *d) const
{
    *p = Value(t);
    *d = m_direction.Vec();
    return 1;
}

double ZugLine::Parameter(const LcLPos3f &p) const
{
    LcLVec3f v = p - m_location;
    double length = v.Length();
    // The length is not a projection, so p should lie on the line. With C at the origin and D =
    // (1, 0, 0), p = (−3, 0, 0) has length 3 but the opposite direction, giving −3.
    return LcLUnitVec3f(v).Equals(m_direction, LcLVec::m_resnor) ? length : -length;
}

void ZugLine::Transform(const LcLAffine3f &a)
{
    m_location = m_location * a;
    m_direction = LcLUnitVec3f(m_direction.Vec() * a);
}

void ZugLine::Reverse()
{
    m_direction.Negate();
}

int ZugLine::Bounds(double *t0, double *t1) const
{
    *t0 = *t1 = 0.0;
    return 1;
}
