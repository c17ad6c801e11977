// LcLRotation2f: a 2D rotation stored as the cosine and sine of its angle.
//
// Composition follows the matrix convention of the library: r1 * r2 applies r1
// first. A point rotates as a row vector, v * r.
#pragma once

#include "vector/LcLVec2f.h"
#include "vector/LcLUnitVec2f.h"

class LcUReadStream;
class LcUWriteStream;

class LcLRotation2f
{
public:
    LcLRotation2f() = default;
    // Angles in [−π, π].
    explicit LcLRotation2f(double angle) { SetValue(angle); }
    LcLRotation2f(double c, double s) : m_c(c), m_s(s) {}
    LcLRotation2f(const LcLUnitVec2f &u, const LcLUnitVec2f &v) { SetValue(u, v); }

    // cos = cos(angle); sin = √(1 − cos²) with the sign of the angle, so that
    // cos² + sin² stays 1. Meant for angles in [−π, π].
    void SetValue(double angle);
    void SetValue(double c, double s)
    {
        m_c = c;
        m_s = s;
    }
    // The rotation taking direction u to direction v.
    void SetValue(const LcLUnitVec2f &u, const LcLUnitVec2f &v);

    // The angle in [−π, π]; a sine between −resop and 0 counts as non-negative.
    double GetValue() const;
    double GetCosAngle() const { return m_c; }
    double GetSinAngle() const { return m_s; }

    LcLRotation2f operator*(const LcLRotation2f &r) const;
    LcLRotation2f &operator*=(const LcLRotation2f &r) { return *this = *this * r; }
    LcLRotation2f Inverse() const { return LcLRotation2f(m_c, -m_s); }
    void Invert() { m_s = -m_s; }
    bool IsIdentity() const { return m_c == 1.0 && m_s == 0.0; }
    void MakeIdentity()
    {
        m_c = 1.0;
        m_s = 0.0;
    }
    bool operator==(const LcLRotation2f &r) const { return m_c == r.m_c && m_s == r.m_s; }
    bool operator!=(const LcLRotation2f &r) const { return !(*this == r); }
    // True when 1 − (c1·c2 + s1·s2) ≤ tol.
    bool Equals(const LcLRotation2f &r, double tol) const { return 1.0 - (m_c * r.m_c + m_s * r.m_s) <= tol; }

private:
    double m_c;
    double m_s;
};

// v rotated by the angle of r.
inline LcLVec2f operator*(const LcLVec2f &v, const LcLRotation2f &r)
{
    double c = r.GetCosAngle(), s = r.GetSinAngle();
    return LcLVec2f(c * v[0] - s * v[1], s * v[0] + c * v[1]);
}

// v rotated by the opposite angle (the transposed matrix applied).
inline LcLVec2f operator*(const LcLRotation2f &r, const LcLVec2f &v)
{
    double c = r.GetCosAngle(), s = r.GetSinAngle();
    return LcLVec2f(c * v[0] + s * v[1], c * v[1] - s * v[0]);
}

// The stream form: the cosine, then the sine, each as the stream's Float
// item. Read back as stored, without normalising.
LcUWriteStream &operator<<(LcUWriteStream &stream, const LcLRotation2f &r);
LcUReadStream &operator>>(LcUReadStream &stream, LcLRotation2f &r);
