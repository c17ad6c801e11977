// The curvature analysis colours over the real shader database and shading
// state: the hue ramp against python3 colorsys.hls_to_rgb(h / 360, 0.5, 1)
// (a sphere of radius 2, a torus's Gaussian curvature from numpy's
// cos v / (r (R + r cos v))), the red and magenta ends and a reversed
// range; the geometric form's linear blend, its bands for divisions 1 and
// 4 with generated and caller tables, type 5 as Gaussian, the capped
// division and the text upgrade ("Mean" is not a name).
#include "SuperLiteFixture.h"
#include "limemman.h"
#include "lishpro.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{

using Colour = std::array<double, 3>;

class CurvatureColourTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"mean curvature", rls_mean_curvature_colour});
        runs.push_back({"gaussian curvature", rls_gaussian_curvature_colour});
        runs.push_back({"absolute curvature", rls_absolute_curvature_colour});
        runs.push_back({"geometric curvature", rls_geometric_curvature_colour});
        return runs;
    }
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    void SetInt(LtShader s, const char *name, LtInt32 v)
    {
        const LtData d{.type = LtTypeInt32, .value = {.i32 = v}};
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    void SetColour(LtShader s, const char *name, Colour c)
    {
        const LtData d{.type = LtTypeColour, .value = {.v = {c[0], c[1], c[2]}}};
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static LtData Slot(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &out), 0u) << index;
        return out;
    }
    // Entry 2 with the three curvature globals.
    static Colour Shade(LtShader s, double kgauss, double kmean, double kabs)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->kgauss = kgauss, g->kmean = kmean, g->kabs = kabs;
        g->Co[0] = g->Co[1] = g->Co[2] = -7;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {NAN, NAN, NAN};
        auto evaluate = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    static void ExpectColour(const Colour &got, const Colour &want, const std::string &what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << what << " channel " << i;
    }
};

constexpr Colour kRed{1, 0, 0}, kMagenta{1, 0, 1};

} // namespace

TEST_F(CurvatureColourTest, HueRampFollowsColorsys)
{
    struct Case
    {
        const char *name;
        int global; // 0 kgauss, 1 kmean, 2 kabs
    };
    for (const Case &c : {Case{"mean curvature", 1}, {"gaussian curvature", 0}, {"absolute curvature", 2}}) {
        LtShader s = Made(0x50001, c.name);
        ASSERT_NE(s, nullptr) << c.name;
        SetReal(s, "min curvature", 0);
        SetReal(s, "max curvature", 1);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Slot(s, 0).value.d, 1) << c.name;
        // colorsys.hls_to_rgb(k * 300 / 360, 0.5, 1).
        for (const auto &[k, want] : {std::pair{0.5, Colour{0, 1, 0.5}},
                                      {0.1, {1, 0.5, 0}},
                                      {0.25, {0.75, 1, 0}},
                                      {0.75, {0, 0.25, 1}},
                                      {0.9, {0.5, 0, 1}},
                                      {0.0, kRed},
                                      {-3.0, kRed},
                                      {1.0, kMagenta},
                                      {40.0, kMagenta}}) {
            double g[3] = {0, 0, 0};
            g[c.global] = k;
            ExpectColour(Shade(s, g[0], g[1], g[2]), want, std::string(c.name) + " " + std::to_string(k));
        }
        // Only the shader's own curvature counts.
        double other[3] = {0.5, 0.5, 0.5};
        other[c.global] = 2;
        ExpectColour(Shade(s, other[0], other[1], other[2]), kMagenta, c.name);
    }
}

