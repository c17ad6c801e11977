// The matrix kernels against an independent long-double reference over
// seeded random, ill-conditioned and near-singular matrices: inverses (3×3
// cofactor and LU, 4×4 affine and LU, 2×2), determinants, the Jacobi eigen
// solver and the polar factorisation.
#include <gtest/gtest.h>

#include <cmath>

#include "LinearTestSupport.h"
#include "matrix/LcLMatrix2f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"

namespace
{

using namespace LinearTest;

const double kEps = 2.220446049250313e-16;

// Relative error bound of an inverse: a small multiple of eps times the
// condition number (‖M‖·‖M⁻¹‖ in the maximum norm, times n for the norm change).
template <int N>
long double InverseTolerance(const RMat<N> &m, const RMat<N> &inv)
{
    long double cond = RefNorm<N>(m) * RefNorm<N>(inv) * N * N;
    return 64.0L * kEps * cond * RefNorm<N>(inv);
}

template <int N, class M>
void CheckInverse(const RMat<N> &ref, const char *what, int i)
{
    M m = FromRef<N, M>(ref);
    RMat<N> exact = ToRef<N>(m); // the matrix as rounded to doubles
    RMat<N> refInv;
    long double refDet;
    ASSERT_TRUE(RefInverse<N>(exact, &refInv, &refDet)) << what << " " << i;
    PostRecorder rec;
    M inv = m.Inverse();
    EXPECT_TRUE(rec.GetPosts().empty()) << what << " " << i;
    EXPECT_LE(MaxDiff<N>(inv, refInv), InverseTolerance<N>(exact, refInv)) << what << " " << i;
    long double detTol = 64.0L * kEps * std::pow(RefNorm<N>(exact) * N, (long double)N);
    EXPECT_LE(std::fabs(m.Determinant() - refDet), detTol) << what << " " << i;
}

TEST(LcLMatrixReferenceTest, InversesAndDeterminantsOfRandomMatrices)
{
    Random rnd(20240501);
    for (int i = 0; i < 300; ++i) {
        CheckInverse<2, LcLMatrix2f>(rnd.Matrix<2>(), "2x2", i);
        CheckInverse<3, LcLMatrix3f>(rnd.Matrix<3>(), "3x3", i);
        CheckInverse<4, LcLMatrix4f>(rnd.Matrix<4>(), "4x4 projective", i);
        // Affine 4×4: the 3×3 cofactor route with the translation row.
        RMat<4> a = rnd.Matrix<4>();
        a[0][3] = a[1][3] = a[2][3] = 0.0L;
        a[3][3] = 1.0L;
        CheckInverse<4, LcLMatrix4f>(a, "4x4 affine", i);
    }
}

TEST(LcLMatrixReferenceTest, InversesOfIllConditionedMatrices)
{
    Random rnd(7);
    for (int i = 0; i < 300; ++i) {
        double cond = std::pow(10.0, rnd.Uniform(3.0, 10.0));
        double scale = std::pow(10.0, rnd.Uniform(-8.0, 8.0));
        RMat<3> m3 = rnd.Conditioned<3>(cond);
        RMat<4> m4 = rnd.Conditioned<4>(cond);
        for (auto &row : m3)
            for (auto &v : row)
                v *= scale;
        CheckInverse<3, LcLMatrix3f>(m3, "3x3 ill-conditioned", i);
        CheckInverse<4, LcLMatrix4f>(m4, "4x4 ill-conditioned", i);
        RMat<2> m2 = rnd.Conditioned<2>(std::min(cond, 1e6));
        CheckInverse<2, LcLMatrix2f>(m2, "2x2 ill-conditioned", i);
    }
}

TEST(LcLMatrixReferenceTest, NearSingularMatricesGoThroughLU)
{
    // Condition 1e11 to 3e13: the cofactor method would lose most digits
    // here, so these go through the LU decomposition, which keeps to the
    // accuracy that the condition allows.
    Random rnd(99);
    for (int i = 0; i < 500; ++i) {
        double cond = std::pow(10.0, rnd.Uniform(11.0, 13.5));
        CheckInverse<3, LcLMatrix3f>(rnd.Conditioned<3>(cond), "3x3 near-singular", i);
        CheckInverse<4, LcLMatrix4f>(rnd.Conditioned<4>(cond), "4x4 near-singular", i);
        RMat<4> a{};
        RMat<3> l = rnd.Conditioned<3>(cond);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[r][c] = l[r][c];
        a[3] = {rnd.Uniform(-9, 9), rnd.Uniform(-9, 9), rnd.Uniform(-9, 9), 1.0L};
        CheckInverse<4, LcLMatrix4f>(a, "4x4 affine near-singular", i);
    }
}

TEST(LcLMatrixReferenceTest, RankDeficientMatricesAreSingular)
{
    // Rows that are combinations of the others, in doubles that do not
    // cancel exactly: the inverse reports them singular instead of returning
    // the reciprocal of rounding residue.
    Random rnd(2718);
    for (int i = 0; i < 2000; ++i) {
        RMat<3> m3 = rnd.Matrix<3>();
        double a = rnd.Uniform(-2, 2), b = rnd.Uniform(-2, 2);
        for (int j = 0; j < 3; ++j)
            m3[2][j] = (long double)(double)(a * (double)m3[0][j] + b * (double)m3[1][j]);
        RMat<4> m4 = rnd.Matrix<4>();
        for (int j = 0; j < 4; ++j)
            m4[3][j] = (long double)(double)(a * (double)m4[0][j] - b * (double)m4[2][j]);
        PostRecorder rec;
        EXPECT_TRUE((FromRef<3, LcLMatrix3f>(m3).Inverse().IsIdentity())) << i;
        EXPECT_TRUE((FromRef<4, LcLMatrix4f>(m4).Inverse().IsIdentity())) << i;
        ASSERT_EQ(rec.GetPosts().size(), 2u) << i;
        for (const auto &p : rec.GetPosts())
            EXPECT_EQ(p.severity, LcUError::eWARNING);
    }
}

template <int N, class M, class V>
void CheckJacobi(const RMat<N> &sym, int i)
{
    M m = FromRef<N, M>(sym);
    V values;
    V vectors[N];
    ASSERT_EQ(m.Jacobi(&values, vectors), 1) << i;
    std::array<long double, N> refValues;
    std::array<std::array<long double, N>, N> refVectors;
    RefEigen<N>(ToRef<N>(m), &refValues, &refVectors);
    long double norm = RefNorm<N>(ToRef<N>(m));
    // Sort the library's values with their vectors.
    std::array<int, N> order;
    for (int k = 0; k < N; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
    for (int k = 0; k < N; ++k) {
        int lk = order[k];
        EXPECT_NEAR(values[lk], (double)refValues[k], 1e-13 * double(norm) * N) << i;
        // Eigenvectors match up to sign where the eigenvalue is well separated.
        long double gap = 1e300L;
        for (int j = 0; j < N; ++j)
            if (j != k)
                gap = std::min(gap, std::fabs(refValues[j] - refValues[k]));
        if (gap < 1e-6L * norm)
            continue;
        long double dot = 0.0L;
        for (int r = 0; r < N; ++r)
            dot += (long double)vectors[r][lk] * refVectors[k][r];
        EXPECT_NEAR(double(std::fabs(dot)), 1.0, 1e-12 * double(norm / gap) + 1e-14) << i;
    }
    // Columns of V are orthonormal.
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b) {
            double d = 0.0;
            for (int r = 0; r < N; ++r)
                d += vectors[r][a] * vectors[r][b];
            EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-14) << i;
        }
}

