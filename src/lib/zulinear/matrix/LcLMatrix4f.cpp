// 4×4 matrices: products, the affine, cofactor and LU inverses, embedded 3×3
// operations, translation and the factorisations.
#include "matrix/LcLMatrix4f.h"

#include <cmath>

#include "matrix/LcLMatrix.h"
#include "matrix/LcLMatrixInternal.h"

void LcLMatrix4f::SetValue(const double *m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_m[i][j] = m[i * 4 + j];
}

void LcLMatrix4f::MakeIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_m[i][j] = i == j ? 1.0 : 0.0;
}

bool LcLMatrix4f::IsIdentity() const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m_m[i][j] != (i == j ? 1.0 : 0.0))
                return false;
    return true;
}

bool LcLMatrix4f::IsZero() const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m_m[i][j] != 0.0)
                return false;
    return true;
}

bool LcLMatrix4f::operator==(const LcLMatrix4f &b) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m_m[i][j] != b.m_m[i][j])
                return false;
    return true;
}

bool LcLMatrix4f::Equals(const LcLMatrix4f &b, double tol) const
{
    // Written as a negated <= so that a NaN difference returns false.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(m_m[i][j] - b.m_m[i][j]) <= tol))
                return false;
    return true;
}

void LcLMatrix4f::MakeRotation(const LcLRotation3f &r)
{
    // Replaces the whole matrix, so an earlier translation or projection is cleared as well.
    MakeLinear(LcLMatrix3f(r));
}

void LcLMatrix4f::MakeScale(const LcLVec3f &s)
{
    MakeIdentity();
    m_m[0][0] = s[0];
    m_m[1][1] = s[1];
    m_m[2][2] = s[2];
}

void LcLMatrix4f::MakeTranslation(const LcLVec3f &t)
{
    MakeIdentity();
    m_m[3][0] = t[0];
    m_m[3][1] = t[1];
    m_m[3][2] = t[2];
}

void LcLMatrix4f::MakeLinear(const LcLMatrix3f &l)
{
    MakeAffine(l, LcLVec3f(0.0, 0.0, 0.0));
}

void LcLMatrix4f::MakeAffine(const LcLMatrix3f &l, const LcLVec3f &t)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m_m[i][j] = l[i][j];
        // i serves twice here: as the row when clearing the last column and as the column when
        // storing the translation in row 3.
        m_m[i][3] = 0.0;
        m_m[3][i] = t[i];
    }
    m_m[3][3] = 1.0;
}

LcLMatrix3f LcLMatrix4f::GetLinear() const
{
    return LcLMatrix3f(m_m[0][0], m_m[0][1], m_m[0][2], m_m[1][0], m_m[1][1], m_m[1][2], m_m[2][0], m_m[2][1],
                       m_m[2][2]);
}

LcLMatrix4f LcLMatrix4f::Transpose() const
{
    LcLMatrix4f t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m_m[i][j] = m_m[j][i];
    return t;
}

double LcLMatrix4f::Determinant() const
{
    // Expansion along the last column; D[i] is the 3×3 determinant of
    // columns 0 to 2 without row i.
    double d[4];
    for (int skip = 0; skip < 4; ++skip) {
        double a[3][3];
        // r packs the remaining rows together: with skip = 1, rows 0, 2 and 3 of the matrix become
        // rows 0, 1 and 2 of a.
        for (int i = 0, r = 0; i < 4; ++i) {
            if (i == skip)
                continue;
            for (int j = 0; j < 3; ++j)
                a[r][j] = m_m[i][j];
            ++r;
        }
        d[skip] = LcLMatrixInternal::Det3(a);
    }
    // Signs alternate along the last column, starting negative at row 0. When that column is (0,
    // 0, 0, 1) only d[3], the determinant of the upper left 3×3, remains.
    return -m_m[0][3] * d[0] + m_m[1][3] * d[1] - m_m[2][3] * d[2] + m_m[3][3] * d[3];
}

