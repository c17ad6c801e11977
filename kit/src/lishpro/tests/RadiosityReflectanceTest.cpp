// The "radiosity" reflectance over the real shader database: its
// arguments and the evaluation Co = ("ambient" + Ci) x Co x "brightness",
// checked against hand-computed products.
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "st_cnstr.h"

#include <array>

namespace
{

// Runs the "radiosity" reflectance through its evaluation entries and compares the colour left in
// the shader globals with products worked out by hand. Runs adds its constructor to the standard
// ones, which lets the tests make the shader by name. Evaluate then resets the shader, loads the
// incident and surface colours into the globals and calls both entries. Arguments set on a shader
// stay for later evaluations, so the order of steps within a test matters.
class RadiosityReflectance : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"radiosity", rls_radiosity_reflectance});
        return runs;
    }

    std::array<double, 3> Evaluate(LtShader s, std::array<double, 3> co, const double *ci)
    {
        EXPECT_EQ(LiShaderReset(s), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        // Ci is a pointer, and an earlier call may have left it null, so it is aimed at its
        // storage again before the copy.
        if (ci) {
            g->Ci = g->storageCi;
            for (int i = 0; i < 3; ++i)
                g->Ci[i] = ci[i];
        } else {
            // Null means no incident colour at all, a separate path from a black one, which is a
            // valid pointer to zeros.
            g->Ci = nullptr;
        }
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        std::array<double, 3> out{};
        // A missing pair has already failed the expectation above; the test here keeps it from
        // being indexed.
        for (int entry = 0; pair && entry < 2; ++entry) {
            // The entries write their result over Co, so it is reloaded for each. Otherwise the
            // second would start from the first's product: 0.5 lit by 0.5 would give 0.125, not
            // 0.25.
            for (int i = 0; i < 3; ++i)
                g->Co[i] = co[i];
            reinterpret_cast<RlStEvaluateFunc>(pair[entry])(LiShaderGetShaderPrototype(s), g,
                                                            RlShaderGetDataFast(s));
            for (int i = 0; i < 3; ++i)
                out[i] = g->Co[i];
        }
        return out;
    }
};

TEST_F(RadiosityReflectance, LitOnlyByTheIncidentColourAndTheAmbient)
{
    LtShader s = Made(0x50002, "radiosity");
    ASSERT_NE(s, nullptr);
    const double ci[3] = {1.0, 0.5, 0.0};
    // Defaults: black ambient, brightness 1: Co x Ci.
    EXPECT_EQ(Evaluate(s, {0.5, 0.5, 0.5}, ci), (std::array<double, 3>{0.5, 0.25, 0.0}));
    const double black[3] = {0, 0, 0};
    EXPECT_EQ(Evaluate(s, {0.5, 0.5, 0.5}, black), (std::array<double, 3>{0, 0, 0}));

    LtData ambient{};
    ambient.type = LtTypeColour;
    // Chosen against the surface colour 0.8, 0.4, 0.2 so that the ambient alone, at brightness
    // 0.5, gives 0.1 in every channel, as in 0.25 x 0.8 x 0.5.
    ambient.value.v[0] = 0.25, ambient.value.v[1] = 0.5, ambient.value.v[2] = 1.0;
    ASSERT_EQ(LiShaderSetArg(s, "ambient", &ambient), 0u);
    const LtData half = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(s, "brightness", &half), 0u);
    // (0.25 + 1) x 0.8 x 0.5 = 0.5; (0.5 + 0.5) x 0.4 x 0.5 = 0.2; (1 + 0) x 0.2 x 0.5 = 0.1.
    EXPECT_EQ(Evaluate(s, {0.8, 0.4, 0.2}, ci), (std::array<double, 3>{0.5, 0.2, 0.1}));
    // No incident colour at all: the ambient alone.
    EXPECT_EQ(Evaluate(s, {0.8, 0.4, 0.2}, nullptr), (std::array<double, 3>{0.1, 0.1, 0.1}));
}

TEST_F(RadiosityReflectance, ArgumentsKeepTheirRangesAndGivenValues)
{
    LtShader s = Made(0x50002, "radiosity");
    ASSERT_NE(s, nullptr);
    const LtData over = RlDataReal(1.5, LtTypeFloat);
    EXPECT_EQ(LiShaderSetArg(s, "brightness", &over), 18u);
    LtData negative{};
    negative.type = LtTypeColour;
    // The other channels are zero, so one negative channel is enough for the whole colour to be
    // refused.
    negative.value.v[0] = -0.1;
    EXPECT_EQ(LiShaderSetArg(s, "ambient", &negative), 18u);
    // The predefined reflectances keep what they are given through a reset.
    const LtData kd = RlDataReal(0.3, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(s, "reflectance kd", &kd), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    LtData got{};
    // Whether the argument was found is reported apart from the status, so both are checked before
    // the value.
    int found = 0;
    ASSERT_EQ(LiShaderGetPredefinedArg(s, "reflectance kd", &got, &found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(got.value.d, 0.3);
}

} // namespace
