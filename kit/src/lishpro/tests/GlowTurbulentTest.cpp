// The glow transparency and the turbulent colour over the real shader
// database and shading state: the glow's coverage against its two blends
// worked from the kit's two-quadratic ramp (facing, silhouette, back
// faces, falloff 1, zero angle 0, turbulence at full density), and the
// turbulent contrast's powers (0.4 -> 0.16, 0.6 -> 0.809, a hard step at
// contrast 1), its slots and one octave for detail 0.
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "si_noise.h"

#include <cmath>

namespace
{

constexpr double kPi = 3.141592653589793;

// The kit's ramp: two quadratic halves between the edges.
double Ramp(double e0, double e1, double x)
{
    if (!(x > e0))
        return 0;
    if (x >= e1)
        return 1;
    const double r = (x - e0) / (e1 - e0);
    return r <= 0.5 ? 2 * r * r : 1 - 2 * (1 - r) * (1 - r);
}

class GlowTurbulentTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"glow", rls_glow_transparency});
        runs.push_back({"turbulent", rls_turbulent_colour});
        return runs;
    }
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static LtData Slot(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &out), 0u) << index;
        return out;
    }
    static std::array<double, 4> Four(const LtData &d)
    {
        return {d.value.v[0], d.value.v[1], d.value.v[2], d.value.v[3]};
    }
    // Entry 2 with N = +z, the eye ray at angle a from it (negative
    // cosines from behind), at the point p.
    static double Alpha(LtShader s, double cosine, std::array<double, 3> p = {0.3, 0.2, 0.1})
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        const double sine = std::sqrt(std::max(0.0, 1 - cosine * cosine));
        g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
        g->unitI[0] = sine, g->unitI[1] = 0, g->unitI[2] = cosine;
        std::copy(p.begin(), p.end(), g->P);
        g->alpha = -7;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return NAN;
        auto evaluate = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return g->alpha;
    }
};

} // namespace

