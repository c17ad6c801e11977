// Ray transforms.
#include "plane/LcLRay3f.h"

void LcLRay3f::Rotate(const LcLMatrix3f &m)
{
    m_start = (m_start.Vec() * m).Pos();
    m_direction.SetUnitValue(m_direction.Vec() * m);
}

void LcLRay3f::Transform(const LcLMatrix3f &m)
{
    LcLPos3f through = ((m_start + m_direction.Vec()).Vec() * m).Pos();
    SetValue((m_start.Vec() * m).Pos(), through);
}

void LcLRay3f::Transform(const LcLAffine3f &a)
{
    LcLPos3f through = (m_start + m_direction.Vec()) * a;
    SetValue(m_start * a, through);
}

void LcLRay3f::Transform(const LcLMatrix4f &m)
{
    LcLPos3f through = (m_start + m_direction.Vec()) * m;
    SetValue(m_start * m, through);
}

void LcLRay3f::Transform(const LcLTransform3f &t)
{
    LcLPos3f through = (m_start + m_direction.Vec()) * t;
    SetValue(m_start * t, through);
}
