// LcLPickSegment3f: a ray or segment pick, a line with an optional start and
// end limit.
//
// Parameters along the line are plain dot products with its unit direction
// (measured from the line's point, the foot of the perpendicular from the
// origin). The limit values 1 (start) and 2 (end) also serve as the mask bits
// of CanCull.
#pragma once

#include "box/LcLBox3f.h"
#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "plane/LcLLine3f.h"
#include "plane/LcLRay3f.h"
#include "plane/LcLSegment3f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcLPickSegment3f
{
public:
    enum
    {
        LIMIT_START = 1,
        LIMIT_END = 2
    };

    // An unlimited pick along the x axis through the origin; meant to be set
    // before use.
    LcLPickSegment3f();
    // A line: no limits. A ray: start limit at its start. A segment: both.
    LcLPickSegment3f(const LcLLine3f &line) { SetValue(line); }
    LcLPickSegment3f(const LcLRay3f &ray) { SetValue(ray); }
    LcLPickSegment3f(const LcLSegment3f &segment) { SetValue(segment); }
    LcLPickSegment3f(const LcLPickSegment3f &s) { SetValue(s); }
    LcLPickSegment3f &operator=(const LcLLine3f &line)
    {
        SetValue(line);
        return *this;
    }
    LcLPickSegment3f &operator=(const LcLRay3f &ray)
    {
        SetValue(ray);
        return *this;
    }
    LcLPickSegment3f &operator=(const LcLSegment3f &segment)
    {
        SetValue(segment);
        return *this;
    }
    LcLPickSegment3f &operator=(const LcLPickSegment3f &s)
    {
        SetValue(s);
        return *this;
    }
    void SetValue(const LcLLine3f &line);
    void SetValue(const LcLRay3f &ray);
    void SetValue(const LcLSegment3f &segment);
    void SetValue(const LcLPickSegment3f &s);

    const LcLLine3f &GetLine() const { return m_line; }
    const LcLPos3f &GetPoint() const { return m_line.GetPoint(); }
    const LcLUnitVec3f &GetDirection() const { return m_line.GetDirection(); }
    int HasStart() const { return m_limits & LIMIT_START; }
    int HasEnd() const { return m_limits & LIMIT_END; }
    int GetLimits() const { return m_limits; }
    const LcLPos3f &GetStart() const { return m_start; }
    const LcLPos3f &GetEnd() const { return m_end; }
    double GetStartDistance() const { return m_start_distance; }
    double GetEndDistance() const { return m_end_distance; }

    // The limit at the point, its distance direction·point.
    void SetStart(const LcLPos3f &p);
    void SetEnd(const LcLPos3f &p);
    // Point and distance as given (not checked against each other).
    void SetStart(const LcLPos3f &p, double distance);
    void SetEnd(const LcLPos3f &p, double distance);
    // The limit at the line's point at parameter t.
    void SetStartDistance(double t);
    void SetEndDistance(double t);

    // Least / greatest parameter over the box corners.
    double MinDistance(const LcLBox3f &box) const;
    double MaxDistance(const LcLBox3f &box) const;
    // 1 when the box cannot meet the pick (mask unchanged); otherwise 0 and
    // *mask keeps only the limits that still need testing.
    int CanCull(const LcLBox3f &box, int *mask) const;

    // Line against triangle: 1 when the line meets it within the limits of
    // limit_mask; *point receives the point on the triangle's plane and
    // weights (may be null) the weights of a, b and c.
    int Intersect(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int back_cull, int limit_mask,
                  LcLPos3f *point, LcLVec3f *weights) const;
    int Intersects(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int back_cull,
                   int limit_mask) const;

    void Translate(const LcLVec3f &v);
    void Rotate(const LcLMatrix3f &m);
    void Transform(const LcLMatrix3f &m);
    void Transform(const LcLAffine3f &a);
    void Transform(const LcLMatrix4f &m);
    void Transform(const LcLTransform3f &t);
    LcLPickSegment3f TranslatedBy(const LcLVec3f &v) const;
    LcLPickSegment3f RotatedBy(const LcLMatrix3f &m) const;
    LcLPickSegment3f TransformedBy(const LcLMatrix3f &m) const;
    LcLPickSegment3f TransformedBy(const LcLAffine3f &a) const;
    LcLPickSegment3f TransformedBy(const LcLMatrix4f &m) const;
    LcLPickSegment3f TransformedBy(const LcLTransform3f &t) const;

private:
    // Distances of the set limits recomputed from their points.
    void UpdateDistances();

    LcLLine3f m_line;
    LcLPos3f m_start;
    LcLPos3f m_end;
    double m_start_distance;
    double m_end_distance;
    int m_limits;
};
