// The family of small vector value types: storage bases, free vectors,
// positions, unit vectors and homogeneous vectors in 2D and 3D.
//
// They live in one header because each type offers views and conversions to
// its siblings (a vector is a position on the same storage and back, a unit
// vector is a const vector). Include the header named after the class you
// use (vector/LcLVec3f.h, vector/LcLPos3f.h, ...), not this one.
//
// Every component is a double. The types are plain values: no virtual
// functions, no heap memory; default construction leaves the components unset
// so that arrays of them cost nothing to create. Index arguments are not
// range-checked.
#pragma once

#include <cmath>

#include "vector/LcLVec.h"

// Provides double-based tuples and the arithmetic between them. A base class holds the component
// array and keeps its writers protected; free vectors, positions and homogeneous points republish
// those writers, while the unit types replace the ordinary setters with normalising ones. Angle
// and direction tests on free vectors build temporary unit vectors, then end in
// LcLVecDetail::UnitAngle or a comparison of cosines. Views between siblings are references to the
// same components, so a write through one shows in the other. Homogeneous points yield a position
// by dividing by their last component.
class LcUXMLStream;

// ---------------------------------------------------------------------------
// Storage bases
// ---------------------------------------------------------------------------

class LcLBaseVec2f
{
public:
    // Reading is public, but the writers further down are protected, so each derived type decides
    // which of them callers may use. Valid indices are 0 and 1.
    double Get(int i) const { return m_v[i]; }
    const double &operator[](int i) const { return m_v[i]; }
    const double *GetValue() const { return m_v; }

protected:
    // Binds the components to the values "x", "y" of the open element.
    void SerialiseContentsXML(LcUXMLStream *stream);
    LcLBaseVec2f() = default;
    LcLBaseVec2f(double x, double y) : m_v{x, y} {}
    // Explicit, so a double pointer doesn't turn into a vector unnoticed. The pointer isn't tested
    // and must lead to at least two readable doubles.
    explicit LcLBaseVec2f(const double *v) : m_v{v[0], v[1]} {}
    void SetValue(double x, double y)
    {
        m_v[0] = x;
        m_v[1] = y;
    }
    void SetValue(const double *v)
    {
        m_v[0] = v[0];
        m_v[1] = v[1];
    }
    void Set(int i, double v) { m_v[i] = v; }
    double &operator[](int i) { return m_v[i]; }
    double *GetValue() { return m_v; }

    // This array is the whole state of the derived 2D types. The Vec() and Pos() views depend on
    // that identical layout, so a field added to one sibling alone would break them.
    double m_v[2];
};

class LcLBaseVec3f
{
public:
    double Get(int i) const { return m_v[i]; }
    const double &operator[](int i) const { return m_v[i]; }
    const double *GetValue() const { return m_v; }

protected:
    // Binds the components to the values "x", "y" (and "z") of the open element.
    void SerialiseContentsXML(LcUXMLStream *stream);
    LcLBaseVec3f() = default;
    LcLBaseVec3f(double x, double y, double z) : m_v{x, y, z} {}
    explicit LcLBaseVec3f(const double *v) : m_v{v[0], v[1], v[2]} {}
    void SetValue(double x, double y, double z)
    {
        m_v[0] = x;
        m_v[1] = y;
        m_v[2] = z;
    }
    void SetValue(const double *v)
    {
        m_v[0] = v[0];
        m_v[1] = v[1];
        m_v[2] = v[2];
    }
    void Set(int i, double v) { m_v[i] = v; }
    double &operator[](int i) { return m_v[i]; }
    double *GetValue() { return m_v; }

    // Index 2 is z for the 3D types but w for LcLHVec2f, which uses the same base.
    double m_v[3];
};

class LcLBaseVec4f
{
public:
    double Get(int i) const { return m_v[i]; }
    const double &operator[](int i) const { return m_v[i]; }
    const double *GetValue() const { return m_v; }

protected:
    LcLBaseVec4f() = default;
    LcLBaseVec4f(double x, double y, double z, double w) : m_v{x, y, z, w} {}
    explicit LcLBaseVec4f(const double *v) : m_v{v[0], v[1], v[2], v[3]} {}
    void SetValue(double x, double y, double z, double w)
    {
        m_v[0] = x;
        m_v[1] = y;
        m_v[2] = z;
        m_v[3] = w;
    }
    // Forwards to the four-value overload, so the source values are copied before the first
    // component is overwritten.
    void SetValue(const double *v) { SetValue(v[0], v[1], v[2], v[3]); }
    void Set(int i, double v) { m_v[i] = v; }
    double &operator[](int i) { return m_v[i]; }
    double *GetValue() { return m_v; }

    double m_v[4];
};

// Declared ahead because LcLVec2f and LcLVec3f name their position types before those are defined.
// The bodies of Pos(), Angle() and DirEquals() follow once the types they use are complete.
class LcLVec2f;
class LcLPos2f;
class LcLUnitVec2f;
class LcLVec3f;
class LcLPos3f;
class LcLUnitVec3f;

