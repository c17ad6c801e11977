// 3×3 matrices: products, cofactor and LU inverse, rotation conversion, the
// eigen solver and the polar factorisation.
#include "matrix/LcLMatrix3f.h"

#include <cmath>

#include "matrix/LcLMatrix.h"
#include "matrix/LcLMatrixInternal.h"

void LcLMatrix3f::SetValue(double a00, double a01, double a02, double a10, double a11, double a12, double a20,
                           double a21, double a22)
{
    m_m[0][0] = a00;
    m_m[0][1] = a01;
    m_m[0][2] = a02;
    m_m[1][0] = a10;
    m_m[1][1] = a11;
    m_m[1][2] = a12;
    m_m[2][0] = a20;
    m_m[2][1] = a21;
    m_m[2][2] = a22;
}

// Reads nine consecutive doubles in row order, so m[5] lands in [1][2].
void LcLMatrix3f::SetValue(const double *m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[i][j] = m[i * 3 + j];
}

void LcLMatrix3f::MakeIdentity()
{
    SetValue(1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);
}

bool LcLMatrix3f::IsIdentity() const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m_m[i][j] != (i == j ? 1.0 : 0.0))
                return false;
    return true;
}

bool LcLMatrix3f::IsZero() const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m_m[i][j] != 0.0)
                return false;
    return true;
}

bool LcLMatrix3f::operator==(const LcLMatrix3f &b) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m_m[i][j] != b.m_m[i][j])
                return false;
    return true;
}

bool LcLMatrix3f::Equals(const LcLMatrix3f &b, double tol) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(m_m[i][j] - b.m_m[i][j]) <= tol))
                return false;
    return true;
}

void LcLMatrix3f::MakeRotation(const LcLRotation3f &r)
{
    // The quaternion is stored as (x, y, z, w) and must have unit length, since nothing here
    // normalises it. A quarter turn about z has z = w = 0.7071, which gives row 0 = (0, 1, 0) and
    // row 1 = (-1, 0, 0), so the x axis turns onto the y axis.
    const double x = r[0], y = r[1], z = r[2], w = r[3];
    SetValue(1.0 - 2.0 * y * y - 2.0 * z * z, 2.0 * x * y + 2.0 * z * w, 2.0 * x * z - 2.0 * y * w,
             2.0 * x * y - 2.0 * z * w, 1.0 - 2.0 * z * z - 2.0 * x * x, 2.0 * y * z + 2.0 * x * w,
             2.0 * x * z + 2.0 * y * w, 2.0 * y * z - 2.0 * x * w, 1.0 - 2.0 * x * x - 2.0 * y * y);
}

void LcLMatrix3f::MakeRotation(const LcLRotation2f &r)
{
    double c = r.GetCosAngle(), s = r.GetSinAngle();
    SetValue(c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0);
}

void LcLMatrix3f::MakeScale(const LcLVec3f &s)
{
    SetValue(s[0], 0.0, 0.0, 0.0, s[1], 0.0, 0.0, 0.0, s[2]);
}

void LcLMatrix3f::MakeScale(const LcLVec2f &s)
{
    SetValue(s[0], 0.0, 0.0, 0.0, s[1], 0.0, 0.0, 0.0, 1.0);
}

void LcLMatrix3f::MakeTranslation(const LcLVec2f &t)
{
    // With row vectors, (x, y, 1) · M = (x + t[0], y + t[1], 1); this is why the offsets sit in
    // row 2 and not in column 2.
    SetValue(1.0, 0.0, 0.0, 0.0, 1.0, 0.0, t[0], t[1], 1.0);
}

LcLMatrix3f LcLMatrix3f::Transpose() const
{
    return LcLMatrix3f(m_m[0][0], m_m[1][0], m_m[2][0], m_m[0][1], m_m[1][1], m_m[2][1], m_m[0][2], m_m[1][2],
                       m_m[2][2]);
}

double LcLMatrix3f::Determinant() const
{
    return LcLMatrixInternal::Det3(m_m);
}

LcLMatrix3f LcLMatrix3f::Inverse() const
{
    LcLMatrix3f inv;
    if (IsIdentity())
        return *this;
    if (LcLMatrixInternal::CofactorInverse3(m_m, inv.m_m))
        return inv;
    // LU starts again from the unchanged elements of this matrix, so it does not depend on how far
    // the cofactor attempt got.
    if (LcLMatrixInternal::LUInverse(3, &m_m[0][0], &inv.m_m[0][0]))
        return inv;
    LcLMatrixInternal::PostWarning(LcLMatrix::eSINGULAR_3, this, "Singular Matrix");
    // Replaces whatever the two failed attempts left in inv.
    inv.MakeIdentity();
    return inv;
}

LcLMatrix3f operator*(const LcLMatrix3f &a, const LcLMatrix3f &b)
{
    // An identity operand returns the other one bit for bit, with no rounding, and without the NaN
    // that 0 times an infinite element would produce.
    if (a.IsIdentity())
        return b;
    if (b.IsIdentity())
        return a;
    LcLMatrix3f c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

LcLMatrix3f &LcLMatrix3f::operator*=(const LcLMatrix3f &b)
{
    *this = *this * b;
    return *this;
}

void LcLMatrix3f::MultLeft(const LcLMatrix3f &b)
{
    *this = b * *this;
}

void LcLMatrix3f::ScaleRight(const LcLVec3f &s)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[i][j] *= s[j];
}

