// LcLSegment3f: the straight piece between two points.
#pragma once

#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcLSegment3f
{
public:
    // Leaves the end points unset.
    LcLSegment3f() = default;
    LcLSegment3f(const LcLPos3f &start, const LcLPos3f &end) : m_start(start), m_end(end) {}

    void SetValue(const LcLPos3f &start, const LcLPos3f &end)
    {
        m_start = start;
        m_end = end;
    }
    const LcLPos3f &GetStart() const { return m_start; }
    const LcLPos3f &GetEnd() const { return m_end; }

    // The end points within end_tolerance, the start points within
    // start_tolerance (Euclidean distances).
    int Equals(const LcLSegment3f &s, double end_tolerance, double start_tolerance) const
    {
        return m_end.Equals(s.m_end, end_tolerance) && m_start.Equals(s.m_start, start_tolerance);
    }
    bool operator==(const LcLSegment3f &s) const
    {
        return m_start[0] == s.m_start[0] && m_start[1] == s.m_start[1] && m_start[2] == s.m_start[2] &&
               m_end[0] == s.m_end[0] && m_end[1] == s.m_end[1] && m_end[2] == s.m_end[2];
    }
    bool operator!=(const LcLSegment3f &s) const { return !(*this == s); }

    // Exchanges start and end.
    void Negate()
    {
        LcLPos3f t = m_start;
        m_start = m_end;
        m_end = t;
    }
    LcLSegment3f Opposite() const { return LcLSegment3f(m_end, m_start); }

    void Translate(const LcLVec3f &v)
    {
        m_start += v;
        m_end += v;
    }
    LcLSegment3f TranslatedBy(const LcLVec3f &v) const
    {
        LcLSegment3f r(*this);
        r.Translate(v);
        return r;
    }
    void Rotate(const LcLMatrix3f &m) { Transform(m); }
    LcLSegment3f RotatedBy(const LcLMatrix3f &m) const { return TransformedBy(m); }
    // Both end points mapped.
    void Transform(const LcLMatrix3f &m)
    {
        m_start = (m_start.Vec() * m).Pos();
        m_end = (m_end.Vec() * m).Pos();
    }
    void Transform(const LcLAffine3f &a)
    {
        m_start = m_start * a;
        m_end = m_end * a;
    }
    void Transform(const LcLMatrix4f &m)
    {
        m_start = m_start * m;
        m_end = m_end * m;
    }
    void Transform(const LcLTransform3f &t)
    {
        m_start = m_start * t;
        m_end = m_end * t;
    }
    LcLSegment3f TransformedBy(const LcLMatrix3f &m) const
    {
        LcLSegment3f r(*this);
        r.Transform(m);
        return r;
    }
    LcLSegment3f TransformedBy(const LcLAffine3f &a) const
    {
        LcLSegment3f r(*this);
        r.Transform(a);
        return r;
    }
    LcLSegment3f TransformedBy(const LcLMatrix4f &m) const
    {
        LcLSegment3f r(*this);
        r.Transform(m);
        return r;
    }
    LcLSegment3f TransformedBy(const LcLTransform3f &t) const
    {
        LcLSegment3f r(*this);
        r.Transform(t);
        return r;
    }

private:
    LcLPos3f m_start;
    LcLPos3f m_end;
};