namespace LcLVecDetail
{
// Angle between two unit directions given their dot product and the length
// of their cross product: acos is ill-conditioned near 0 and π, so there the
// angle comes from asin of the cross product instead.
inline double UnitAngle(double d, double crossLen)
{
    // The limits are the cosines of 135° and 45°. Staying between them also keeps the argument
    // away from ±1, where a rounding error could push it out of range and make acos return NaN. A
    // zero vector gives d = 0 and so an angle of π/2, about 1.5708.
    if (d > -0.70710678118655 && d < 0.70710678118655)
        return std::acos(d);
    // Below 45° the cross length is the sine of the angle itself: d = 0.8 with crossLen = 0.6
    // gives asin(0.6), about 0.6435.
    if (d >= 0.0)
        return std::asin(crossLen);
    // Beyond 135° the sine is that of the supplementary angle, so it is taken from π: d = -0.8
    // with crossLen = 0.6 gives 3.1416 - 0.6435, about 2.4981.
    return 3.141592653589793 - std::asin(crossLen);
}
} // namespace LcLVecDetail

// ---------------------------------------------------------------------------
// 2D
// ---------------------------------------------------------------------------

// A free 2D vector.
class LcLVec2f : public LcLBaseVec2f
{
public:
    // The XML form, for writing and reading alike; elementCallback describes
    // the vector passed as data (for ChildElement).
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    // "LcLVec2f v;" leaves the components unset, whereas "LcLVec2f v{};" zeroes them, because the
    // constructor is defaulted and not user-provided.
    LcLVec2f() = default;
    LcLVec2f(double x, double y) : LcLBaseVec2f(x, y) {}
    explicit LcLVec2f(const double *v) : LcLBaseVec2f(v) {}

    using LcLBaseVec2f::GetValue;
    using LcLBaseVec2f::Set;
    using LcLBaseVec2f::SetValue;
    using LcLBaseVec2f::operator[];
    double *EditValue() { return m_v; }

    LcLPos2f &Pos();
    const LcLPos2f &Pos() const;

    double Length() const { return std::sqrt(Length2()); }
    double Length2() const { return m_v[0] * m_v[0] + m_v[1] * m_v[1]; }
    // Returns the length from before the division: (3, 4) becomes (0.6, 0.8) and 5 is returned.
    // With length 0 the vector stays as it was, so a caller that needs a direction must check the
    // result. Squares can underflow: (1e-170, 0) has a computed length of 0 and is left unchanged
    // too.
    double Normalize()
    {
        double len = Length();
        if (len != 0.0) {
            m_v[0] /= len;
            m_v[1] /= len;
        }
        return len;
    }
    double Dot(const LcLVec2f &v) const { return m_v[0] * v.m_v[0] + m_v[1] * v.m_v[1]; }
    // The signed z component of the 3D cross product, equal to twice the signed area of the
    // triangle spanned. (1, 0) with (0, 1) gives 1, the swapped order gives -1, and parallel
    // vectors give 0.
    double Cross(const LcLVec2f &v) const { return m_v[0] * v.m_v[1] - m_v[1] * v.m_v[0]; }
    inline double Angle(const LcLVec2f &v) const;
    inline double AngleWithRef(const LcLVec2f &v, const LcLVec2f &ref) const;
    // Compares component by component, so the accepted region is a square of half-width tol, not a
    // circle as in LcLPos2f::Equals.
    bool Equals(const LcLVec2f &v, double tol) const
    {
        return std::fabs(m_v[0] - v.m_v[0]) <= tol && std::fabs(m_v[1] - v.m_v[1]) <= tol;
    }
    inline bool DirEquals(const LcLVec2f &v, double tol) const;
    // Exact test without a tolerance: 1e-300 is not zero, while the -0.0 that Negate can produce
    // still counts as zero.
    bool IsZero() const { return m_v[0] == 0.0 && m_v[1] == 0.0; }
    void MakeZero() { m_v[0] = m_v[1] = 0.0; }
    void Negate()
    {
        m_v[0] = -m_v[0];
        m_v[1] = -m_v[1];
    }
    LcLVec2f operator-() const { return LcLVec2f(-m_v[0], -m_v[1]); }
    // Takes the reciprocal of the components, (2, 4) becoming (0.5, 0.25); reversing the direction
    // is the job of Negate. A zero component becomes infinite in IEEE arithmetic.
    void Invert()
    {
        m_v[0] = 1.0 / m_v[0];
        m_v[1] = 1.0 / m_v[1];
    }
    LcLVec2f Inverse() const { return LcLVec2f(1.0 / m_v[0], 1.0 / m_v[1]); }

