// The lite foregrounds: fog and depth cue against their fades worked by
// hand (distance e^-1, the least transmission, the background left alone,
// the span of a near past the far), and snow's slots, cell classes (far
// and negative cells included, against Python's floored remainder of the
// exact integers), flakes at their centres and rims, and the jitter table
// its instances share until the last one ends.
#include "liview.h"
#include "LiteFixture.h"

#include <cmath>

namespace
{

constexpr LtNat32 kForeground = 0x50006;

class ForegroundTest : public LiteTest
{
protected:
    LtShader Shader(const char *name)
    {
        LtShader s = Made(kForeground, name);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    void SetInt(LtShader s, const char *name, LtInt32 v)
    {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = v;
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    void SetBoolean(LtShader s, const char *name, bool v)
    {
        const LtData d = RlDataNat32(v, LtTypeBoolean);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void Store(LtShader s, LtNat32 index, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, index, &d);
    }
    // Entry 2 over the colour co at distance modI and image position (x, y).
    static Colour Run(LtShader s, Colour co, double modI, double x = 0, double y = 0)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        std::copy(co.begin(), co.end(), g->Co);
        g->modI = modI;
        g->xi = x;
        g->yi = y;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {};
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    static void ExpectColour(const Colour &got, const Colour &want, double tolerance = 1e-15)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], tolerance) << i;
    }
};

} // namespace

TEST_F(ForegroundTest, FogFadesByDistanceDownToTheLeastTransmission)
{
    const double e1 = std::exp(-1.0);
    const struct
    {
        const char *what;
        double distance, density;
        bool ignore;
        double modI;
        double tau;
    } cases[] = {
        {"at the distance", 1000, 1, true, 1000, e1},
        {"twice the distance", 400, 1, true, 800, std::exp(-2.0)},
        {"max density 0.25 never below 0.75", 10, 0.25, true, 1000, 0.75},
        {"max density 0.25 above it", 1000, 0.25, true, 100, std::exp(-0.1)},
        {"distance 0 uses 1", 0, 1, true, 2, std::exp(-2.0)},
        {"the background is left", 1000, 1, true, 100001, 1},
        {"unless told to fade it", 1000, 0.5, false, 100001, 0.5},
        {"at the eye", 1000, 1, true, 0, 1},
    };
    const Colour co{0.2, 0.6, 1.4}, fog{1, 0.5, 0};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Shader("fog");
        ASSERT_NE(s, nullptr);
        Store(s, 0, c.distance);
        SetColour(s, "fog colour", fog);
        SetReal(s, "max density", c.density);
        SetBoolean(s, "ignore background", c.ignore);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Slot(s, 1).value.d, 100000);
        Colour want;
        for (int i = 0; i < 3; ++i)
            want[i] = fog[i] + c.tau * (co[i] - fog[i]);
        ExpectColour(Run(s, co, c.modI), want, 1e-15);
    }
}

TEST_F(ForegroundTest, FogTakesAFarClipBeyondTheDefaultBackground)
{
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LiViewSet(view), 0u);
    ASSERT_EQ(LiViewSetClipping(view, 1, 250000), 0u);
    LtShader s = Shader("fog");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 1).value.d, 250000);
    // 200000 is no longer background: fully faded to white.
    ExpectColour(Run(s, {0, 0, 0}, 200000), {1, 1, 1}, 1e-12);
    ExpectColour(Run(s, {0, 0, 0}, 250001), {0, 0, 0});
    LiViewSet(nullptr);
    LiViewDestroy(view);
}

TEST_F(ForegroundTest, DepthCueFadesLinearlyFromNearToFar)
{
    const struct
    {
        const char *what;
        double nearD, farD, modI, x;
    } cases[] = {
        {"defaults halfway at 500", 0, 1000, 500, 0.5},
        {"black from 1000", 0, 1000, 1000, 1},
        {"past the far", 0, 1000, 5000, 1},
        {"unchanged at the eye", 0, 1000, 0, 0},
        {"before the near", 100, 300, 50, 0},
        {"a quarter of the span", 100, 300, 150, 0.25},
        {"near past far spans 1", 500, 200, 500.25, 0.25},
    };
    const Colour co{0.8, 0.4, 0.2}, back{0, 0.5, 1};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Shader("depth cue");
        ASSERT_NE(s, nullptr);
        SetReal(s, "far", c.farD);
        SetReal(s, "near", c.nearD);
        SetColour(s, "background colour", back);
        ASSERT_EQ(LiShaderReset(s), 0u);
        Colour want;
        for (int i = 0; i < 3; ++i)
            want[i] = co[i] + c.x * (back[i] - co[i]);
        ExpectColour(Run(s, co, c.modI), want);
    }
    // Defaults fade to black.
    LtShader s = Shader("depth cue");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ExpectColour(Run(s, {0.8, 0.4, 0.2}, 500), {0.4, 0.2, 0.1});
}