template <int N>
RMat<N> Symmetric(Random &rnd, bool clustered)
{
    RMat<N> m = rnd.Matrix<N>(-5.0, 5.0);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < i; ++j)
            m[i][j] = m[j][i];
    if (clustered) {
        // Q · diag(1, 1 + 1e-9, 3) · Qᵀ: two nearly equal eigenvalues.
        RMat<N> q = rnd.Rotation<N>();
        RMat<N> d{};
        for (int i = 0; i < N; ++i)
            d[i][i] = i == N - 1 ? 3.0L : 1.0L + 1e-9L * i;
        m = RefMul<N>(RefMul<N>(q, d), RefTranspose<N>(q));
    }
    return m;
}

TEST(LcLMatrixReferenceTest, JacobiAgreesWithTheReferenceEigenSolver)
{
    Random rnd(31337);
    for (int i = 0; i < 300; ++i) {
        CheckJacobi<2, LcLMatrix2f, LcLVec2f>(Symmetric<2>(rnd, i % 4 == 0), i);
        CheckJacobi<3, LcLMatrix3f, LcLVec3f>(Symmetric<3>(rnd, i % 4 == 0), i);
    }
}

// The library's factors against the Newton polar factor: u = sign · Q and
// |s| are the singular values; M = rᵀ · diag(s) · r · u.
template <int N, class M, class V>
void CheckPolar(const RMat<N> &ref, double cond, int i)
{
    M m = FromRef<N, M>(ref);
    RMat<N> exact = ToRef<N>(m);
    V s;
    M r, u;
    ASSERT_EQ(m.Factor(&s, &r, &u), 1) << i;
    RMat<N> inv;
    long double det;
    ASSERT_TRUE(RefInverse<N>(exact, &inv, &det));
    long double sign = det >= 0.0L ? 1.0L : -1.0L;
    RMat<N> q = RefPolarOrthogonal<N>(exact);
    // Forming M · Mᵀ squares the condition: u is good to about eps · cond².
    double tol = 1e-13 + 16.0 * kEps * cond * cond;
    RMat<N> expectedU;
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b)
            expectedU[a][b] = sign * q[a][b];
    EXPECT_LE(double(MaxDiff<N>(u, expectedU)), tol) << i << " cond " << cond;
    for (int k = 0; k < N; ++k)
        EXPECT_EQ(s[k] < 0.0, sign < 0.0L) << i;
    // Rebuild M from the factors.
    RMat<N> rr = ToRef<N>(r), uu = ToRef<N>(u), sd{};
    for (int k = 0; k < N; ++k)
        sd[k][k] = s[k];
    RMat<N> rebuilt = RefMul<N>(RefMul<N>(RefMul<N>(RefTranspose<N>(rr), sd), rr), uu);
    EXPECT_LE(double(MaxDiff<N>(m, rebuilt)), 1e-13 * double(RefNorm<N>(exact)) * cond) << i;
}

