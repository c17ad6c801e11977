// LcLMatrix3f: a 3×3 matrix of doubles, row-major, element [row][column].
//
// Vectors are rows multiplied on the left (v' = v · M), so A · B applies A
// first. It also serves as a homogeneous 2D transform: the 2D translation is
// row 2 ([2][0], [2][1]) with [2][2] = 1.
#pragma once

#include "matrix/LcLMatrix2f.h"
#include "rotation/LcLRotation2f.h"
#include "rotation/LcLRotation3f.h"
#include "vector/LcLVec2f.h"
#include "vector/LcLVec3f.h"

class LcLMatrix3f
{
public:
    LcLMatrix3f() = default;
    LcLMatrix3f(double a00, double a01, double a02, double a10, double a11, double a12, double a20,
                double a21, double a22)
        : m_m{{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}}
    {}
    explicit LcLMatrix3f(const double (&m)[3][3]) { SetValue(m); }
    explicit LcLMatrix3f(const double *m) { SetValue(m); }
    explicit LcLMatrix3f(const LcLRotation3f &r) { MakeRotation(r); }
    explicit LcLMatrix3f(const LcLRotation2f &r) { MakeRotation(r); }

    void SetValue(double a00, double a01, double a02, double a10, double a11, double a12, double a20,
                  double a21, double a22);
    void SetValue(const double (&m)[3][3]) { SetValue(&m[0][0]); }
    void SetValue(const double *m);
    void SetValue(const LcLRotation3f &r) { MakeRotation(r); }
    void SetValue(const LcLRotation2f &r) { MakeRotation(r); }
    LcLMatrix3f &operator=(const LcLRotation3f &r)
    {
        MakeRotation(r);
        return *this;
    }
    LcLMatrix3f &operator=(const LcLRotation2f &r)
    {
        MakeRotation(r);
        return *this;
    }

    double *operator[](int i) { return m_m[i]; }
    const double *operator[](int i) const { return m_m[i]; }
    double (&GetValue())[3][3] { return m_m; }
    const double (&GetValue() const)[3][3] { return m_m; }

    void MakeIdentity();
    // Exact: the diagonal bit-for-bit 1.0, the rest exactly 0.
    bool IsIdentity() const;
    bool IsZero() const;
    bool operator==(const LcLMatrix3f &b) const;
    bool operator!=(const LcLMatrix3f &b) const { return !(*this == b); }
    bool Equals(const LcLMatrix3f &b, double tol) const;

    // The matrix of a quaternion (points rotate as p · M).
    void MakeRotation(const LcLRotation3f &r);
    // A homogeneous 2D rotation: the 2×2 rotation in the upper left, [2][2] = 1.
    void MakeRotation(const LcLRotation2f &r);
    void MakeScale(const LcLVec3f &s);
    // diag(sx, sy, 1).
    void MakeScale(const LcLVec2f &s);
    // Homogeneous 2D translation: identity with t in row 2.
    void MakeTranslation(const LcLVec2f &t);

    LcLMatrix3f Transpose() const;
    double Determinant() const;
    // Cofactor inverse with a relative singularity test, then LU decomposition
    // when that test fails; when both fail a "Singular Matrix" warning is
    // posted (id LcLMatrix::eSINGULAR_3) and the identity returned.
    LcLMatrix3f Inverse() const;
    void Invert() { *this = Inverse(); }

    LcLMatrix3f &operator*=(const LcLMatrix3f &b);
    void MultRight(const LcLMatrix3f &b) { *this *= b; }
    void MultLeft(const LcLMatrix3f &b);
    void RotateRight(const LcLRotation3f &r) { MultRight(LcLMatrix3f(r)); }
    void RotateLeft(const LcLRotation3f &r) { MultLeft(LcLMatrix3f(r)); }
    // M · diag(s): columns scaled.
    void ScaleRight(const LcLVec3f &s);
    // diag(s) · M: rows scaled.
    void ScaleLeft(const LcLVec3f &s);

    // The quaternion of a rotation matrix (not normalised again).
    LcLRotation3f ConvertRotation() const;

    // Eigenvalues and eigenvectors of a symmetric matrix; the eigenvector of
    // values[k] is (vectors[0][k], vectors[1][k], vectors[2][k]). Not sorted.
    // Returns 0, leaving the outputs as they were, when 50 sweeps do not
    // converge.
    int Jacobi(LcLVec3f *values, LcLVec3f *vectors) const;

    // Polar factorisation M = rᵀ · diag(s) · r · u with r and u rotations and
    // the sign of the determinant carried by s. For a singular M the rows of u
    // that a zero scale leaves undetermined are completed so that u stays a
    // rotation. Returns 1; 0 (with s = (1, 1, 1), r = u = identity) when the
    // eigen solver did not converge.
    int Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u) const;
    int Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u) const;
    // The 2D form: factors the upper left 2×2 and returns t = ([2][0], [2][1]).
    int Factor(LcLVec2f *s, LcLMatrix2f *r, LcLMatrix2f *u, LcLVec2f *t) const;
    int Factor(LcLVec2f *s, LcLMatrix2f *r, LcLMatrix2f *u, LcLVec2f *t, LcLMatrix3f *proj) const;

    // Splits M = A · proj, A being M with its last column set to (0, 0, 1)
    // and proj the identity except its last column, A⁻¹ · (last column of M).
    void FactorProjection(LcLMatrix3f *proj) const;

private:
    double m_m[3][3];
};

LcLMatrix3f operator*(const LcLMatrix3f &a, const LcLMatrix3f &b);
// Row vector v · M.
inline LcLVec3f operator*(const LcLVec3f &v, const LcLMatrix3f &m)
{
    return LcLVec3f(v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0],
                    v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1],
                    v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2]);
}
// M · v with v as a column.
inline LcLVec3f operator*(const LcLMatrix3f &m, const LcLVec3f &v)
{
    return LcLVec3f(m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
                    m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
                    m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]);
}
