// B-spline basis library: the basis, its derivatives and the rational basis
// against an independent long-double Cox–de Boor evaluation on random clamped
// knot vectors; the knot-vector constructions; the checked span search and
// curve evaluation that refuse parameters outside the knot range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "bspline/LcOgBSplineLib.h"

namespace
{

// Reference: the textbook recursion in long double, with 0/0 taken as 0.
long double RefN(int i, int p, long double u, const std::vector<long double> &U)
{
    // Spans are half-open, so a parameter equal to the last knot lies in none of them and every
    // function is 0 there. Callers either skip that parameter or set the last function to 1
    // themselves.
    if (p == 0)
        return (U[i] <= u && u < U[i + 1]) ? 1.0L : 0.0L;
    long double a = 0.0L, b = 0.0L;
    // Repeated knots make these widths zero. For U = {0,0,0,1,1,1}, i = 0, p = 2, d1 is U[2] -
    // U[0] = 0 and d2 is U[3] - U[1] = 1. The lower-degree function behind a zero width has an
    // empty support, so leaving out its half loses nothing and avoids 0/0.
    long double d1 = U[i + p] - U[i], d2 = U[i + p + 1] - U[i + 1];
    if (d1 != 0.0L)
        a = (u - U[i]) / d1 * RefN(i, p - 1, u, U);
    if (d2 != 0.0L)
        b = (U[i + p + 1] - u) / d2 * RefN(i + 1, p - 1, u, U);
    return a + b;
}

// k-th derivative by differentiating the recursion.
long double RefD(int i, int p, int k, long double u, const std::vector<long double> &U)
{
    if (k == 0)
        return RefN(i, p, u, U);
    // A degree-0 function is piecewise constant, so each derivative still owed at this point is 0.
    // This is what makes orders above p vanish. The k == 0 test has to come first, since order 0
    // at degree 0 is the function value itself.
    if (p == 0)
        return 0.0L;
    long double a = 0.0L, b = 0.0L;
    long double d1 = U[i + p] - U[i], d2 = U[i + p + 1] - U[i + 1];
    if (d1 != 0.0L)
        a = RefD(i, p - 1, k - 1, u, U) / d1;
    if (d2 != 0.0L)
        b = RefD(i + 1, p - 1, k - 1, u, U) / d2;
    // For U = {0,0,0,1,1,1}, i = 0, p = 2, k = 1, u = 0.5 the first half is skipped and b is
    // N(1,1) = 0.5, which gives 2 * (0 - 0.5) = -1. The quadratic Bezier test expects the same
    // number from Ndip.
    return p * (a - b);
}

// One random test case. U and UL hold the same knots, the first for the library and the second for
// the reference. Widening double to long double is exact, so a difference in results can't come
// from the knots.
struct KnotVector
{
    int p;
    int numPoles;
    std::vector<double> U;
    std::vector<long double> UL;
};

// p + 1 zeros, sorted random inner knots (some repeated), p + 1 ones.
KnotVector RandomClamped(std::mt19937 &rng, int p)
{
    // Zero draws are allowed and leave a plain Bezier knot vector. Six draws that are all repeated
    // give twelve inner knots.
    std::uniform_int_distribution<int> count(0, 6);
    // Staying clear of 0 and 1 keeps the end knots at exactly p + 1 copies.
    std::uniform_real_distribution<double> unit(0.02, 0.98);
    std::bernoulli_distribution repeat(0.25);
    KnotVector kv;
    kv.p = p;
    std::vector<double> inner;
    int n = count(rng);
    for (int i = 0; i < n; ++i) {
        double u = unit(rng);
        inner.push_back(u);
        // At degree 0 a doubled knot would give a function with an empty support, so repeats start
        // at degree 1. There a double knot is already a full break in the curve.
        if (p > 0 && repeat(rng))
            inner.push_back(u);
    }
    // The draws come in random order while knots must not decrease. Sorting also keeps the two
    // copies of a repeated knot side by side.
    std::sort(inner.begin(), inner.end());
    for (int i = 0; i <= p; ++i)
        kv.U.push_back(0.0);
    kv.U.insert(kv.U.end(), inner.begin(), inner.end());
    for (int i = 0; i <= p; ++i)
        kv.U.push_back(1.0);
    // Knots = poles + degree + 1. With p = 2 and three inner knots there are 3 + 3 + 3 = 9 knots
    // and so 6 poles.
    kv.numPoles = int(kv.U.size()) - p - 1;
    kv.UL.assign(kv.U.begin(), kv.U.end());
    return kv;
}

// Absolute near zero and relative for large values. High derivatives over narrow spans grow very
// large, so a fixed tolerance would fail on plain rounding; a reference of 1e6 is allowed an error
// of about 1e-5.
double Tol(long double scale)
{
    return 1e-11 * double(1.0L + std::fabs(scale));
}

} // namespace

