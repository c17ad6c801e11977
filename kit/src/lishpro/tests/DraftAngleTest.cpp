// The draft angle evaluation colour over the real shader database and
// shading state: the thresholds b = -sin 1 deg and c = -sin 1.5 deg of the
// defaults, the four classes at their edges, a tilted pull direction
// against planes tilted by known angles, the replaced arguments with
// their diagnostics (982 to 985, module 5), and the footprint weights.
#include "SuperLiteFixture.h"
#include "lishpro.h"

#include <array>
#include <cmath>

namespace
{

using Colour = std::array<double, 3>;
// Radians in one degree (pi / 180), so that expected thresholds can be written in degrees.
constexpr double kDegree = 0.017453292519943295;
// The colours the shader's defaults give the four classes; no test here sets them. They differ
// from one another, so an exact comparison is enough to tell which class was chosen.
constexpr Colour kPass{0.2, 0.9, 0.1}, kWarning{1, 0.7, 0}, kFail{1, 0, 0.3}, kOverhang{0, 1, 1};

// Fixture for one shader instance at a time. Arguments are set by name, LiShaderReset turns them
// into the values Slot reads, and Shade then runs the point evaluation for a given normal. The
// tests call the reset after changing arguments and before reading slots or shading.
class DraftAngleTest : public SuperLiteTest
{
protected:
    // Adds the shader's constructor to the standard runs under the name that the tests pass to
    // Made.
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"draft angle evaluation", rls_draft_angle_evaluation_colo});
        return runs;
    }
    // A fatal assertion here leaves only this helper; the calling test carries on, with the
    // failure recorded under the argument's name.
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    void SetPull(LtShader s, double x, double y, double z)
    {
        const LtData d{.type = LtTypeVector, .value = {.v = {x, y, z}}};
        ASSERT_EQ(LiShaderSetArg(s, "pull direction", &d), 0u);
    }
    // Reads item kind 2, the values worked out by the reset. The arguments themselves are kind 1,
    // which the diagnostics test writes directly.
    static LtData Slot(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &out), 0u) << index;
        return out;
    }
    // Evaluates the shader at a point with normal n and returns the colour left in the shared
    // globals.
    static Colour Shade(LtShader s, std::array<double, 3> n)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        // N is a pointer, so it must be aimed at the globals' own storage before the copy writes
        // through it.
        g->N = g->storageN;
        std::copy(n.begin(), n.end(), g->N);
        // No class has a channel of -7, so an evaluation that leaves the colour unwritten cannot
        // match an expected one.
        g->Co[0] = g->Co[1] = g->Co[2] = -7;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        // NAN compares unequal to everything, so the caller's comparison fails as well instead of
        // a null entry being called.
        if (!pair)
            return {NAN, NAN, NAN};
        auto evaluate = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    // A normal whose dot product with +z is d.
    static std::array<double, 3> WithDot(double d) { return {std::sqrt(1 - d * d), 0, d}; }
};

} // namespace

TEST_F(DraftAngleTest, DefaultsClassTheFourCases)
{
    LtShader s = Made(0x50001, "draft angle evaluation");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // The second threshold uses the sum of the default angles, draft 1 plus tolerance 0.5.
    const double b = -std::sin(1 * kDegree), c = -std::sin(1.5 * kDegree);
    EXPECT_NEAR(Slot(s, 0).value.d, b, 1e-12);
    EXPECT_NEAR(Slot(s, 1).value.d, c, 1e-12);
    EXPECT_NEAR(Slot(s, 0).value.d, -0.017452406437283512, 1e-12);
    EXPECT_NEAR(Slot(s, 1).value.d, -0.026176948307873153, 1e-12);
    EXPECT_EQ(Slot(s, 10).value.v[0], Slot(s, 0).value.d);
    EXPECT_EQ(Slot(s, 10).value.v[1], Slot(s, 1).value.d);
    struct Case
    {
        std::array<double, 3> n;
        Colour want;
    };
    // With d the dot product of normal and pull, d = -0.02 lies between c = -0.02618 and b =
    // -0.01745 and is a warning. The 1e-9 offsets probe both sides of each threshold while staying
    // well above rounding differences between the test's b and c and the shader's.
    for (const Case &k : {Case{{0, 0, -1}, kPass},
                          {{1, 0, 0}, kFail},
                          {{0, 0, 1}, kOverhang},
                          {WithDot(-0.02), kWarning},
                          {WithDot(0.000005), kOverhang},
                          {WithDot(b - 1e-9), kWarning},
                          {WithDot(b + 1e-9), kFail},
                          {WithDot(c - 1e-9), kPass},
                          {WithDot(c + 1e-9), kWarning}})
        EXPECT_EQ(Shade(s, k.n), k.want) << k.n[0] << " " << k.n[1] << " " << k.n[2];
    // A value exactly on a limit belongs to the class below it: 0 fails, b warns and c passes.
    EXPECT_EQ(RlDraftAngleClassify(0, b, c), kRlDraftFail);
    EXPECT_EQ(RlDraftAngleClassify(b, b, c), kRlDraftWarning);
    EXPECT_EQ(RlDraftAngleClassify(c, b, c), kRlDraftPass);
}

