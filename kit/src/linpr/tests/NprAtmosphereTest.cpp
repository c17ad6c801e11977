// "npr atmospheric" one shading point at a time: the fog against
// e^(-s / h) with its half distance, limits, vertical variation and noise,
// the snow flakes' discs against hand values, the view frame its
// pre-render reads, and the jitter table its instances share.
#include "NprShaderFixture.h"
#include "np_proto.h"
#include "si_noise.h"

#include <cmath>
#include <limits>

namespace
{

constexpr LtNat32 kForeground = 0x50006;

} // namespace

class NprAtmosphereTest : public NprShaderTest
{
protected:
    // An atmosphere of fog alone, neither varying nor noisy.
    LtShader Fog()
    {
        LtShader s = Make(kForeground, "npr atmospheric");
        Real(s, "fog vertical variation", 0);
        Real(s, "fog noise", 0);
        Real(s, "snow amount", 0);
        Triple(s, "fog colour", {1, 0.5, 0});
        return s;
    }
    // Snow alone: far flakes too big to cover a pixel, near cells of ten
    // pixels each holding an unjittered flake of the cell's size.
    LtShader Snow(double density = 1)
    {
        LtShader s = Make(kForeground, "npr atmospheric");
        Real(s, "fog amount", 0);
        Real(s, "snow far scale", 1e6);
        Real(s, "snow near scale", 10);
        Real(s, "snow flake size", 1);
        Real(s, "snow flake density", density);
        Real(s, "snow noise amplitude", 0);
        Triple(s, "snow flake colour", {1, 1, 1});
        return s;
    }
    // The colour (0.2, 0.4, 0.6) shaded at pixel (xi, yi) along the
    // incident direction for modI.
    static std::vector<double> Shade(LtShader s, double modI, double xi = 0, double yi = 0,
                                     std::initializer_list<double> I = {0, 0, -1})
    {
        RlShaderGlobals *g = Globals();
        SetCo({0.2, 0.4, 0.6});
        g->modI = modI;
        g->xi = xi, g->yi = yi;
        std::copy(I.begin(), I.end(), g->unitI);
        Evaluate(s);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
};

TEST_F(NprAtmosphereTest, FogKeepsTheColourByItsClearFraction)
{
    const double co[3] = {0.2, 0.4, 0.6}, fog[3] = {1, 0.5, 0};
    const double up30[3] = {0, 0.5, -std::sqrt(0.75)}, down30[3] = {0, -0.5, -std::sqrt(0.75)};
    // Sideways the horizontal part out of the view's vertical plane does
    // not count: this one also climbs at 30 degrees within it.
    const double l = std::sqrt(0.36 + 0.16 + 0.48), side[3] = {0.6 / l, 0.4 / l, -std::sqrt(0.48) / l};
    struct Row
    {
        const char *what;
        std::vector<std::pair<const char *, double>> arguments;
        double modI;
        const double *I;
        double q;
    };
    const double ahead[3] = {0, 0, -1};
    const Row rows[] = {
        {"at the half distance", {}, 1000, ahead, std::exp(-1.0)},
        {"at the eye", {}, 0, ahead, 1},
        {"no fog", {{"fog amount", 0}}, 1000, ahead, 1},
        {"half the fog", {{"fog amount", 0.5}}, 1000, ahead, 1 - 0.5 * (1 - std::exp(-1.0))},
        {"beyond the max distance", {{"fog half distance", 5000}}, 20000, ahead, std::exp(-10000.0 / 5000)},
        {"at the max distance", {{"fog half distance", 5000}}, 10000, ahead, std::exp(-10000.0 / 5000)},
        {"the min half distance", {{"fog half distance", 50}}, 100, ahead, std::exp(-1.0)},
        {"fully fogged", {}, 9000, ahead, 0},
        {"looking up", {{"fog vertical variation", 0.5}}, 1000, up30, std::exp(-1000.0 / 1250)},
        {"looking down", {{"fog vertical variation", 0.5}}, 1000, down30, std::exp(-1000.0 / 750)},
        {"looking up and sideways", {{"fog vertical variation", 0.5}}, 1000, side, std::exp(-1000.0 / 1250)},
    };
    for (const Row &r : rows) {
        LtShader s = Fog();
        for (const auto &[name, value] : r.arguments)
            Real(s, name, value);
        ASSERT_EQ(LiShaderReset(s), 0u);
        ASSERT_EQ(LiShaderPrerender(s), 0u);
        const std::vector<double> got = Shade(s, r.modI, 0, 0, {r.I[0], r.I[1], r.I[2]});
        for (int k = 0; k < 3; ++k) {
            // A clear fraction of 0.001 or less is the fog colour itself.
            const double expected = r.q > 0.001 ? fog[k] + r.q * (co[k] - fog[k]) : fog[k];
            EXPECT_NEAR(got[k], expected, 1e-12) << r.what << " channel " << k;
        }
        Destroy(s);
    }
}

TEST_F(NprAtmosphereTest, FogNoiseScalesTheHalfDistanceByTheScreenNoise)
{
    LtShader s = Fog();
    Real(s, "fog noise", 0.3);
    Real(s, "fog noise scale", 0.1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    for (const auto &[x, y] : {std::pair{13.7, 4.2}, {55.1, 80.9}, {-3.3, 7.5}}) {
        const double c = std::fmax(LiNoise2(0.1 * x, 0.1 * y) * 0.3 + 1, 0.001);
        const double q = std::exp(-500 / std::fmax(100, c * 1000));
        const std::vector<double> got = Shade(s, 500, x, y);
        EXPECT_NEAR(got[0], 1 + q * (0.2 - 1), 1e-12) << x << " " << y;
        EXPECT_NEAR(got[2], q * 0.6, 1e-12) << x << " " << y;
    }
}

TEST_F(NprAtmosphereTest, SnowFlakesCoverTheirCellsCentresMost)
{
    // keep = 1 - A (1 - (0.6 r^2 / R^2 + 0.4)) of the colour stays, R = 0.5.
    struct Row
    {
        const char *what;
        double amount, xi, yi, keep;
    };
    const Row rows[] = {
        {"the centre", 1, 5, 5, 0.4},
        {"0.2 from the centre", 1, 7, 5, 0.6 * 0.16 + 0.4},
        {"just inside the rim", 1, 9.9, 5, 0.6 * 0.9604 + 0.4},
        {"the next cell", 1, 10.2, 15, 0.6 * 0.9216 + 0.4},
        {"a corner, outside the disc", 1, 1, 1, 1},
        {"half the snow at the centre", 0.5, 5, 5, 0.7},
        {"a negative pixel", 1, -5, 5, 0.4},
        {"a negative pixel's rim", 1, -5, -9.9, 0.6 * 0.9604 + 0.4},
        {"no snow", 0, 5, 5, 1},
    };
    for (const Row &r : rows) {
        LtShader s = Snow();
        Real(s, "snow amount", r.amount);
        ASSERT_EQ(LiShaderReset(s), 0u);
        const std::vector<double> got = Shade(s, 1, r.xi, r.yi);
        const double co[3] = {0.2, 0.4, 0.6};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], 1 + r.keep * (co[k] - 1), 1e-12) << r.what << " channel " << k;
        Destroy(s);
    }
}

