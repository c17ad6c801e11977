// 3D float box: growth, translation, conversions and stream form.
#include "value/ZuglBox3f.h"

#include "box/LcLBox3f.h"

void ZuglBox3f::SetValue(const LcLBox3f &box)
{
    m_min.SetValue(box.GetMin());
    m_max.SetValue(box.GetMax());
}

void ZuglBox3f::ExtendBy(const ZuglVec3f &point)
{
    if (IsEmpty()) {
        m_min = m_max = point;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (point[i] < m_min[i])
            m_min.Set(i, point[i]);
        else if (point[i] > m_max[i])
            m_max.Set(i, point[i]);
    }
}

void ZuglBox3f::ExtendBy(const ZuglBox3f &box)
{
    if (box.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = box;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (box.m_min[i] < m_min[i])
            m_min.Set(i, box.m_min[i]);
        if (box.m_max[i] > m_max[i])
            m_max.Set(i, box.m_max[i]);
    }
}

void ZuglBox3f::Translate(const LcLVec3f &v)
{
    for (int i = 0; i < 3; ++i) {
        m_min.Set(i, (float)((double)m_min[i] + v[i]));
        m_max.Set(i, (float)((double)m_max[i] + v[i]));
    }
}

ZuglBox3f::operator LcLBox3f() const
{
    LcLBox3f box;
    box.SetValue(LcLPos3f(m_min.x, m_min.y, m_min.z), LcLPos3f(m_max.x, m_max.y, m_max.z));
    return box;
}

void ZuglBox3f::WriteContents(LcUWriteStream *stream) const
{
    m_min.WriteContents(stream);
    m_max.WriteContents(stream);
}

void ZuglBox3f::ReadContents(LcUReadStream *stream)
{
    m_min.ReadContents(stream);
    m_max.ReadContents(stream);
}