TEST_F(DraftAngleTest, TiltedPlanesAgainstATiltedPull)
{
    // Pull along (0, 1, 1) / sqrt 2 (given unnormalised), draft 3,
    // tolerance 2: a plane whose normal turns a degrees past perpendicular
    // away from the pull has d = -sin a.
    LtShader s = Made(0x50001, "draft angle evaluation");
    ASSERT_NE(s, nullptr);
    SetPull(s, 0, 3, 3);
    SetReal(s, "draft angle", 3);
    SetReal(s, "tolerance angle", 2);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double h = std::sqrt(0.5);
    // The pull is scaled to unit length: 3 / sqrt 18 = 0.7071.
    EXPECT_NEAR(Slot(s, 2).value.v[1], h, 1e-15);
    EXPECT_NEAR(Slot(s, 5).value.v[2], h, 1e-15);
    // Perpendicular to the pull within the y-z plane: (0, 1, -1) / sqrt 2;
    // the pull itself: (0, 1, 1) / sqrt 2.
    const auto tilted = [h](double degrees) {
        // Perpendicular and pull are orthogonal unit vectors, so the result has unit length and
        // its dot product with the pull is exactly the -sin a term.
        const double a = degrees * kDegree;
        // cos a * perpendicular - sin a * pull.
        return std::array<double, 3>{0, h * (std::cos(a) - std::sin(a)), h * (-std::cos(a) - std::sin(a))};
    };
    // The limits are now -sin 3 = -0.0523 and -sin 5 = -0.0872. At 4.9 degrees d = -0.0854, a
    // warning; at -0.5 degrees d = +0.0087, an overhang.
    for (const auto &[degrees, want] : {std::pair{-10.0, kOverhang},
                                        {-0.5, kOverhang},
                                        {0.0, kFail},
                                        {2.9, kFail},
                                        {3.1, kWarning},
                                        {4.9, kWarning},
                                        {5.1, kPass},
                                        {45.0, kPass},
                                        {90.0, kPass}})
        EXPECT_EQ(Shade(s, tilted(degrees)), want) << degrees;
}

