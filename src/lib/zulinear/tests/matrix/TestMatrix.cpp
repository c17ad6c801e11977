// Matrices and affine pairs: conventions (row vectors, A · B applies A first,
// translation in the last row), exact identity shortcuts, singular inputs
// (a warning and the identity, never a fatal post), the eigen solver and the
// polar factorisation on known cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LinearTestSupport.h"
#include "matrix/LcLAffine2f.h"
#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix.h"
#include "matrix/LcLMatrix2f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"

namespace
{

using LinearTest::PostRecorder;

LcLMatrix3f Diag3(double a, double b, double c)
{
    LcLMatrix3f m;
    m.MakeScale(LcLVec3f(a, b, c));
    return m;
}

LcLMatrix3f Identity3()
{
    LcLMatrix3f m;
    m.MakeIdentity();
    return m;
}

LcLMatrix4f Identity4()
{
    LcLMatrix4f m;
    m.MakeIdentity();
    return m;
}

TEST(LcLMatrixTest, ComponentIsInitialisedForTheTests)
{
    // No test here initialises the component; it has to be up before the first one runs.
    EXPECT_GT(LcLMatrix::IsInitialised(), 0);
    EXPECT_STREQ(LcLMatrix::GetComponent()->GetName(), "LcLMatrix");
}

TEST(LcLMatrixTest, SingularMatricesWarnAndGiveTheIdentity)
{
    struct Case
    {
        const char *name;
        int size;
        // Row by row; the smaller sizes use the first 4 or 9 entries and the rest stay zero. The
        // 2x2 of 1e-7 is refused for its small determinant although its rows are independent,
        // whereas a 3x3 of 1e-20 on the diagonal is expected to invert further down. The sizes
        // therefore do not share one criterion.
        double m[16];
        int id;
    } cases[] = {
        {"2x2 rank 1", 2, {1, 2, 2, 4}, LcLMatrix::eSINGULAR_2},
        {"2x2 det 1e-14", 2, {1e-7, 0, 0, 1e-7}, LcLMatrix::eSINGULAR_2},
        {"2x2 zero", 2, {0, 0, 0, 0}, LcLMatrix::eSINGULAR_2},
        {"3x3 zero", 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, LcLMatrix::eSINGULAR_3},
        {"3x3 zero row", 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}, LcLMatrix::eSINGULAR_3},
        {"3x3 equal rows", 3, {1, 2, 3, 1, 2, 3, 4, 5, 7}, LcLMatrix::eSINGULAR_3},
        {"3x3 rank 2", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, LcLMatrix::eSINGULAR_3},
        {"4x4 projective zero row",
         4,
         {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3},
         LcLMatrix::eSINGULAR_4},
        {"4x4 affine flat", 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1}, LcLMatrix::eSINGULAR_4},
        {"4x4 zero", 4, {}, LcLMatrix::eSINGULAR_4},
        // No cancellation in the determinant, but the scaled condition is
        // 2e17: no digit of the inverse would be reliable.
        {"4x4 projective beyond the condition limit",
         4,
         {1e-17, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2},
         LcLMatrix::eSINGULAR_4},
        {"4x4 projective rank 3",
         4,
         {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 1, 3},
         LcLMatrix::eSINGULAR_4},
    };
    for (const Case &c : cases) {
        // A new recorder for each case, so the count below belongs to one inversion.
        PostRecorder rec;
        bool identity = false;
        if (c.size == 2)
            identity = LcLMatrix2f(c.m).Inverse().IsIdentity();
        else if (c.size == 3)
            identity = LcLMatrix3f(c.m).Inverse().IsIdentity();
        else
            identity = LcLMatrix4f(c.m).Inverse().IsIdentity();
        EXPECT_TRUE(identity) << c.name;
        // ASSERT, because the following checks index the first post.
        ASSERT_EQ(rec.GetPosts().size(), 1u) << c.name;
        // A warning: unhandled it does not end the process.
        EXPECT_EQ(rec.GetPosts()[0].severity, LcUError::eWARNING) << c.name;
        EXPECT_EQ(rec.GetPosts()[0].id, c.id) << c.name;
        EXPECT_EQ(rec.GetPosts()[0].text, "Singular Matrix") << c.name;
    }
}

