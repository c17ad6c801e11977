// 2D float box: growth, translation, conversions and stream form.
#include "value/ZuglBox2f.h"

#include "box/LcLBox2f.h"

void ZuglBox2f::SetValue(const LcLBox2f &box)
{
    m_min.SetValue(box.GetMin());
    m_max.SetValue(box.GetMax());
}

void ZuglBox2f::ExtendBy(const ZuglVec2f &point)
{
    if (IsEmpty()) {
        m_min = m_max = point;
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (point[i] < m_min[i])
            m_min.Set(i, point[i]);
        else if (point[i] > m_max[i])
            m_max.Set(i, point[i]);
    }
}

void ZuglBox2f::ExtendBy(const ZuglBox2f &box)
{
    if (box.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = box;
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (box.m_min[i] < m_min[i])
            m_min.Set(i, box.m_min[i]);
        if (box.m_max[i] > m_max[i])
            m_max.Set(i, box.m_max[i]);
    }
}

void ZuglBox2f::Translate(const LcLVec2f &v)
{
    for (int i = 0; i < 2; ++i) {
        m_min.Set(i, (float)((double)m_min[i] + v[i]));
        m_max.Set(i, (float)((double)m_max[i] + v[i]));
    }
}

ZuglBox2f::operator LcLBox2f() const
{
    LcLBox2f box;
    box.SetValue(LcLPos2f(m_min.x, m_min.y), LcLPos2f(m_max.x, m_max.y));
    return box;
}

void ZuglBox2f::WriteContents(LcUWriteStream *stream) const
{
    m_min.WriteContents(stream);
    m_max.WriteContents(stream);
}

void ZuglBox2f::ReadContents(LcUReadStream *stream)
{
    m_min.ReadContents(stream);
    m_max.ReadContents(stream);
}
