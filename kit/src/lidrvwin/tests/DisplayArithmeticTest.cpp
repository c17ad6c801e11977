// The driver's pure arithmetic against hand-computed values: the colour
// cube of a palette display, its gamma-corrected levels, the gamma an
// environment text gives, the logical units' scales and the pointing
// state of button events.
#include "wn_utils.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DisplayArithmetic, CubeOf236FreeCells)
{
    const RlWnCube cube = RlWnCubeFit(236);
    EXPECT_EQ(cube.levels, 6);
    EXPECT_EQ(cube.colours, 216);
    EXPECT_EQ(cube.step, 51);
    EXPECT_EQ(cube.mult[0], 36);
    EXPECT_EQ(cube.mult[1], 6);
    EXPECT_EQ(cube.mult[2], 1);
    // A cube that exactly fits keeps its size; one cell fewer loses a level.
    EXPECT_EQ(RlWnCubeFit(216).levels, 6);
    EXPECT_EQ(RlWnCubeFit(215).levels, 5);
    EXPECT_EQ(RlWnCubeFit(3).levels, 1);
}

TEST(DisplayArithmetic, CubeLevelsByGamma)
{
    struct Case
    {
        double gamma;
        int levels[6];
    };
    const Case cases[] = {{1.0, {0, 51, 102, 153, 204, 255}}, {1.5, {0, 87, 138, 181, 220, 255}}};
    for (const Case &c : cases)
        for (int level = 0; level < 6; ++level)
            EXPECT_EQ(RlWnCubeLevel(level, 51, c.gamma), c.levels[level]) << c.gamma << " " << level;
}

TEST(DisplayArithmetic, GammaFromEnvironmentText)
{
    struct Case
    {
        const char *text;
        double gamma;
    };
    const Case cases[] = {{"1", 1.0},  {"2.2", 2.2},       {"1.8000000", 1.8}, {"", 0},
                          {"abc", 0},  {"1,5", 0},         {"-1", 0},          {"0", 0},
                          {"2.2x", 0}, {"12345678901", 0}, {"inf", 0},         {nullptr, 0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RlWnGammaFromText(c.text), c.gamma) << (c.text ? c.text : "(none)");
}

TEST(DisplayArithmetic, DefaultGammaReadsTheEnvironment)
{
    setenv("LI_GAMMA", "2.0", 1);
    EXPECT_DOUBLE_EQ(RlWnDefaultGamma(), 2.0);
    setenv("LI_GAMMA", "nonsense", 1);
    EXPECT_DOUBLE_EQ(RlWnDefaultGamma(), 1.5);
    unsetenv("LI_GAMMA");
    EXPECT_DOUBLE_EQ(RlWnDefaultGamma(), 1.5);
}

TEST(DisplayArithmetic, LogicalUnitScales)
{
    struct Case
    {
        LtInt32 units;
        double pixels, millimetres;
        LtInt32 units_after;
        double scale;
        LtNat32 diagnostic;
    };
    const Case cases[] = {
        {0, 1080, 300, 0, 1.0, 0},
        {1, 1080, 300, 1, 3.6, 0},
        {2, 1080, 300, 2, 3.6 * 0.0254, 0},
        {3, 1080, 300, 3, 3.6 * 0.35145980351459805, 0},
        {1, 1080, 0, 1, 3.703703703704, 594},
        {2, 0, 0, 2, 0.09407407407407, 594},
        {3, 1080, 0, 3, 1.3017029759799925, 594},
        {4, 1080, 300, 4, 2.5, 0},
        {7, 1080, 300, 0, 1.0, 593},
    };
    for (const Case &c : cases) {
        const RlWnUnitScale u = RlWnScaleOfUnits(c.units, 2.5, c.pixels, c.millimetres);
        EXPECT_EQ(u.units, c.units_after) << c.units;
        EXPECT_DOUBLE_EQ(u.scale, c.scale) << c.units;
        EXPECT_EQ(u.diagnostic, c.diagnostic) << c.units;
    }
}

TEST(DisplayArithmetic, ButtonStates)
{
    // Left held: left down, middle and right up, and the event bits.
    EXPECT_EQ(RlWnButtonState(kRlWnInitialPointing, 1, -1), 0x22000u | 0x1 | 0x20 | 0x200);
    // A right double click takes the double-click bit instead of down/up.
    EXPECT_EQ(RlWnButtonState(0, 4, 2), 0x22000u | 0x2 | 0x20 | 0x400);
    // Motion and inside bits survive; earlier button bits do not.
    EXPECT_EQ(RlWnButtonState(0x300001, 0, -1), 0x300000u | 0x22000 | 0x2 | 0x20 | 0x200);
}
