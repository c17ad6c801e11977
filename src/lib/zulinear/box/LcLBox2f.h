// LcLBox2f: an axis-aligned 2D box in double precision.
//
// The empty box is stored as min = (1, 1), max = (0, 0); a box is empty when
// min.x > max.x (only x is tested). A default-constructed box is that empty
// box. A box with min = max is a point box, not
// empty. Every test is inclusive.
#pragma once

#include "matrix/LcLAffine2f.h"
#include "matrix/LcLMatrix2f.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLVec2f.h"

class LcLBox2f
{
public:
    LcLBox2f() : m_min(1.0, 1.0), m_max(0.0, 0.0) {}
    LcLBox2f(const LcLPos2f &min, const LcLPos2f &max) : m_min(min), m_max(max) {}

    // Stores the corners as given (no reordering).
    void SetValue(const LcLPos2f &min, const LcLPos2f &max)
    {
        m_min = min;
        m_max = max;
    }
    void SetValue(const LcLPos2f &p)
    {
        m_min = p;
        m_max = p;
    }
    void SetValue(const LcLBox2f &b) { *this = b; }
    void SetMin(const LcLPos2f &p) { m_min = p; }
    void SetMax(const LcLPos2f &p) { m_max = p; }
    const LcLPos2f &GetMin() const { return m_min; }
    const LcLPos2f &GetMax() const { return m_max; }
    LcLPos2f &EditMin() { return m_min; }
    LcLPos2f &EditMax() { return m_max; }

    void MakeEmpty()
    {
        m_min.SetValue(1.0, 1.0);
        m_max.SetValue(0.0, 0.0);
    }
    bool IsEmpty() const { return m_min[0] > m_max[0]; }
    bool HasArea() const { return m_max[0] > m_min[0] && m_max[1] > m_min[1]; }
    double Area() const;
    LcLPos2f GetCenter() const { return LcLPos2f((m_min[0] + m_max[0]) * 0.5, (m_min[1] + m_max[1]) * 0.5); }
    LcLVec2f GetSize() const { return m_max - m_min; }

    bool Contains(const LcLPos2f &p) const;
    bool Intersects(const LcLPos2f &p) const { return Contains(p); }
    bool Contains(const LcLBox2f &b) const;
    bool Intersects(const LcLBox2f &b) const;
    void ExtendBy(const LcLPos2f &p);
    void ExtendBy(const LcLBox2f &b);
    LcLBox2f Union(const LcLBox2f &b) const
    {
        LcLBox2f r(*this);
        r.ExtendBy(b);
        return r;
    }
    // The overlap, or the empty box when the boxes do not intersect.
    LcLBox2f Intersection(const LcLBox2f &b) const;

    void Translate(const LcLVec2f &v)
    {
        m_min += v;
        m_max += v;
    }
    LcLBox2f TranslatedBy(const LcLVec2f &v) const
    {
        LcLBox2f r(*this);
        r.Translate(v);
        return r;
    }
    // The tightest box around the transformed corners; an empty box stays as it is.
    void Transform(const LcLMatrix2f &m);
    void Transform(const LcLAffine2f &a);
    LcLBox2f TransformedBy(const LcLMatrix2f &m) const
    {
        LcLBox2f r(*this);
        r.Transform(m);
        return r;
    }
    LcLBox2f TransformedBy(const LcLAffine2f &a) const
    {
        LcLBox2f r(*this);
        r.Transform(a);
        return r;
    }
    void Rotate(const LcLMatrix2f &m) { Transform(m); }
    LcLBox2f RotatedBy(const LcLMatrix2f &m) const { return TransformedBy(m); }

    // Both corners within Euclidean distance tol.
    bool Equals(const LcLBox2f &b, double tol) const
    {
        return m_min.Equals(b.m_min, tol) && m_max.Equals(b.m_max, tol);
    }
    bool operator==(const LcLBox2f &b) const;
    bool operator!=(const LcLBox2f &b) const { return !(*this == b); }

private:
    LcLPos2f m_min;
    LcLPos2f m_max;
};
