// LcLBox3f: an axis-aligned 3D box in double precision, the bounding volume of
// the scene model, the pick traversals and the geometry hierarchies.
//
// The empty box is stored as min = (1, 1, 1), max = (0, 0, 0); a box is empty
// when min.x > max.x (only x is tested). A default-constructed box is that
// empty box, so a box that nothing has extended never reads as garbage. A box with min = max is a point box,
// not empty. Every test is inclusive. Transforms give the tightest
// axis-aligned box of the transformed corners.
#pragma once

#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcUXMLStream;

class LcLBox3f
{
public:
    // The XML form: a "box3f" element holding a "min" and a "max" element,
    // each holding its corner as a "pos3f" element. Serves writing and reading.
    void SerialiseXML(LcUXMLStream *stream);
    // Describe the box passed as data: the whole box, its min and its max element.
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void minCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void maxCallback(LcUXMLStream *stream, const unsigned short *name, void *data);

    LcLBox3f() : m_min(1.0, 1.0, 1.0), m_max(0.0, 0.0, 0.0) {}
    LcLBox3f(const LcLPos3f &min, const LcLPos3f &max) : m_min(min), m_max(max) {}

    // Stores the corners as given (no reordering).
    void SetValue(const LcLPos3f &min, const LcLPos3f &max)
    {
        m_min = min;
        m_max = max;
    }
    void SetValue(const LcLPos3f &p)
    {
        m_min = p;
        m_max = p;
    }
    void SetValue(const LcLBox3f &b) { *this = b; }
    void SetMin(const LcLPos3f &p) { m_min = p; }
    void SetMax(const LcLPos3f &p) { m_max = p; }
    const LcLPos3f &GetMin() const { return m_min; }
    const LcLPos3f &GetMax() const { return m_max; }
    LcLPos3f &EditMin() { return m_min; }
    LcLPos3f &EditMax() { return m_max; }

    void MakeEmpty()
    {
        m_min.SetValue(1.0, 1.0, 1.0);
        m_max.SetValue(0.0, 0.0, 0.0);
    }
    bool IsEmpty() const { return m_min[0] > m_max[0]; }
    bool HasVolume() const { return m_max[0] > m_min[0] && m_max[1] > m_min[1] && m_max[2] > m_min[2]; }
    bool HasSurfaceArea() const { return SurfaceArea() != 0.0; }
    double Volume() const;
    double SurfaceArea() const;
    LcLPos3f GetCenter() const
    {
        return LcLPos3f((m_min[0] + m_max[0]) * 0.5, (m_min[1] + m_max[1]) * 0.5,
                        (m_min[2] + m_max[2]) * 0.5);
    }
    LcLVec3f GetSize() const { return m_max - m_min; }

    bool Contains(const LcLPos3f &p) const;
    bool Intersects(const LcLPos3f &p) const { return Contains(p); }
    bool Contains(const LcLBox3f &b) const;
    bool Intersects(const LcLBox3f &b) const;
    void ExtendBy(const LcLPos3f &p);
    void ExtendBy(const LcLBox3f &b);
    LcLBox3f Union(const LcLBox3f &b) const
    {
        LcLBox3f r(*this);
        r.ExtendBy(b);
        return r;
    }
    // The overlap, or the empty box when the boxes do not intersect.
    LcLBox3f Intersection(const LcLBox3f &b) const;

    void Translate(const LcLVec3f &v)
    {
        m_min += v;
        m_max += v;
    }
    LcLBox3f TranslatedBy(const LcLVec3f &v) const
    {
        LcLBox3f r(*this);
        r.Translate(v);
        return r;
    }
    // The tightest box around the transformed corners; an empty box stays as it is.
    void Transform(const LcLMatrix3f &m);
    void Transform(const LcLAffine3f &a);
    void Transform(const LcLMatrix4f &m);
    void Transform(const LcLTransform3f &t);
    LcLBox3f TransformedBy(const LcLMatrix3f &m) const
    {
        LcLBox3f r(*this);
        r.Transform(m);
        return r;
    }
    LcLBox3f TransformedBy(const LcLAffine3f &a) const
    {
        LcLBox3f r(*this);
        r.Transform(a);
        return r;
    }
    LcLBox3f TransformedBy(const LcLMatrix4f &m) const
    {
        LcLBox3f r(*this);
        r.Transform(m);
        return r;
    }
    LcLBox3f TransformedBy(const LcLTransform3f &t) const
    {
        LcLBox3f r(*this);
        r.Transform(t);
        return r;
    }
    void Rotate(const LcLMatrix3f &m) { Transform(m); }
    LcLBox3f RotatedBy(const LcLMatrix3f &m) const { return TransformedBy(m); }

    // Both corners within Euclidean distance tol.
    bool Equals(const LcLBox3f &b, double tol) const
    {
        return m_min.Equals(b.m_min, tol) && m_max.Equals(b.m_max, tol);
    }
    bool operator==(const LcLBox3f &b) const;
    bool operator!=(const LcLBox3f &b) const { return !(*this == b); }

private:
    LcLPos3f m_min;
    LcLPos3f m_max;
};