TEST_F(NprAtmosphereTest, SnowDensityAndCellSizesFollowTheirArguments)
{
    // Density 0: no cell holds a flake.
    LtShader none = Snow(0);
    ASSERT_EQ(LiShaderReset(none), 0u);
    for (double x : {5.0, 15.0, 25.0, 1005.0})
        EXPECT_EQ(Shade(none, 1, x, 5), (std::vector<double>{0.2, 0.4, 0.6})) << x;
    // A near scale of 0 makes cells of one pixel; a far scale of 0.5 two
    // per pixel.
    LtShader s = Snow();
    Real(s, "snow near scale", 0);
    Real(s, "snow far scale", 0.5);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_DOUBLE_EQ(Item(s, kRlStUniform, 0).value.d, 1.0);
    EXPECT_DOUBLE_EQ(Item(s, kRlStUniform, 1).value.d, 2.0);
    // A pixel off the picture's numbers (NaN, huge) is left alone.
    for (double x : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300})
        EXPECT_EQ(Shade(s, 1, x, 5)[0], 0.2) << x;
}

TEST_F(NprAtmosphereTest, NoiseFraysTheFlakesRims)
{
    // At cell centres r^2 is the kit's noise times the strength (1): below
    // R^2 = 0.25 the flake covers as at that radius, at or above it not at
    // all (the noise is never negative, so no point covers beyond 0.4).
    LtShader s = Snow();
    Real(s, "snow noise amplitude", 1);
    // Off the noise's lattice, where it vanishes.
    Real(s, "snow noise scale", 0.37);
    Real(s, "snow amount", 0.5);
    ASSERT_EQ(LiShaderReset(s), 0u);
    int inside = 0, frayed = 0;
    for (int cell = 0; cell < 60; ++cell) {
        const double x = 5 + 10 * cell, y = 5;
        const double n = LiNoise2(x * (1 / 0.37), y * (1 / 0.37));
        ASSERT_GE(n, 0) << x;
        const std::vector<double> got = Shade(s, 1, x, y);
        if (n < 0.25) {
            ++inside;
            EXPECT_NEAR(got[0], 1 + (1 - 0.5 * (1 - (0.6 * n / 0.25 + 0.4))) * (0.2 - 1), 1e-12) << x;
        } else {
            ++frayed;
            EXPECT_EQ(got[0], 0.2) << x << ": frayed out of the disc";
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(frayed, 0);
}

TEST_F(NprAtmosphereTest, PreRenderLaysTheViewDirectionFlatAgainstUp)
{
    struct Row
    {
        double eye[3], at[3];
        double view[3], forward[3];
    };
    const double r3 = 1 / std::sqrt(3.0), r2 = 1 / std::sqrt(2.0);
    const Row rows[] = {
        {{0, 0, 10}, {0, 0, 0}, {0, 0, -1}, {0, 0, -1}},
        {{0, 0, 10}, {10, 10, 0}, {r3, r3, -r3}, {r2, 0, -r2}},
    };
    LtShader s = Make(kForeground, "npr atmospheric");
    for (const Row &r : rows) {
        const double up[3] = {0, 2, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, r.eye, r.at, up, 2, 90), 0u);
        ASSERT_EQ(LiShaderPrerender(s), 0u);
        const LtData view = Item(s, kRlStUniform, 3), u = Item(s, kRlStUniform, 4),
                     forward = Item(s, kRlStUniform, 5);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(view.value.v[k], r.view[k], 1e-12) << k;
            EXPECT_NEAR(u.value.v[k], k == 1 ? 1 : 0, 1e-12) << k;
            EXPECT_NEAR(forward.value.v[k], r.forward[k], 1e-12) << k;
        }
    }
}