TEST(LcLMatrixReferenceTest, PolarFactorisationAgreesWithNewtonIteration)
{
    Random rnd(4242);
    for (int i = 0; i < 300; ++i) {
        RMat<3> m3 = rnd.Matrix<3>();
        RMat<3> inv;
        long double det;
        RefInverse<3>(m3, &inv, &det);
        double cond = double(RefNorm<3>(m3) * RefNorm<3>(inv)) * 9;
        CheckPolar<3, LcLMatrix3f, LcLVec3f>(m3, cond, i);
        RMat<2> m2 = rnd.Matrix<2>();
        RMat<2> inv2;
        RefInverse<2>(m2, &inv2, &det);
        CheckPolar<2, LcLMatrix2f, LcLVec2f>(m2, double(RefNorm<2>(m2) * RefNorm<2>(inv2)) * 4, i);
    }
    for (int i = 0; i < 200; ++i) {
        double cond = std::pow(10.0, rnd.Uniform(1.0, 4.0));
        RMat<3> m3 = rnd.Conditioned<3>(cond);
        if (i % 2)
            for (auto &v : m3[0])
                v = -v; // negative determinant
        CheckPolar<3, LcLMatrix3f, LcLVec3f>(m3, cond, 1000 + i);
    }
}

} // namespace