TEST(BSplineLib, BasisMatchesIndependentRecursionOnRandomClampedVectors)
{
    std::mt19937 rng(20240607);
    std::uniform_real_distribution<double> param(0.0, 1.0);
    for (int p = 0; p <= 5; ++p) {
        for (int trial = 0; trial < 25; ++trial) {
            KnotVector kv = RandomClamped(rng, p);
            // The library takes the index of the last knot, not the number of knots. It equals
            // numPoles + p.
            int m = int(kv.U.size()) - 1;
            std::vector<double> all(kv.numPoles);
            std::vector<double> params;
            for (int k = 0; k < 8; ++k)
                params.push_back(param(rng));
            // Runs from the start knot 0 through all inner knots and stops before the first of the
            // closing ones. At these parameters the half-open rule decides which span counts, so a
            // wrong comparison shows up here.
            for (int j = p; j < m - p; ++j)
                params.push_back(kv.U[j]); // at the knots themselves
            for (double u : params) {
                // At u = 1 the reference is 0 for each i, and the sum check below could not reach
                // 1.
                if (u >= 1.0)
                    continue;
                LcOgBSplineLib::AllBasis(p, u, m, kv.U.data(), all.data());
                long double sum = 0.0L;
                for (int i = 0; i < kv.numPoles; ++i) {
                    long double ref = RefN(i, p, u, kv.UL);
                    sum += ref;
                    SCOPED_TRACE(testing::Message() << "p=" << p << " i=" << i << " u=" << u);
                    EXPECT_NEAR(LcOgBSplineLib::Nip(i, p, u, kv.U.data()), double(ref), 1e-13);
                    EXPECT_NEAR(LcOgBSplineLib::Basis(i, p, u, kv.U.data()), double(ref), 1e-13);
                    EXPECT_NEAR(all[i], double(ref), 1e-13);
                    // Goes one order past the degree, where the reference is exactly 0 and Ndip
                    // has to agree.
                    for (int k = 1; k <= p + 1; ++k) {
                        long double refD = RefD(i, p, k, u, kv.UL);
                        EXPECT_NEAR(LcOgBSplineLib::Ndip(i, p, k, u, kv.U.data()), double(refD), Tol(refD))
                            << "k=" << k;
                    }
                }
                // The sum is built from the reference values, so this checks the recursion that
                // the library is measured against.
                EXPECT_NEAR(double(sum), 1.0, 1e-13); // partition of unity
            }
        }
    }
}

TEST(BSplineLib, SpanDerivativesMatchIndependentRecursion)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> param(0.0, 1.0);
    for (int p = 0; p <= 5; ++p) {
        for (int trial = 0; trial < 25; ++trial) {
            KnotVector kv = RandomClamped(rng, p);
            int m = int(kv.U.size()) - 1;
            for (int k = 0; k < 6; ++k) {
                double u = param(rng);
                int s = LcOgBSplineLib::FindSpan(p, m, kv.U.data(), u);
                // These are assertions because s is used as an index right after. They also stop
                // on a refused search, which returns -1, and keep s - p + j from going below 0.
                ASSERT_GE(s, p);
                ASSERT_LE(kv.U[s], u);
                ASSERT_LT(u, kv.U[s + 1]);
                // One order more than the degree, so the last row must come out as zeros.
                int nd = p + 1;
                // Rows are derivative orders and columns the p + 1 functions. For p = 2 there are
                // 4 rows of 3, and the second derivative of the last function is at 2 * 3 + 2 = 8.
                std::vector<double> ders((nd + 1) * (p + 1));
                LcOgBSplineLib::DersBasisFuns(s, p, u, kv.U.data(), nd, ders.data());
                for (int d = 0; d <= nd; ++d)
                    for (int j = 0; j <= p; ++j) {
                        // On span s only the functions s - p to s are non-zero, so column j
                        // belongs to function s - p + j. With s = 4 and p = 2 these are functions
                        // 2, 3 and 4.
                        long double ref = RefD(s - p + j, p, d, u, kv.UL);
                        EXPECT_NEAR(ders[d * (p + 1) + j], double(ref), Tol(ref))
                            << "p=" << p << " d=" << d << " j=" << j << " u=" << u;
                    }
            }
        }
    }
}

