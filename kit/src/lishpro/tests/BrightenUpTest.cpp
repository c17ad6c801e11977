// The "brighten up" tone over the real shader database and shading state:
// p = 0.4150375 and q = 2.3219281 of the defaults, Y = 0.5 -> 0.96, the
// curve and its inverse against python3's math, shift 0 taken as 0.0001,
// the repaired luminance range, the forward map of whole colours against
// numpy with the shader's two matrices, black for colours without a
// chromaticity or below the minimum, and the inverse's ends.
#include "SuperLiteFixture.h"
#include "lishpro.h"

#include <array>
#include <cmath>

namespace
{

using Colour = std::array<double, 3>;

class BrightenUpTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"brighten up", rls_brighten_up_tone});
        return runs;
    }
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static double Slot(LtShader s, LtNat32 kind, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), kind, index, &out), 0u) << index;
        return out.value.d;
    }
    static Colour Map(LtShader s, Colour c)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        std::copy(c.begin(), c.end(), g->Co);
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {NAN, NAN, NAN};
        auto map = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0]);
        EXPECT_EQ(map(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
};

} // namespace

TEST_F(BrightenUpTest, DefaultsPrepareTheCurve)
{
    LtShader s = Made(0x5000C, "brighten up");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double p = Slot(s, 2, 0), q = Slot(s, 2, 1);
    EXPECT_NEAR(p, 0.4150374992788438, 1e-12);
    EXPECT_NEAR(q, 2.3219280948873626, 1e-12);
    EXPECT_NEAR(Slot(s, 2, 2), 1 / p, 1e-12);
    EXPECT_NEAR(Slot(s, 2, 3), 1 / q, 1e-12);
    EXPECT_EQ(Slot(s, 2, 4), 1);
    EXPECT_EQ(Slot(s, 2, 5), 1);
    // python3: m = 1 - (1 - Y**p)**q and back.
    EXPECT_NEAR(RlBrightenUpCurve(0.5, 0, 1, 1, p, q), 0.96, 1e-12);
    for (const auto &[Y, m] : {std::pair{0.1, 0.6760285551962057},
                               {0.3, 0.8854655402645635},
                               {0.7, 0.9900018995451054},
                               {0.95, 0.9998719542955735}}) {
        EXPECT_NEAR(RlBrightenUpCurve(Y, 0, 1, 1, p, q), m, 1e-12) << Y;
        EXPECT_NEAR(RlBrightenUpInverse(m, 0, 1, 1, 1 / p, 1 / q), Y, 1e-9) << Y;
    }
    EXPECT_EQ(RlBrightenUpCurve(1.0, 0, 1, 1, p, q), 1);
    EXPECT_EQ(RlBrightenUpCurve(7.0, 0, 1, 1, p, q), 1);
    // The inverse: the maximum above 1, the minimum below 0.
    EXPECT_EQ(RlBrightenUpInverse(1.5, 0.2, 3, 2.8, 1 / p, 1 / q), 3);
    EXPECT_EQ(RlBrightenUpInverse(-0.5, 0.2, 3, 2.8, 1 / p, 1 / q), 0.2);
}

TEST_F(BrightenUpTest, ShiftEndsAndARepairedRange)
{
    LtShader s = Made(0x5000C, "brighten up");
    ASSERT_NE(s, nullptr);
    SetReal(s, "shift", 0);
    SetReal(s, "brightness", 1);
    SetReal(s, "max world luminance", 2);
    SetReal(s, "min world luminance", 5);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NEAR(Slot(s, 2, 0), -std::log2(1 - 0.0001), 1e-12);
    EXPECT_NEAR(Slot(s, 2, 1), -std::log2(1 - 0.9999), 1e-11);
    // The arguments keep their values; the range is repaired to [0, 1].
    EXPECT_EQ(Slot(s, 1, 1), 0);
    EXPECT_EQ(Slot(s, 1, 0), 1);
    EXPECT_EQ(Slot(s, 1, 2), 1);
    EXPECT_EQ(Slot(s, 1, 3), 0);
    EXPECT_EQ(Slot(s, 2, 4), 1);
}

TEST_F(BrightenUpTest, ColoursKeepTheirChromaticity)
{
    LtShader s = Made(0x5000C, "brighten up");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // numpy with the shader's RGB-XYZ matrices and the defaults.
    for (const auto &[in, out] :
         {std::pair{Colour{0.3, 0.2, 0.1},
                    Colour{1.1396245534099565, 0.75862689053479981, 0.38025237000680112}},
          {{0.05, 0.1, 0.2}, {0.35171099969153424, 0.70113692615934786, 1.4020611488304591}},
          {{0.5, 0.5, 0.5}, {0.96116736000000069, 0.95963136000000127, 0.96059136000000123}}}) {
        const Colour got = Map(s, in);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], out[i], 1e-12) << in[0] << " channel " << i;
    }
    // No chromaticity, or below the minimum: black.
    EXPECT_EQ(Map(s, {0, 0, 0}), (Colour{0, 0, 0}));
    EXPECT_EQ(Map(s, {-0.2, -0.1, -0.3}), (Colour{0, 0, 0}));
    SetReal(s, "min world luminance", 0.5);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Map(s, {0.2, 0.2, 0.2}), (Colour{0, 0, 0}));
}

TEST_F(BrightenUpTest, InverseUndoesTheMap)
{
    LtShader s = Made(0x5000C, "brighten up");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    LtData entry{};
    ASSERT_EQ(LiShaderGetEntry(s, 14, &entry), 0u);
    ASSERT_NE(entry.value.func, nullptr);
    const auto inverse = reinterpret_cast<LtStatus (*)(void *)>(entry.value.func);
    // The two fixed matrices are inverse to about 1e-3.
    for (const Colour &c : {Colour{0.3, 0.2, 0.1}, {0.05, 0.1, 0.2}, {0.4, 0.4, 0.4}}) {
        Map(s, c);
        ASSERT_EQ(inverse(RlShaderGetDataFast(s)), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->Co[i], c[i], 2e-3) << c[0] << " channel " << i;
    }
    // A display luminance above 1 comes back at the maximum world one.
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->Co[0] = g->Co[1] = g->Co[2] = 3;
    ASSERT_EQ(inverse(RlShaderGetDataFast(s)), 0u);
    EXPECT_NEAR(0.263 * g->Co[0] + 0.655 * g->Co[1] + 0.082 * g->Co[2], 1, 2e-3);
}
