// The square, grid and checker cut-outs: coverages worked by hand, the
// square's swapped bounds and zero fuzz, the grid's transmission, extents
// and negative coordinates, the checker's hard squares, and the filtered
// entries' box values.
#include "LiteFixture.h"

#include <cmath>

namespace
{

constexpr LtNat32 kTransparency = 0x50003;

class CutOutTest : public LiteTest
{
protected:
    LtShader Shader(const char *name)
    {
        LtShader s = Made(kTransparency, name);
        EXPECT_NE(s, nullptr) << name;
        if (s) {
            EXPECT_EQ(LiShaderReset(s), 0u) << name;
        }
        return s;
    }
    // The coverage entry 2 or 3 writes at (s, t).
    static double Alpha(LtShader s, double ss, double tt, int entry = 2)
    {
        LiShaderGetGlobals()->alpha = -7;
        Shade(s, ss, tt, entry);
        return LiShaderGetGlobals()->alpha;
    }
};

} // namespace

TEST_F(CutOutTest, TheSquaresCoverageMatchesHandWork)
{
    LtShader q = Shader("wrapped square");
    ASSERT_NE(q, nullptr);
    LtNat32 word1 = 0, word7 = 0;
    ASSERT_EQ(LiShaderGetFlags(q, 1, &word1), 0u);
    ASSERT_EQ(LiShaderGetFlags(q, 7, &word7), 0u);
    EXPECT_EQ(word1, 1u);
    EXPECT_EQ(word7, 0x640u);
    const struct
    {
        double s, t, alpha;
    } cases[] = {
        {0.5, 0.5, 1},
        {-0.06, 0.5, 0},
        {1.06, 0.5, 0},
        {0.5, -0.06, 0},
        {0.5, 1.06, 0},
        // The middle of the lower s band, S(-0.05, 0.05, 0) = 0.5.
        {0, 0.5, 0.5},
        {1, 0.5, 0.5},
        // The rectangle appears once: no wrapping.
        {2.5, 0.5, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(Alpha(q, c.s, c.t), c.alpha, 1e-15) << c.s << " " << c.t;
    // Bounds given the other way round make the same rectangle.
    LtShader swapped = Shader("wrapped square");
    ASSERT_NE(swapped, nullptr);
    SetReal(swapped, "s min", 0.8);
    SetReal(swapped, "s max", 0.2);
    SetReal(q, "s min", 0.2);
    SetReal(q, "s max", 0.8);
    ASSERT_EQ(LiShaderReset(q), 0u);
    ASSERT_EQ(LiShaderReset(swapped), 0u);
    for (double s : {0.1, 0.2, 0.23, 0.5, 0.79, 0.83})
        EXPECT_EQ(Alpha(q, s, 0.5), Alpha(swapped, s, 0.5)) << s;
}

TEST_F(CutOutTest, TheSquaresFilterUsesTheBoxOnceTheFootprintPassesTheBand)
{
    LtShader q = Shader("wrapped square");
    ASSERT_NE(q, nullptr);
    SetReal(q, "s fuzz", 0);
    SetReal(q, "t fuzz", 0);
    ASSERT_EQ(LiShaderReset(q), 0u);
    // A footprint half over the rectangle's edge in s: the box share 0.5.
    UseFootprint({-0.1, 0.1, 0.4, 0.6});
    EXPECT_NEAR(Alpha(q, 0, 0.5, 3), 0.5, 1e-15);
    // A footprint with no width: the point value at the sample.
    UseFootprint({0.3, 0.3, 0.5, 0.5});
    EXPECT_EQ(Alpha(q, 0.3, 0.5, 3), Alpha(q, 0.3, 0.5));
    NoFootprint();
    EXPECT_EQ(Alpha(q, 1.2, 0.5, 3), 0.0);
}

TEST_F(CutOutTest, TheGridsLinesCoverAndItsCellsTransmit)
{
    LtShader g = Shader("wrapped grid");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Argument(g, 6), 1.0);
    EXPECT_EQ(Argument(g, 7), 1.0);
    SetReal(g, "fuzz", 0);
    SetReal(g, "transparency", 0.25);
    ASSERT_EQ(LiShaderReset(g), 0u);
    const struct
    {
        double s, t, alpha;
    } cases[] = {{0.5, 0.5, 0},  {0.05, 0.5, 1}, {0.95, 0.5, 1},
                 {0.5, 0.05, 1}, {0.5, 0.92, 1}, {-0.5, -0.5, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(Alpha(g, c.s, c.t), c.alpha) << c.s << " " << c.t;
    EXPECT_EQ(LiShaderGetGlobals()->To[1], 0.25);
    SetReal(g, "fuzz", 0.5);
    ASSERT_EQ(LiShaderReset(g), 0u);
    // s = -0.05 is s = 0.95; whole negative periods are the cell start.
    EXPECT_NEAR(Alpha(g, -0.05, 0.5), Alpha(g, 0.95, 0.5), 1e-15);
    EXPECT_NEAR(Alpha(g, -3.0, 0.5), Alpha(g, 0.0, 0.5), 1e-12);
    // Many periods: the line share 1 - 0.8 * 0.8.
    const double w = 40.45 / 4;
    UseFootprint({0.25, 0.25 + w, -3.1, -3.1 + w});
    EXPECT_NEAR(Alpha(g, 0, 0, 3), 0.36, 1e-12);
    EXPECT_EQ(LiShaderGetGlobals()->To[0], 0.25);
}

TEST_F(CutOutTest, TheCheckersSquaresTakeTheirCoverages)
{
    LtShader c = Shader("wrapped checker");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Alpha(c, 0.25, 0.25), 1.0);
    EXPECT_EQ(Alpha(c, 0.75, 0.25), 0.0);
    EXPECT_EQ(Alpha(c, -0.25, -0.25), 1.0);
    // The box value over a whole board period, the point value at none.
    UseFootprint({0.1, 1.1, 0.3, 1.3}, {0.1, 1.1, 0.3, 1.3});
    EXPECT_NEAR(Alpha(c, 0, 0, 3), 0.5, 1e-12);
    UseFootprint({0.25, 0.25, 0.25, 0.25}, {0, 0, 0.5, 0.5});
    EXPECT_EQ(Alpha(c, 0, 0, 3), 1.0);
}

TEST_F(CutOutTest, ValuesHeldPastTheLimitsKeepCoveragesInRange)
{
    // A negative scale on the square: the rectangle is still ordered.
    LtShader q = Shader("wrapped square");
    ASSERT_NE(q, nullptr);
    RlStSetReal(RlShaderGetDataFast(q), kRlStArgument, 8, -1.0);
    SetReal(q, "s fuzz", 0.2);
    ASSERT_EQ(LiShaderReset(q), 0u);
    for (const auto &range : {std::array<double, 4>{-1.2, -0.4, -0.6, -0.5}, {-0.3, 0.2, -0.5, -0.4}}) {
        UseFootprint(range);
        const double alpha = Alpha(q, (range[0] + range[1]) / 2, (range[2] + range[3]) / 2, 3);
        EXPECT_GE(alpha, 0.0) << range[0];
        EXPECT_LE(alpha, 1.0) << range[0];
    }
    EXPECT_EQ(Alpha(q, -0.5, -0.5), 1.0);
    // A scale too small to invert on the grid: one unit cells, finite.
    LtShader g = Shader("wrapped grid");
    ASSERT_NE(g, nullptr);
    RlStSetReal(RlShaderGetDataFast(g), kRlStArgument, 0, 1e-318);
    SetReal(g, "fuzz", 0.5);
    ASSERT_EQ(LiShaderReset(g), 0u);
    EXPECT_EQ(Slot(g, 2).value.d, 1.0);
    EXPECT_TRUE(std::isfinite(Alpha(g, -7.125, 3.5)));
}