LcLMatrix4f LcLMatrix4f::Inverse() const
{
    // Every path returns inv, so that it is built in the caller's result.
    LcLMatrix4f inv;
    // The identity is affine: a general matrix skips the identity test.
    if (IsAffine()) {
        if (IsIdentity()) {
            inv = *this;
            return inv;
        }
        double l[3][3], li[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                l[i][j] = m_m[i][j];
        // If this test fails, control leaves the affine branch and goes on to LU with the full
        // 4×4; the 4×4 cofactor inverse is not tried for an affine matrix.
        if (LcLMatrixInternal::CofactorInverse3(l, li)) {
            // L⁻¹ in the upper left, row 3 = −t · L⁻¹, last column (0, 0, 0, 1).
            const double t0 = -m_m[3][0], t1 = -m_m[3][1], t2 = -m_m[3][2];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    inv.m_m[i][j] = li[i][j];
                inv.m_m[i][3] = 0.0;
            }
            // Undoing p' = p · L + t gives p = p' · L⁻¹ - t · L⁻¹, hence the negated translation.
            // With L = diag(2, 2, 2) and t = (4, 6, 8), row 3 becomes (-2, -3, -4).
            for (int j = 0; j < 3; ++j)
                inv.m_m[3][j] = t0 * li[0][j] + t1 * li[1][j] + t2 * li[2][j];
            inv.m_m[3][3] = 1.0;
            return inv;
        }
    } else if (LcLMatrixInternal::CofactorInverse4(&m_m[0][0], &inv.m_m[0][0])) {
        return inv;
    }
    // What the cofactors cannot invert to full precision: LU, which is
    // accurate to eps times the condition.
    if (LcLMatrixInternal::LUInverse(4, &m_m[0][0], &inv.m_m[0][0]))
        return inv;
    // A warning, not an error: the caller gets the identity and goes on.
    LcLMatrixInternal::PostWarning(LcLMatrix::eSINGULAR_4, this, "Singular Matrix");
    inv.MakeIdentity();
    return inv;
}

LcLMatrix4f operator*(const LcLMatrix4f &a, const LcLMatrix4f &b)
{
    // Beyond saving work, returning the other operand keeps its elements exact, so multiplying by
    // an identity adds no rounding.
    if (a.IsIdentity())
        return b;
    if (b.IsIdentity())
        return a;
    LcLMatrix4f c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    return c;
}

LcLMatrix4f &LcLMatrix4f::operator*=(const LcLMatrix4f &b)
{
    *this = *this * b;
    return *this;
}

// The right-hand side is evaluated in full before the assignment, so passing this matrix as b is
// fine.
void LcLMatrix4f::MultLeft(const LcLMatrix4f &b)
{
    *this = b * *this;
}

// Acts as if n were extended to 4×4 with an identity last row and column. All four rows are
// transformed, including the translation in row 3, while column 3 stays as it is.
void LcLMatrix4f::MultRight(const LcLMatrix3f &n)
{
    for (int i = 0; i < 4; ++i) {
        // The old row values are saved because the loop overwrites them while later columns still
        // need them.
        double r0 = m_m[i][0], r1 = m_m[i][1], r2 = m_m[i][2];
        for (int j = 0; j < 3; ++j)
            m_m[i][j] = r0 * n[0][j] + r1 * n[1][j] + r2 * n[2][j];
    }
}