TEST_F(NprAtmosphereTest, TheJitterTableLivesUntilTheLastInstanceEnds)
{
    const LtNat32 before = RlNPRSnowInstanceCount();
    ASSERT_EQ(before, 0u) << "no atmosphere lives at the start";
    EXPECT_EQ(RlNPRSnowJitterTable(), nullptr);
    LtShader a = Make(kForeground, "npr atmospheric");
    const double *table = RlNPRSnowJitterTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(RlNPRSnowInstanceCount(), 1u);
    for (int i = 0; i < 128; ++i) {
        EXPECT_GE(table[i], -0.5) << i;
        EXPECT_LT(table[i], 0.5) << i;
    }
    LtShader b = Make(kForeground, "npr atmospheric");
    EXPECT_EQ(RlNPRSnowJitterTable(), table) << "shared";
    EXPECT_EQ(RlNPRSnowInstanceCount(), 2u);
    Destroy(a);
    EXPECT_EQ(RlNPRSnowJitterTable(), table) << "kept while one instance lives";
    // The remaining instance still draws its flakes.
    Real(b, "fog amount", 0);
    Real(b, "snow flake density", 1);
    Real(b, "snow flake size", 1);
    Real(b, "snow noise amplitude", 0);
    Real(b, "snow near scale", 10);
    Real(b, "snow far scale", 1e6);
    ASSERT_EQ(LiShaderReset(b), 0u);
    EXPECT_NEAR(Shade(b, 1, 5, 5)[0], 1 + 0.4 * (0.2 - 1), 1e-12);
    Destroy(b);
    EXPECT_EQ(RlNPRSnowJitterTable(), nullptr);
    EXPECT_EQ(RlNPRSnowInstanceCount(), 0u);
    // A copy is an instance of its own.
    LtShader c = Make(kForeground, "npr atmospheric");
    LtShader copy = LiShaderCopy(c);
    ASSERT_NE(copy, nullptr);
    shaders_.push_back(copy);
    EXPECT_EQ(RlNPRSnowInstanceCount(), 2u);
}