void LcLMatrix3f::ScaleLeft(const LcLVec3f &s)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[i][j] *= s[i];
}

// The branch is chosen on the largest of the trace and the diagonal to keep
// the divisor away from 0.
LcLRotation3f LcLMatrixInternal::ConvertRotation(const double *const *m, double one)
{
    double t = m[0][0] + m[1][1] + m[2][2];
    // Finds the index of the largest diagonal element; on a tie the later index wins.
    int i = m[0][0] <= m[1][1] ? 1 : 0;
    if (m[i][i] <= m[2][2])
        i = 2;
    double q[4];
    // For a rotation with one = 1, t + 1 is 4w², and the root in the other branch is taken of
    // 4q[i]². This test therefore picks the component of largest magnitude, which is at least 0.5
    // in a unit quaternion, so the divisor is at least 2. The identity has t = 3 and gives q[3] =
    // 1.
    if (t > m[i][i]) {
        q[3] = std::sqrt(t + one) * 0.5;
        double k = 1.0 / (4.0 * q[3]);
        q[0] = k * (m[1][2] - m[2][1]);
        q[1] = k * (m[2][0] - m[0][2]);
        q[2] = k * (m[0][1] - m[1][0]);
    } else {
        // j and l follow i cyclically, which keeps the sign of m[j][l] - m[l][j] right for q[3].
        // In the quarter turn about z, t = 1 does not exceed m[2][2] = 1, so i = 2, j = 0, l = 1,
        // and q[2] and q[3] both come out as 0.7071.
        int j = (i + 1) % 3, l = (j + 1) % 3;
        q[i] = std::sqrt(m[i][i] - m[j][j] - m[l][l] + one) * 0.5;
        double k = 1.0 / (4.0 * q[i]);
        q[j] = k * (m[i][j] + m[j][i]);
        q[l] = k * (m[i][l] + m[l][i]);
        q[3] = k * (m[j][l] - m[l][j]);
    }
    return LcLRotation3f(q);
}

LcLRotation3f LcLMatrix3f::ConvertRotation() const
{
    // The shared converter takes row pointers, so it can read these rows as well as the longer
    // ones of a 4×4 matrix.
    const double *rows[3] = {m_m[0], m_m[1], m_m[2]};
    return LcLMatrixInternal::ConvertRotation(rows, 1.0);
}

int LcLMatrix3f::Jacobi(LcLVec3f *values, LcLVec3f *vectors) const
{
    double d[3], v[9];
    if (!LcLMatrixInternal::Jacobi(3, &m_m[0][0], d, v))
        return 0;
    values->SetValue(d[0], d[1], d[2]);
    // v is row-major with one eigenvector per column: component i of vector k is v[3 * i + k].
    // vectors must have room for three elements.
    for (int i = 0; i < 3; ++i)
        vectors[i].SetValue(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    return 1;
}

int LcLMatrix3f::Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u) const
{
    double sv[3];
    int ok = LcLMatrixInternal::Factor(3, &m_m[0][0], sv, &r->m_m[0][0], &u->m_m[0][0]);
    s->SetValue(sv[0], sv[1], sv[2]);
    return ok;
}

int LcLMatrix3f::Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u) const
{
    LcLMatrix3f rm, um;
    int ok = Factor(s, &rm, &um);
    *r = rm.ConvertRotation();
    *u = um.ConvertRotation();
    return ok;
}

int LcLMatrix3f::Factor(LcLVec2f *s, LcLMatrix2f *r, LcLMatrix2f *u, LcLVec2f *t) const
{
    // Column 2 is ignored here, so any projection in it is lost unless the overload with proj is
    // used. t is filled in even when the solver fails.
    LcLMatrix2f l(m_m[0][0], m_m[0][1], m_m[1][0], m_m[1][1]);
    t->SetValue(m_m[2][0], m_m[2][1]);
    return l.Factor(s, r, u);
}

int LcLMatrix3f::Factor(LcLVec2f *s, LcLMatrix2f *r, LcLMatrix2f *u, LcLVec2f *t, LcLMatrix3f *proj) const
{
    // proj must not be this matrix, because it is written before Factor reads the elements. The
    // rest can be factored straight from M, since A differs from M only in its last column.
    FactorProjection(proj);
    return Factor(s, r, u, t);
}

void LcLMatrix3f::FactorProjection(LcLMatrix3f *proj) const
{
    LcLMatrix3f a(*this);
    a.m_m[0][2] = 0.0;
    a.m_m[1][2] = 0.0;
    a.m_m[2][2] = 1.0;
    // With M's last column (0.5, 0, 3), an identity upper left and translation (2, 0), A⁻¹ has row
    // 2 = (-2, 0, 1) and col is (0.5, 0, 2). If A is singular, Inverse posts its warning and
    // returns the identity, so col is M's last column unchanged.
    LcLVec3f col = a.Inverse() * LcLVec3f(m_m[0][2], m_m[1][2], m_m[2][2]);
    proj->MakeIdentity();
    for (int i = 0; i < 3; ++i)
        proj->m_m[i][2] = col[i];
}