void LcLMatrix4f::MultLeft(const LcLMatrix3f &n)
{
    // Each new row mixes all three old rows, so the results are collected here before any is
    // stored. Row 3 takes no part, and the translation is kept.
    double rows[3][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = n[i][0] * m_m[0][j] + n[i][1] * m_m[1][j] + n[i][2] * m_m[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m_m[i][j] = rows[i][j];
}

void LcLMatrix4f::ScaleRight(const LcLVec3f &s)
{
    // Row 3 is included, so the translation scales too: (1, 2, 3) with s = (2, 2, 2) becomes (2,
    // 4, 6). ScaleLeft stops at row 2 and leaves the translation alone.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[i][j] *= s[j];
}

void LcLMatrix4f::ScaleLeft(const LcLVec3f &s)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m_m[i][j] *= s[i];
}

void LcLMatrix4f::TranslateRight(const LcLVec3f &t)
{
    // The factor m_m[i][3] is 0 for rows 0 to 2 of an affine matrix, so there only row 3 moves;
    // with a projection the other rows change as well. Column 3 is read but not written, which
    // makes the in-place update correct.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[i][j] += t[j] * m_m[i][3];
}

void LcLMatrix4f::TranslateLeft(const LcLVec3f &t)
{
    // t passes through the upper 3×3 first: with L = diag(2, 2, 2) and t = (1, 0, 0), [3][0] grows
    // by 2, where TranslateRight would add 1. Column 3 is updated too, which matters only with a
    // projection.
    for (int j = 0; j < 4; ++j)
        m_m[3][j] += t[0] * m_m[0][j] + t[1] * m_m[1][j] + t[2] * m_m[2][j];
}

// Multiplies (p, 1) · M and returns the fourth component, w. out is not divided by w; a caller
// that wants the projected point must do that. For an affine matrix w is 1.
double LcLMatrix4f::MultLeftW(const LcLPos3f &p, LcLVec3f *out) const
{
    for (int j = 0; j < 3; ++j)
        (*out)[j] = p[0] * m_m[0][j] + p[1] * m_m[1][j] + p[2] * m_m[2][j] + m_m[3][j];
    return p[0] * m_m[0][3] + p[1] * m_m[1][3] + p[2] * m_m[2][3] + m_m[3][3];
}

// The column-vector counterpart, M · (p, 1): the offsets come from column 3 and w from row 3, so a
// translation stored in row 3 affects w and not out.
double LcLMatrix4f::MultRightW(const LcLPos3f &p, LcLVec3f *out) const
{
    for (int i = 0; i < 3; ++i)
        (*out)[i] = m_m[i][0] * p[0] + m_m[i][1] * p[1] + m_m[i][2] * p[2] + m_m[i][3];
    return m_m[3][0] * p[0] + m_m[3][1] * p[1] + m_m[3][2] * p[2] + m_m[3][3];
}

LcLRotation3f LcLMatrix4f::ConvertRotation() const
{
    const double *rows[3] = {m_m[0], m_m[1], m_m[2]};
    // [3][3] takes the place of the 1 that the 3×3 version passes. The fourth element of each row
    // is not read.
    return LcLMatrixInternal::ConvertRotation(rows, m_m[3][3]);
}

int LcLMatrix4f::Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t) const
{
    *t = GetTranslation();
    // Only the upper left 3×3 is factored; column 3 has no influence on the result. t has already
    // been set if the solver fails.
    return GetLinear().Factor(s, r, u);
}

int LcLMatrix4f::Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t) const
{
    *t = GetTranslation();
    return GetLinear().Factor(s, r, u);
}

int LcLMatrix4f::Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t, LcLMatrix4f *proj) const
{
    // proj is written before the factoring reads this matrix, so it must be a separate object.
    FactorProjection(proj);
    return Factor(s, r, u, t);
}

int LcLMatrix4f::Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t, LcLMatrix4f *proj) const
{
    FactorProjection(proj);
    return Factor(s, r, u, t);
}

void LcLMatrix4f::FactorProjection(LcLMatrix4f *proj) const
{
    LcLMatrix4f a(*this);
    // Resetting the last column makes the copy affine, so Inverse can take its affine path.
    a.m_m[0][3] = a.m_m[1][3] = a.m_m[2][3] = 0.0;
    a.m_m[3][3] = 1.0;
    LcLMatrix4f ai = a.Inverse();
    double col[4];
    for (int i = 0; i < 4; ++i)
        col[i] = ai.m_m[i][0] * m_m[0][3] + ai.m_m[i][1] * m_m[1][3] + ai.m_m[i][2] * m_m[2][3] +
                 ai.m_m[i][3] * m_m[3][3];
    // proj is written only once col is complete. If M is already affine and invertible, col is (0,
    // 0, 0, 1) up to rounding and proj is the identity; if A is singular, Inverse warns and col is
    // M's own last column.
    proj->MakeIdentity();
    for (int i = 0; i < 4; ++i)
        proj->m_m[i][3] = col[i];
}
