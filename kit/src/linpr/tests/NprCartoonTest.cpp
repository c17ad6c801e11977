// The cartoon reflectances, the stroke coverage and the depth colour one
// shading point at a time: each point lit by the kit's eye light at an
// angle that gives the diffuse sum wanted, the band edges placed on that
// sum, the highlight's exponents, the coverage along a stroke and the
// colour by distance from the eye.
#include "NprShaderFixture.h"
#include "sh_rayrq.h"
#include "si_light.h"

#include <cmath>

namespace
{

constexpr LtNat32 kColour = 0x50001, kReflectance = 0x50002, kTransparency = 0x50003;

} // namespace

class NprCartoonTest : public NprShaderTest
{
protected:
    void SetUp() override
    {
        NprShaderTest::SetUp();
        LtNat32 flags = 0;
        ASSERT_EQ(LiLightShadingInitialise(0, &flags), 0u);
    }
    void TearDown() override
    {
        LiLightShadingTerminate();
        NprShaderTest::TearDown();
    }
    // A point whose normal leans from the eye light (at the eye, (0, 0,
    // 10)) so that its diffuse sum is about c; answers the sum itself.
    // What the shading gathered at the last point is forgotten first, as
    // a renderer does at every new point.
    static double Lit(double c)
    {
        Globals();
        RlLightGroupsClearEvaluated(RlShadingContextGet());
        const double at[3] = {c, 0, 0}, l = std::hypot(c, 10.0);
        // L towards the eye, and P perpendicular to it within the x-z plane.
        const double L[3] = {-c / l, 0, 10 / l}, P[3] = {L[2], 0, -L[0]};
        const double sine = std::sqrt(1 - c * c);
        const double normal[3] = {c * L[0] + sine * P[0], 0, c * L[2] + sine * P[2]};
        LiShadingInitialisePoint(at, normal);
        double d[3] = {0, 0, 0};
        EXPECT_EQ(LiDiffuseTerm(d), 0u);
        EXPECT_NEAR(d[0], c, 1e-9) << "the eye light's diffuse sum";
        return d[0];
    }
};

TEST_F(NprCartoonTest, PhongCartoonThreeBandEdgesSitOnTheThresholds)
{
    // Filters off, no highlight: dark 0.25, light shade 0.5, light 0.75,
    // whatever the surface colour. Each row moves the thresholds (T1 = dark
    // area, T2 = T1 + 0.05, T3 = dark + light area, T4 = T3 + 0.05) onto
    // the point's diffuse sum D.
    const double D = Lit(0.6);
    struct Row
    {
        const char *what;
        double dark, light, expected;
    };
    const Row rows[] = {
        {"D at T1: still dark", D, 0.15, 0.25},
        {"D half way from T1 to T2", D - 0.025, 0.15, 0.25 + 0.5 * 0.25},
        {"D at T2: light shade", D - 0.05, 0.15, 0.5},
        {"D at T3: still light shade", 0.15, D - 0.15, 0.5},
        {"D at T4: light", 0.15, D - 0.2, 0.75},
        {"the defaults, D far above", 0.15, 0.15, 0.75},
    };
    for (const Row &r : rows) {
        LtShader s = Make(kReflectance, "phong cartoon 3");
        for (const char *name : {"light filter on", "light shade filter on", "dark shade filter on"})
            Word(s, name, 0, LtTypeBoolean);
        Real(s, "highlight intensity", 0);
        Real(s, "dark shade area", r.dark);
        Real(s, "light shade area", r.light);
        ASSERT_EQ(LiShaderReset(s), 0u);
        Lit(0.6);
        SetCo({0.9, 0.1, 0.3});
        Evaluate(s);
        const double expected[3] = {r.expected, r.expected, r.expected};
        ExpectCo(expected, 1e-9, r.what);
        Destroy(s);
    }
}

TEST_F(NprCartoonTest, PhongCartoonThreeFiltersTintTheSurfaceColour)
{
    // Filters on: each band is its filter times its factor times the
    // surface colour, the light shade band given by the point's D.
    const double D = Lit(0.25);
    LtShader s = Make(kReflectance, "phong cartoon 3");
    Real(s, "highlight intensity", 0);
    Triple(s, "light shade filter", {1, 0.5, 0.25});
    ASSERT_EQ(LiShaderReset(s), 0u);
    ASSERT_GT(D, 0.2);
    ASSERT_LT(D, 0.3);
    Lit(0.25);
    SetCo({0.8, 0.4, 0.2});
    Evaluate(s);
    const double expected[3] = {0.5 * 1 * 0.8, 0.5 * 0.5 * 0.4, 0.5 * 0.25 * 0.2};
    ExpectCo(expected, 1e-12, "light shade band");
}

