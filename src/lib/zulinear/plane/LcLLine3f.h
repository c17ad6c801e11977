// LcLLine3f: an infinite directed line in normal form.
//
// The line keeps a unit direction and, when set from a point and a direction,
// the foot of the perpendicular from the origin (point·direction = 0). The
// parameter of a point X along the line is then simply direction·X, and the
// point at parameter t is point + direction × t. A line set from two planes
// keeps the point computed there, which is not reduced to the foot.
#pragma once

#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "plane/LcLPlane3f.h"
#include "plane/LcLRay3f.h"
#include "plane/LcLSegment3f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcLLine3f
{
public:
    // Leaves point and direction unset.
    LcLLine3f() = default;
    LcLLine3f(const LcLPos3f &p, const LcLUnitVec3f &d) { SetValue(p, d); }
    // Through p and q, directed from p to q.
    LcLLine3f(const LcLPos3f &p, const LcLPos3f &q) { SetValue(p, q); }
    explicit LcLLine3f(const LcLRay3f &r) { SetValue(r); }
    explicit LcLLine3f(const LcLSegment3f &s) { SetValue(s); }
    LcLLine3f &operator=(const LcLRay3f &r)
    {
        SetValue(r);
        return *this;
    }
    LcLLine3f &operator=(const LcLSegment3f &s)
    {
        SetValue(s);
        return *this;
    }

    // Direction d; the point becomes the foot p − d × (d·p).
    void SetValue(const LcLPos3f &p, const LcLUnitVec3f &d);
    // Direction (q − p) normalised (the zero vector when p = q), then as above.
    void SetValue(const LcLPos3f &p, const LcLPos3f &q);
    void SetValue(const LcLRay3f &r) { SetValue(r.GetStart(), r.GetDirection()); }
    void SetValue(const LcLSegment3f &s) { SetValue(s.GetStart(), s.GetEnd()); }
    // Stores point and direction as given, for callers that already hold the
    // normal form.
    void SetNormalizedValue(const LcLPos3f &p, const LcLVec3f &d)
    {
        m_point = p;
        m_direction.SetUnitValue(d);
    }
    // The intersection line of two planes, directed along normal₁ × normal₂.
    // Returns 0 and leaves the line as it was when the planes are parallel.
    int SetValue(const LcLPlane3f &p1, const LcLPlane3f &p2);

    const LcLPos3f &GetPoint() const { return m_point; }
    const LcLUnitVec3f &GetDirection() const { return m_direction; }

    int Equals(const LcLLine3f &l, double direction_tolerance, double position_tolerance) const
    {
        return m_direction.Equals(l.m_direction, direction_tolerance) &&
               m_point.Equals(l.m_point, position_tolerance);
    }
    bool operator==(const LcLLine3f &l) const
    {
        return m_point[0] == l.m_point[0] && m_point[1] == l.m_point[1] && m_point[2] == l.m_point[2] &&
               m_direction[0] == l.m_direction[0] && m_direction[1] == l.m_direction[1] &&
               m_direction[2] == l.m_direction[2];
    }
    bool operator!=(const LcLLine3f &l) const { return !(*this == l); }

    // The length of the stored point.
    double DistanceFromOrigin() const { return m_point.Distance(); }
    // (x − point)·direction.
    double ClosestPointParameter(const LcLPos3f &x) const { return m_direction.Dot(x - m_point); }
    LcLPos3f ClosestPoint(const LcLPos3f &x) const { return PointAt(ClosestPointParameter(x)); }
    double DistanceFromLine(const LcLPos3f &x) const { return (x - ClosestPoint(x)).Length(); }
    // point + direction × t.
    LcLPos3f PointAt(double t) const { return m_point + m_direction.Vec() * t; }

    // Parameters of the closest points on this line (s) and on other (t).
    // Returns 0, leaving s and t untouched, when the lines are exactly
    // parallel; nearly parallel lines give large parameters.
    int ClosestPointsParameters(const LcLLine3f &other, double *s, double *t) const;
    // The closest points on this line (p) and on other (q); 0 with the
    // outputs untouched when the lines are parallel.
    int ClosestPoints(const LcLLine3f &other, LcLPos3f *p, LcLPos3f *q) const;

    // 1 when the line is not exactly parallel to the plane.
    int Intersects(const LcLPlane3f &plane) const { return m_direction.Dot(plane.GetNormal()) != 0.0; }
    // The parameter of the meeting point with the plane; 0 (t untouched) when
    // the line is parallel to it.
    int IntersectParameter(const LcLPlane3f &plane, double *t) const;
    // The meeting point with the plane; 0 (x untouched) when parallel.
    int Intersect(const LcLPlane3f &plane, LcLPos3f *x) const;
    // The meeting point x with the plane of triangle (a, b, c), and 1 when it
    // lies in the triangle (weights, optional, get its barycentric weights).
    // 0 for a degenerate triangle or a line parallel to it. x is written
    // whenever the plane is met, also when the result is 0.
    int Intersect(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, LcLPos3f *x,
                  LcLVec3f *weights) const;
    // x = the point at t (always written), then the point-in-triangle test of
    // LcLPlane3f with the triangle's unit normal.
    int IntersectParameter(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c,
                           const LcLUnitVec3f &normal, double t, LcLPos3f *x, LcLVec3f *weights) const;

    // Reverses the direction; the point, being the foot, stays.
    void Negate() { m_direction.Negate(); }
    LcLLine3f Opposite() const
    {
        LcLLine3f r(*this);
        r.Negate();
        return r;
    }

    void Translate(const LcLVec3f &v) { SetValue(m_point + v, m_direction); }
    LcLLine3f TranslatedBy(const LcLVec3f &v) const
    {
        LcLLine3f r(*this);
        r.Translate(v);
        return r;
    }
    // Point and direction multiplied by the matrix (the direction is not
    // renormalised), then brought back to normal form.
    void Rotate(const LcLMatrix3f &m);
    LcLLine3f RotatedBy(const LcLMatrix3f &m) const
    {
        LcLLine3f r(*this);
        r.Rotate(m);
        return r;
    }
    // The line through the images of point and point + direction.
    void Transform(const LcLMatrix3f &m);
    void Transform(const LcLAffine3f &a);
    void Transform(const LcLMatrix4f &m);
    void Transform(const LcLTransform3f &t);
    LcLLine3f TransformedBy(const LcLMatrix3f &m) const
    {
        LcLLine3f r(*this);
        r.Transform(m);
        return r;
    }
    LcLLine3f TransformedBy(const LcLAffine3f &a) const
    {
        LcLLine3f r(*this);
        r.Transform(a);
        return r;
    }
    LcLLine3f TransformedBy(const LcLMatrix4f &m) const
    {
        LcLLine3f r(*this);
        r.Transform(m);
        return r;
    }
    LcLLine3f TransformedBy(const LcLTransform3f &t) const
    {
        LcLLine3f r(*this);
        r.Transform(t);
        return r;
    }

private:
    LcLPos3f m_point;
    LcLUnitVec3f m_direction;
};
