// The stripe, grid and checker colours over the real shader database:
// their declarations (a dictionary entry shared or cloned by version),
// the points worked by hand, the degenerate sizes that would divide by
// zero, negative whole-number coordinates, and the filtered entries'
// box filters and diagonal fade.
#include "LiteFixture.h"

#include <cmath>

namespace
{

constexpr LtNat32 kColour = 0x50001;

class PatternTest : public LiteTest
{
protected:
    // Puts a scale of 0 into the instance's values and prepares it again
    // (setting another argument to value clears its prepared flag).
    void ForceScaleZero(LtShader s, const char *other, double value)
    {
        RlStSetReal(RlShaderGetDataFast(s), kRlStArgument, 0, 0.0);
        SetReal(s, other, value);
        ASSERT_EQ(LiShaderReset(s), 0u);
        ASSERT_EQ(Argument(s, 0), 0.0);
    }
    LtShader Shader(const char *name)
    {
        LtShader s = Made(kColour, name);
        EXPECT_NE(s, nullptr) << name;
        if (s) {
            EXPECT_EQ(LiShaderReset(s), 0u) << name;
        }
        return s;
    }
};

void ExpectColour(const Colour &got, const Colour &want, double tolerance = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

Colour Mix(Colour a, Colour b, double m)
{
    return {a[0] + m * (b[0] - a[0]), a[1] + m * (b[1] - a[1]), a[2] + m * (b[2] - a[2])};
}

const Colour kWhite{1, 1, 1}, kRed{1, 0, 0}, kBlack{0, 0, 0};

} // namespace

TEST_F(PatternTest, EveryPatternIsFoundWithItsScaleSharedOrCloned)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    // "scale" at 6.0 is the dictionary's own; the grid asks for 7.1 and
    // so clones it: flags low bits 1, same limits.
    const struct
    {
        const char *name;
        size_t count;
        bool shared;
    } cases[] = {{"wrapped s stripe", 5, true},
                 {"wrapped t stripe", 5, true},
                 {"wrapped checker", 4, true},
                 {"wrapped grid", 9, false}};
    RlParameter *dictionary = Dictionary(10001);
    ASSERT_NE(dictionary, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShaderPrototype p = Prototype(c.name, kColour);
        ASSERT_NE(p, nullptr);
        LtData params{};
        ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, nullptr, &params), 0u);
        const std::vector<RlParameter *> current = Definitions(static_cast<RlCollection *>(params.value.ptr));
        ASSERT_EQ(current.size(), c.count);
        EXPECT_EQ(current[0] == dictionary, c.shared);
        EXPECT_EQ(Enquire(current[0], 7).value.n32, 10001u);
        EXPECT_EQ(Enquire(current[0], 0).value.n32 & 0xF, c.shared ? 2u : 1u);
        EXPECT_EQ(Enquire(current[0], 6).value.n32,
                  c.shared ? Enquire(dictionary, 6).value.n32 : 0x07010300u);
        LtShader s = Shader(c.name);
        ASSERT_NE(s, nullptr);
        LtNat32 gpu = 0;
        ASSERT_EQ(LiShaderGetFlags(s, 7, &gpu), 0u);
        EXPECT_EQ(gpu, 0x620u);
    }
    // The clone keeps the dictionary's limits: a negative scale is refused
    // by the grid as by the stripes.
    LtShader grid = Shader("wrapped grid");
    ASSERT_NE(grid, nullptr);
    const LtData negative = RlDataReal(-1, LtTypeFloat);
    LtShader stripe = Shader("wrapped t stripe");
    ASSERT_NE(stripe, nullptr);
    EXPECT_EQ(LiShaderSetArg(grid, "scale", &negative), LiShaderSetArg(stripe, "scale", &negative));
}

