// 2D axis-aligned boxes: extension, intersection and transformation.
#include "box/LcLBox2f.h"

#include "box/LcLBoxOps.h"

double LcLBox2f::Area() const
{
    // Tested first so that the stored bounds of an empty box do not enter the product.
    if (IsEmpty())
        return 0.0;
    return (m_max[0] - m_min[0]) * (m_max[1] - m_min[1]);
}

bool LcLBox2f::Contains(const LcLPos2f &p) const
{
    if (IsEmpty())
        return false;
    // Edges belong to the box: one from (0, 0) to (2, 1) contains the point (2, 1).
    return p[0] >= m_min[0] && p[0] <= m_max[0] && p[1] >= m_min[1] && p[1] <= m_max[1];
}

bool LcLBox2f::Contains(const LcLBox2f &b) const
{
    // An empty box neither contains anything nor is contained, not even by another empty one.
    if (IsEmpty() || b.IsEmpty())
        return false;
    return b.m_min[0] >= m_min[0] && b.m_max[0] <= m_max[0] && b.m_min[1] >= m_min[1] &&
           b.m_max[1] <= m_max[1];
}

bool LcLBox2f::Intersects(const LcLBox2f &b) const
{
    if (IsEmpty() || b.IsEmpty())
        return false;
    // Touching counts: x ranges 0 to 1 and 1 to 2 meet at 1, and Intersection then gives a box of
    // zero width.
    return b.m_min[0] <= m_max[0] && b.m_max[0] >= m_min[0] && b.m_min[1] <= m_max[1] &&
           b.m_max[1] >= m_min[1];
}

void LcLBox2f::ExtendBy(const LcLPos2f &p)
{
    // An empty box has no bounds worth extending, so the point replaces them.
    if (IsEmpty())
        SetValue(p);
    else
        LcLBoxOps::ExtendByPoint<2>(m_min, m_max, p);
}

void LcLBox2f::ExtendBy(const LcLBox2f &b)
{
    if (b.IsEmpty())
        return;
    if (IsEmpty())
        *this = b;
    else
        LcLBoxOps::ExtendByBox<2>(m_min, m_max, b.m_min, b.m_max);
}

LcLBox2f LcLBox2f::Intersection(const LcLBox2f &b) const
{
    LcLBox2f r;
    if (!Intersects(b)) {
        r.MakeEmpty();
        return r;
    }
    LcLBoxOps::Intersect<2>(m_min, m_max, b.m_min, b.m_max, r.m_min, r.m_max);
    return r;
}

void LcLBox2f::Transform(const LcLMatrix2f &m)
{
    // Shares the affine helper by passing a zero translation; an empty box stays empty.
    if (!IsEmpty())
        LcLBoxOps::TransformBounds<2>(m_min, m_max, m, LcLVec2f(0.0, 0.0));
}

void LcLBox2f::Transform(const LcLAffine2f &a)
{
    if (!IsEmpty())
        LcLBoxOps::TransformBounds<2>(m_min, m_max, a.GetLinear(), a.GetTranslation());
}

bool LcLBox2f::operator==(const LcLBox2f &b) const
{
    // Compares the stored bounds exactly, with no tolerance and no special case for empty boxes.
    return m_min[0] == b.m_min[0] && m_min[1] == b.m_min[1] && m_max[0] == b.m_max[0] &&
           m_max[1] == b.m_max[1];
}