TEST_F(NprCartoonTest, HighlightExponentsOfBothCartoons)
{
    struct Row
    {
        double exponent, used;
        LtInt32 whole;
    };
    const Row rows[] = {
        {10.0, 10.0, 10}, {10.005, 10.005, 10}, {10.995, 10.995, 11}, {10.5, 10.5, 0}, {0.3, 1.0, 1},
    };
    // The places of the exponent used and the integer exponent in each
    // shader's uniforms.
    const struct
    {
        const char *name;
        LtNat32 used, whole;
    } shaders[] = {{"phong cartoon 3", 0, 1}, {"phong cartoon", 2, 3}};
    for (const auto &shader : shaders)
        for (const Row &r : rows) {
            LtShader s = Make(kReflectance, shader.name);
            Real(s, "exponent", r.exponent);
            ASSERT_EQ(LiShaderReset(s), 0u);
            EXPECT_DOUBLE_EQ(Item(s, kRlStUniform, shader.used).value.d, r.used) << shader.name << r.exponent;
            EXPECT_EQ(Item(s, kRlStUniform, shader.whole).value.i32, r.whole) << shader.name << r.exponent;
            // The highlight sets "phong_power" to the integer exponent; an
            // intensity of 0 leaves it alone.
            RlShaderGlobals *g = Globals();
            g->phong_power = -7;
            Lit(0.6);
            Evaluate(s);
            EXPECT_EQ(g->phong_power, r.whole) << shader.name << r.exponent;
            Real(s, "highlight intensity", 0);
            ASSERT_EQ(LiShaderReset(s), 0u);
            g->phong_power = -7;
            Evaluate(s);
            EXPECT_EQ(g->phong_power, -7) << shader.name << r.exponent;
            Destroy(s);
        }
}

TEST_F(NprCartoonTest, PhongCartoonSplitsShadeFromLightAtItsShadeArea)
{
    // Co (0.8, 0.4, 0.2), light 0.75 of it, shade 0.5 of it; the smooth
    // step runs from "shade area" to "shade area" + 0.05.
    const double D = Lit(0.4);
    struct Row
    {
        const char *what;
        double area, s;
    };
    const Row rows[] = {
        {"D at the lower threshold", D, 0},        {"D half way", D - 0.025, 0.5},
        {"D at the upper threshold", D - 0.05, 1}, {"no shade band", 0, 1},
        {"a negative shade area", -1, 1},          {"all below a wide shade area", 10, 0},
    };
    const double co[3] = {0.8, 0.4, 0.2};
    for (const Row &r : rows) {
        LtShader s = Make(kReflectance, "phong cartoon");
        Real(s, "highlight intensity", 0);
        Real(s, "shade area", r.area);
        ASSERT_EQ(LiShaderReset(s), 0u);
        Lit(0.4);
        SetCo({co[0], co[1], co[2]});
        Evaluate(s);
        double expected[3];
        for (int k = 0; k < 3; ++k)
            expected[k] = (1 - r.s) * 0.5 * co[k] + r.s * 0.75 * co[k];
        ExpectCo(expected, 1e-9, r.what);
        Destroy(s);
    }
}