    LcLVec2f &operator+=(const LcLVec2f &v)
    {
        m_v[0] += v.m_v[0];
        m_v[1] += v.m_v[1];
        return *this;
    }
    LcLVec2f &operator-=(const LcLVec2f &v)
    {
        m_v[0] -= v.m_v[0];
        m_v[1] -= v.m_v[1];
        return *this;
    }
    // Multiplies matching components, (2, 3) by (4, 5) giving (8, 15); for the scalar product use
    // Dot.
    LcLVec2f &operator*=(const LcLVec2f &v)
    {
        m_v[0] *= v.m_v[0];
        m_v[1] *= v.m_v[1];
        return *this;
    }
    LcLVec2f &operator/=(const LcLVec2f &v)
    {
        m_v[0] /= v.m_v[0];
        m_v[1] /= v.m_v[1];
        return *this;
    }
    // Shifts both components by d, which in general changes the direction as well as the length.
    LcLVec2f &operator+=(double d)
    {
        m_v[0] += d;
        m_v[1] += d;
        return *this;
    }
    LcLVec2f &operator-=(double d)
    {
        m_v[0] -= d;
        m_v[1] -= d;
        return *this;
    }
    LcLVec2f &operator*=(double d)
    {
        m_v[0] *= d;
        m_v[1] *= d;
        return *this;
    }
    // d is taken by value, so "v /= v[0]" works: (2, 4) becomes (1, 2). With a reference, the
    // second division would use the component already changed.
    LcLVec2f &operator/=(double d)
    {
        m_v[0] /= d;
        m_v[1] /= d;
        return *this;
    }
};

// A 2D position (point).
class LcLPos2f : public LcLBaseVec2f
{
public:
    // The XML form, for writing and reading alike; elementCallback describes
    // the vector passed as data (for ChildElement).
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    LcLPos2f() = default;
    LcLPos2f(double x, double y) : LcLBaseVec2f(x, y) {}
    explicit LcLPos2f(const double *v) : LcLBaseVec2f(v) {}

    using LcLBaseVec2f::GetValue;
    using LcLBaseVec2f::Set;
    using LcLBaseVec2f::SetValue;
    using LcLBaseVec2f::operator[];
    double *EditValue() { return m_v; }

    // Views the position as the vector from the origin to it, without copying; changes made
    // through the result move the position.
    LcLVec2f &Vec() { return reinterpret_cast<LcLVec2f &>(*this); }
    const LcLVec2f &Vec() const { return reinterpret_cast<const LcLVec2f &>(*this); }

    LcLPos2f &operator+=(const LcLVec2f &v)
    {
        m_v[0] += v[0];
        m_v[1] += v[1];
        return *this;
    }
    LcLPos2f &operator-=(const LcLVec2f &v)
    {
        m_v[0] -= v[0];
        m_v[1] -= v[1];
        return *this;
    }
    // Measured from the origin. For the distance between two points, subtract them and take
    // Length() of the resulting vector.
    double Distance() const { return std::sqrt(Distance2()); }
    double Distance2() const { return m_v[0] * m_v[0] + m_v[1] * m_v[1]; }
    bool IsOrigin() const { return m_v[0] == 0.0 && m_v[1] == 0.0; }
    void MakeOrigin() { m_v[0] = m_v[1] = 0.0; }
    // Euclidean distance within tol.
    bool Equals(const LcLPos2f &p, double tol) const
    {
        // Comparing squares avoids a square root. The test is stricter than the component test of
        // LcLVec2f: points differing by (0.8, 0.8) with tol 1 give 1.28 > 1 and are unequal here,
        // though the same values match as vectors.
        double dx = m_v[0] - p.m_v[0], dy = m_v[1] - p.m_v[1];
        return dx * dx + dy * dy <= tol * tol;
    }
};

// Refers to this vector's own components, so the reference must not outlive the vector.
inline LcLPos2f &LcLVec2f::Pos()
{
    return reinterpret_cast<LcLPos2f &>(*this);
}
inline const LcLPos2f &LcLVec2f::Pos() const
{
    return reinterpret_cast<const LcLPos2f &>(*this);
}

// A 2D direction: unit length, or (0, 0) when made from a zero vector.
class LcLUnitVec2f : public LcLBaseVec2f
{
public:
    // The XML form, for writing and reading alike; elementCallback describes
    // the vector passed as data (for ChildElement).
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    // Leaves the components unset, so the object isn't a direction until a setter has run.
    LcLUnitVec2f() = default;
    LcLUnitVec2f(double x, double y) { SetAndNormalize(x, y); }
    explicit LcLUnitVec2f(const double *v) { SetAndNormalize(v); }
    // Explicit, so a free vector passed where a unit vector is expected is not normalised
    // silently; the caller has to ask for it.
    explicit LcLUnitVec2f(const LcLVec2f &v) { SetAndNormalize(v[0], v[1]); }

    // Read-only access: the unit length can only be broken through
    // SetUnitValue and EditUnitValue.
    const double *GetValue() const { return m_v; }
    // Redeclared here, like GetValue, to hide the protected non-const overload of the base.
    // Without this, overload resolution on a non-const unit vector would pick that overload and
    // the access would fail to compile.
    const double &operator[](int i) const { return m_v[i]; }

    // Lets a unit vector go wherever a const LcLVec2f & is wanted, such as the argument of Dot,
    // without a copy. The reference is const, so this route can't change the length.
    operator const LcLVec2f &() const { return Vec(); }
    const LcLVec2f &Vec() const { return reinterpret_cast<const LcLVec2f &>(*this); }

