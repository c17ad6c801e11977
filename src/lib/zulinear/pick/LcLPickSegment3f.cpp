// Pick segment: box culling by the bounding sphere and the limits, and the
// line-triangle test.
#include "pick/LcLPickSegment3f.h"

#include "plane/LcLPlane3f.h"
#include "vector/LcLVec.h"

// The starting direction is a real unit vector, so dot products with it are valid even before a
// value is set. With m_limits at 0, the zero points and distances are not used as limits.
LcLPickSegment3f::LcLPickSegment3f()
    : m_line(LcLPos3f(0.0, 0.0, 0.0), LcLUnitVec3f(1.0, 0.0, 0.0)), m_start(0.0, 0.0, 0.0),
      m_end(0.0, 0.0, 0.0), m_start_distance(0.0), m_end_distance(0.0), m_limits(0)
{}

void LcLPickSegment3f::SetValue(const LcLLine3f &line)
{
    m_line = line;
    m_start.SetValue(0.0, 0.0, 0.0);
    m_end.SetValue(0.0, 0.0, 0.0);
    m_start_distance = m_end_distance = 0.0;
    m_limits = 0;
}

void LcLPickSegment3f::SetValue(const LcLRay3f &ray)
{
    // The line goes in first: that call clears m_limits, and SetStart needs the new direction to
    // work out its distance.
    SetValue(LcLLine3f(ray.GetStart(), ray.GetDirection()));
    SetStart(ray.GetStart());
}

void LcLPickSegment3f::SetValue(const LcLSegment3f &segment)
{
    // The direction runs from start to end, so the start gets the smaller parameter, as the limit
    // tests in CanCull and Intersect expect.
    SetValue(LcLLine3f(segment.GetStart(), segment.GetEnd()));
    SetStart(segment.GetStart());
    SetEnd(segment.GetEnd());
}

void LcLPickSegment3f::SetValue(const LcLPickSegment3f &s)
{
    // Without this test a self-assignment would lose its limits, because setting the line below
    // zeroes them before they are read.
    if (this == &s)
        return;
    SetValue(s.m_line);
    m_limits = s.m_limits;
    if (m_limits & LIMIT_START) {
        m_start = s.m_start;
        m_start_distance = s.m_start_distance;
    }
    if (m_limits & LIMIT_END) {
        m_end = s.m_end;
        m_end_distance = s.m_end_distance;
    }
}

void LcLPickSegment3f::SetStart(const LcLPos3f &p)
{
    // p need not lie on the line: only its projection counts as the limit. With direction (1,0,0)
    // and p (3,4,0) the distance is 3, while m_start keeps (3,4,0).
    SetStart(p, m_line.GetDirection().Dot(p.Vec()));
}

void LcLPickSegment3f::SetEnd(const LcLPos3f &p)
{
    SetEnd(p, m_line.GetDirection().Dot(p.Vec()));
}

// A distance that differs from direction·p lasts only until the next Translate or Transform, which
// recomputes it from the point.
void LcLPickSegment3f::SetStart(const LcLPos3f &p, double distance)
{
    m_start = p;
    m_start_distance = distance;
    m_limits |= LIMIT_START;
}

void LcLPickSegment3f::SetEnd(const LcLPos3f &p, double distance)
{
    m_end = p;
    m_end_distance = distance;
    m_limits |= LIMIT_END;
}

void LcLPickSegment3f::SetStartDistance(double t)
{
    SetStart(m_line.PointAt(t), t);
}

void LcLPickSegment3f::SetEndDistance(double t)
{
    SetEnd(m_line.PointAt(t), t);
}

namespace
{

// The box corners furthest along and against the direction.
inline void Corners(const LcLBox3f &box, const LcLUnitVec3f &d, LcLPos3f *far_corner, LcLPos3f *near_corner)
{
    // Each axis is chosen separately by the sign of the direction. For direction (0.6,0,-0.8) and
    // a box from (0,0,0) to (1,1,1), the far corner is (1,0,0) and the near corner (0,1,1), giving
    // parameters 0.6 and -0.8. A zero component may take either side, as it adds nothing to the
    // dot product.
    for (int k = 0; k < 3; ++k) {
        if (d[k] > 0.0) {
            far_corner->Set(k, box.GetMax()[k]);
            near_corner->Set(k, box.GetMin()[k]);
        } else {
            far_corner->Set(k, box.GetMin()[k]);
            near_corner->Set(k, box.GetMax()[k]);
        }
    }
}

} // namespace