TEST_F(CurvatureColourTest, SphereTorusAndReversedLimits)
{
    LtShader mean = Made(0x50001, "mean curvature");
    LtShader gauss = Made(0x50001, "gaussian curvature");
    ASSERT_NE(mean, nullptr);
    ASSERT_NE(gauss, nullptr);
    // Defaults: a flat region shows hue 0.0015 / 3.0015 x 300, almost red.
    ASSERT_EQ(LiShaderReset(mean), 0u);
    ExpectColour(Shade(mean, 0, 0, 0), {1, 0.0024987506246876563, 0}, "flat");
    // A sphere of radius 2: mean 0.5, Gaussian 0.25, over limits 0 to 1.
    SetReal(mean, "min curvature", 0);
    SetReal(mean, "max curvature", 1);
    SetReal(gauss, "min curvature", 0);
    SetReal(gauss, "max curvature", 1);
    ASSERT_EQ(LiShaderReset(mean), 0u);
    ASSERT_EQ(LiShaderReset(gauss), 0u);
    ExpectColour(Shade(mean, 0.25, 0.5, 0), {0, 1, 0.5}, "sphere mean");
    ExpectColour(Shade(gauss, 0.25, 0.5, 0), {0.75, 1, 0}, "sphere gaussian");
    // A torus R = 3, r = 1 over limits -0.6 to 0.3: numpy's Gaussian
    // curvature through colorsys.
    SetReal(gauss, "min curvature", -0.6);
    SetReal(gauss, "max curvature", 0.3);
    ASSERT_EQ(LiShaderReset(gauss), 0u);
    for (const auto &[v, r, g, b] : {std::array<double, 4>{0.3, 0.67517237893119475, 0, 1},
                                     {1.2, 0, 0.067950294709737458, 1},
                                     {2.0, 0, 1, 0.43857394746449041},
                                     {2.9, 1, 0.67483120885322201, 0},
                                     {4.0, 0.21432305916185235, 1, 0},
                                     {5.5, 0.39491458516384847, 0, 1}}) {
        const double k = std::cos(v) / (3 + std::cos(v));
        ExpectColour(Shade(gauss, k, 0, 0), {r, g, b}, "torus " + std::to_string(v));
    }
    // Min above max: red or magenta, never the ramp.
    SetReal(gauss, "min curvature", 1);
    SetReal(gauss, "max curvature", 0);
    ASSERT_EQ(LiShaderReset(gauss), 0u);
    for (double k : {-1.0, 0.0, 0.3, 0.5, 0.99})
        ExpectColour(Shade(gauss, k, 0, 0), kRed, "reversed " + std::to_string(k));
    ExpectColour(Shade(gauss, 1.5, 0, 0), kMagenta, "reversed above");
    // Equal limits: the reciprocal range is 1.
    SetReal(gauss, "min curvature", 0.2);
    SetReal(gauss, "max curvature", 0.2);
    ASSERT_EQ(LiShaderReset(gauss), 0u);
    EXPECT_EQ(Slot(gauss, 0).value.d, 1);
}

TEST_F(CurvatureColourTest, GeometricLinearAndBanded)
{
    LtShader s = Made(0x50001, "geometric curvature");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // Division 0: black to white between -0.0001 and 0.0001 (Gaussian).
    ExpectColour(Shade(s, -0.00005, 9, 9), {0.25, 0.25, 0.25}, "linear");
    ExpectColour(Shade(s, 0, 9, 9), {0.5, 0.5, 0.5}, "linear middle");
    ExpectColour(Shade(s, -1, 9, 9), {0, 0, 0}, "below");
    ExpectColour(Shade(s, 1, -9, -9), {1, 1, 1}, "above");

    // Division 4, lo 0, hi 4: step 1, the first band two steps wide.
    SetReal(s, "min cut off", 0);
    SetReal(s, "max cut off", 4);
    SetInt(s, "curvature division", 4);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2).value.d, 1);
    EXPECT_EQ(Slot(s, 5).value.i32, 4);
    for (const auto &[k, f] : {std::pair{0.01, 0.25},
                               {1.0, 0.25},
                               {2.0, 0.25},
                               {2.01, 0.5},
                               {3.0, 0.5},
                               {3.5, 0.75},
                               {3.999, 0.75},
                               {4.0, 1.0},
                               {0.0, 0.0}})
        ExpectColour(Shade(s, k, 0, 0), {f, f, f}, "band " + std::to_string(k));

    // Type 5 behaves as Gaussian; type 1 reads kabs, 2 kmean.
    for (const auto &[type, want] : {std::pair{5u, 0.25}, {1u, 0.5}, {2u, 0.75}}) {
        LtData t = RlDataNat32(type, LtTypeEnum);
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 0, &t), 0u);
        ExpectColour(Shade(s, 1.0, 3.5, 2.5), {want, want, want}, "type " + std::to_string(type));
    }
    LtData t = RlDataNat32(0, LtTypeEnum);
    ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 0, &t), 0u);

    // Division 1: one band in the mean of the cut-off colours.
    SetColour(s, "min cut off colour", {0.2, 0.4, 0});
    SetColour(s, "max cut off colour", {0.6, 0, 1});
    SetInt(s, "curvature division", 1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    for (double k : {0.5, 2.5, 3.9})
        ExpectColour(Shade(s, k, 0, 0), {0.4, 0.2, 0.5}, "one band");

    // A caller's array is copied at prepare: later changes show only after
    // the next prepare.
    double array[4][3] = {{0.1, 0, 0}, {0, 0.2, 0}, {0, 0, 0.3}, {0.4, 0.4, 0.4}};
    const LtData pointer = RlDataPointer(array);
    ASSERT_EQ(LiShaderSetArg(s, "colour array", &pointer), 0u);
    SetInt(s, "curvature division", 4);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ExpectColour(Shade(s, 1, 0, 0), {0.1, 0, 0}, "array 0");
    ExpectColour(Shade(s, 2.5, 0, 0), {0, 0.2, 0}, "array 1");
    array[1][1] = 0.9;
    ExpectColour(Shade(s, 2.5, 0, 0), {0, 0.2, 0}, "copied");
    ExpectColour(Shade(s, 3.5, 0, 0), {0, 0, 0.3}, "array 2");
    ExpectColour(Shade(s, 4, 0, 0), {0.6, 0, 1}, "max cut off colour");
}

