// The surface evaluation colour over the real shader database and shading
// state: its prepared slots on the defaults, the point evaluation against
// the wall hit found independently (the ray-circle quadratic and atan2),
// the stripe's ramps from the kit's two-quadratic ramp, the base colour on
// the wall, outside it and along the axis, fuzz 0 and coverage 1, axis 5
// as axis 0, and the area form's band integrals against a numerical
// integration of the straight-ramp profile.
#include "SuperLiteFixture.h"
#include "lishpro.h"

#include <array>
#include <cmath>

namespace
{

constexpr double kPi = 3.141592653589793;
using Colour = std::array<double, 3>;
constexpr Colour kBase{1, 1, 1}, kBand{1, 0.5, 0.5};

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

Colour Mix(const Colour &a, const Colour &b, double s)
{
    return {a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), a[2] + s * (b[2] - a[2])};
}

// The default stripe profile (h = 0.1, c = 0.2) at a fraction of a period.
Colour DefaultStripe(double w)
{
    if (w > 0.4)
        return kBase;
    if (w > 0.3)
        return Mix(kBand, kBase, Ramp(0.3, 0.4, w));
    if (w > 0.1)
        return kBand;
    return Mix(kBase, kBand, Ramp(0, 0.1, w));
}

// Where a ray from (d1, d2) along (e, f) across the axis meets the circle
// of radius r: the positive root of |d + t u|^2 = r^2, as an angle in
// [0, 2 pi).
double WallAngle(double d1, double d2, double e, double f, double r)
{
    const double len = std::hypot(e, f);
    e /= len, f /= len;
    const double b = d1 * e + d2 * f, c = d1 * d1 + d2 * d2 - r * r;
    const double t = -b + std::sqrt(b * b - c);
    const double a = std::atan2(d2 + f * t, d1 + e * t);
    return a < 0 ? a + 2 * kPi : a;
}

class SurfaceEvaluationTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"surface evaluation", rls_surface_evaluation_colour});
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
    // Entry 2 (or 3) at Pw with the mirrored ray along R: N = R and the eye
    // ray -R reflect to R.
    static Colour Shade(LtShader s, std::array<double, 3> pw, std::array<double, 3> R, int entry = 0)
    {
        const double len = std::sqrt(R[0] * R[0] + R[1] * R[1] + R[2] * R[2]);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->Pw = g->storageP;
        for (int i = 0; i < 3; ++i) {
            g->N[i] = R[i] / len;
            g->unitI[i] = -R[i] / len;
            g->Pw[i] = pw[i];
            g->Co[i] = -7;
        }
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {NAN, NAN, NAN};
        auto evaluate =
            reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[entry]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    static void ExpectColour(const Colour &got, const Colour &want, const char *what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << what << " channel " << i;
    }
};

} // namespace

TEST_F(SurfaceEvaluationTest, DefaultsPrepareTheCylinderAndStripes)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2).value.d, 100);
    EXPECT_EQ(Slot(s, 3).value.d, 10000);
    EXPECT_NEAR(Slot(s, 6).value.d, 50 / (2 * kPi), 1e-12);
    EXPECT_NEAR(Slot(s, 7).value.d, 0.1, 1e-7);
    EXPECT_NEAR(Slot(s, 8).value.d, 0.3, 1e-7);
    EXPECT_NEAR(Slot(s, 9).value.d, 0.4, 1e-7);
    EXPECT_EQ(Slot(s, 10).value.i32, 1);
    EXPECT_EQ(Slot(s, 11).value.i32, 2);
    EXPECT_EQ(Slot(s, 12).value.i32, 0);
    EXPECT_NEAR(Slot(s, 13).value.d, 0.9, 1e-7);
    EXPECT_NEAR(Slot(s, 14).value.d, 0.3, 1e-7);
    EXPECT_NE(Slot(s, 15).value.ptr, nullptr);
    const auto p1 = Four(Slot(s, 17));
    EXPECT_EQ(p1[0], 10000);
    EXPECT_EQ(p1[1], 0);
    EXPECT_EQ(p1[3], 100);
    const auto p0 = Four(Slot(s, 16));
    EXPECT_EQ(p0[0], 1);
    EXPECT_EQ(p0[1], 2);
}

TEST_F(SurfaceEvaluationTest, PointsShowTheStripeTheirReflectionMeets)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // Unit-precision arguments are floats: take h, c and K as stored.
    const double K = 50 / (2 * kPi);
    // From the axis, the reflection meets the wall at its own angle: a
    // fraction w of period n lies at 2 pi (n + w) / 50.
    for (const auto &[n, w] : {std::pair{0, 0.2}, {3, 0.05}, {7, 0.35}, {12, 0.6}, {31, 0.15}, {49, 0.39}}) {
        const double theta = (n + w) / K;
        ExpectColour(Shade(s, {5, 0, 0}, {0, std::cos(theta), std::sin(theta)}), DefaultStripe(w), "centre");
    }
    // Off the axis, against the ray-circle quadratic.
    for (const auto &[d1, d2, e, f] : {std::array<double, 4>{30, 40, 0.6, 0.8},
                                       {-55, 12, -0.3, 0.9},
                                       {80, -50, -1, -0.25},
                                       {-10, -90, 0.7, -0.1}}) {
        const double a = WallAngle(d1, d2, e, f, 100) * K;
        ExpectColour(Shade(s, {-3, d1, d2}, {0.2, e, f}), DefaultStripe(a - std::floor(a)), "off axis");
    }
}