    void SetValue(double x, double y) { SetAndNormalize(x, y); }
    void SetValue(const double *v) { SetAndNormalize(v); }
    void SetValue(const LcLVec2f &v) { SetAndNormalize(v[0], v[1]); }

    // Stores the components divided by their length and returns that length;
    // a length of exactly 0 stores the zero vector and returns 0.
    double SetAndNormalize(double x, double y)
    {
        // x and y are copies, which lets Normalize pass the stored components themselves: both
        // divisions use the old values.
        double len = std::sqrt(x * x + y * y);
        if (len != 0.0) {
            m_v[0] = x / len;
            m_v[1] = y / len;
        } else {
            // The zeros must be stored explicitly, because the constructors arrive here with the
            // components still unset.
            m_v[0] = m_v[1] = 0.0;
        }
        return len;
    }
    double SetAndNormalize(const double *v) { return SetAndNormalize(v[0], v[1]); }
    // The caller guarantees unit length.
    void SetUnitValue(double x, double y)
    {
        m_v[0] = x;
        m_v[1] = y;
    }
    void SetUnitValue(const LcLVec2f &v)
    {
        m_v[0] = v[0];
        m_v[1] = v[1];
    }
    double *EditUnitValue() { return m_v; }
    // Restores unit length after EditUnitValue or SerialiseXML has stored components of another
    // length, and returns the length found.
    double Normalize() { return SetAndNormalize(m_v[0], m_v[1]); }

    void Negate()
    {
        m_v[0] = -m_v[0];
        m_v[1] = -m_v[1];
    }
    // Goes through SetUnitValue because a sign change keeps the length; normalising again could
    // add rounding errors.
    LcLUnitVec2f operator-() const
    {
        LcLUnitVec2f u;
        u.SetUnitValue(-m_v[0], -m_v[1]);
        return u;
    }
    double Dot(const LcLVec2f &v) const { return m_v[0] * v[0] + m_v[1] * v[1]; }
    double Cross(const LcLVec2f &v) const { return m_v[0] * v[1] - m_v[1] * v[0]; }
    // UnitAngle expects a length, so the sign of the 2D cross product is dropped. The result lies
    // between 0 and π whichever way u is turned.
    double Angle(const LcLUnitVec2f &u) const { return LcLVecDetail::UnitAngle(Dot(u), std::fabs(Cross(u))); }
    // Negative when u lies against ref (u · ref < 0).
    double AngleWithRef(const LcLUnitVec2f &u, const LcLUnitVec2f &ref) const
    {
        // For this = (1, 0), u = (0, -1) and ref = (0, 1) the angle is π/2 and u · ref is -1, so
        // the result is -π/2. When u is perpendicular to ref the angle stays positive.
        double a = Angle(u);
        return u.Dot(ref) < 0.0 ? -a : a;
    }
    // The tolerance is on the cosine: 1 − u·this ≤ tol.
    bool Equals(const LcLUnitVec2f &u, double tol) const { return 1.0 - Dot(u) <= tol; }
    // v need not have unit length, but a zero v gives a dot product of 0 and so matches nothing
    // while tol is below 1.
    bool DirEquals(const LcLVec2f &v, double tol) const { return Equals(LcLUnitVec2f(v), tol); }
    bool IsZero() const { return m_v[0] == 0.0 && m_v[1] == 0.0; }
};

// Normalises copies of both vectors, so the operands stay unchanged and their lengths don't
// matter. If either is zero the result is π/2.
inline double LcLVec2f::Angle(const LcLVec2f &v) const
{
    return LcLUnitVec2f(*this).Angle(LcLUnitVec2f(v));
}

// ref is normalised too, although only the sign of its dot product with v counts.
inline double LcLVec2f::AngleWithRef(const LcLVec2f &v, const LcLVec2f &ref) const
{
    return LcLUnitVec2f(*this).AngleWithRef(LcLUnitVec2f(v), LcLUnitVec2f(ref));
}

// tol bounds 1 - cos of the angle, which for small angles is about half the angle squared: a tol
// of 1e-10 accepts directions up to about 1.4e-5 radians apart. Opposite directions give 2.
inline bool LcLVec2f::DirEquals(const LcLVec2f &v, double tol) const
{
    return LcLUnitVec2f(*this).Equals(LcLUnitVec2f(v), tol);
}

// A homogeneous 2D point (x, y, w).
class LcLHVec2f : public LcLBaseVec3f
{
public:
    LcLHVec2f() = default;
    // The third argument is the weight w, stored at index 2; x and y are taken as already
    // multiplied by it.
    LcLHVec2f(double x, double y, double w) : LcLBaseVec3f(x, y, w) {}
    explicit LcLHVec2f(const double *v) : LcLBaseVec3f(v) {}

    using LcLBaseVec3f::GetValue;
    using LcLBaseVec3f::Set;
    using LcLBaseVec3f::SetValue;
    using LcLBaseVec3f::operator[];
    double *EditValue() { return m_v; }

