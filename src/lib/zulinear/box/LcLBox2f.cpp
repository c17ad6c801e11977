// 2D axis-aligned boxes: extension, intersection and transformation.
#include "box/LcLBox2f.h"

double LcLBox2f::Area() const
{
    if (IsEmpty())
        return 0.0;
    return (m_max[0] - m_min[0]) * (m_max[1] - m_min[1]);
}

bool LcLBox2f::Contains(const LcLPos2f& p) const
{
    if (IsEmpty())
        return false;
    return p[0] >= m_min[0] && p[0] <= m_max[0] && p[1] >= m_min[1] && p[1] <= m_max[1];
}

bool LcLBox2f::Contains(const LcLBox2f& b) const
{
    if (IsEmpty() || b.IsEmpty())
        return false;
    return b.m_min[0] >= m_min[0] && b.m_max[0] <= m_max[0] && b.m_min[1] >= m_min[1] &&
           b.m_max[1] <= m_max[1];
}

bool LcLBox2f::Intersects(const LcLBox2f& b) const
{
    if (IsEmpty() || b.IsEmpty())
        return false;
    return b.m_min[0] <= m_max[0] && b.m_max[0] >= m_min[0] && b.m_min[1] <= m_max[1] &&
           b.m_max[1] >= m_min[1];
}

void LcLBox2f::ExtendBy(const LcLPos2f& p)
{
    if (IsEmpty()) {
        SetValue(p);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (p[i] < m_min[i])
            m_min[i] = p[i];
        else if (p[i] > m_max[i])
            m_max[i] = p[i];
    }
}

void LcLBox2f::ExtendBy(const LcLBox2f& b)
{
    if (b.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = b;
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (b.m_min[i] < m_min[i])
            m_min[i] = b.m_min[i];
        if (b.m_max[i] > m_max[i])
            m_max[i] = b.m_max[i];
    }
}

LcLBox2f LcLBox2f::Intersection(const LcLBox2f& b) const
{
    LcLBox2f r;
    if (!Intersects(b)) {
        r.MakeEmpty();
        return r;
    }
    for (int i = 0; i < 2; ++i) {
        r.m_min[i] = m_min[i] > b.m_min[i] ? m_min[i] : b.m_min[i];
        r.m_max[i] = m_max[i] < b.m_max[i] ? m_max[i] : b.m_max[i];
    }
    return r;
}

// Bounds of the four transformed corners: each output axis gathers, per input
// axis, the smaller and the larger of the two products with min and max.
static void TransformBounds(LcLPos2f& min, LcLPos2f& max, const LcLMatrix2f& m, double tx, double ty)
{
    LcLPos2f nmin(tx, ty), nmax(tx, ty);
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            double e1 = m[i][j] * min[i];
            double e2 = m[i][j] * max[i];
            if (e1 < e2) {
                nmin[j] += e1;
                nmax[j] += e2;
            } else {
                nmin[j] += e2;
                nmax[j] += e1;
            }
        }
    }
    min = nmin;
    max = nmax;
}

void LcLBox2f::Transform(const LcLMatrix2f& m)
{
    if (!IsEmpty())
        TransformBounds(m_min, m_max, m, 0.0, 0.0);
}

void LcLBox2f::Transform(const LcLAffine2f& a)
{
    if (!IsEmpty())
        TransformBounds(m_min, m_max, a.GetLinear(), a.GetTranslation()[0], a.GetTranslation()[1]);
}

bool LcLBox2f::operator==(const LcLBox2f& b) const
{
    return m_min[0] == b.m_min[0] && m_min[1] == b.m_min[1] && m_max[0] == b.m_max[0] &&
           m_max[1] == b.m_max[1];
}