TEST(LcLMatrixTest, SingularInverseWithoutHandlerDoesNotEndTheProcess)
{
    // Only the global handler of the test program's main could accept a
    // fatal post; with it removed a fatal severity would abort here.
    LcUError::Handler global = LcUError::RemoveHandler(-1, nullptr, -1);
    LcLMatrix2f(1, 2, 2, 4).Inverse();
    LcLMatrix3f(1, 2, 3, 4, 5, 6, 7, 8, 9).Inverse();
    LcLMatrix4f z(Identity4());
    // Leaves the last row all zero, which makes the matrix singular.
    z[0][0] = 0.0;
    z[0][3] = 1.0;
    z[3][3] = 0.0;
    z.Inverse();
    // The handler goes back under the same arguments it was removed with; later tests would
    // otherwise run without it. Nothing in between may return early.
    LcUError::SetHandler(global, -1, nullptr, -1);
    SUCCEED();
}

// The determinant of the first matrix is 1e-60, yet it must invert without a post: size alone does
// not make a 3x3 or 4x4 singular. The tolerance of 1e5 against entries of 1e20 is a relative
// 1e-15.
TEST(LcLMatrixTest, TinyButWellConditionedMatricesInvertExactly)
{
    PostRecorder rec;
    LcLMatrix3f inv = Diag3(1e-20, 1e-20, 1e-20).Inverse();
    EXPECT_TRUE(inv.Equals(Diag3(1e20, 1e20, 1e20), 1e5));
    LcLMatrix4f m4(Identity4());
    m4.MakeScale(LcLVec3f(1e-20, 2e-20, 4e-20));
    LcLMatrix4f inv4 = m4.Inverse();
    // 1 / 4e-20 is 0.25e20.
    EXPECT_NEAR(inv4[2][2], 0.25e20, 1e5);
    EXPECT_TRUE(rec.GetPosts().empty());
}

TEST(LcLMatrixTest, CofactorFailureFallsBackToLU)
{
    // The six products cancel to 1e-12 of their sum of magnitudes, too far
    // for the cofactor method to be accurate, yet the matrix has full rank.
    PostRecorder rec;
    LcLMatrix3f m(1, 1, 0, 1, 1 + 1e-12, 0, 0, 0, 1);
    LcLMatrix3f inv = m.Inverse();
    EXPECT_TRUE(rec.GetPosts().empty());
    // The exact inverse of the upper 2×2 is [[1 + e, −1], [−1, 1]] / e.
    double e = (1 + 1e-12) - 1;
    // e is recomputed from the sum because 1 + 1e-12 is stored in steps of about 2.2e-16. The real
    // offset is about 1.00009e-12, and scaling by a plain 1e-12 would miss the 1e-9 tolerance by
    // far.
    EXPECT_NEAR(inv[0][1] * e, -1.0, 1e-9);
    EXPECT_NEAR(inv[1][1] * e, 1.0, 1e-9);
    EXPECT_NEAR(inv[0][0] * e, 1.0 + e, 1e-9);
    // One step closer to singular the LU pivot is rounding residue.
    LcLMatrix3f worse(1, 1, 0, 1, 1 + 1e-15, 0, 0, 0, 1);
    EXPECT_TRUE(worse.Inverse().IsIdentity());
    // Counts the whole test: the one post comes from the second matrix.
    EXPECT_EQ(rec.GetPosts().size(), 1u);
    EXPECT_EQ(inv[2][2], 1.0);
}