TEST_F(CurvatureColourTest, GeometricDivisionIsCappedAndTheTableStaysInBounds)
{
    LtShader s = Made(0x50001, "geometric curvature");
    ASSERT_NE(s, nullptr);
    SetReal(s, "min cut off", 0);
    SetReal(s, "max cut off", 1);
    SetInt(s, "curvature division", 2000000000);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 3).value.i32, kRlCurvatureMostDivisions);
    EXPECT_EQ(Slot(s, 5).value.i32, kRlCurvatureMostDivisions);
    EXPECT_NEAR(Slot(s, 2).value.d, 1.0 / kRlCurvatureMostDivisions, 1e-15);
    // Just below hi: the last band before the cut-off colour, (n-1)/n.
    const double f = (kRlCurvatureMostDivisions - 1.0) / kRlCurvatureMostDivisions;
    ExpectColour(Shade(s, 1 - 1e-9, 0, 0), {f, f, f}, "top band");
    // A negative division is linear.
    SetInt(s, "curvature division", -3);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 5).value.i32, 0);
    ExpectColour(Shade(s, 0.25, 0, 0), {0.25, 0.25, 0.25}, "negative division");
}

TEST_F(CurvatureColourTest, TextTypeUpgradesOnlyExactNames)
{
    LtShader s = Made(0x50001, "geometric curvature");
    ASSERT_NE(s, nullptr);
    void *data = RlShaderGetDataFast(s);
    for (const auto &[text, want] :
         {std::pair{"absolute", 1u}, {"mean", 2u}, {"gaussian", 0u}, {"Mean", 0u}, {"curvy", 0u}}) {
        LtData start = RlDataNat32(0, LtTypeEnum);
        ASSERT_EQ(RlShaderDataSetItem(data, 1, 0, &start), 0u);
        // The instance owns its texts: the old one goes, a copy comes.
        LtData old{};
        ASSERT_EQ(RlShaderDataGetItem(data, 1, 8, &old), 0u);
        if (old.type == LtTypeString)
            LiDeallocate(const_cast<char *>(old.value.str));
        auto *copy = static_cast<char *>(LiAllocate(std::strlen(text) + 1));
        ASSERT_NE(copy, nullptr);
        std::memcpy(copy, text, std::strlen(text) + 1);
        const LtData t = RlDataText(copy);
        ASSERT_EQ(RlShaderDataSetItem(data, 1, 8, &t), 0u) << text;
        EXPECT_EQ(RlGeometricCurvatureColourUpgrade(data), 0u);
        LtData got{};
        ASSERT_EQ(RlShaderDataGetItem(data, 1, 0, &got), 0u);
        EXPECT_EQ(got.value.n32, want) << text;
    }
}