// The limits are not applied, so a box reaching back before the start yields a value below the
// start distance.
double LcLPickSegment3f::MinDistance(const LcLBox3f &box) const
{
    LcLPos3f farCorner, nearCorner;
    Corners(box, m_line.GetDirection(), &farCorner, &nearCorner);
    return m_line.GetDirection().Dot(nearCorner.Vec());
}

double LcLPickSegment3f::MaxDistance(const LcLBox3f &box) const
{
    LcLPos3f farCorner, nearCorner;
    Corners(box, m_line.GetDirection(), &farCorner, &nearCorner);
    return m_line.GetDirection().Dot(farCorner.Vec());
}

int LcLPickSegment3f::CanCull(const LcLBox3f &box, int *mask) const
{
    const LcLPos3f &lo = box.GetMin();
    LcLVec3f h = (box.GetMax() - lo) * 0.5;
    LcLPos3f c = lo + h;
    LcLPos3f q = m_line.ClosestPoint(c);
    // Compares the squared half diagonal with the squared distance from box centre to line. This
    // is conservative: for a box from (0,0,0) to (2,2,2), a line along x at y=1, z=3 is culled (3
    // < 4), but at z=2.5 it is kept (3 against 2.25) although it misses the box.
    if (h.Length2() < (q - c).Length2())
        return 1;
    // Limits that are not set, or that a parent box has already cleared from the mask, need no
    // test.
    int active = m_limits & *mask;
    if (active) {
        const LcLUnitVec3f &d = m_line.GetDirection();
        LcLPos3f farCorner, nearCorner;
        Corners(box, d, &farCorner, &nearCorner);
        double farT = d.Dot(farCorner.Vec());
        double nearT = d.Dot(nearCorner.Vec());
        if (active & LIMIT_START) {
            if (farT - m_start_distance < 0.0)
                return 1;
            // A box wholly past the start has only contents past it, so the bit can be dropped for
            // them. With limits 2 and 5 and a box spanning 3 to 6, mask 3 becomes 2. A box just
            // touching the limit keeps its bit.
            if (nearT - m_start_distance > 0.0)
                active &= ~LIMIT_START;
        }
        if (active & LIMIT_END) {
            if (nearT - m_end_distance > 0.0)
                return 1;
            if (farT - m_end_distance < 0.0)
                active &= ~LIMIT_END;
        }
    }
    *mask = active;
    return 0;
}

int LcLPickSegment3f::Intersect(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int back_cull,
                                int limit_mask, LcLPos3f *point, LcLVec3f *weights) const
{
    LcLVec3f cross = (b - a).Cross(c - a);
    double len = cross.Length();
    // The length is twice the triangle's area; a degenerate triangle has no usable normal and is
    // never hit.
    if (len < LcLVec::m_resop)
        return 0;
    LcLUnitVec3f n;
    n.SetUnitValue(cross * (1.0 / len));
    const LcLUnitVec3f &d = m_line.GetDirection();
    double e = d.Dot(n.Vec());
    // A triangle whose front faces along the pick direction is culled.
    if (back_cull && e > 0.0)
        return 0;
    // A line nearly parallel to the plane counts as a miss, which also keeps the division below
    // away from zero.
    if (e > -LcLVec::m_resnor && e < LcLVec::m_resnor)
        return 0;
    // Solves the plane equation for the line parameter. For a line along +z through the origin and
    // a triangle at z=5 with normal (0,0,-1), e is -1 and t is -5 / -1 = 5. The limits are
    // inclusive: t equal to one still hits.
    double t = n.Dot(a - m_line.GetPoint()) / e;
    int active = m_limits & limit_mask;
    if ((active & LIMIT_START) && t < m_start_distance)
        return 0;
    if ((active & LIMIT_END) && t > m_end_distance)
        return 0;
    LcLPos3f x = m_line.PointAt(t);
    // Written before the triangle test, so a return of 0 may still have changed *point.
    if (point)
        *point = x;
    return LcLPlane3f::IsPointInTriangle(x, n, a, b, c, weights);
}