TEST(LcLMatrixTest, ProductsFollowTheRowVectorConvention)
{
    LcLMatrix4f t;
    t.MakeTranslation(LcLVec3f(10, 20, 30));
    // A position takes up the translation, while multVecAffineMatrix treats its argument as a
    // direction and leaves it out.
    EXPECT_TRUE((LcLPos3f(1, 2, 3) * t).Equals(LcLPos3f(11, 22, 33), 0));
    EXPECT_TRUE(t.multVecAffineMatrix(LcLVec3f(1, 2, 3)).Equals(LcLVec3f(1, 2, 3), 0));
    // Scale then translate: A · B applies A first.
    LcLMatrix4f s;
    s.MakeScale(LcLVec3f(2, 2, 2));
    // Doubling first gives (2, 2, 2) and then (12, 22, 32). The other order moves to (11, 21, 31)
    // and doubles that to (22, 42, 62).
    EXPECT_TRUE((LcLPos3f(1, 1, 1) * (s * t)).Equals(LcLPos3f(12, 22, 32), 0));
    EXPECT_TRUE((LcLPos3f(1, 1, 1) * (t * s)).Equals(LcLPos3f(22, 42, 62), 0));
    // MultLeft(B): B first, then the old matrix.
    LcLMatrix4f m = t;
    m.MultLeft(s);
    EXPECT_TRUE((LcLPos3f(1, 1, 1) * m).Equals(LcLPos3f(1, 1, 1) * s * t, 0));
    // In-place product with itself.
    LcLMatrix3f a(1, 2, 0, 0, 1, 0, 0, 0, 1);
    // The argument is also the destination, so entries must not be overwritten while they are
    // still needed. The off-diagonal entry becomes 1·2 + 2·1 = 4.
    a *= a;
    EXPECT_EQ(a, LcLMatrix3f(1, 4, 0, 0, 1, 0, 0, 0, 1));
    // Column-vector products use the transpose.
    LcLMatrix3f b(1, 2, 3, 4, 5, 6, 7, 8, 10);
    LcLVec3f v(1, -1, 2);
    EXPECT_TRUE((b * v).Equals(v * b.Transpose(), 0));
}

TEST(LcLMatrixTest, HomogeneousPointProducts)
{
    LcLMatrix4f p(Identity4());
    p[2][3] = 1.0; // w = z
    p[3][3] = 0.0;
    // The product is (2, 4, 2) with w = 2, and the operator divides by w to give (1, 2, 1).
    // MultLeftW returns the w and stores the undivided vector, leaving the division to the caller.
    LcLPos3f q = LcLPos3f(2, 4, 2) * p;
    EXPECT_TRUE(q.Equals(LcLPos3f(1, 2, 1), 0));
    LcLVec3f out;
    EXPECT_EQ(p.MultLeftW(LcLPos3f(2, 4, 2), &out), 2.0);
    EXPECT_TRUE(out.Equals(LcLVec3f(2, 4, 2), 0));
    // Column products on the transpose must give what row products give on the matrix itself.
    LcLMatrix4f pt = p.Transpose();
    EXPECT_TRUE((pt * LcLPos3f(2, 4, 2)).Equals(q, 0));
    EXPECT_EQ(pt.MultRightW(LcLPos3f(2, 4, 2), &out), 2.0);
}

TEST(LcLMatrixTest, EmbeddedOperationsOnA4x4)
{
    // The last column is deliberately not 0, 0, 0, 1. The in-place shortcuts must match the full
    // products on a projective matrix too: TranslateRight adds 0.5 times the offset to the first
    // row, so its first entry goes from 1 to 1.5.
    LcLMatrix4f m(1, 2, 3, 0.5, 4, 5, 6, 0.25, 7, 8, 9, 0.125, 10, 11, 12, 1);
    LcLMatrix3f n(0, 1, 0, -1, 0, 0, 0, 0, 2);
    LcLMatrix4f n4;
    n4.MakeLinear(n);
    LcLMatrix4f r = m;
    r.MultRight(n);
    EXPECT_TRUE(r.Equals(m * n4, 0));
    LcLMatrix4f l = m;
    l.MultLeft(n);
    EXPECT_TRUE(l.Equals(n4 * m, 0));
    LcLMatrix4f t4;
    t4.MakeTranslation(LcLVec3f(1, -2, 3));
    LcLMatrix4f tr = m;
    tr.TranslateRight(LcLVec3f(1, -2, 3));
    EXPECT_TRUE(tr.Equals(m * t4, 1e-13));
    LcLMatrix4f tl = m;
    // Only the last row changes: its first entry becomes 10 + 1·1 − 2·4 + 3·7 = 24.
    tl.TranslateLeft(LcLVec3f(1, -2, 3));
    EXPECT_TRUE(tl.Equals(t4 * m, 1e-13));
    LcLMatrix4f s4;
    s4.MakeScale(LcLVec3f(2, 3, 4));
    LcLMatrix4f sr = m, sl = m;
    sr.ScaleRight(LcLVec3f(2, 3, 4));
    sl.ScaleLeft(LcLVec3f(2, 3, 4));
    EXPECT_TRUE(sr.Equals(m * s4, 0));
    EXPECT_TRUE(sl.Equals(s4 * m, 0));
    EXPECT_FALSE(m.IsAffine());
    // GetAffine simply drops the last column and does not require IsAffine.
    LcLAffine3f a = m.GetAffine();
    EXPECT_TRUE(a.GetTranslation().Equals(LcLVec3f(10, 11, 12), 0));
    EXPECT_EQ(a.GetLinear(), LcLMatrix3f(1, 2, 3, 4, 5, 6, 7, 8, 9));
}