TEST_F(SurfaceEvaluationTest, WallOutsideAndAlongTheAxisShowTheBase)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    const LtData band{.type = LtTypeColour, .value = {.v = {0.25, 0.5, 0.75}}};
    ASSERT_EQ(LiShaderSetArg(s, "band colour", &band), 0u);
    const LtData base{.type = LtTypeColour, .value = {.v = {0.1, 0.2, 0.3}}};
    ASSERT_EQ(LiShaderSetArg(s, "base colour", &base), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const Colour want{0.1, 0.2, 0.3};
    // The wall itself (q = r^2) and beyond it.
    ExpectColour(Shade(s, {0, 100, 0}, {0, -1, 0.3}), want, "on the wall");
    ExpectColour(Shade(s, {0, 60, 90}, {0, -1, 0}), want, "outside");
    // |R along the axis| = 0.9 with min angle 0.1 runs along the axis;
    // just below it meets the wall (at angle 0, whose fraction 0 is base
    // too, so aim it at a band).
    const double along = 0.9, across = std::sqrt(1 - along * along);
    ExpectColour(Shade(s, {0, 0, 0}, {along, 0, across}), want, "along the axis");
    const double theta = 0.2 / (50 / (2 * kPi)), below = 0.8999, rest = std::sqrt(1 - below * below);
    const Colour got = Shade(s, {0, 0, 0}, {below, rest * std::cos(theta), rest * std::sin(theta)});
    ExpectColour(got, {0.25, 0.5, 0.75}, "just off the axis");
    // No record (the flags entry never ran) and no normal: the base colour.
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = nullptr;
    LtFunc *pair = RlShaderGetEvaluationPair(s);
    ASSERT_NE(pair, nullptr);
    auto evaluate = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0]);
    ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
    ExpectColour({g->Co[0], g->Co[1], g->Co[2]}, want, "no normal");
}

TEST_F(SurfaceEvaluationTest, FuzzCoverageAndAxisChoices)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    const double K = 50 / (2 * kPi);
    // Fuzz 0: no ramps; w = 0 is base, w in (0, c] band.
    SetReal(s, "fuzz", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 7).value.d, 0);
    ExpectColour(Shade(s, {0, 0, 0}, {0, 1, 0}), kBase, "fuzz 0 at w 0");
    for (double w : {0.01, 0.1, 0.19})
        ExpectColour(Shade(s, {0, 0, 0}, {0, std::cos((4 + w) / K), std::sin((4 + w) / K)}), kBand, "fuzz 0");
    ExpectColour(Shade(s, {0, 0, 0}, {0, std::cos(4.5 / K), std::sin(4.5 / K)}), kBase, "fuzz 0 gap");
    // Coverage 1, fuzz 0: P = 1, every hit but w = 0 shows the band.
    SetReal(s, "coverage", 1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 14).value.d, 1);
    for (double w : {0.02, 0.5, 0.97})
        ExpectColour(Shade(s, {0, 0, 0}, {0, std::cos((9 + w) / K), std::sin((9 + w) / K)}), kBand, "full");

    // Axis z (2): the angle runs in the x-y plane; axis 5 (out of its
    // limits, set past the check) behaves as the x axis.
    SetReal(s, "coverage", 0.2);
    SetReal(s, "fuzz", 0.2);
    LtData axis = RlDataNat32(2, LtTypeEnum);
    ASSERT_EQ(LiShaderSetArg(s, "axis", &axis), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 12).value.i32, 2);
    const double theta = 6.2 / K;
    ExpectColour(Shade(s, {0, 0, 40}, {std::cos(theta), std::sin(theta), 0}), kBand, "z axis");
    ExpectColour(Shade(s, {0, 0, 0}, {0, std::cos(theta), std::sin(theta)}), kBase, "z axis, along it");
    axis = RlDataNat32(5, LtTypeEnum);
    ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 3, &axis), 0u);
    // A change through the checked path makes the instance prepare again.
    SetReal(s, "coverage", 0.2);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 10).value.i32, 1);
    EXPECT_EQ(Slot(s, 12).value.i32, 0);
    ExpectColour(Shade(s, {0, 0, 0}, {0, std::cos(theta), std::sin(theta)}), kBand, "axis 5");

    // A radius below 0.001 is raised to it, then scaled.
    SetReal(s, "radius", 0);
    SetReal(s, "scale", 2);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NEAR(Slot(s, 2).value.d, 0.002, 1e-12);
}