    // Adds the weights along with the coordinates, so the result's position is a weighted mean:
    // (2, 4, 2) + (3, 3, 1) = (5, 7, 3), where points (1, 2) and (3, 3) combine to about (1.667,
    // 2.333).
    LcLHVec2f &operator+=(const LcLHVec2f &h)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] += h.m_v[i];
        return *this;
    }
    LcLHVec2f &operator-=(const LcLHVec2f &h)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] -= h.m_v[i];
        return *this;
    }
    LcLHVec2f &operator*=(const LcLHVec2f &h)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] *= h.m_v[i];
        return *this;
    }
    LcLHVec2f &operator/=(const LcLHVec2f &h)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] /= h.m_v[i];
        return *this;
    }
    LcLHVec2f &operator+=(double d)
    {
        for (double &c : m_v)
            c += d;
        return *this;
    }
    LcLHVec2f &operator-=(double d)
    {
        for (double &c : m_v)
            c -= d;
        return *this;
    }
    // Scales w as well, so a nonzero d leaves the position unchanged: (2, 4, 2) times 3 is (6, 12,
    // 6), and both stand for (1, 2).
    LcLHVec2f &operator*=(double d)
    {
        for (double &c : m_v)
            c *= d;
        return *this;
    }
    LcLHVec2f &operator/=(double d)
    {
        for (double &c : m_v)
            c /= d;
        return *this;
    }
    LcLHVec2f operator-() const { return LcLHVec2f(-m_v[0], -m_v[1], -m_v[2]); }
    bool Equals(const LcLHVec2f &h, double tol) const
    {
        // Written as a negated "<=" so that a NaN difference counts as unequal; a plain ">" would
        // let it pass. Raw components are compared, so (1, 2, 1) and (2, 4, 2) differ at tol 0.5
        // although they stand for the same point.
        for (int i = 0; i < 3; ++i)
            if (!(std::fabs(m_v[i] - h.m_v[i]) <= tol))
                return false;
        return true;
    }
    bool IsZero() const { return m_v[0] == 0.0 && m_v[1] == 0.0 && m_v[2] == 0.0; }
    // No guard for w = 0.
    LcLPos2f Pos() const { return LcLPos2f(m_v[0] / m_v[2], m_v[1] / m_v[2]); }
    // Multiplies by w so that Pos() gives p back: (2, 3) with w = 2 is stored as (4, 6, 2). With w
    // = 0 the position is lost, since finite coordinates become zero.
    void SetFromPoint(const LcLPos2f &p, double w) { SetValue(p[0] * w, p[1] * w, w); }
};

// Moving a point by a vector gives a point, while the difference of two points below gives a
// vector. There is no overload for adding two points.
inline LcLPos2f operator+(const LcLPos2f &p, const LcLVec2f &v)
{
    return LcLPos2f(p[0] + v[0], p[1] + v[1]);
}
inline LcLPos2f operator-(const LcLPos2f &p, const LcLVec2f &v)
{
    return LcLPos2f(p[0] - v[0], p[1] - v[1]);
}
inline LcLVec2f operator-(const LcLPos2f &a, const LcLPos2f &b)
{
    return LcLVec2f(a[0] - b[0], a[1] - b[1]);
}
inline LcLVec2f operator+(const LcLVec2f &a, const LcLVec2f &b)
{
    return LcLVec2f(a[0] + b[0], a[1] + b[1]);
}
inline LcLVec2f operator-(const LcLVec2f &a, const LcLVec2f &b)
{
    return LcLVec2f(a[0] - b[0], a[1] - b[1]);
}
// Also accepts a unit vector through its conversion; the result is a free vector, since scaling
// generally ends the unit length.
inline LcLVec2f operator*(double d, const LcLVec2f &v)
{
    return LcLVec2f(d * v[0], d * v[1]);
}
inline LcLVec2f operator*(const LcLVec2f &v, double d)
{
    return LcLVec2f(v[0] * d, v[1] * d);
}

// ---------------------------------------------------------------------------
// 3D
// ---------------------------------------------------------------------------

// A free 3D vector.
class LcLVec3f : public LcLBaseVec3f
{
public:
    // The XML form, for writing and reading alike; elementCallback describes
    // the vector passed as data (for ChildElement).
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    LcLVec3f() = default;
    LcLVec3f(double x, double y, double z) : LcLBaseVec3f(x, y, z) {}
    explicit LcLVec3f(const double *v) : LcLBaseVec3f(v) {}

    using LcLBaseVec3f::GetValue;
    using LcLBaseVec3f::Set;
    using LcLBaseVec3f::SetValue;
    using LcLBaseVec3f::operator[];
    double *EditValue() { return m_v; }

    LcLPos3f &Pos();
    const LcLPos3f &Pos() const;

