// The radiosity stepped false reflectance over the real shader database and
// shading state: the band of a photometric value on the linear scale (0.5
// in band 4 with the defaults, the four-step table) and the logarithmic
// one (boundaries at e^(2j/n) - 1), the index kept below n where rounding
// would reach it, the prepared scale and swapped limits, and the
// evaluation's end colours.
#include "SuperLiteFixture.h"
#include "lishpro.h"

#include <array>
#include <cmath>

namespace
{

class SteppedFalseTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"radiosity stepped false", rls_radiosity_stepped_false_ref});
        return runs;
    }
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static LtData Slot(LtShader s, LtNat32 kind, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), kind, index, &out), 0u) << index;
        return out;
    }
};

} // namespace

TEST_F(SteppedFalseTest, LinearBands)
{
    // Defaults: 9 steps over [0, 1], k = 9: 0.5 is band 4 ("colour 5").
    EXPECT_EQ(RlRadiosityStepsBand(0.5, 0, 1, 9, 0, false, 9), 4);
    // Four steps over [0, 8], k = 0.5.
    for (const auto &[Y, band] : {std::pair{0.001, 0},
                                  {1.999, 0},
                                  {2.0, 1},
                                  {3.9, 1},
                                  {4.0, 2},
                                  {6.0, 3},
                                  {7.999, 3},
                                  {8.0, kRlStepsAbove},
                                  {50.0, kRlStepsAbove},
                                  {0.0, kRlStepsBelow},
                                  {-1.0, kRlStepsBelow}})
        EXPECT_EQ(RlRadiosityStepsBand(Y, 0, 8, 0.5, 0, false, 4), band) << Y;
    // Not a number is below every band.
    EXPECT_EQ(RlRadiosityStepsBand(NAN, 0, 8, 0.5, 0, false, 4), kRlStepsBelow);
}

TEST_F(SteppedFalseTest, LogarithmicBoundariesAndTheTopBand)
{
    // min 0, max e^2 - 1, n = 4: k = 4 / 2, boundaries e^(2j/4) - 1.
    const double hi = std::exp(2.0) - 1, k = 2;
    const double bounds[] = {0, 0.6487212707001282, 1.718281828459045, 3.4816890703380645, 6.38905609893065};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(RlRadiosityStepsBand(bounds[j] + 1e-9, 0, hi, k, 0, true, 4), j) << j;
        EXPECT_EQ(RlRadiosityStepsBand(bounds[j + 1] - 1e-9, 0, hi, k, 0, true, 4), j) << j;
    }
    // A scale that carries the value just below max to n stays at n - 1.
    EXPECT_EQ(RlRadiosityStepsBand(std::nextafter(hi, 0.0), 0, hi, k * (1 + 1e-12), 0, true, 4), 3);
    EXPECT_EQ(RlRadiosityStepsBand(7.999999, 0, 8, 0.5000001, 0, false, 4), 3);
}

TEST_F(SteppedFalseTest, PrepareSwapsLimitsAndSetsTheScale)
{
    LtShader s = Made(0x50002, "radiosity stepped false");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2, 1).value.d, 9);
    EXPECT_EQ(Slot(s, 2, 2).value.d, 0);
    EXPECT_NE(Slot(s, 2, 0).value.ptr, nullptr);
    EXPECT_NE(Slot(s, 2, 3).value.ptr, nullptr);
    // min 8, max 0 are swapped in the arguments; 4 steps: k = 0.5.
    SetReal(s, "min", 8);
    SetReal(s, "max", 0);
    const LtData four{.type = LtTypeInt32, .value = {.i32 = 4}};
    ASSERT_EQ(LiShaderSetArg(s, "steps", &four), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 1, 1).value.d, 0);
    EXPECT_EQ(Slot(s, 1, 2).value.d, 8);
    EXPECT_EQ(Slot(s, 2, 1).value.d, 0.5);
    // Logarithmic over [0, e^2 - 1]: k = 2, l0 = 0.
    SetReal(s, "max", std::exp(2.0) - 1);
    const LtData yes = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(s, "logarithmic", &yes), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NEAR(Slot(s, 2, 1).value.d, 2, 1e-12);
    EXPECT_EQ(Slot(s, 2, 2).value.d, 0);
    // The GPU uniforms: incident -1, logarithmic 1, diffuse factor, k.
    const LtData set1 = Slot(s, 2, 4);
    EXPECT_EQ(set1.value.v[0], -1);
    EXPECT_EQ(set1.value.v[1], 1);
    EXPECT_EQ(set1.value.v[2], 1);
    EXPECT_NEAR(set1.value.v[3], 2, 1e-12);
    // "reflectance kd" follows "diffuse factor".
    SetReal(s, "diffuse factor", 0.25);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 1, 17).value.d, 0.25);
}

TEST_F(SteppedFalseTest, UnlitPointsTakeTheMinColour)
{
    // No light reaches the point: Y = 0 at or below min gives "min colour",
    // reflected or incident.
    LtShader s = Made(0x50002, "radiosity stepped false");
    ASSERT_NE(s, nullptr);
    for (LtNat32 incident : {0u, 1u}) {
        const LtData v = RlDataNat32(incident, LtTypeBoolean);
        ASSERT_EQ(LiShaderSetArg(s, "incident", &v), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->Co[0] = 0.5, g->Co[1] = 0.5, g->Co[2] = 0.5;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        ASSERT_NE(pair, nullptr);
        auto evaluate = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0]);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        EXPECT_EQ((std::array<double, 3>{g->Co[0], g->Co[1], g->Co[2]}), (std::array<double, 3>{0, 0, 1}))
            << incident;
    }
}