TEST(BSplineLib, RationalBasisMatchesWeightedRecursion)
{
    std::mt19937 rng(5);
    // Weights start at 0.2, so the weighted sum that divides the reference stays well above zero.
    std::uniform_real_distribution<double> param(0.0, 1.0), weight(0.2, 3.0);
    for (int p = 0; p <= 5; ++p) {
        KnotVector kv = RandomClamped(rng, p);
        // Rip takes the index of the last pole, so the sums over poles include n.
        int n = kv.numPoles - 1;
        std::vector<double> W(kv.numPoles);
        for (double &w : W)
            w = weight(rng);
        for (int k = 0; k < 10; ++k) {
            double u = param(rng);
            long double s = 0.0L;
            for (int j = 0; j <= n; ++j)
                s += RefN(j, p, u, kv.UL) * W[j];
            for (int i = 0; i <= n; ++i)
                EXPECT_NEAR(LcOgBSplineLib::Rip(i, p, u, kv.U.data(), n, W.data()),
                            double(RefN(i, p, u, kv.UL) * W[i] / s), 1e-13);
        }
    }
}

TEST(BSplineLib, QuadraticBezierKnotVectorCases)
{
    const double U[] = {0, 0, 0, 1, 1, 1};
    struct Case
    {
        // nip is what the single-function calls Nip and Basis return, all is what AllBasis
        // returns. They part at u = 1, where the first two keep to half-open spans and give zeros,
        // while AllBasis closes the range and gives the last function 1. The middle row is the one
        // that tells them apart.
        double u;
        double nip[3];
        double all[3];
    } cases[] = {
        {0.5, {0.25, 0.5, 0.25}, {0.25, 0.5, 0.25}},
        {1.0, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}, // the last knot lies in no half-open span
        {0.0, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},
    };
    for (const Case &c : cases) {
        double all[3];
        LcOgBSplineLib::AllBasis(2, c.u, 5, U, all);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(LcOgBSplineLib::Nip(i, 2, c.u, U), c.nip[i]) << c.u << " " << i;
            EXPECT_DOUBLE_EQ(LcOgBSplineLib::Basis(i, 2, c.u, U), c.nip[i]) << c.u << " " << i;
            EXPECT_DOUBLE_EQ(all[i], c.all[i]) << c.u << " " << i;
        }
    }
    EXPECT_EQ(LcOgBSplineLib::MinParameter(2, U), 0.0);
    EXPECT_EQ(LcOgBSplineLib::MaxParameter(2, 5, U), 1.0);
    // This basis is (1-u)^2, 2u(1-u), u^2. The slope of the second is 2 - 4u = 0 at 0.5 and that
    // of the first is -2(1-u) = -1.
    EXPECT_DOUBLE_EQ(LcOgBSplineLib::Ndip(1, 2, 1, 0.5, U), 0.0);
    EXPECT_DOUBLE_EQ(LcOgBSplineLib::Ndip(0, 2, 1, 0.5, U), -1.0);

    // Equal weights cancel, leaving the plain basis. A zero weight sum and an empty pole range (n
    // = -1) both have to give 0 instead of a division by zero.
    const double equal[] = {2, 2, 2};
    const double zero[] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(LcOgBSplineLib::Rip(i, 2, 0.3, U, 2, equal), LcOgBSplineLib::Nip(i, 2, 0.3, U));
        EXPECT_EQ(LcOgBSplineLib::Rip(i, 2, 0.3, U, 2, zero), 0.0);
        EXPECT_EQ(LcOgBSplineLib::Rip(i, 2, 0.3, U, -1, equal), 0.0);
    }
}