TEST_F(GlowTurbulentTest, GlowCoverageFollowsItsTwoBlends)
{
    // Defaults: centre 0.5, edge 0, zero angle 90, no falloff: R = Z = pi/2.
    LtShader s = Made(0x50003, "glow");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double R = kPi / 2, E = 1.1 * R;
    EXPECT_NEAR(Slot(s, 0).value.d, R, 1e-15);
    EXPECT_NEAR(Slot(s, 6).value.d, E, 1e-15);
    EXPECT_NEAR(Slot(s, 8).value.d, 1 / Ramp(0, E, R), 1e-12);
    EXPECT_NEAR(Alpha(s, 1), 0.5, 1e-15);
    EXPECT_NEAR(Alpha(s, 0), 0, 1e-12);
    for (double a : {0.2, kPi / 4, 1.3}) {
        const double b = Ramp(0, E, a) / Ramp(0, E, R);
        EXPECT_NEAR(Alpha(s, std::cos(a)), (1 - b) * 0.5, 1e-12) << a;
        // Back faces as front.
        EXPECT_EQ(Alpha(s, -std::cos(a)), Alpha(s, std::cos(a))) << a;
    }
    // Octave weights for detail 2.
    EXPECT_EQ(Four(Slot(s, 15)), (std::array<double, 4>{0.66, 0.33, 0, 0}));

    // Zero angle 60, falloff 0.5, edge 0.8: past R = pi/6 the second blend
    // runs from the edge coverage at R to nothing at Z = pi/3.
    SetReal(s, "zero angle", 60);
    SetReal(s, "edge falloff", 0.5);
    SetReal(s, "edge coverage", 0.8);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double Z = kPi / 3, R2 = Z / 2, O = R2 - (Z - R2) * 0.1, T = Ramp(O, Z, R2);
    for (double a : {0.6, 0.8, 1.0}) {
        const double b = (Ramp(O, Z, a) - T) / (1 - T);
        EXPECT_NEAR(Alpha(s, std::cos(a)), (1 - b) * 0.8, 1e-12) << a;
    }
    EXPECT_NEAR(Alpha(s, std::cos(R2)), 0.8, 1e-12);
    EXPECT_NEAR(Alpha(s, std::cos(Z)), 0, 1e-12);

    // Falloff 1: nothing at any angle, facing included.
    SetReal(s, "edge falloff", 1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    for (double c : {1.0, 0.7, 0.1})
        EXPECT_EQ(Alpha(s, c), 0) << c;
    // Zero angle 0: nothing on the CPU.
    SetReal(s, "edge falloff", 0);
    SetReal(s, "zero angle", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Alpha(s, 1), 0);
}

TEST_F(GlowTurbulentTest, GlowTurbulenceThinsTheCoverage)
{
    LtShader s = Made(0x50003, "glow");
    ASSERT_NE(s, nullptr);
    SetReal(s, "noise density", 1);
    SetReal(s, "scale", 0.5);
    ASSERT_EQ(LiShaderReset(s), 0u);
    for (const std::array<double, 3> &p :
         {std::array<double, 3>{0.3, 0.2, 0.1}, {1.7, -2.5, 4.25}, {-8, 3, 0.5}}) {
        const double q[3] = {p[0] * 2, p[1] * 2, p[2] * 2};
        const double t = std::max(0.0, LiTurbulence3(q, 2));
        EXPECT_NEAR(Alpha(s, 1, p), 0.5 * t, 1e-15);
    }
    // Half density: (1 - d) + d t.
    SetReal(s, "noise density", 0.5);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double q[3] = {0.6, 0.4, 0.2};
    EXPECT_NEAR(Alpha(s, 1), 0.5 * (0.5 + 0.5 * std::max(0.0, LiTurbulence3(q, 2))), 1e-15);
}

TEST_F(GlowTurbulentTest, TurbulentContrastPushesApartAroundTheMiddle)
{
    // Contrast 0.5: b = 0.25, e0 = 2, e1 = -log2(0.75).
    const double b = 0.25, lb = std::log(b), l1b = std::log(1 - b);
    EXPECT_NEAR(RlTurbulentContrast(0.4, b, lb, l1b), 0.16, 1e-9);
    EXPECT_NEAR(RlTurbulentContrast(0.6, b, lb, l1b), std::pow(0.6, -std::log2(0.75)), 1e-9);
    EXPECT_NEAR(RlTurbulentContrast(0.6, b, lb, l1b), 0.809, 5e-4);
    // Contrast 0 leaves it; contrast 1 is a hard step.
    EXPECT_EQ(RlTurbulentContrast(0.37, 0.5, std::log(0.5), std::log(0.5)), 0.37);
    for (const auto &[t, want] : {std::pair{0.1, 0.0}, {0.49, 0.0}, {0.5, 1.0}, {0.9, 1.0}})
        EXPECT_EQ(RlTurbulentContrast(t, 0, std::log(0.0), std::log(1.0)), want) << t;

    LtShader s = Made(0x50001, "turbulent");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2).value.d, 0.25);
    const auto p0 = Four(Slot(s, 5));
    EXPECT_EQ(p0[0], 1);
    EXPECT_EQ(p0[1], 0.5);
    EXPECT_NEAR(p0[3], 2, 1e-9);
    EXPECT_NEAR(Four(Slot(s, 6))[0], -std::log2(0.75), 1e-9);
    EXPECT_EQ(Four(Slot(s, 8)), (std::array<double, 4>{0.66, 0.33, 0, 0}));

    // Detail 0 evaluates one octave; the colour is t x amplitude x colour.
    LtData zero = RlDataNat32(0);
    RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 2, &zero);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 1, colour.value.v[1] = 0.5, colour.value.v[2] = 0.25;
    ASSERT_EQ(LiShaderSetArg(s, "colour", &colour), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 0).value.n32, 1u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->P = g->storageP;
    g->P[0] = 0.7, g->P[1] = -1.3, g->P[2] = 2.2;
    const double t = RlTurbulentContrast(LiTurbulence3(g->P, 1), b, lb, l1b);
    LtFunc *pair = RlShaderGetEvaluationPair(s);
    ASSERT_NE(pair, nullptr);
    auto evaluate = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0]);
    ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
    EXPECT_NEAR(g->Co[0], t * 0.5, 1e-15);
    EXPECT_NEAR(g->Co[1], t * 0.25, 1e-15);
    EXPECT_NEAR(g->Co[2], t * 0.125, 1e-15);
}
