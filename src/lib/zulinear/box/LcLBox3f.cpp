// 3D axis-aligned boxes: extension, intersection and transformation by every
// matrix and transform kind; the XML form.
#include "box/LcLBox3f.h"

#include "box/LcLBoxOps.h"

#include "string/LcUWideLiteral.h"
#include "xml/LcUXMLStream.h"

// Measures, tests, grows, intersects, transforms and serialises a box held as a min and a max
// corner. The containment and overlap tests and the growing methods settle the empty box first,
// because its inverted corners would otherwise be read as real bounds and the LcLBoxOps loops do
// not check. The transforms rewrite the corners in place, each matrix or transform kind taking the
// simplest route that covers it. The XML methods hand the box to callbacks as untyped data.
double LcLBox3f::Volume() const
{
    if (IsEmpty())
        return 0.0;
    return (m_max[0] - m_min[0]) * (m_max[1] - m_min[1]) * (m_max[2] - m_min[2]);
}

double LcLBox3f::SurfaceArea() const
{
    // The stored empty box has sizes of -1, which would give 2 * (1 + 2) = 6 below instead of 0.
    if (IsEmpty())
        return 0.0;
    double sx = m_max[0] - m_min[0], sy = m_max[1] - m_min[1], sz = m_max[2] - m_min[2];
    return 2.0 * (sx * sy + (sx + sy) * sz);
}

bool LcLBox3f::Contains(const LcLPos3f &p) const
{
    if (IsEmpty())
        return false;
    // The range test is negated so that a NaN coordinate counts as outside.
    for (int i = 0; i < 3; ++i)
        if (!(p[i] >= m_min[i] && p[i] <= m_max[i]))
            return false;
    return true;
}

bool LcLBox3f::Contains(const LcLBox3f &b) const
{
    // An empty box contains nothing and is contained in nothing, not even in another empty box.
    if (IsEmpty() || b.IsEmpty())
        return false;
    for (int i = 0; i < 3; ++i)
        if (!(b.m_min[i] >= m_min[i] && b.m_max[i] <= m_max[i]))
            return false;
    return true;
}

bool LcLBox3f::Intersects(const LcLBox3f &b) const
{
    if (IsEmpty() || b.IsEmpty())
        return false;
    for (int i = 0; i < 3; ++i)
        if (!(b.m_min[i] <= m_max[i] && b.m_max[i] >= m_min[i]))
            return false;
    return true;
}

void LcLBox3f::ExtendBy(const LcLPos3f &p)
{
    // Growing the stored empty corners would keep them as bounds: adding (5, 5, 5) would give 1 to
    // 5 on each axis, not a point box.
    if (IsEmpty())
        SetValue(p);
    else
        LcLBoxOps::ExtendByPoint<3>(m_min, m_max, p);
}

void LcLBox3f::ExtendBy(const LcLBox3f &b)
{
    if (b.IsEmpty())
        return;
    if (IsEmpty())
        *this = b;
    else
        LcLBoxOps::ExtendByBox<3>(m_min, m_max, b.m_min, b.m_max);
}

LcLBox3f LcLBox3f::Intersection(const LcLBox3f &b) const
{
    LcLBox3f r;
    if (!Intersects(b)) {
        r.MakeEmpty();
        return r;
    }
    // Boxes that only touch pass the test above: [0, 1] and [1, 2] give [1, 1] on that axis, a
    // flat box that is not empty.
    LcLBoxOps::Intersect<3>(m_min, m_max, b.m_min, b.m_max, r.m_min, r.m_max);
    return r;
}

void LcLBox3f::Transform(const LcLMatrix3f &m)
{
    if (!IsEmpty())
        LcLBoxOps::TransformBounds<3>(m_min, m_max, m, LcLVec3f(0.0, 0.0, 0.0));
}

void LcLBox3f::Transform(const LcLAffine3f &a)
{
    if (!IsEmpty())
        LcLBoxOps::TransformBounds<3>(m_min, m_max, a.GetLinear(), a.GetTranslation());
}

void LcLBox3f::Transform(const LcLMatrix4f &m)
{
    if (IsEmpty())
        return;
    if (m.IsAffine()) {
        Transform(m.GetAffine());
        return;
    }
    // Projective: the corners themselves, each divided by its w.
    LcLBox3f r;
    // Each bit of c picks max or min on one axis: c = 5 takes max.x, min.y and max.z.
    for (int c = 0; c < 8; ++c) {
        LcLPos3f corner((c & 1) ? m_max[0] : m_min[0], (c & 2) ? m_max[1] : m_min[1],
                        (c & 4) ? m_max[2] : m_min[2]);
        LcLPos3f p = corner * m;
        if (c == 0)
            r.SetValue(p);
        else
            r.ExtendBy(p);
    }
    *this = r;
}

void LcLBox3f::Transform(const LcLTransform3f &t)
{
    if (IsEmpty() || t.IsIdentity())
        return;
    // Projection is tested first, because the branches after it read only the affine parts.
    if (t.HasProj())
        Transform(t.Mat4());
    else if (t.IsTranslation())
        Translate(t.AffineTrans());
    else if (t.HasTrans())
        Transform(t.AffineComplete());
    else
        LcLBoxOps::TransformBounds<3>(m_min, m_max, t.AffineLinear(), LcLVec3f(0.0, 0.0, 0.0));
}

bool LcLBox3f::operator==(const LcLBox3f &b) const
{
    // The comparison is exact and has no empty case, so two empty boxes with different stored
    // corners are unequal.
    for (int i = 0; i < 3; ++i)
        if (m_min[i] != b.m_min[i] || m_max[i] != b.m_max[i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// XML form
// ---------------------------------------------------------------------------

namespace
{
constexpr LcUWideLiteral kBox3f(u"box3f");
constexpr LcUWideLiteral kMin(u"min");
constexpr LcUWideLiteral kMax(u"max");
} // namespace

void LcLBox3f::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kBox3f);
    stream->ChildElement(kMin, minCallback, this);
    stream->ChildElement(kMax, maxCallback, this);
    stream->EndElement();
}

void LcLBox3f::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    // The cast is unchecked: data must point to an LcLBox3f.
    static_cast<LcLBox3f *>(data)->SerialiseXML(stream);
}

void LcLBox3f::minCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    stream->BeginElement(kMin);
    static_cast<LcLBox3f *>(data)->m_min.SerialiseXML(stream);
    stream->EndElement();
}

void LcLBox3f::maxCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    stream->BeginElement(kMax);
    static_cast<LcLBox3f *>(data)->m_max.SerialiseXML(stream);
    stream->EndElement();
}
