// LcLRotation3f: a 3D rotation stored as a quaternion (x, y, z, w), with
// (x, y, z) = axis · sin(θ/2) and w = cos(θ/2).
//
// Composition follows the matrix convention of the library: q1 * q2 applies q1
// first, so that M(q1 * q2) = M(q1) · M(q2) for row vectors. Rotations built
// from axes, vectors, products and slerps have unit length; the raw setters
// store what they are given.
#pragma once

#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcUXMLStream;

class LcLRotation3f
{
public:
    // The XML form: a "rotation" element holding a "quaternion" value element
    // with the components "a" (x), "b" (y), "c" (z) and "d" (w). A rotation
    // read from XML is normalised; one that cannot be (all zeros, or not
    // finite) becomes the identity.
    void SerialiseXML(LcUXMLStream *stream);
    // Describes the rotation passed as data (for ChildElement).
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);

    LcLRotation3f() = default;
    LcLRotation3f(double x, double y, double z, double w) : m_q{x, y, z, w} {}
    explicit LcLRotation3f(const double *q) : m_q{q[0], q[1], q[2], q[3]} {}
    LcLRotation3f(const LcLUnitVec3f &axis, double angle) { SetValue(axis, angle); }
    LcLRotation3f(const LcLUnitVec3f &from, const LcLUnitVec3f &to) { SetValue(from, to); }
    LcLRotation3f(const LcLUnitVec3f &axis, const LcLUnitVec3f &from, const LcLUnitVec3f &to)
    {
        SetValue(axis, from, to);
    }

    void SetValue(double x, double y, double z, double w)
    {
        m_q[0] = x;
        m_q[1] = y;
        m_q[2] = z;
        m_q[3] = w;
    }
    void SetValue(const double *q) { SetValue(q[0], q[1], q[2], q[3]); }
    // The axis is taken as unit length.
    void SetValue(const LcLUnitVec3f &axis, double angle);
    // The shortest rotation taking from to to; opposite directions give a
    // half turn about an axis normal to from.
    void SetValue(const LcLUnitVec3f &from, const LcLUnitVec3f &to);
    // The rotation about axis taking from to to, both seen in the plane
    // normal to the axis.
    void SetValue(const LcLUnitVec3f &axis, const LcLUnitVec3f &from, const LcLUnitVec3f &to);

    // Returns the angle in [0, 2π] and writes the axis; (0, 0, 1) and 0 when
    // the vector part is shorter than resop.
    double GetValue(LcLUnitVec3f *axis) const;
    const double *GetValue() const { return m_q; }
    double *EditValue() { return m_q; }
    double operator[](int i) const { return m_q[i]; }

    // This first, then r; normalised.
    LcLRotation3f operator*(const LcLRotation3f &r) const;
    LcLRotation3f &operator*=(const LcLRotation3f &r) { return *this = *this * r; }
    // The conjugate; the exact inverse only for unit quaternions.
    LcLRotation3f Inverse() const { return LcLRotation3f(-m_q[0], -m_q[1], -m_q[2], m_q[3]); }
    void Invert()
    {
        m_q[0] = -m_q[0];
        m_q[1] = -m_q[1];
        m_q[2] = -m_q[2];
    }
    // Exactly (0, 0, 0, 1): (0, 0, 0, −1), the same rotation, is not identity.
    bool IsIdentity() const { return m_q[0] == 0.0 && m_q[1] == 0.0 && m_q[2] == 0.0 && m_q[3] == 1.0; }
    void MakeIdentity() { SetValue(0.0, 0.0, 0.0, 1.0); }
    bool operator==(const LcLRotation3f &r) const
    {
        return m_q[0] == r.m_q[0] && m_q[1] == r.m_q[1] && m_q[2] == r.m_q[2] && m_q[3] == r.m_q[3];
    }
    bool operator!=(const LcLRotation3f &r) const { return !(*this == r); }
    // Every component within tol.
    bool EqualsAbs(const LcLRotation3f &r, double tol) const;
    // Four-component dot product above 1 − tol (q and −q are not equal).
    bool EqualsNor(const LcLRotation3f &r, double tol) const;
    double Length2() const { return m_q[0] * m_q[0] + m_q[1] * m_q[1] + m_q[2] * m_q[2] + m_q[3] * m_q[3]; }
    // No guard for the zero quaternion.
    void Normalize();
    // Spherical interpolation along the shorter arc from this (t = 0) to r (t = 1).
    LcLRotation3f Slerp(const LcLRotation3f &r, double t) const;

    // v rotated by r: v · M(r).
    static LcLVec3f MultVecRot(const LcLVec3f &v, const LcLRotation3f &r);
    // M(r) · v with v as a column: v rotated by the inverse of r.
    static LcLVec3f MultRotVec(const LcLRotation3f &r, const LcLVec3f &v);

private:
    double m_q[4];
};