TEST_F(DraftAngleTest, BadArgumentsAreReplacedWithTheirDiagnostics)
{
    LtShader s = Made(0x50001, "draft angle evaluation");
    ASSERT_NE(s, nullptr);
    // Ends the test if recording cannot be set up, since the checks below rely on the recorded
    // entries.
    ASSERT_NO_FATAL_FAILURE(RecordDiagnostics());
    // Pull (0, 0, 0) -> 982 and +z.
    SetPull(s, 0, 0, 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // The size must be a fatal check because the next lines index the first entry.
    ASSERT_EQ(RecordedWith(982).size(), 1u);
    EXPECT_EQ(RecordedWith(982)[0].status, 0x20000012u);
    EXPECT_EQ(RecordedWith(982)[0].module, 5u);
    EXPECT_EQ(Slot(s, 2).value.v[2], 1);
    EXPECT_EQ(Shade(s, {0, 0, 1}), kOverhang);
    // Pull (0, 0, 2) is +z without a diagnostic.
    Recorded().clear();
    SetPull(s, 0, 0, 2);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(Slot(s, 2).value.v[2], 1);
    // 60 + 40 above 90 -> 985 and the defaults.
    SetReal(s, "draft angle", 60);
    // Each angle is accepted on its own when set; the sum of 100 is only rejected at the reset,
    // and then both angles are replaced, not just one.
    SetReal(s, "tolerance angle", 40);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ASSERT_EQ(RecordedWith(985).size(), 1u);
    EXPECT_EQ(RecordedWith(985)[0].module, 5u);
    EXPECT_EQ(Slot(s, 3).value.d, 1);
    EXPECT_EQ(Slot(s, 4).value.d, 0.5);
    // Out-of-range angles set past the checked path: 983 and 984.
    Recorded().clear();
    void *data = RlShaderGetDataFast(s);
    const LtData draft = RlDataReal(120, LtTypeFloat), tolerance = RlDataReal(-4, LtTypeFloat);
    // Argument 1 is the draft angle and argument 2 the tolerance.
    ASSERT_EQ(RlShaderDataSetItem(data, 1, 1, &draft), 0u);
    ASSERT_EQ(RlShaderDataSetItem(data, 1, 2, &tolerance), 0u);
    SetPull(s, 0, 0, 1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(RecordedWith(983).size(), 1u);
    EXPECT_EQ(RecordedWith(984).size(), 1u);
    EXPECT_EQ(Slot(s, 3).value.d, 1);
    EXPECT_EQ(Slot(s, 4).value.d, 0.5);
    // The thresholds follow the replacement angles, 1 + 0.5 degrees, not the rejected 120 and -4.
    EXPECT_NEAR(Slot(s, 1).value.d, -std::sin(1.5 * kDegree), 1e-12);
}

TEST_F(DraftAngleTest, FootprintWeightsShareTheClasses)
{
    const double b = -std::sin(1 * kDegree), c = -std::sin(1.5 * kDegree);
    struct Case
    {
        double lo, hi;
        std::array<double, 4> w; // pass, warning, fail, overhang
    };
    // Each weight is the share of [lo, hi] that falls in a class: pass below c, warning from c to
    // b, fail from b to 0, overhang above 0. Over [-1, 1] that gives about 0.4869, 0.0044, 0.0087
    // and 0.5.
    for (const Case &k : {Case{-0.01, 0.01, {0, 0, 0.5, 0.5}},
                          {-0.5, -0.4, {1, 0, 0, 0}},
                          {0.2, 0.9, {0, 0, 0, 1}},
                          {c, b, {0, 1, 0, 0}},
                          {-1, 1, {(c + 1) / 2, (b - c) / 2, -b / 2, 0.5}}}) {
        double w[4] = {-1, -1, -1, -1};
        ASSERT_TRUE(RlDraftAngleWeights(k.lo, k.hi, b, c, w)) << k.lo;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(w[i], k.w[i], 1e-12) << k.lo << " " << k.hi << " class " << i;
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1, 1e-12);
    }
    // A footprint narrower than 0.0001 is shaded like a point.
    double w[4] = {-1, -1, -1, -1};
    // The width is 0.00009. A refusal leaves the weights untouched, as the -1 shows.
    EXPECT_FALSE(RlDraftAngleWeights(0.1, 0.10009, b, c, w));
    EXPECT_EQ(w[0], -1);
    // A NAN bound is refused too, so no weights are formed from it.
    EXPECT_FALSE(RlDraftAngleWeights(NAN, 0.5, b, c, w));

    // Without a footprint the filtered entry is the point one.
    LtShader s = Made(0x50001, "draft angle evaluation");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = g->storageN;
    g->N[0] = 0, g->N[1] = 0, g->N[2] = -1;
    LtFunc *pair = RlShaderGetEvaluationPair(s);
    ASSERT_NE(pair, nullptr);
    // The pair holds the point entry first and the filtered one second, both called with the same
    // signature.
    auto filtered = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[1]);
    ASSERT_EQ(filtered(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
    // The outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((Colour{g->Co[0], g->Co[1], g->Co[2]}), kPass);
}
