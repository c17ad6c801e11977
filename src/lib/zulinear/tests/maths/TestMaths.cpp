// The scalar helpers: quadratic roots, factorials and binomials, inverse
// hyperbolic functions, angle conversion.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "maths/LcLMaths.h"

TEST(LcLMathsTest, QuadraticRoots)
{
    // A zero a falls back to the linear equation, so 2x − 4 gives the single root 2. A double root
    // counts once, and a NaN coefficient gives no root. The order of the roots is part of the
    // check: with a = −1 it is −2, then 2.
    struct Case
    {
        double a, b, c;
        int count;
        double r1, r2;
    } cases[] = {
        {1, -3, 2, 2, 2, 1}, {1, 2, 1, 1, -1, 0}, {1, 0, 1, 0, 0, 0},   {0, 2, -4, 1, 2, 0},
        {0, 0, 5, 0, 0, 0},  {2, 4, 0, 2, 0, -2}, {-1, 0, 4, 2, -2, 2}, {1, NAN, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // 99 is no expected root, so a slot left unwritten shows up.
        double r1 = 99, r2 = 99;
        int n = LcLMaths::FindQuadraticRoots(c.a, c.b, c.c, &r1, &r2);
        EXPECT_EQ(c.count, n) << c.a << " " << c.b << " " << c.c;
        if (n >= 1) {
            EXPECT_DOUBLE_EQ(c.r1, r1);
        }
        if (n == 2) {
            EXPECT_DOUBLE_EQ(c.r2, r2);
        }
    }
    // Both roots to full relative precision when one is tiny.
    double r1, r2;
    // The textbook formula would subtract two numbers near 1e8, where doubles lie about 1.5e-8
    // apart, and lose every digit of the root near −1e-8.
    ASSERT_EQ(2, LcLMaths::FindQuadraticRoots(1, 1e8, 1, &r1, &r2));
    EXPECT_NEAR(-1e8, r1, 1e8 * 1e-15);
    EXPECT_NEAR(-1.00000000000000000001e-8, r2, 1e-8 * 1e-15);
}

TEST(LcLMathsTest, FactorialsAndBinomials)
{
    EXPECT_EQ(1.0, LcLMaths::fact(0));
    EXPECT_EQ(362880.0, LcLMaths::fact(9));
    EXPECT_EQ(3628800.0, LcLMaths::fact(10));
    // 170! is about 7.3e306 and still fits a double; 171! is about 1.2e309 and does not.
    EXPECT_TRUE(std::isfinite(LcLMaths::fact(170)));
    EXPECT_TRUE(std::isinf(LcLMaths::fact(171)));
    // A huge argument answers at once instead of multiplying for ever.
    EXPECT_TRUE(std::isinf(LcLMaths::fact(LONG_MAX)));
    // No factorial below 0, and no read outside the table.
    EXPECT_TRUE(std::isnan(LcLMaths::fact(-1)));
    EXPECT_TRUE(std::isnan(LcLMaths::fact(LONG_MIN)));

    // A k outside 0 to n gives 0, not an error, and the values must be exact integers.
    struct Case
    {
        long n, k;
        double value;
    } cases[] = {{5, 2, 10}, {2, 5, 0}, {0, 0, 1},        {0, 3, 0},
                 {7, 7, 1},  {7, 0, 1}, {20, 10, 184756}, {5, -1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(c.value, LcLMaths::binomial(c.n, c.k)) << c.n << " " << c.k;
}

TEST(LcLMathsTest, HyperbolicAndAngles)
{
    for (double x : {1.0, 1.5, 10.0})
        EXPECT_NEAR(std::acosh(x), LcLMaths::acosh(x), 1e-15 * x);
    // For x = −1e8 the plain log(x + sqrt(x² + 1)) would take the log of 0, because the 1 is lost
    // beside 1e16. The added 1e-300 keeps the bound above zero at x = 0.
    for (double x : {-3.0, 0.0, 0.5, 2.0, -1e8, 1e8})
        EXPECT_NEAR(std::asinh(x), LcLMaths::asinh(x), 1e-15 * std::fabs(std::asinh(x)) + 1e-300) << x;
    for (double x : {-0.5, 0.0, 0.9})
        EXPECT_NEAR(std::atanh(x), LcLMaths::atanh(x), 1e-15);
    EXPECT_TRUE(std::isnan(LcLMaths::acosh(0.5)));
    EXPECT_TRUE(std::isinf(LcLMaths::atanh(1.0)));
    EXPECT_TRUE(std::isnan(LcLMaths::atanh(2.0)));

    // Exact comparison holds the conversion to one multiplication by this rounded factor; another
    // order of operations could differ in the last bit.
    EXPECT_EQ(180.0 * 0.017453292519943295, LcLMaths::DegToRad(180.0));
    EXPECT_EQ(1.0 * 57.29577951308232, LcLMaths::RadToDeg(1.0));
    EXPECT_EQ(2.0f, LcLMaths::sqrt(4.0f));
    EXPECT_EQ(3.0, LcLMaths::abs(-3.0));

    LcLMaths::Initialise();
    EXPECT_NE(0, LcLMaths::IsInitialised());
    LcLMaths::Terminate();
}