    double Length() const { return std::sqrt(Length2()); }
    double Length2() const { return m_v[0] * m_v[0] + m_v[1] * m_v[1] + m_v[2] * m_v[2]; }
    // (2, 3, 6) becomes (2/7, 3/7, 6/7) and 7 is returned. As in 2D, a computed length of 0 leaves
    // the components untouched.
    double Normalize()
    {
        double len = Length();
        if (len != 0.0) {
            m_v[0] /= len;
            m_v[1] /= len;
            m_v[2] /= len;
        }
        return len;
    }
    double Dot(const LcLVec3f &v) const { return m_v[0] * v.m_v[0] + m_v[1] * v.m_v[1] + m_v[2] * v.m_v[2]; }
    // Perpendicular to both operands by the right-hand rule: (1, 0, 0) with (0, 1, 0) gives (0, 0,
    // 1). Swapping the operands reverses the result, and parallel operands give the zero vector.
    LcLVec3f Cross(const LcLVec3f &v) const
    {
        return LcLVec3f(m_v[1] * v.m_v[2] - m_v[2] * v.m_v[1], m_v[2] * v.m_v[0] - m_v[0] * v.m_v[2],
                        m_v[0] * v.m_v[1] - m_v[1] * v.m_v[0]);
    }
    inline double Angle(const LcLVec3f &v) const;
    inline double AngleWithRef(const LcLVec3f &v, const LcLVec3f &ref) const;
    // The accepted region is a cube of half-width tol; LcLPos3f::Equals uses a sphere.
    bool Equals(const LcLVec3f &v, double tol) const
    {
        return std::fabs(m_v[0] - v.m_v[0]) <= tol && std::fabs(m_v[1] - v.m_v[1]) <= tol &&
               std::fabs(m_v[2] - v.m_v[2]) <= tol;
    }
    inline bool DirEquals(const LcLVec3f &v, double tol) const;
    bool IsZero() const { return m_v[0] == 0.0 && m_v[1] == 0.0 && m_v[2] == 0.0; }
    void MakeZero() { m_v[0] = m_v[1] = m_v[2] = 0.0; }
    void Negate()
    {
        m_v[0] = -m_v[0];
        m_v[1] = -m_v[1];
        m_v[2] = -m_v[2];
    }
    LcLVec3f operator-() const { return LcLVec3f(-m_v[0], -m_v[1], -m_v[2]); }
    void Invert()
    {
        m_v[0] = 1.0 / m_v[0];
        m_v[1] = 1.0 / m_v[1];
        m_v[2] = 1.0 / m_v[2];
    }
    LcLVec3f Inverse() const { return LcLVec3f(1.0 / m_v[0], 1.0 / m_v[1], 1.0 / m_v[2]); }

    LcLVec3f &operator+=(const LcLVec3f &v)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] += v.m_v[i];
        return *this;
    }
    LcLVec3f &operator-=(const LcLVec3f &v)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] -= v.m_v[i];
        return *this;
    }
    LcLVec3f &operator*=(const LcLVec3f &v)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] *= v.m_v[i];
        return *this;
    }
    LcLVec3f &operator/=(const LcLVec3f &v)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] /= v.m_v[i];
        return *this;
    }
    LcLVec3f &operator+=(double d)
    {
        for (double &c : m_v)
            c += d;
        return *this;
    }
    LcLVec3f &operator-=(double d)
    {
        for (double &c : m_v)
            c -= d;
        return *this;
    }
    LcLVec3f &operator*=(double d)
    {
        for (double &c : m_v)
            c *= d;
        return *this;
    }
    // As in 2D, d is a copy, so dividing a vector by one of its own components uses the original
    // value throughout.
    LcLVec3f &operator/=(double d)
    {
        for (double &c : m_v)
            c /= d;
        return *this;
    }
};

// A 3D position (point).
class LcLPos3f : public LcLBaseVec3f
{
public:
    // The XML form, for writing and reading alike; elementCallback describes
    // the vector passed as data (for ChildElement).
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    LcLPos3f() = default;
    LcLPos3f(double x, double y, double z) : LcLBaseVec3f(x, y, z) {}
    explicit LcLPos3f(const double *v) : LcLBaseVec3f(v) {}

    using LcLBaseVec3f::GetValue;
    using LcLBaseVec3f::Set;
    using LcLBaseVec3f::SetValue;
    using LcLBaseVec3f::operator[];
    double *EditValue() { return m_v; }

    // Gives access to the vector operations, such as Dot and Cross, on the position's own
    // components.
    LcLVec3f &Vec() { return reinterpret_cast<LcLVec3f &>(*this); }
    const LcLVec3f &Vec() const { return reinterpret_cast<const LcLVec3f &>(*this); }

    LcLPos3f &operator+=(const LcLVec3f &v)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] += v[i];
        return *this;
    }
    LcLPos3f &operator-=(const LcLVec3f &v)
    {
        for (int i = 0; i < 3; ++i)
            m_v[i] -= v[i];
        return *this;
    }
    double Distance() const { return std::sqrt(Distance2()); }
    double Distance2() const { return m_v[0] * m_v[0] + m_v[1] * m_v[1] + m_v[2] * m_v[2]; }
    bool IsOrigin() const { return m_v[0] == 0.0 && m_v[1] == 0.0 && m_v[2] == 0.0; }
    void MakeOrigin() { m_v[0] = m_v[1] = m_v[2] = 0.0; }
    // Euclidean distance within tol (tested as squared distance ≤ tol²).
    bool Equals(const LcLPos3f &p, double tol) const
    {
        // Differences of (0.6, 0.6, 0.6) with tol 1 sum to 1.08 and fail here, though
        // LcLVec3f::Equals accepts them.
        double dx = m_v[0] - p.m_v[0], dy = m_v[1] - p.m_v[1], dz = m_v[2] - p.m_v[2];
        return dx * dx + dy * dy + dz * dz <= tol * tol;
    }
};

