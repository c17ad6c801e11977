// Reconstructors: the box mean, the tent and Gaussian weights at the
// pixel's centre, border and corner, nothing accumulated, and a weighted
// normal sum of no length.
#include "FilterFixture.h"

#include <cmath>

namespace
{

// Builds a sample whose transparency is 1 - grey, so mixing up the two results would show. Its
// normal has length 2, which leaves the normalising to the reconstructor.
_LtShadeContext Sample(double xo, double yo, double grey, double alpha = 1)
{
    _LtShadeContext c{};
    c.Xo = xo;
    c.Yo = yo;
    c.Co[0] = c.Co[1] = c.Co[2] = grey;
    c.transparencyResult[0] = c.transparencyResult[1] = c.transparencyResult[2] = 1 - grey;
    c.Alpha = alpha;
    c.N[2] = 2;
    return c;
}

// The normal (3, 0, 4) has length 5 and comes back as (0.6, 0, 0.8). Colour, transparency and
// alpha are compared exactly, since 0.25, 0.75 and 0.5 have exact binary forms and one sample's
// weight cancels out.
TEST_F(FilterTest, ASingleBoxSampleGivesBackItsValuesAndAUnitNormal)
{
    LtReconstructor r = Reconstructor(LiReconstructorBox);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(LiReconstructorReset(r), 0u);
    _LtShadeContext s = Sample(0.3, 0.7, 0.25, 0.5);
    s.N[0] = 3;
    s.N[2] = 4;
    ASSERT_EQ(LiReconstructorAccumulate(r, &s), 0u);
    _LtShadeContext out{};
    ASSERT_EQ(LiReconstructorValue(r, &out), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out.Co[i], 0.25);
        EXPECT_EQ(out.transparencyResult[i], 0.75);
    }
    EXPECT_EQ(out.Alpha, 0.5);
    EXPECT_DOUBLE_EQ(out.N[0], 0.6);
    EXPECT_DOUBLE_EQ(out.N[2], 0.8);
}

