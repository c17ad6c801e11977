// LcLRay3f: a half-line from a start point along a unit direction, the pick
// ray through a pixel.
#pragma once

#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcLRay3f
{
public:
    // Leaves start and direction unset.
    LcLRay3f() = default;
    LcLRay3f(const LcLPos3f &start, const LcLUnitVec3f &direction) : m_start(start), m_direction(direction) {}
    // From start towards through; coincident points give the zero direction.
    LcLRay3f(const LcLPos3f &start, const LcLPos3f &through) { SetValue(start, through); }

    void SetValue(const LcLPos3f &start, const LcLUnitVec3f &direction)
    {
        m_start = start;
        m_direction = direction;
    }
    void SetValue(const LcLPos3f &start, const LcLPos3f &through)
    {
        m_start = start;
        m_direction.SetValue(through - start);
    }

    const LcLPos3f &GetStart() const { return m_start; }
    const LcLUnitVec3f &GetDirection() const { return m_direction; }

    // Directions equal within direction_tolerance (on the cosine), starts
    // within position_tolerance (Euclidean).
    int Equals(const LcLRay3f &r, double direction_tolerance, double position_tolerance) const
    {
        return m_direction.Equals(r.m_direction, direction_tolerance) &&
               m_start.Equals(r.m_start, position_tolerance);
    }
    bool operator==(const LcLRay3f &r) const
    {
        return m_start[0] == r.m_start[0] && m_start[1] == r.m_start[1] && m_start[2] == r.m_start[2] &&
               m_direction[0] == r.m_direction[0] && m_direction[1] == r.m_direction[1] &&
               m_direction[2] == r.m_direction[2];
    }
    bool operator!=(const LcLRay3f &r) const { return !(*this == r); }

    // Reverses the direction; the start stays.
    void Negate() { m_direction.Negate(); }
    LcLRay3f Opposite() const { return LcLRay3f(m_start, -m_direction); }

    void Translate(const LcLVec3f &v) { m_start += v; }
    LcLRay3f TranslatedBy(const LcLVec3f &v) const
    {
        LcLRay3f r(*this);
        r.Translate(v);
        return r;
    }
    // Start and direction multiplied by the matrix; the direction is not
    // renormalised, so a scaling matrix leaves it scaled.
    void Rotate(const LcLMatrix3f &m);
    LcLRay3f RotatedBy(const LcLMatrix3f &m) const
    {
        LcLRay3f r(*this);
        r.Rotate(m);
        return r;
    }
    // Maps the start and start + direction and sets the ray through the two
    // images: the direction is renormalised and follows scaling or projection.
    void Transform(const LcLMatrix3f &m);
    void Transform(const LcLAffine3f &a);
    void Transform(const LcLMatrix4f &m);
    void Transform(const LcLTransform3f &t);
    LcLRay3f TransformedBy(const LcLMatrix3f &m) const
    {
        LcLRay3f r(*this);
        r.Transform(m);
        return r;
    }
    LcLRay3f TransformedBy(const LcLAffine3f &a) const
    {
        LcLRay3f r(*this);
        r.Transform(a);
        return r;
    }
    LcLRay3f TransformedBy(const LcLMatrix4f &m) const
    {
        LcLRay3f r(*this);
        r.Transform(m);
        return r;
    }
    LcLRay3f TransformedBy(const LcLTransform3f &t) const
    {
        LcLRay3f r(*this);
        r.Transform(t);
        return r;
    }

private:
    LcLPos3f m_start;
    LcLUnitVec3f m_direction;
};