inline LcLPos3f &LcLVec3f::Pos()
{
    return reinterpret_cast<LcLPos3f &>(*this);
}
inline const LcLPos3f &LcLVec3f::Pos() const
{
    return reinterpret_cast<const LcLPos3f &>(*this);
}

// A 3D direction: unit length, or (0, 0, 0) when made from a zero vector.
// Single components cannot be changed; SetUnitValue and EditUnitValue store
// without normalising and their callers guarantee unit length.
class LcLUnitVec3f : public LcLBaseVec3f
{
public:
    // The XML form, for writing and reading alike; elementCallback describes
    // the vector passed as data (for ChildElement).
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    LcLUnitVec3f() = default;
    LcLUnitVec3f(double x, double y, double z) { SetAndNormalize(x, y, z); }
    explicit LcLUnitVec3f(const double *v) { SetAndNormalize(v); }
    explicit LcLUnitVec3f(const LcLVec3f &v) { SetAndNormalize(v[0], v[1], v[2]); }

    // Read-only access: the unit length can only be broken through
    // SetUnitValue and EditUnitValue.
    const double *GetValue() const { return m_v; }
    const double &operator[](int i) const { return m_v[i]; }

    // Allows unit vectors in the free-vector operators and in Cross and Dot. Methods found only on
    // LcLVec3f, such as Length, need an explicit Vec().
    operator const LcLVec3f &() const { return Vec(); }
    const LcLVec3f &Vec() const { return reinterpret_cast<const LcLVec3f &>(*this); }

    void SetValue(double x, double y, double z) { SetAndNormalize(x, y, z); }
    void SetValue(const double *v) { SetAndNormalize(v); }
    void SetValue(const LcLVec3f &v) { SetAndNormalize(v[0], v[1], v[2]); }

    // Stores the components divided by their length and returns that length;
    // a length of exactly 0 stores the zero vector and returns 0.
    double SetAndNormalize(double x, double y, double z)
    {
        // The length is computed before anything is stored, and the parameters are copies, so
        // passing this object's own components is fine.
        double len = std::sqrt(x * x + y * y + z * z);
        if (len != 0.0) {
            m_v[0] = x / len;
            m_v[1] = y / len;
            m_v[2] = z / len;
        } else {
            m_v[0] = m_v[1] = m_v[2] = 0.0;
        }
        return len;
    }
    double SetAndNormalize(const double *v) { return SetAndNormalize(v[0], v[1], v[2]); }
    // The base qualifier matters: a plain SetValue would find this class's own version and
    // normalise.
    void SetUnitValue(double x, double y, double z) { LcLBaseVec3f::SetValue(x, y, z); }
    void SetUnitValue(const LcLVec3f &v) { LcLBaseVec3f::SetValue(v[0], v[1], v[2]); }
    double *EditUnitValue() { return m_v; }
    double Normalize() { return SetAndNormalize(m_v[0], m_v[1], m_v[2]); }

    void Negate()
    {
        m_v[0] = -m_v[0];
        m_v[1] = -m_v[1];
        m_v[2] = -m_v[2];
    }
    LcLUnitVec3f operator-() const
    {
        LcLUnitVec3f u;
        u.SetUnitValue(-m_v[0], -m_v[1], -m_v[2]);
        return u;
    }
    double Dot(const LcLVec3f &v) const { return m_v[0] * v[0] + m_v[1] * v[1] + m_v[2] * v[2]; }
    // Not normalised.
    LcLVec3f Cross(const LcLVec3f &v) const { return Vec().Cross(v); }
    // For unit operands the length of the cross product is the sine of the angle, which is what
    // UnitAngle needs near 0 and π.
    double Angle(const LcLUnitVec3f &u) const { return LcLVecDetail::UnitAngle(Dot(u), Cross(u).Length()); }
    // Negative when (this × u) · ref < 0.
    double AngleWithRef(const LcLUnitVec3f &u, const LcLUnitVec3f &ref) const
    {
        double a = Angle(u);
        // Unlike the 2D version, which tests u against ref, the sign comes from the turning axis.
        // For this = (1, 0, 0), u = (0, 1, 0) and ref = (0, 0, -1) the cross product is (0, 0, 1),
        // its dot product with ref is -1, and the result is -π/2. Swapping this and u flips the
        // sign unless the cross product is perpendicular to ref.
        return Cross(u).Dot(ref) < 0.0 ? -a : a;
    }
    // The tolerance is on the cosine: 1 − u·this ≤ tol.
    bool Equals(const LcLUnitVec3f &u, double tol) const { return 1.0 - Dot(u) <= tol; }
    bool DirEquals(const LcLVec3f &v, double tol) const { return Equals(LcLUnitVec3f(v), tol); }
    bool IsZero() const { return m_v[0] == 0.0 && m_v[1] == 0.0 && m_v[2] == 0.0; }
};

