// 2×2 matrices: products, inverse, eigen solver and polar factorisation.
#include "matrix/LcLMatrix2f.h"

#include <cmath>

#include "matrix/LcLMatrix.h"
#include "matrix/LcLMatrixInternal.h"

// Comparison is exact, with -0.0 counting as 0 and a NaN making it false. operator* uses this test
// to skip the arithmetic, so a tolerance here would make products drop small transforms.
bool LcLMatrix2f::IsIdentity() const
{
    return m_m[0][0] == 1.0 && m_m[0][1] == 0.0 && m_m[1][0] == 0.0 && m_m[1][1] == 1.0;
}

bool LcLMatrix2f::IsZero() const
{
    return m_m[0][0] == 0.0 && m_m[0][1] == 0.0 && m_m[1][0] == 0.0 && m_m[1][1] == 0.0;
}

bool LcLMatrix2f::operator==(const LcLMatrix2f &b) const
{
    return m_m[0][0] == b.m_m[0][0] && m_m[0][1] == b.m_m[0][1] && m_m[1][0] == b.m_m[1][0] &&
           m_m[1][1] == b.m_m[1][1];
}

bool LcLMatrix2f::Equals(const LcLMatrix2f &b, double tol) const
{
    // The negated <= makes a NaN difference count as unequal, which a plain > test would let
    // through. A difference of exactly tol still passes.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (!(std::fabs(m_m[i][j] - b.m_m[i][j]) <= tol))
                return false;
    return true;
}

void LcLMatrix2f::MakeRotation(const LcLRotation2f &r)
{
    double c = r.GetCosAngle(), s = r.GetSinAngle();
    SetValue(c, s, -s, c);
}

LcLMatrix2f LcLMatrix2f::Inverse() const
{
    double det = Determinant();
    if (std::fabs(det) < 1e-12) {
        // A warning, not an error: the caller gets the identity and goes on.
        LcLMatrixInternal::PostWarning(LcLMatrix::eSINGULAR_2, this, "Singular Matrix");
        LcLMatrix2f id;
        id.MakeIdentity();
        return id;
    }
    // Swaps the diagonal, negates the rest and divides by det: [[1, 2], [3, 4]] has det -2 and
    // gives [[-2, 1], [1.5, -0.5]].
    return LcLMatrix2f(m_m[1][1] / det, -m_m[0][1] / det, -m_m[1][0] / det, m_m[0][0] / det);
}

LcLMatrix2f operator*(const LcLMatrix2f &a, const LcLMatrix2f &b)
{
    if (a.IsIdentity())
        return b;
    if (b.IsIdentity())
        return a;
    return LcLMatrix2f(a[0][0] * b[0][0] + a[0][1] * b[1][0], a[0][0] * b[0][1] + a[0][1] * b[1][1],
                       a[1][0] * b[0][0] + a[1][1] * b[1][0], a[1][0] * b[0][1] + a[1][1] * b[1][1]);
}

// The product is complete in a temporary before the assignment, so b may be this same matrix.
LcLMatrix2f &LcLMatrix2f::operator*=(const LcLMatrix2f &b)
{
    *this = *this * b;
    return *this;
}

void LcLMatrix2f::MultLeft(const LcLMatrix2f &b)
{
    *this = b * *this;
}

void LcLMatrix2f::ScaleRight(const LcLVec2f &s)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            m_m[i][j] *= s[j];
}

void LcLMatrix2f::ScaleLeft(const LcLVec2f &s)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            m_m[i][j] *= s[i];
}

// Only row 0 is read; row 1 is taken to be (-s, c), and row 0 must not be zero because its length
// divides. A row of (3, 4) gives cos 0.6 and sin 0.8.
LcLRotation2f LcLMatrix2f::ConvertRotation() const
{
    double len = std::sqrt(m_m[0][0] * m_m[0][0] + m_m[0][1] * m_m[0][1]);
    return LcLRotation2f(m_m[0][0] / len, m_m[0][1] / len);
}

int LcLMatrix2f::Jacobi(LcLVec2f *values, LcLVec2f *vectors) const
{
    double d[2], v[4];
    if (!LcLMatrixInternal::Jacobi(2, &m_m[0][0], d, v))
        return 0;
    // The outputs are touched only after the solver succeeds. vectors must point to two elements,
    // each receiving one row of v, so an eigenvector is read down a column.
    values->SetValue(d[0], d[1]);
    vectors[0].SetValue(v[0], v[1]);
    vectors[1].SetValue(v[2], v[3]);
    return 1;
}

int LcLMatrix2f::Factor(LcLVec2f *s, LcLMatrix2f *r, LcLMatrix2f *u) const
{
    double sv[2];
    int ok = LcLMatrixInternal::Factor(2, &m_m[0][0], sv, &r->m_m[0][0], &u->m_m[0][0]);
    s->SetValue(sv[0], sv[1]);
    return ok;
}

int LcLMatrix2f::Factor(LcLVec2f *s, LcLRotation2f *r, LcLRotation2f *u) const
{
    LcLMatrix2f rm, um;
    int ok = Factor(s, &rm, &um);
    *r = rm.ConvertRotation();
    *u = um.ConvertRotation();
    return ok;
}