TEST(LcLMatrixTest, DeterminantsOnKnownMatrices)
{
    EXPECT_EQ(LcLMatrix2f(1, 2, 3, 4).Determinant(), -2.0);
    EXPECT_EQ(LcLMatrix3f(2, 0, 0, 0, 3, 0, 0, 0, 4).Determinant(), 24.0);
    EXPECT_EQ(LcLMatrix3f(1, 2, 3, 4, 5, 6, 7, 8, 10).Determinant(), -3.0);
    LcLMatrix4f m(Identity4());
    m[0][0] = 2;
    m[0][3] = 1; // expansion along the last column
    m[3][0] = 1;
    m[3][3] = 3;
    // 2·3 − 1·1 = 5 from the four corner entries; the middle of the matrix is the identity.
    EXPECT_EQ(m.Determinant(), 5.0);
}

TEST(LcLMatrixTest, FourByFourWithNonUnitCornerGoesThroughLU)
{
    PostRecorder rec;
    LcLMatrix4f m(Identity4());
    // The corner alone rules out the affine form, as the rest of the last column is zero. The last
    // row of the inverse is (−2, 0, 0, 0.5).
    m[3][3] = 2.0;
    m[3][0] = 4.0;
    EXPECT_FALSE(m.IsAffine());
    LcLMatrix4f inv = m.Inverse();
    EXPECT_TRUE((m * inv).Equals(Identity4(), 1e-15));
    EXPECT_TRUE(rec.GetPosts().empty());
}

TEST(LcLMatrixTest, JacobiOnKnownMatrices)
{
    LcLVec2f values, vectors[2];
    ASSERT_EQ(LcLMatrix2f(3, 0, 0, 1).Jacobi(&values, vectors), 1);
    EXPECT_TRUE(values.Equals(LcLVec2f(3, 1), 0));
    EXPECT_TRUE(vectors[0].Equals(LcLVec2f(1, 0), 0) && vectors[1].Equals(LcLVec2f(0, 1), 0));
    ASSERT_EQ(LcLMatrix2f(2, 1, 1, 2).Jacobi(&values, vectors), 1);
    // Not sorted: the order the rotation leaves them.
    EXPECT_NEAR(values[0], 1.0, 1e-15);
    EXPECT_NEAR(values[1], 3.0, 1e-15);
    // The eigenvectors stand in the columns: the one for values[0] is made of component 0 of each
    // returned vector, not of vectors[0].
    LcLVec2f e0(vectors[0][0], vectors[1][0]);
    EXPECT_TRUE((e0 * LcLMatrix2f(2, 1, 1, 2)).Equals(e0 * values[0], 1e-15));
}

