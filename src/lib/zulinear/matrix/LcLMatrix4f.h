// LcLMatrix4f: a 4×4 matrix of doubles, row-major, element [row][column].
//
// Points are rows multiplied on the left (p' = p · M), so A · B applies A
// first; the translation is the last row. The matrix is affine when its last
// column is exactly (0, 0, 0, 1), and then inverts cheaply through its 3×3
// part.
#pragma once

#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "rotation/LcLRotation3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcLMatrix4f
{
public:
    LcLMatrix4f() = default;
    LcLMatrix4f(double a00, double a01, double a02, double a03, double a10, double a11, double a12,
                double a13, double a20, double a21, double a22, double a23, double a30, double a31,
                double a32, double a33)
        : m_m{{a00, a01, a02, a03}, {a10, a11, a12, a13}, {a20, a21, a22, a23}, {a30, a31, a32, a33}}
    {}
    explicit LcLMatrix4f(const double (&m)[4][4]) { SetValue(m); }
    explicit LcLMatrix4f(const double *m) { SetValue(m); }
    explicit LcLMatrix4f(const LcLRotation3f &r) { MakeRotation(r); }
    LcLMatrix4f(const LcLMatrix3f &l, const LcLVec3f &t) { MakeAffine(l, t); }
    explicit LcLMatrix4f(const LcLAffine3f &a) { MakeAffine(a); }

    void SetValue(const double (&m)[4][4]) { SetValue(&m[0][0]); }
    void SetValue(const double *m);
    void SetValue(const LcLRotation3f &r) { MakeRotation(r); }
    void SetValue(const LcLMatrix3f &l, const LcLVec3f &t) { MakeAffine(l, t); }
    void SetValue(const LcLAffine3f &a) { MakeAffine(a); }
    LcLMatrix4f &operator=(const LcLRotation3f &r)
    {
        MakeRotation(r);
        return *this;
    }

    double *operator[](int i) { return m_m[i]; }
    const double *operator[](int i) const { return m_m[i]; }
    double (&GetValue())[4][4] { return m_m; }
    const double (&GetValue() const)[4][4] { return m_m; }

    void MakeIdentity();
    // Exact: the diagonal bit-for-bit 1.0, the rest exactly 0.
    bool IsIdentity() const;
    bool IsZero() const;
    bool operator==(const LcLMatrix4f &b) const;
    bool operator!=(const LcLMatrix4f &b) const { return !(*this == b); }
    bool Equals(const LcLMatrix4f &b, double tol) const;

    void MakeRotation(const LcLRotation3f &r);
    // diag(sx, sy, sz, 1).
    void MakeScale(const LcLVec3f &s);
    // Identity with t in row 3.
    void MakeTranslation(const LcLVec3f &t);
    // L in the upper left, t in row 3 (0 for MakeLinear), last column (0, 0, 0, 1).
    void MakeLinear(const LcLMatrix3f &l);
    void MakeAffine(const LcLMatrix3f &l, const LcLVec3f &t);
    void MakeAffine(const LcLAffine3f &a) { MakeAffine(a.GetLinear(), a.GetTranslation()); }

    LcLMatrix3f GetLinear() const;
    void GetLinear(LcLMatrix3f *l) const { *l = GetLinear(); }
    LcLVec3f GetTranslation() const { return LcLVec3f(m_m[3][0], m_m[3][1], m_m[3][2]); }
    // Upper left and row 3; the last column is ignored.
    LcLAffine3f GetAffine() const { return LcLAffine3f(GetLinear(), GetTranslation()); }
    // Last column exactly (0, 0, 0, 1).
    bool IsAffine() const
    {
        return m_m[0][3] == 0.0 && m_m[1][3] == 0.0 && m_m[2][3] == 0.0 && m_m[3][3] == 1.0;
    }

    LcLMatrix4f Transpose() const;
    // Expansion along the last column.
    double Determinant() const;
    // Affine matrices through the 3×3 cofactor inverse, others through the
    // closed-form 4×4 cofactor inverse; those that fail the cofactors'
    // precision test go to LU decomposition. When that fails too a
    // "Singular Matrix" warning is posted (id LcLMatrix::eSINGULAR_4) and the
    // identity returned.
    LcLMatrix4f Inverse() const;
    void Invert() { *this = Inverse(); }

    LcLMatrix4f &operator*=(const LcLMatrix4f &b);
    void MultRight(const LcLMatrix4f &b) { *this *= b; }
    void MultLeft(const LcLMatrix4f &b);
    // N embedded in the upper left of a 4×4 identity: columns 0 to 2 (right)
    // or rows 0 to 2 (left) change, column 3 or row 3 stays.
    void MultRight(const LcLMatrix3f &n);
    void MultLeft(const LcLMatrix3f &n);
    void RotateRight(const LcLRotation3f &r) { MultRight(LcLMatrix3f(r)); }
    void RotateLeft(const LcLRotation3f &r) { MultLeft(LcLMatrix3f(r)); }
    void ScaleRight(const LcLVec3f &s);
    void ScaleLeft(const LcLVec3f &s);
    // M = M · T: each column j < 3 gains t_j times column 3.
    void TranslateRight(const LcLVec3f &t);
    // M = T · M: row 3 gains t.x·row 0 + t.y·row 1 + t.z·row 2.
    void TranslateLeft(const LcLVec3f &t);

    // (x, y, z, 1) · M without the division: out receives x, y, z; returns w.
    double MultLeftW(const LcLPos3f &p, LcLVec3f *out) const;
    // M · (x, y, z, 1) as a column without the division; returns w.
    double MultRightW(const LcLPos3f &p, LcLVec3f *out) const;
    // v · (upper left 3×3): a direction, the translation ignored.
    LcLVec3f multVecAffineMatrix(const LcLVec3f &v) const
    {
        return LcLVec3f(v[0] * m_m[0][0] + v[1] * m_m[1][0] + v[2] * m_m[2][0],
                        v[0] * m_m[0][1] + v[1] * m_m[1][1] + v[2] * m_m[2][1],
                        v[0] * m_m[0][2] + v[1] * m_m[1][2] + v[2] * m_m[2][2]);
    }

    // The quaternion of the upper left 3×3, with m33 in place of 1.
    LcLRotation3f ConvertRotation() const;

    // Factors the linear part of GetAffine() and returns its translation.
    int Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t) const;
    int Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t) const;
    int Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t, LcLMatrix4f *proj) const;
    int Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t, LcLMatrix4f *proj) const;
    // Splits M = A · proj, A being M with its last column set to (0, 0, 0, 1)
    // and proj the identity except its last column, A⁻¹ · (last column of M).
    void FactorProjection(LcLMatrix4f *proj) const;

private:
    double m_m[4][4];
};

LcLMatrix4f operator*(const LcLMatrix4f &a, const LcLMatrix4f &b);

// (x, y, z, 1) · M divided by w = x·m03 + y·m13 + z·m23 + m33 (no guard for w = 0).
inline LcLPos3f operator*(const LcLPos3f &p, const LcLMatrix4f &m)
{
    double x = p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0];
    double y = p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1];
    double z = p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2];
    double w = p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + m[3][3];
    return LcLPos3f(x / w, y / w, z / w);
}

// M · (x, y, z, 1) as a column divided by w = m30·x + m31·y + m32·z + m33.
inline LcLPos3f operator*(const LcLMatrix4f &m, const LcLPos3f &p)
{
    double x = m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + m[0][3];
    double y = m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + m[1][3];
    double z = m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + m[2][3];
    double w = m[3][0] * p[0] + m[3][1] * p[1] + m[3][2] * p[2] + m[3][3];
    return LcLPos3f(x / w, y / w, z / w);
}