TEST_F(NprCartoonTest, ThreeBandStepsFromItsPreparedEdges)
{
    // The uniforms a0, a1, b0, b1 from the band maxima and smooth widths.
    struct Row
    {
        const char *what;
        double max3, smooth3, max2, a0, a1, b0, b1;
    };
    const Row rows[] = {
        {"the defaults", 0.15, 0.05, 0.15, 0.125, 0.175, 0.275, 0.325},
        {"a0 at least 0", 0.01, 0.05, 0.15, 0, 0.035, 0.135, 0.185},
        {"b1 at most 1", 0.9, 0.05, 0.2, 0.875, 0.925, 1.075, 1},
    };
    for (const Row &r : rows) {
        LtShader s = Make(kReflectance, "3band mphong");
        Real(s, "band3 max", r.max3);
        Real(s, "band3 smooth", r.smooth3);
        Real(s, "band2 max", r.max2);
        ASSERT_EQ(LiShaderReset(s), 0u);
        const double expected[4] = {r.a0, r.a1, r.b0, r.b1};
        for (LtNat32 i = 0; i < 4; ++i)
            EXPECT_NEAR(Item(s, kRlStUniform, i).value.d, expected[i], 1e-12) << r.what << " uniform " << i;
        for (LtNat32 i = 4; i < 7; ++i)
            EXPECT_EQ(Item(s, kRlStUniform, i).value.d, 1.0) << r.what << " scale " << i;
        Destroy(s);
    }
    // Band colours 0.2, 0.5, 0.8: a sum half way up the first step mixes
    // bands 3 and 2 by the kit's smooth step; head on (D = 1) with b0 at
    // 1.075 is still band 2.
    const struct
    {
        const char *what;
        double max3, max2, c, expected;
    } points[] = {
        {"half way up the first step", 0.15, 0.15, 0.15, 0.35},
        {"a quarter up the second step", 0.15, 0.15, 0.2875, 0.5 + 0.3 * Smooth(0, 1, 0.25)},
        {"head on below b0", 0.9, 0.2, 1.0, 0.5},
        {"head on above b1", 0.5, 0.2, 1.0, 0.8},
    };
    for (const auto &p : points) {
        LtShader s = Make(kReflectance, "3band mphong");
        Real(s, "band3 max", p.max3);
        Real(s, "band2 max", p.max2);
        Triple(s, "band3 colour", {0.2, 0.2, 0.2});
        Triple(s, "band2 colour", {0.5, 0.5, 0.5});
        Triple(s, "band1 colour", {0.8, 0.8, 0.8});
        ASSERT_EQ(LiShaderReset(s), 0u);
        Lit(p.c);
        SetCo({9, 9, 9});
        Evaluate(s);
        const double expected[3] = {p.expected, p.expected, p.expected};
        ExpectCo(expected, 1e-6, p.what);
        Destroy(s);
    }
}

TEST_F(NprCartoonTest, EdgeCoverageRisesFromBothEndsOfTheStroke)
{
    struct Row
    {
        const char *what;
        double step, edge, centre, t, alpha;
    };
    const Row rows[] = {
        {"the centre", 0.2, 0, 1, 0.5, 1},
        {"the start", 0.2, 0, 1, 0, 0},
        {"the end", 0.2, 0, 1, 1, 0},
        {"half the step in", 0.2, 0, 1, 0.1, 0.5},
        {"half the step from the end", 0.2, 0, 1, 0.9, 0.5},
        {"a quarter of the step in, other levels", 0.2, 0.2, 0.9, 0.05, 0.2 + 0.7 * 0.125},
        {"past the step", 0.2, 0, 1, 0.3, 1},
        {"no step", 0, 0, 1, 0, 1},
    };
    for (const Row &r : rows) {
        LtShader s = Make(kTransparency, "edge");
        Real(s, "step size", r.step);
        Real(s, "edge level", r.edge);
        Real(s, "centre level", r.centre);
        ASSERT_EQ(LiShaderReset(s), 0u);
        RlShaderGlobals *g = Globals();
        g->t = r.t;
        g->alpha = -1;
        Evaluate(s);
        EXPECT_NEAR(g->alpha, r.alpha, 1e-12) << r.what;
        Destroy(s);
    }
}

TEST_F(NprCartoonTest, DepthColourBlendsNearToFarByDistanceFromTheEye)
{
    // The eye is at (0, 0, 10): points down -z at the distances of the
    // rows. Near red, far blue.
    struct Row
    {
        const char *what;
        double nearZ, farZ, distance, red;
    };
    const Row rows[] = {
        {"at the eye", 0, 1000, 0, 1},
        {"a quarter of the way", 0, 1000, 250, 0.75},
        {"at far z", 0, 1000, 1000, 0},
        {"beyond far z", 0, 1000, 5000, 0},
        {"before near z", 100, 200, 50, 1},
        {"half way between", 100, 200, 150, 0.5},
        {"near z equal to far z, at it", 100, 100, 100, 1},
        {"near z equal to far z, past it", 100, 100, 100.5, 0},
    };
    for (const Row &r : rows) {
        LtShader s = Make(kColour, "z colour");
        Triple(s, "near colour", {1, 0, 0});
        Triple(s, "far colour", {0, 0, 1});
        Real(s, "near z", r.nearZ);
        Real(s, "far z", r.farZ);
        ASSERT_EQ(LiShaderReset(s), 0u);
        SetPw({0, 0, 10 - r.distance});
        Evaluate(s);
        const double expected[3] = {r.red, 0, 1 - r.red};
        ExpectCo(expected, 1e-12, r.what);
        Destroy(s);
    }
}
