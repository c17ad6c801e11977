// LcLMatrix2f: a 2×2 matrix of doubles, row-major, element [row][column].
//
// Vectors are rows multiplied on the left (v' = v · M), so A · B applies A
// first. "Left" and "Right" in member names say on which side the operand
// multiplies: MultLeft(B) sets M = B · M, MultRight(B) sets M = M · B.
#pragma once

#include "rotation/LcLRotation2f.h"
#include "vector/LcLVec2f.h"

class LcLMatrix2f
{
public:
    LcLMatrix2f() = default;
    LcLMatrix2f(double a00, double a01, double a10, double a11) : m_m{{a00, a01}, {a10, a11}} {}
    explicit LcLMatrix2f(const double (&m)[2][2]) { SetValue(m); }
    explicit LcLMatrix2f(const double *m) { SetValue(m); }
    explicit LcLMatrix2f(const LcLRotation2f &r) { MakeRotation(r); }

    void SetValue(double a00, double a01, double a10, double a11)
    {
        m_m[0][0] = a00;
        m_m[0][1] = a01;
        m_m[1][0] = a10;
        m_m[1][1] = a11;
    }
    void SetValue(const double (&m)[2][2]) { SetValue(m[0][0], m[0][1], m[1][0], m[1][1]); }
    void SetValue(const double *m) { SetValue(m[0], m[1], m[2], m[3]); }
    void SetValue(const LcLRotation2f &r) { MakeRotation(r); }
    LcLMatrix2f &operator=(const LcLRotation2f &r)
    {
        MakeRotation(r);
        return *this;
    }

    double *operator[](int i) { return m_m[i]; }
    const double *operator[](int i) const { return m_m[i]; }
    double (&GetValue())[2][2] { return m_m; }
    const double (&GetValue() const)[2][2] { return m_m; }

    void MakeIdentity() { SetValue(1.0, 0.0, 0.0, 1.0); }
    // Exact: the diagonal bit-for-bit 1.0, the rest exactly 0.
    bool IsIdentity() const;
    bool IsZero() const;
    bool operator==(const LcLMatrix2f &b) const;
    bool operator!=(const LcLMatrix2f &b) const { return !(*this == b); }
    bool Equals(const LcLMatrix2f &b, double tol) const;

    // [[c, s], [−s, c]].
    void MakeRotation(const LcLRotation2f &r);
    void MakeScale(const LcLVec2f &s) { SetValue(s[0], 0.0, 0.0, s[1]); }
    LcLMatrix2f Transpose() const { return LcLMatrix2f(m_m[0][0], m_m[1][0], m_m[0][1], m_m[1][1]); }
    double Determinant() const { return m_m[0][0] * m_m[1][1] - m_m[1][0] * m_m[0][1]; }
    // A matrix with |det| < 1e-12 is singular: a "Singular Matrix" warning is
    // posted (id LcLMatrix::eSINGULAR_2) and the identity returned.
    LcLMatrix2f Inverse() const;
    void Invert() { *this = Inverse(); }

    LcLMatrix2f &operator*=(const LcLMatrix2f &b);
    void MultRight(const LcLMatrix2f &b) { *this *= b; }
    void MultLeft(const LcLMatrix2f &b);
    void RotateRight(const LcLRotation2f &r) { MultRight(LcLMatrix2f(r)); }
    void RotateLeft(const LcLRotation2f &r) { MultLeft(LcLMatrix2f(r)); }
    // M · diag(s): columns scaled.
    void ScaleRight(const LcLVec2f &s);
    // diag(s) · M: rows scaled.
    void ScaleLeft(const LcLVec2f &s);

    // (m00, m01) divided by its length, as (cos, sin).
    LcLRotation2f ConvertRotation() const;

    // Eigenvalues and eigenvectors of a symmetric matrix; the eigenvector of
    // values[k] is (vectors[0][k], vectors[1][k]). Not sorted. Returns 0,
    // leaving the outputs as they were, when 50 sweeps do not converge.
    int Jacobi(LcLVec2f *values, LcLVec2f *vectors) const;

    // Polar factorisation M = rᵀ · diag(s) · r · u with r and u rotations and
    // the sign of the determinant carried by s. Returns 1; 0 (with s = (1, 1),
    // r = u = identity) when the eigen solver did not converge.
    int Factor(LcLVec2f *s, LcLMatrix2f *r, LcLMatrix2f *u) const;
    int Factor(LcLVec2f *s, LcLRotation2f *r, LcLRotation2f *u) const;

private:
    double m_m[2][2];
};

LcLMatrix2f operator*(const LcLMatrix2f &a, const LcLMatrix2f &b);
// Row vector v · M.
inline LcLVec2f operator*(const LcLVec2f &v, const LcLMatrix2f &m)
{
    return LcLVec2f(v[0] * m[0][0] + v[1] * m[1][0], v[0] * m[0][1] + v[1] * m[1][1]);
}
// M · v with v as a column.
inline LcLVec2f operator*(const LcLMatrix2f &m, const LcLVec2f &v)
{
    return LcLVec2f(m[0][0] * v[0] + m[0][1] * v[1], m[1][0] * v[0] + m[1][1] * v[1]);
}