TEST_F(SurfaceEvaluationTest, BandIntegralsMatchTheStraightRampProfile)
{
    // Midpoint integration of the straight-ramp weight over one period.
    const auto weight = [](double w, double h, double c) {
        if (w < h)
            return w / h;
        if (w < h + c)
            return 1.0;
        if (w < 2 * h + c)
            return (2 * h + c - w) / h;
        return 0.0;
    };
    const auto numeric = [&](double x, double h, double c) {
        constexpr int kSteps = 200000;
        double sum = 0;
        for (int i = 0; i < kSteps; ++i)
            sum += weight((i + 0.5) * x / kSteps, h, c);
        return sum * x / kSteps;
    };
    // Each of P's four cases: the plain stripe, a fall past the period, a
    // band past it and a rise past it.
    for (const auto &[h, c] : {std::pair{0.1, 0.2}, {0.3, 0.3}, {0.4, 0.7}, {1.5, 0.2}}) {
        EXPECT_NEAR(RlSurfaceEvaluationPeriodIntegral(h, c), numeric(1, h, c), 1e-8) << h << " " << c;
        for (double x : {0.05, 0.15, 0.33, 0.37, 0.9})
            EXPECT_NEAR(RlSurfaceEvaluationBandIntegral(x, h, c, h + c, 2 * h + c), numeric(x, h, c), 1e-8)
                << h << " " << c << " " << x;
    }
    EXPECT_EQ(RlSurfaceEvaluationBandIntegral(0.000001, 0.1, 0.2, 0.3, 0.4), 0);
    EXPECT_EQ(RlSurfaceEvaluationPeriodIntegral(0, 1), 1);
}

TEST_F(SurfaceEvaluationTest, AreaFormWithoutAFootprintIsThePointForm)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double K = 50 / (2 * kPi);
    for (double w : {0.05, 0.2, 0.35, 0.7}) {
        const std::array<double, 3> R{0.1, std::cos((2 + w) / K), std::sin((2 + w) / K)};
        ExpectColour(Shade(s, {0, 3, -4}, R, 1), Shade(s, {0, 3, -4}, R, 0), "area");
    }
}

TEST_F(SurfaceEvaluationTest, OldIntegerAxisConvertsToTheEnumeration)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    void *data = RlShaderGetDataFast(s);
    for (LtInt32 axis : {2, 1, 0}) {
        const LtData old{.type = LtTypeInt32, .value = {.i32 = axis}};
        ASSERT_EQ(RlShaderDataSetItem(data, 1, 10, &old), 0u);
        ASSERT_EQ(RlSurfaceEvaluationColourConvert(data), 0u);
        LtData got{};
        ASSERT_EQ(RlShaderDataGetItem(data, 1, 3, &got), 0u);
        EXPECT_EQ(got.value.n32, static_cast<LtNat32>(axis));
    }
}

TEST_F(SurfaceEvaluationTest, AreaFormAveragesTheStripeOverTheFootprint)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const auto *record = static_cast<const RlSurfaceEvaluationRecord *>(Slot(s, 15).value.ptr);
    ASSERT_NE(record, nullptr);
    const double K = 50 / (2 * kPi), P = 0.3;
    const auto area = [&](double A, double B) {
        Colour out{};
        RlSurfaceEvaluationAreaColour(A / K, B / K, out.data(), *record);
        return out;
    };
    // One whole period (and one straddling 0): base + P (band - base).
    ExpectColour(area(3, 4), Mix(kBase, kBand, P), "whole period");
    ExpectColour(area(-0.5, 0.5), Mix(kBase, kBand, P), "across 0");
    ExpectColour(area(7.25, 10.25), Mix(kBase, kBand, P), "three periods");
    // Inside the band: the band; over a ramp: the straight ramp's mean.
    ExpectColour(area(5.12, 5.28), kBand, "inside the band");
    const double F35 = 0.3 - 0.05 * 0.05 / 0.2, F05 = 0.05 * 0.05 / 0.2;
    ExpectColour(area(5.05, 5.35), Mix(kBase, kBand, (F35 - F05) / 0.3), "over the ramps");
    // One angle shows the stripe at that angle, not the stripe at 0.
    ExpectColour(area(6.2, 6.2), kBand, "one angle");
    ExpectColour(area(6.05, 6.05), DefaultStripe(0.05), "one angle on the ramp");
    Colour out{};
    RlSurfaceEvaluationAreaColour(0.9, 0.9, out.data(), *record);
    ExpectColour(out, kBase, "the along-axis marker");
}

TEST_F(SurfaceEvaluationTest, CentreBelowZeroPlacesTheCylinder)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    const LtData centre{.type = LtTypePoint, .value = {.v = {0, -500, -700}}};
    ASSERT_EQ(LiShaderSetArg(s, "centre", &centre), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double K = 50 / (2 * kPi), theta = 17.2 / K;
    // From the displaced axis the stripe is as from the origin's.
    ExpectColour(Shade(s, {0, -500, -700}, {0, std::cos(theta), std::sin(theta)}), kBand, "on the axis");
    // The origin is far outside this cylinder.
    ExpectColour(Shade(s, {0, 0, 0}, {0, std::cos(theta), std::sin(theta)}), kBase, "outside");
}