TEST_F(PatternTest, StripesMatchTheirPointsWorkedByHand)
{
    LtShader t = Shader("wrapped t stripe"), s = Shader("wrapped s stripe");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(s, nullptr);
    const struct
    {
        double x;
        Colour want;
    } cases[] = {
        // S(0, 0.1, 0.05) = 0.5: half way from white to red.
        {0.05, Mix(kWhite, kRed, 0.5)},
        {0.15, kRed},
        {0.25, Mix(kWhite, kRed, 0.5)},
        {0.35, kWhite},
        // t = -0.25 is x = 0.75: background.
        {-0.25, kWhite},
        {-0.85, kRed},
        // A negative whole number is x = 0, where the stripe rises from 0.
        {-3.0, kWhite},
        {2.15, kRed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        ExpectColour(Shade(t, 0.37, c.x), c.want);
        ExpectColour(Shade(s, c.x, 0.37), c.want);
    }
    // A scale below 0.0001 is the frequency 10000, not a division by 0
    // (the limits refuse 0 from a caller; documents may still hold it).
    ForceScaleZero(t, "width", 0.2);
    EXPECT_EQ(Slot(t, 0).value.d, 10000.0);
    ExpectColour(Shade(t, 0, 0.15 / 10000), kRed);
    // At fuzz 0 the band is hard: x = 0 is background, just above stripe.
    SetReal(s, "fuzz", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ExpectColour(Shade(s, 0, 0), kWhite, 0);
    ExpectColour(Shade(s, 1e-9, 0), kRed, 0);
}

TEST_F(PatternTest, TheGridsLinesAndPeriodsMatchHandWork)
{
    LtShader g = Shader("wrapped grid");
    ASSERT_NE(g, nullptr);
    // Defaults: Ps = Pt = 1, lines on [0, 0.1) and [0.9, 1).
    const struct
    {
        double s, t;
        Colour want;
    } cases[] = {
        {0.5, 0.5, kWhite},   {0.05, 0.5, kRed},  {0.95, 0.5, kRed},    {0.5, 0.05, kRed},
        {0.15, 0.85, kWhite}, {-0.05, 0.5, kRed}, {-0.5, -0.5, kWhite}, {-2.0, 0.5, kRed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.t);
        ExpectColour(Shade(g, c.s, c.t), c.want, 0);
    }
    EXPECT_EQ(Argument(g, 7), 1.0);
    EXPECT_EQ(Argument(g, 8), 1.0);
    // Over whole periods after widening (4 w - 0.45 = 40) the line share
    // is 1 - 0.8 * 0.8.
    const double w = 40.45 / 4;
    UseFootprint({0.25, 0.25 + w, -3.1, -3.1 + w});
    ExpectColour(Shade(g, 0, 0, 3), Mix(kWhite, kRed, 0.36), 1e-12);
    // A width and grid size of 0 make the period 1, not 0.
    SetReal(g, "width", 0);
    SetReal(g, "grid size", 0);
    ASSERT_EQ(LiShaderReset(g), 0u);
    EXPECT_EQ(Slot(g, 2).value.d, 1.0);
    NoFootprint();
    for (double x : {0.3, -0.7, 1e9})
        for (double c : Shade(g, x, 0.5))
            EXPECT_TRUE(std::isfinite(c)) << x;
}

TEST_F(PatternTest, TheCheckersSquaresSlotsAndFiltersMatchHandWork)
{
    LtShader c = Shader("wrapped checker");
    ASSERT_NE(c, nullptr);
    // Fuzz 0: hard squares, the odd colour where the halves agree.
    ExpectColour(Shade(c, 0.25, 0.25), kWhite, 0);
    ExpectColour(Shade(c, 0.75, 0.25), kBlack, 0);
    ExpectColour(Shade(c, -0.25, 0.25), kBlack, 0);
    ExpectColour(Shade(c, -1.0, -2.2), Shade(c, 0.0, 0.8), 0);
    // Fuzz 3: the blur is clamped (slot 1 = 0.5), the least filter width
    // follows the raw value (slot 5 = 1.125); the argument keeps 3.
    const LtData three = RlDataReal(3, LtTypeFloat);
    if (LiShaderSetArg(c, "fuzz", &three) == 0) {
        ASSERT_EQ(LiShaderReset(c), 0u);
        EXPECT_EQ(Slot(c, 1).value.d, 0.5);
        EXPECT_EQ(Slot(c, 5).value.d, 1.125);
        EXPECT_EQ(Argument(c, 3), 3.0);
    }
    SetReal(c, "fuzz", 0);
    ASSERT_EQ(LiShaderReset(c), 0u);
    // A whole period box-filtered is the average of the two colours.
    UseFootprint({0.1, 1.1, 0.3, 1.3}, {0.1, 1.1, 0.3, 1.3});
    ExpectColour(Shade(c, 0, 0, 3), Mix(kBlack, kWhite, 0.5), 1e-12);
    // A long thin diagonal footprint (small 0, big 1) is the diagonal
    // colour itself: c = x1 + x0 + 1 = 2.5, u = 0.25, tri = 0.5.
    UseFootprint({0.2, 0.2, 0.2, 0.2}, {0.75, 0.75, 0, 1});
    ExpectColour(Shade(c, 0, 0, 3), Mix(kBlack, kWhite, 0.5), 1e-12);
    // A small footprint has no fade: the point colour.
    UseFootprint({0.2, 0.2, 0.2, 0.2}, {0, 0.01, 0, 0.01});
    ExpectColour(Shade(c, 0, 0, 3), Shade(c, 0.2, 0.2), 0);
    // A scale below 1e-6 is the frequency 1000000.
    ForceScaleZero(c, "fuzz", 0);
    EXPECT_EQ(Slot(c, 0).value.d, 1000000.0);
}
