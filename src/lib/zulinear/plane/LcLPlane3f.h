// LcLPlane3f: an oriented plane in model space, kept as a unit normal and a
// distance so that the plane holds the points P with normal·P = distance.
//
// normal·P − distance is the signed distance of P: positive on the side the
// normal points to, which is the inside (the half-space) of the plane. The
// frusta, pick volumes and culling code all rely on that orientation.
//
// Operations that return a value compute it without checks: a zero normal or
// a singular transform gives non-finite numbers. Operations that can detect
// degenerate input return int and 0 for it.
#pragma once

#include "box/LcLBox3f.h"
#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcUXMLStream;

class LcLPlane3f
{
public:
    // Leaves the normal and distance unset.
    LcLPlane3f() = default;
    LcLPlane3f(const LcLUnitVec3f &n, double d) : m_normal(n), m_distance(d) {}
    // The plane with normal n through p.
    LcLPlane3f(const LcLUnitVec3f &n, const LcLPos3f &p) : m_normal(n), m_distance(n.Dot(p.Vec())) {}

    void SetValue(const LcLUnitVec3f &n, double d)
    {
        m_normal = n;
        m_distance = d;
    }
    void SetValue(const LcLUnitVec3f &n, const LcLPos3f &p)
    {
        m_normal = n;
        m_distance = n.Dot(p.Vec());
    }
    // The plane through three points, its normal (p1 − p0) × (p2 − p0)
    // normalised. Returns 0 and leaves the plane as it was when that cross
    // product is exactly zero (coincident or collinear points).
    int SetValue(const LcLPos3f &p0, const LcLPos3f &p1, const LcLPos3f &p2);
    void SetValue(const LcLPlane3f &p) { *this = p; }
    void SetNormal(const LcLUnitVec3f &n) { m_normal = n; }
    void SetDistance(double d) { m_distance = d; }
    // Moves the plane by d along its normal.
    void Offset(double d) { m_distance += d; }

    const LcLUnitVec3f &GetNormal() const { return m_normal; }
    LcLUnitVec3f &EditNormal() { return m_normal; }
    double GetDistance() const { return m_distance; }

    // Signed distance normal·p − distance.
    double DistanceFromPlane(const LcLPos3f &p) const { return m_normal.Dot(p.Vec()) - m_distance; }
    // 1 when p lies on the plane or on the side its normal points to.
    int IsInHalfspace(const LcLPos3f &p) const { return DistanceFromPlane(p) >= 0.0 ? 1 : 0; }
    // Signed distance of the box corner furthest along / against the normal.
    double MaxDistanceFromPlane(const LcLBox3f &box) const;
    double MinDistanceFromPlane(const LcLBox3f &box) const;

    // The same plane facing the other way.
    void Negate()
    {
        m_normal.Negate();
        m_distance = -m_distance;
    }
    LcLPlane3f Opposite() const { return LcLPlane3f(-m_normal, -m_distance); }

    void Translate(const LcLVec3f &v) { m_distance += m_normal.Dot(v); }
    LcLPlane3f TranslatedBy(const LcLVec3f &v) const
    {
        LcLPlane3f r(*this);
        r.Translate(v);
        return r;
    }
    // Rotates the plane's point nearest the origin and its normal (the normal
    // is renormalised, so the matrix need not be a pure rotation).
    void Rotate(const LcLMatrix3f &m) { *this = RotatedBy(m); }
    LcLPlane3f RotatedBy(const LcLMatrix3f &m) const;

    // The plane mapped by the transform (through the inverse transform).
    void Transform(const LcLMatrix3f &m) { *this = TransformedBy(m); }
    void Transform(const LcLAffine3f &a) { *this = TransformedBy(a); }
    void Transform(const LcLMatrix4f &m) { *this = TransformedBy(m); }
    void Transform(const LcLTransform3f &t) { *this = TransformedBy(t); }
    LcLPlane3f TransformedBy(const LcLMatrix3f &m) const { return TransformedByInverse(m.Inverse()); }
    LcLPlane3f TransformedBy(const LcLAffine3f &a) const { return TransformedByInverse(a.Inverse()); }
    LcLPlane3f TransformedBy(const LcLMatrix4f &m) const { return TransformedByInverse(m.Inverse()); }
    LcLPlane3f TransformedBy(const LcLTransform3f &t) const { return TransformedByInverse(t.Inverse()); }
    // The plane mapped by the inverse of the given transform.
    void InverseTransform(const LcLMatrix3f &m) { *this = TransformedByInverse(m); }
    void InverseTransform(const LcLAffine3f &a) { *this = TransformedByInverse(a); }
    void InverseTransform(const LcLMatrix4f &m) { *this = TransformedByInverse(m); }
    void InverseTransform(const LcLTransform3f &t) { *this = TransformedByInverse(t); }
    // The argument is the inverse of the transform that moves the plane; the
    // plane's coefficients are multiplied by it, which saves the inversion
    // when the caller already holds the inverse.
    LcLPlane3f TransformedByInverse(const LcLMatrix3f &m) const;
    LcLPlane3f TransformedByInverse(const LcLAffine3f &a) const;
    LcLPlane3f TransformedByInverse(const LcLMatrix4f &m) const;
    LcLPlane3f TransformedByInverse(const LcLTransform3f &t) const;

    // Normals equal within normal_tolerance (on the cosine) and distances
    // differing by strictly less than distance_tolerance.
    int Equals(const LcLPlane3f &p, double normal_tolerance, double distance_tolerance) const;
    bool operator==(const LcLPlane3f &p) const
    {
        return m_normal[0] == p.m_normal[0] && m_normal[1] == p.m_normal[1] && m_normal[2] == p.m_normal[2] &&
               m_distance == p.m_distance;
    }
    bool operator!=(const LcLPlane3f &p) const { return !(*this == p); }

    // The element "plane": the distance and the normal as a "vec3f" child.
    // The same description writes or reads, as the stream decides.
    void SerialiseXML(LcUXMLStream *stream);
    // Describes the plane passed as data.
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);

    // 1 when p, projected onto the triangle's plane, lies in triangle (a, b, c)
    // or on its boundary; weights (optional) receive the barycentric weights
    // of a, b and c. 0 for a degenerate triangle.
    static int IsPointInTriangle(const LcLPos3f &p, const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c,
                                 LcLVec3f *weights);
    // The same with the triangle's unit normal known.
    static int IsPointInTriangle(const LcLPos3f &p, const LcLUnitVec3f &normal, const LcLPos3f &a,
                                 const LcLPos3f &b, const LcLPos3f &c, LcLVec3f *weights);

private:
    LcLUnitVec3f m_normal;
    double m_distance;
};