TEST(LcLMatrixTest, FactorOfAReflectionCarriesTheSignInTheScale)
{
    LcLVec3f s;
    LcLMatrix3f r, u;
    // Factor splits a matrix into r transposed · scale · r · u, with u a proper rotation. The
    // determinant here is −1, so the sign must go into the scale: all three factors turn negative,
    // and −1 times diag(1, −1, −1) gives back diag(−1, 1, 1).
    ASSERT_EQ(Diag3(-1, 1, 1).Factor(&s, &r, &u), 1);
    EXPECT_TRUE(s.Equals(LcLVec3f(-1, -1, -1), 0));
    EXPECT_TRUE(u.Equals(Diag3(1, -1, -1), 0));
    LcLVec2f s2;
    LcLMatrix2f r2, u2;
    ASSERT_EQ(LcLMatrix2f(2, 0, 0, 3).Factor(&s2, &r2, &u2), 1);
    EXPECT_TRUE(s2.Equals(LcLVec2f(2, 3), 1e-15));
    EXPECT_TRUE(u2.IsIdentity());
}

TEST(LcLMatrixTest, FactorOfSingularMatricesKeepsUARotation)
{
    // A zero scale leaves rows of u undetermined: they are completed to a
    // rotation instead of becoming infinite or NaN.
    struct Case
    {
        const char *name;
        LcLMatrix3f m;
    } cases[] = {
        {"zero", LcLMatrix3f(0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"flat z", Diag3(2, 3, 0)},
        {"line", Diag3(0, 5, 0)},
        {"rank 2", LcLMatrix3f(1, 2, 3, 4, 5, 6, 7, 8, 9)},
        {"rank 1", LcLMatrix3f(1, 2, 3, 2, 4, 6, -1, -2, -3)},
        {"rotated flat", LcLMatrix3f(0, 1, 0, -1, 0, 0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        LcLVec3f s;
        LcLMatrix3f r, u;
        // Factor reports success for singular input as well, so a caller learns of the flatness
        // from a scale near zero and not from the result.
        ASSERT_EQ(c.m.Factor(&s, &r, &u), 1) << c.name;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                ASSERT_TRUE(std::isfinite(u[i][j]) && std::isfinite(r[i][j])) << c.name;
        EXPECT_TRUE((u * u.Transpose()).Equals(Identity3(), 1e-12)) << c.name;
        // Orthogonality alone would let a reflection through; the determinant of +1 excludes it.
        EXPECT_NEAR(u.Determinant(), 1.0, 1e-12) << c.name;
        // Multiplying the parts together again shows that the completed rows of u do no harm,
        // since the zero scale cancels them.
        LcLMatrix3f rebuilt = r.Transpose() * Diag3(s[0], s[1], s[2]) * r * u;
        EXPECT_TRUE(rebuilt.Equals(c.m, 1e-7)) << c.name;
    }
    LcLVec2f s2;
    LcLMatrix2f r2, u2;
    ASSERT_EQ(LcLMatrix2f(1, 2, 2, 4).Factor(&s2, &r2, &u2), 1);
    EXPECT_NEAR(u2.Determinant(), 1.0, 1e-12);
    LcLMatrix2f rebuilt2 = r2.Transpose() * LcLMatrix2f(s2[0], 0, 0, s2[1]) * r2 * u2;
    EXPECT_TRUE(rebuilt2.Equals(LcLMatrix2f(1, 2, 2, 4), 1e-7));
}

TEST(LcLMatrixTest, FactorProjectionSplitsOffTheLastColumn)
{
    LcLMatrix4f m(2, 0, 0, 0.5, 0, 3, 0, 0, 0, 0, 4, 1, 1, 2, 3, 1);
    LcLMatrix4f proj;
    m.FactorProjection(&proj);
    // a is m with its last column reset to 0, 0, 0, 1, and a · proj must restore m. That fixes the
    // last column of proj as (0.25, 0, 0.25, 0): 2·0.25 = 0.5 in the first row and 0.25 + 3·0.25 =
    // 1 in the last.
    LcLMatrix4f a = m;
    a[0][3] = a[1][3] = a[2][3] = 0.0;
    a[3][3] = 1.0;
    EXPECT_TRUE((a * proj).Equals(m, 1e-15));
    LcLVec3f s, t;
    LcLMatrix3f r, u;
    ASSERT_EQ(m.Factor(&s, &r, &u, &t, &proj), 1);
    EXPECT_TRUE(t.Equals(LcLVec3f(1, 2, 3), 0));
    // Resetting the last column leaves the identity here, so the projection has to equal h itself.
    LcLMatrix3f h(1, 0, 0.5, 0, 1, 0, 0, 0, 2);
    LcLMatrix3f proj3;
    h.FactorProjection(&proj3);
    LcLMatrix3f a3 = h;
    a3[0][2] = a3[1][2] = 0.0;
    a3[2][2] = 1.0;
    EXPECT_TRUE((a3 * proj3).Equals(h, 1e-15));
}

TEST(LcLAffine3fTest, CompositionInverseAndConventions)
{
    LcLAffine3f a(Diag3(2, 2, 2), LcLVec3f(1, 0, 0));
    LcLAffine3f b;
    b.MakeRotation(LcLRotation3f(LcLUnitVec3f(0, 0, 1), 3.141592653589793 / 2));
    // Comes after the rotation, so b turns a point by a quarter about z and then lifts it by 5.
    b.TranslateRight(LcLVec3f(0, 0, 5));
    LcLPos3f p(1, 2, 3);
    LcLAffine3f ab = a;
    ab *= b;
    EXPECT_TRUE((p * ab).Equals((p * a) * b, 1e-14));
    LcLAffine3f ba = a;
    // MultLeft puts b in front, the reverse of the *= above.
    ba.MultLeft(b);
    EXPECT_TRUE((p * ba).Equals((p * b) * a, 1e-14));
    EXPECT_TRUE((p * ab * ab.Inverse()).Equals(p, 1e-14));
    // The 4×4 form agrees.
    EXPECT_TRUE((p * LcLMatrix4f(ab)).Equals(p * ab, 1e-14));
    // TranslateLeft moves before the linear part.
    LcLAffine3f c = a;
    c.TranslateLeft(LcLVec3f(1, 1, 1));
    EXPECT_TRUE((p * c).Equals((p + LcLVec3f(1, 1, 1)) * a, 0));
    // ScaleRight scales the translation too.
    LcLAffine3f d = a;
    d.ScaleRight(LcLVec3f(1, 2, 3));
    // a takes (1, 2, 3) to (3, 4, 6), and the factors 1, 2, 3 make that (3, 8, 18).
    EXPECT_TRUE((p * d).Equals(LcLPos3f(3, 8, 18), 0));
    // A singular linear part: the identity in its place, with a warning.
    PostRecorder rec;
    LcLAffine3f flat(Diag3(1, 1, 0), LcLVec3f(1, 2, 3));
    LcLAffine3f inv = flat.Inverse();
    EXPECT_TRUE(inv.GetLinear().IsIdentity());
    // The translation is negated and passed through the substituted identity, so the result undoes
    // the shift but is no inverse of the flattening.
    EXPECT_TRUE(inv.GetTranslation().Equals(LcLVec3f(-1, -2, -3), 0));
    EXPECT_EQ(rec.GetPosts().size(), 1u);
}

TEST(LcLAffine2fTest, CompositionAndInverse)
{
    LcLAffine2f a(LcLMatrix2f(0, 1, -1, 0), LcLVec2f(3, 4));
    LcLAffine2f b;
    b.MakeScale(LcLVec2f(2, 3));
    LcLPos2f p(1, 2);
    LcLAffine2f ab = a;
    ab *= b;
    // a turns (1, 2) into (−2, 1) and moves it to (1, 5); b then scales that to (2, 15).
    EXPECT_TRUE((p * ab).Equals((p * a) * b, 1e-15));
    EXPECT_TRUE((p * ab * ab.Inverse()).Equals(p, 1e-15));
    // A 3x3 also serves as the homogeneous form of a 2D transform; Factor then returns a 2D scale
    // and the translation from the last row.
    LcLMatrix3f h;
    h.MakeTranslation(LcLVec2f(5, 6));
    LcLVec2f s, t;
    LcLMatrix2f r, u;
    ASSERT_EQ(h.Factor(&s, &r, &u, &t), 1);
    EXPECT_TRUE(t.Equals(LcLVec2f(5, 6), 0));
    EXPECT_TRUE(s.Equals(LcLVec2f(1, 1), 1e-15));
}

} // namespace