// Two samples, grey 0 at the first place and 1 at the second: the result
// is w2 / (w1 + w2), from the class's weights worked by hand.
TEST_F(FilterTest, WeightsOfTheThreeClasses)
{
    // The Gaussian weighs 1 at the centre and e^-8 at a corner, where r^2 = 0.5^2 + 0.5^2 = 0.5.
    // That is about 0.000335, far above the tolerance below, so a dropped corner would be noticed.
    const double corner = std::exp(-8.0);
    // The tent's weight is 4 times the distance to the nearest border: 2 at the centre, 1 at x =
    // 0.75, giving 1 / (2 + 1). At (0.75, 0.625) the distances are 0.25 and 0.375 and the smaller
    // one counts, so the answer is again 1/3. For the last Gaussian case r^2 is 0.51^2 + 0.5^2 =
    // 0.5101, just outside the cut.
    struct Case
    {
        const char *name;
        LtFilterClassFunc c;
        double x1, y1, x2, y2;
        double expected;
    } cases[] = {
        {"box: plain mean", LiReconstructorBox, 0.5, 0.5, 0.0, 0.0, 0.5},
        {"triangle: border weighs nothing", LiReconstructorTriangle, 0.5, 0.5, 0.0, 0.5, 0.0},
        {"triangle: border at 1", LiReconstructorTriangle, 0.5, 0.5, 0.5, 1.0, 0.0},
        {"triangle: centre 2, quarter 1", LiReconstructorTriangle, 0.5, 0.5, 0.75, 0.5, 1.0 / 3},
        {"triangle: the smaller axis", LiReconstructorTriangle, 0.5, 0.5, 0.75, 0.625, 1.0 / 3},
        {"Gaussian: corner still counts", LiReconstructorGaussian, 0.5, 0.5, 1.0, 1.0, corner / (1 + corner)},
        {"Gaussian: outside r^2 0.5 ignored", LiReconstructorGaussian, 0.5, 0.5, 1.01, 1.0, 0.0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LtReconstructor r = Reconstructor(k.c);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(LiReconstructorReset(r), 0u);
        _LtShadeContext a = Sample(k.x1, k.y1, 0), b = Sample(k.x2, k.y2, 1);
        LiReconstructorAccumulate(r, &a);
        LiReconstructorAccumulate(r, &b);
        _LtShadeContext out{};
        ASSERT_EQ(LiReconstructorValue(r, &out), 0u);
        EXPECT_NEAR(out.Co[1], k.expected, 1e-15);
        // The samples' transparencies are 1 and 0, the reverse of their greys, so the same weights
        // give the complement.
        EXPECT_NEAR(out.transparencyResult[1], 1 - k.expected, 1e-15);
    }
}

TEST_F(FilterTest, NothingAccumulatedAnswersTwoAndClearsAlpha)
{
    for (LtFilterClassFunc c : {LiReconstructorBox, LiReconstructorTriangle, LiReconstructorGaussian}) {
        LtReconstructor r = Reconstructor(c);
        ASSERT_NE(r, nullptr);
        // After a reset only a tent's border sample, which weighs nothing.
        _LtShadeContext border = Sample(0, 0.5, 1);
        // Accumulated before the reset, so that for the box and the Gaussian the answer 2 also
        // proves the reset dropped an earlier sample.
        LiReconstructorAccumulate(r, &border);
        LiReconstructorReset(r);
        if (c == LiReconstructorTriangle)
            LiReconstructorAccumulate(r, &border);
        // The output starts with alpha 0.9, so the 0 checked below has to be written by the call
        // even though it reports no result.
        _LtShadeContext out = Sample(0.5, 0.5, 0.3, 0.9);
        EXPECT_EQ(LiReconstructorValue(r, &out), 2u);
        EXPECT_EQ(out.Alpha, 0.0);
    }
}

// The normals (0, 0, 1) and (0, 0, -1) sum to zero length, and dividing by that would give NaN.
// The first sample's normal is used instead, so the order of accumulation matters here.
TEST_F(FilterTest, OpposedNormalsKeepTheFirstSamplesNormal)
{
    LtReconstructor r = Reconstructor(LiReconstructorBox);
    ASSERT_NE(r, nullptr);
    LiReconstructorReset(r);
    _LtShadeContext up = Sample(0.2, 0.2, 0), down = Sample(0.8, 0.8, 0);
    up.N[2] = 1;
    down.N[2] = -1;
    LiReconstructorAccumulate(r, &up);
    LiReconstructorAccumulate(r, &down);
    _LtShadeContext out{};
    ASSERT_EQ(LiReconstructorValue(r, &out), 0u);
    EXPECT_EQ(out.N[0], 0.0);
    EXPECT_EQ(out.N[1], 0.0);
    EXPECT_EQ(out.N[2], 1.0);
    EXPECT_FALSE(std::isnan(out.N[2]));
}

// A class that refuses code 3 leaves accumulate and value absent.
LtStatus RefusesAccumulate(LtNat32 code, LtData *value)
{
    // Codes 0 to 2 are passed on to the box, so the reconstructor can still be created and reset.
    return code >= 3 ? 2 : LiReconstructorBox(code, value);
}

TEST_F(FilterTest, AClassRefusingACodeLeavesItAndTheLaterOnesAbsent)
{
    LtReconstructor r = Reconstructor(RefusesAccumulate);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->accumulate, nullptr);
    EXPECT_EQ(r->value, nullptr);
    EXPECT_NE(r->reset, nullptr);
    _LtShadeContext s = Sample(0.5, 0.5, 1);
    // Calling through an absent method is allowed: accumulate answers 0 as if done, while value
    // answers 2, the same as for an empty pixel.
    EXPECT_EQ(LiReconstructorAccumulate(r, &s), 0u);
    EXPECT_EQ(LiReconstructorValue(r, &s), 2u);
    EXPECT_EQ(LiReconstructorDestroy(nullptr), 0u);
    // Code 5 lies past the methods the box offers and is refused with 2, even with no place given
    // for the answer.
    EXPECT_EQ(LiReconstructorBox(5, nullptr), 2u);
}

} // namespace