TEST_F(ForegroundTest, SnowSlotsAndCellsAsWorkedByHand)
{
    LtShader s = Shader("snow");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 0).value.d, 1 / 0.1);
    EXPECT_EQ(Slot(s, 1).value.d, 1 / 0.02);
    const auto *record = static_cast<const double *>(Slot(s, 2).value.ptr);
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record[0], 0.04, 1e-17);
    EXPECT_NEAR(record[1], 0.6, 1e-16);
    EXPECT_NEAR(record[2], 0.04, 1e-17);
    EXPECT_EQ(record[3], 1 / 0.03);
    // Cells: the near layer at (1, 2) is cell (10, 20), class 38; far and
    // negative cells by Python's floored remainder of the exact integers.
    const struct
    {
        double X, Y;
        LtInt32 index;
    } cells[] = {{10.0, 20.0, 38}, {-1, 0, 126}, {-5e10, 5e13, 102}, {1e13, -1e10, 107}, {-0.5, -0.5, 23}};
    for (const auto &c : cells)
        EXPECT_EQ(RlSnowCellIndex(c.X, c.Y), c.index) << c.X << " " << c.Y;
    EXPECT_EQ(RlSnowCellIndex(INFINITY, 0), -1);
    EXPECT_EQ(RlSnowCellIndex(0, NAN), -1);
    // Samples far out and not finite leave the colour or paint a flake,
    // never read past the tables.
    for (double x : {-1e9, 1e12, -1e300, 1e300, double(INFINITY), double(NAN)}) {
        const Colour got = Run(s, {0.1, 0.2, 0.3}, 0, x, -x);
        for (double v : got)
            EXPECT_TRUE(std::isfinite(v)) << x;
    }
}

TEST_F(ForegroundTest, SnowFlakesShadeFromCentreToRim)
{
    LtShader s = Shader("snow");
    ASSERT_NE(s, nullptr);
    // Flake size 1: no jitter, radius 0.5; no noise; every cell a flake.
    SetReal(s, "flake size", 1);
    SetReal(s, "noise amplitude", 0);
    SetReal(s, "flake density", 1);
    SetColour(s, "flake colour", {1, 0.8, 0.6});
    // Only the near layer's cells matter when the far layer's are huge.
    SetReal(s, "far scale", 1e6);
    SetReal(s, "near scale", 1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const Colour F{1, 0.8, 0.6}, co{0.5, 0.25, 0};
    // The far layer (frequency 1e-6) sees the cell centre only at x, y =
    // 0.5e6: at (2.5, 3.5) it sits at its cell's corner, where d = 0.5 >
    // r2 = 0.25, so only the near layer paints.
    Colour centre;
    for (int i = 0; i < 3; ++i)
        centre[i] = 0.6 * F[i] + 0.4 * co[i];
    ExpectColour(Run(s, co, 0, 2.5, 3.5), centre);
    // Half the squared radius out: 0.7 of the colour remains.
    const double r = std::sqrt(0.125);
    Colour half;
    for (int i = 0; i < 3; ++i)
        half[i] = F[i] + (0.6 * 0.5 + 0.4) * (co[i] - F[i]);
    ExpectColour(Run(s, co, 0, 2.5 + r, 3.5), half, 1e-12);
    // At the rim and beyond, nothing.
    ExpectColour(Run(s, co, 0, 2.5 + 0.5, 3.5), co);

    // Density 0: no cell holds a flake.
    SetReal(s, "flake density", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ExpectColour(Run(s, co, 0, 2.5, 3.5), co);
    // Flake size 0: no radius.
    SetReal(s, "flake density", 1);
    SetReal(s, "flake size", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ExpectColour(Run(s, co, 0, 2.5, 3.5), co);
}

TEST_F(ForegroundTest, SnowOccupancyRepeatsForItsSeed)
{
    auto pattern = [&](LtShader s) {
        const auto *record = static_cast<const unsigned char *>(Slot(s, 2).value.ptr);
        return std::vector<unsigned char>(record + 7 * sizeof(double), record + 7 * sizeof(double) + 127);
    };
    LtShader a = Shader("snow"), b = Shader("snow");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SetInt(a, "random seed", 5);
    SetInt(b, "random seed", 5);
    ASSERT_EQ(LiShaderReset(a), 0u);
    ASSERT_EQ(LiShaderReset(b), 0u);
    EXPECT_EQ(pattern(a), pattern(b));
    // The kit's generator seeded with 5 | 0x4A0000 draws the same cells.
    LiRandomInitialise(5 | 0x4A0000);
    std::vector<unsigned char> want;
    for (int i = 0; i < 127; ++i)
        want.push_back(LiRandomFloat() < 0.4 ? 1 : 0);
    EXPECT_EQ(pattern(a), want);
    SetInt(b, "random seed", 6);
    ASSERT_EQ(LiShaderReset(b), 0u);
    EXPECT_NE(pattern(a), pattern(b));
}

TEST_F(ForegroundTest, TheJitterTableOutlivesAnEndedInstance)
{
    LtShader first = LiShaderCreate(kForeground, "snow");
    ASSERT_NE(first, nullptr);
    // Drawn with the first instance's seed, 0 at creation.
    LiRandomInitialise(0);
    std::vector<double> want;
    for (int i = 0; i < 128; ++i)
        want.push_back(LiRandomFloat() - 0.5);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(RlSnowJitter(i), want[i]) << i;
    LtShader second = LiShaderCreate(kForeground, "snow");
    ASSERT_NE(second, nullptr);
    LiShaderDestroy(first);
    EXPECT_EQ(RlSnowJitter(127), want[127]);
    ASSERT_EQ(LiShaderReset(second), 0u);
    const Colour got = Run(second, {0, 0, 0}, 0, 0.31, 0.77);
    for (double v : got)
        EXPECT_TRUE(std::isfinite(v));
    LiShaderDestroy(second);
    EXPECT_EQ(RlSnowJitter(0), -1);
}