int LcLPickSegment3f::Intersects(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int back_cull,
                                 int limit_mask) const
{
    LcLPos3f x;
    return Intersect(a, b, c, back_cull, limit_mask, &x, nullptr);
}

// ---------------------------------------------------------------------------
// Moving the segment
// ---------------------------------------------------------------------------

void LcLPickSegment3f::UpdateDistances()
{
    // Must run after both the line and the limit points have moved, since it combines the new
    // direction with the new points.
    const LcLUnitVec3f &d = m_line.GetDirection();
    if (m_limits & LIMIT_START)
        m_start_distance = d.Dot(m_start.Vec());
    if (m_limits & LIMIT_END)
        m_end_distance = d.Dot(m_end.Vec());
}

void LcLPickSegment3f::Translate(const LcLVec3f &v)
{
    m_line.Translate(v);
    if (m_limits & LIMIT_START)
        m_start += v;
    if (m_limits & LIMIT_END)
        m_end += v;
    // Even a plain shift changes the parameters, as they are measured relative to the origin:
    // along x, a start at 3 moved by (2,0,0) is then at 5.
    UpdateDistances();
}

// m must be a pure rotation. The stored distances are left alone, so a matrix that scales would
// make them disagree with the moved points; Transform handles that case.
void LcLPickSegment3f::Rotate(const LcLMatrix3f &m)
{
    // A rotation keeps the limits' parameters.
    m_line.Rotate(m);
    if (m_limits & LIMIT_START)
        m_start = (m_start.Vec() * m).Pos();
    if (m_limits & LIMIT_END)
        m_end = (m_end.Vec() * m).Pos();
}

void LcLPickSegment3f::Transform(const LcLMatrix3f &m)
{
    m_line.Transform(m);
    if (m_limits & LIMIT_START)
        m_start = (m_start.Vec() * m).Pos();
    if (m_limits & LIMIT_END)
        m_end = (m_end.Vec() * m).Pos();
    // Scaling changes the distances while the direction stays unit length: a uniform scale by 2
    // turns a start at 3 into 6.
    UpdateDistances();
}

void LcLPickSegment3f::Transform(const LcLAffine3f &a)
{
    m_line.Transform(a);
    if (m_limits & LIMIT_START)
        m_start = m_start * a;
    if (m_limits & LIMIT_END)
        m_end = m_end * a;
    UpdateDistances();
}

void LcLPickSegment3f::Transform(const LcLMatrix4f &m)
{
    m_line.Transform(m);
    if (m_limits & LIMIT_START)
        m_start = m_start * m;
    if (m_limits & LIMIT_END)
        m_end = m_end * m;
    UpdateDistances();
}

void LcLPickSegment3f::Transform(const LcLTransform3f &t)
{
    m_line.Transform(t);
    if (m_limits & LIMIT_START)
        m_start = m_start * t;
    if (m_limits & LIMIT_END)
        m_end = m_end * t;
    UpdateDistances();
}

// The copy takes its limits through SetValue, and this pick stays unchanged.
LcLPickSegment3f LcLPickSegment3f::TranslatedBy(const LcLVec3f &v) const
{
    LcLPickSegment3f s(*this);
    s.Translate(v);
    return s;
}

LcLPickSegment3f LcLPickSegment3f::RotatedBy(const LcLMatrix3f &m) const
{
    LcLPickSegment3f s(*this);
    s.Rotate(m);
    return s;
}

LcLPickSegment3f LcLPickSegment3f::TransformedBy(const LcLMatrix3f &m) const
{
    LcLPickSegment3f s(*this);
    s.Transform(m);
    return s;
}

LcLPickSegment3f LcLPickSegment3f::TransformedBy(const LcLAffine3f &a) const
{
    LcLPickSegment3f s(*this);
    s.Transform(a);
    return s;
}

LcLPickSegment3f LcLPickSegment3f::TransformedBy(const LcLMatrix4f &m) const
{
    LcLPickSegment3f s(*this);
    s.Transform(m);
    return s;
}

// Distances read from the result belong to the transformed space and are not directly comparable
// with those of this pick.
LcLPickSegment3f LcLPickSegment3f::TransformedBy(const LcLTransform3f &t) const
{
    LcLPickSegment3f s(*this);
    s.Transform(t);
    return s;
}