inline double LcLVec3f::Angle(const LcLVec3f &v) const
{
    return LcLUnitVec3f(*this).Angle(LcLUnitVec3f(v));
}

// ref acts as the axis that decides the sign, so it should not lie in the plane of the two
// vectors, where the dot product is 0 apart from rounding.
inline double LcLVec3f::AngleWithRef(const LcLVec3f &v, const LcLVec3f &ref) const
{
    return LcLUnitVec3f(*this).AngleWithRef(LcLUnitVec3f(v), LcLUnitVec3f(ref));
}

inline bool LcLVec3f::DirEquals(const LcLVec3f &v, double tol) const
{
    return LcLUnitVec3f(*this).Equals(LcLUnitVec3f(v), tol);
}

// A homogeneous 3D point (x, y, z, w).
class LcLHVec3f : public LcLBaseVec4f
{
public:
    LcLHVec3f() = default;
    // w is stored last, at index 3, and x, y and z are expected already multiplied by it.
    LcLHVec3f(double x, double y, double z, double w) : LcLBaseVec4f(x, y, z, w) {}
    explicit LcLHVec3f(const double *v) : LcLBaseVec4f(v) {}

    using LcLBaseVec4f::GetValue;
    using LcLBaseVec4f::Set;
    using LcLBaseVec4f::SetValue;
    using LcLBaseVec4f::operator[];
    double *EditValue() { return m_v; }

    // Includes w, so adding two points with weights 1 and 1 gives weight 2 and Pos() returns their
    // midpoint.
    LcLHVec3f &operator+=(const LcLHVec3f &h)
    {
        for (int i = 0; i < 4; ++i)
            m_v[i] += h.m_v[i];
        return *this;
    }
    LcLHVec3f &operator-=(const LcLHVec3f &h)
    {
        for (int i = 0; i < 4; ++i)
            m_v[i] -= h.m_v[i];
        return *this;
    }
    LcLHVec3f &operator*=(const LcLHVec3f &h)
    {
        for (int i = 0; i < 4; ++i)
            m_v[i] *= h.m_v[i];
        return *this;
    }
    LcLHVec3f &operator/=(const LcLHVec3f &h)
    {
        for (int i = 0; i < 4; ++i)
            m_v[i] /= h.m_v[i];
        return *this;
    }
    LcLHVec3f &operator+=(double d)
    {
        for (double &c : m_v)
            c += d;
        return *this;
    }
    LcLHVec3f &operator-=(double d)
    {
        for (double &c : m_v)
            c -= d;
        return *this;
    }
    LcLHVec3f &operator*=(double d)
    {
        for (double &c : m_v)
            c *= d;
        return *this;
    }
    LcLHVec3f &operator/=(double d)
    {
        for (double &c : m_v)
            c /= d;
        return *this;
    }
    LcLHVec3f operator-() const { return LcLHVec3f(-m_v[0], -m_v[1], -m_v[2], -m_v[3]); }
    bool Equals(const LcLHVec3f &h, double tol) const
    {
        // Compares the four stored values, w included, without dividing first; a NaN in either
        // operand makes the points unequal.
        for (int i = 0; i < 4; ++i)
            if (!(std::fabs(m_v[i] - h.m_v[i]) <= tol))
                return false;
        return true;
    }
    bool IsZero() const { return m_v[0] == 0.0 && m_v[1] == 0.0 && m_v[2] == 0.0 && m_v[3] == 0.0; }
    // No guard for w = 0.
    LcLPos3f Pos() const { return LcLPos3f(m_v[0] / m_v[3], m_v[1] / m_v[3], m_v[2] / m_v[3]); }
    // The counterpart of Pos(): (1, 2, 3) with w = 2 is stored as (2, 4, 6, 2), and dividing by w
    // returns the original point.
    void SetFromPoint(const LcLPos3f &p, double w) { SetValue(p[0] * w, p[1] * w, p[2] * w, w); }
};

inline LcLPos3f operator+(const LcLPos3f &p, const LcLVec3f &v)
{
    return LcLPos3f(p[0] + v[0], p[1] + v[1], p[2] + v[2]);
}
inline LcLPos3f operator-(const LcLPos3f &p, const LcLVec3f &v)
{
    return LcLPos3f(p[0] - v[0], p[1] - v[1], p[2] - v[2]);
}
// Points from b to a: (5, 5, 5) - (2, 3, 4) is (3, 2, 1), and adding that vector to b leads back
// to a.
inline LcLVec3f operator-(const LcLPos3f &a, const LcLPos3f &b)
{
    return LcLVec3f(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
inline LcLVec3f operator+(const LcLVec3f &a, const LcLVec3f &b)
{
    return LcLVec3f(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}
inline LcLVec3f operator-(const LcLVec3f &a, const LcLVec3f &b)
{
    return LcLVec3f(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
inline LcLVec3f operator*(double d, const LcLVec3f &v)
{
    return LcLVec3f(d * v[0], d * v[1], d * v[2]);
}
inline LcLVec3f operator*(const LcLVec3f &v, double d)
{
    return LcLVec3f(v[0] * d, v[1] * d, v[2] * d);
}