TEST(BSplineLib, KnotVectorConstructions)
{
    struct Case
    {
        // m is the index of the last knot and k the order, degree + 1, which is also the number of
        // equal knots at each end. With m = 6 and k = 3, seven knots less 3 + 3 leave one inner
        // knot.
        int m, k;
        std::vector<double> expected;
    } uniform[] = {
        {5, 3, {0, 0, 0, 1, 1, 1}},
        {6, 3, {0, 0, 0, 1, 2, 2, 2}},
        {7, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case &c : uniform) {
        double *U = nullptr;
        EXPECT_EQ(LcOgBSplineLib::MakeOpenUniformKnotVector(c.m, c.k, &U), c.m + 1);
        EXPECT_EQ(std::vector<double>(U, U + c.m + 1), c.expected) << c.m << "," << c.k;
        // The call stores a new array in U and the caller frees it, so each pass must release its
        // own before the next one overwrites the pointer.
        delete[] U;
    }

    double *U = nullptr;
    EXPECT_EQ(LcOgBSplineLib::MakePeriodicKnotVector(4, &U), 5);
    EXPECT_EQ(std::vector<double>(U, U + 5), (std::vector<double>{0, 1, 2, 3, 4}));
    delete[] U;

    // With equal distances between the poles, the result must match the uniform vector for m = 6,
    // k = 3 above.
    const LcLPos2f even[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(LcOgBSplineLib::MakeOpenNonUniformKnotVector(6, 3, 3, even, &U), 7);
    EXPECT_EQ(std::vector<double>(U, U + 7), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    delete[] U;
    const LcLPos2f uneven[] = {{0, 0}, {2, 0}, {3, 0}, {4, 0}};
    LcOgBSplineLib::MakeOpenNonUniformKnotVector(6, 3, 3, uneven, &U);
    // The distances are now 2, 1, 1 and the inner knot moves off 1: (2 + 1/2) / 4 * 2 = 1.25. The
    // end knots stay at 0 and 2.
    EXPECT_DOUBLE_EQ(U[3], 1.25);
    EXPECT_EQ(U[2], 0.0);
    EXPECT_EQ(U[4], 2.0);
    delete[] U;

    const double flat[] = {0, 0, 0, 1, 1, 1};
    double *knots = nullptr;
    int *mults = nullptr;
    // Six flat knots become the distinct values {0, 1} with multiplicities {3, 3}. It is an
    // assertion because both arrays are read next.
    ASSERT_EQ(LcOgBSplineLib::CompressFlatKnotVector(5, flat, &knots, &mults), 2);
    EXPECT_EQ(knots[0], 0.0);
    EXPECT_EQ(knots[1], 1.0);
    EXPECT_EQ(mults[0], 3);
    EXPECT_EQ(mults[1], 3);
    // Here the caller supplies the buffer, which needs room for the sum of the multiplicities, 3 +
    // 3 = 6. Expanding must restore the flat vector exactly.
    double back[6];
    EXPECT_EQ(LcOgBSplineLib::GenerateFlatKnotVector(2, knots, mults, back), 6);
    EXPECT_EQ(std::vector<double>(back, back + 6), std::vector<double>(flat, flat + 6));
    EXPECT_EQ(LcOgBSplineLib::CountMults(2, mults), 6);
    delete[] knots;
    delete[] mults;
    // Poles + degree + 1, here 4 + 3 + 1.
    EXPECT_EQ(LcOgBSplineLib::CalculateNumFlatKnots(4, 3), 8);
}

TEST(BSplineLib, SpanSearchRefusesParametersOutsideTheKnotRange)
{
    // The double knot at 0.5 makes span 3 empty, so u = 0.5 belongs to span 4, [0.5, 1).
    const double U[] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    const int p = 2, m = 7;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        // NaN compares false with everything, so a test written as u < first || u > last would let
        // it through. It needs its own place among the refused values.
        double u;
        int span;
    } cases[] = {
        {0.0, 2},    {0.25, 2},   {0.5, 4},    {0.75, 4},    {1.0, 4}, // closing end: last non-empty span
        {-1e-3, -1}, {1.001, -1}, {1e300, -1}, {-1e300, -1}, {inf, -1}, {-inf, -1}, {std::nan(""), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcOgBSplineLib::FindSpan(p, m, U, c.u), c.span) << c.u;

    // All knots are equal, so no span has a width. The search must refuse even though 0 equals
    // both ends of the range.
    const double empty[] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LcOgBSplineLib::FindSpan(2, 5, empty, 0.0), -1);
    const double unordered[] = {0, 0, 0, 0.9, 0.1, 1, 1, 1};
    int s = LcOgBSplineLib::FindSpan(2, 7, unordered, 0.5);
    // On knots out of order no particular span is required, just that the answer is a refusal or a
    // span that truly holds u. Testing for -1 first keeps it from being used as an index.
    EXPECT_TRUE(s == -1 || (unordered[s] <= 0.5 && 0.5 < unordered[s + 1]));
}

TEST(BSplineLib, CurvePointEvaluatesInsideAndFailsOutside)
{
    // A cubic with 5 planar poles: the point is the weighted basis sum.
    const double U[] = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
    // The poles are packed as x, y pairs, so pole i starts at P[2 * i]; the 2 passed to CurvePoint
    // is this dimension.
    const double P[] = {0, 0, 1, 2, 3, 3, 4, 0, 5, 1};
    const double W[] = {1, 2, 0.5, 1, 1};
    std::vector<long double> UL(U, U + 9);
    for (double u : {0.0, 0.1, 0.4, 0.77, 1.0}) {
        double pt[2], d[2];
        ASSERT_EQ(LcOgBSplineLib::CurvePoint(3, 5, U, 2, P, W, u, pt, d), 1);
        long double x = 0, y = 0, w = 0;
        for (int i = 0; i < 5; ++i) {
            // RefN is 0 for each function at the closing knot, which would leave w = 0 and the
            // expected point undefined. There the last function is set to 1 by hand, which puts
            // the point on the last pole.
            long double n = (u == 1.0 ? (i == 4 ? 1.0L : 0.0L) : RefN(i, 3, u, UL)) * W[i];
            x += n * P[2 * i];
            y += n * P[2 * i + 1];
            w += n;
        }
        EXPECT_NEAR(pt[0], double(x / w), 1e-12) << u;
        EXPECT_NEAR(pt[1], double(y / w), 1e-12) << u;
        // Derivative against a central difference inside the range.
        if (u > 0.01 && u < 0.99 && std::fabs(u - 0.4) > 0.01) {
            // Only 0.1 and 0.77 reach this block: the ends would step outside the range, and the
            // third derivative may jump at the knot 0.4. The null argument shows that the
            // derivative output is optional.
            double a[2], b[2], h = 1e-6;
            LcOgBSplineLib::CurvePoint(3, 5, U, 2, P, W, u - h, a, nullptr);
            LcOgBSplineLib::CurvePoint(3, 5, U, 2, P, W, u + h, b, nullptr);
            EXPECT_NEAR(d[0], (b[0] - a[0]) / (2 * h), 1e-5);
            EXPECT_NEAR(d[1], (b[1] - a[1]) / (2 * h), 1e-5);
        }
    }
    // A refused call must leave the point as it was, which the preset 7 reveals.
    double pt[2] = {7, 7};
    for (double u : {-0.5, 1.5, 1e308, -std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_EQ(LcOgBSplineLib::CurvePoint(3, 5, U, 2, P, W, u, pt, nullptr), 0) << u;
        EXPECT_EQ(pt[0], 7.0);
    }
    // Rounding just outside the range is taken as the end.
    EXPECT_EQ(LcOgBSplineLib::CurvePoint(3, 5, U, 2, P, W, 1.0 + 1e-15, pt, nullptr), 1);
    // A clamped curve ends on its last pole, (5, 1).
    EXPECT_NEAR(pt[0], 5.0, 1e-12);
    // Unusable data: degree too high for the poles, a zero weight sum.
    EXPECT_EQ(LcOgBSplineLib::CurvePoint(5, 5, U, 2, P, W, 0.5, pt, nullptr), 0);
    // The weights sum to zero, so there is no point to divide out and the call must return 0. The
    // call above fails for another reason: degree 5 needs at least 6 poles.
    const double Z[] = {0, 0, 0, 0, 0};
    EXPECT_EQ(LcOgBSplineLib::CurvePoint(3, 5, U, 2, P, Z, 0.5, pt, nullptr), 0);
}

TEST(BSplineLib, ComponentRegistration)
{
    // Checks both changes of state, and leaves the component terminated when the test ends.
    LcOgBSplineLib::Initialise();
    EXPECT_TRUE(LcOgBSplineLib::IsInitialised());
    LcOgBSplineLib::Terminate();
    EXPECT_FALSE(LcOgBSplineLib::IsInitialised());
}
