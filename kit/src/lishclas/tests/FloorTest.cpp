// The wrapped wood floors over the real shader database, the kit's plank
// texture space and its floor generator: the groove width each member
// tests against its plank layout, the joint check, the baked repeat's
// extents by replication type, strips of 0 with checking off, and
// evaluation through the generator.
#include "BadValueWarnings.h"
#include "SuperLiteFixture.h"
#include "cl_floor.h"
#include "si_pattn.h"
#include "si_txs2d.h"
#include "st_cnstr.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

// Sets arguments on floor instances, resets them and compares the prepared values and the
// evaluated colours with figures from three sources: constants in the tests, a pattern put
// together by hand, and a Python script. Arguments take effect in the prepared values at
// LiShaderReset, so a reset stands between a change and the check on it. Evaluation passes its
// point and its result through the shared shader globals, so a colour has to be read before the
// next evaluation overwrites it.
class FloorTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"wrapped birch floor", rls_wrapped_birch_floor_colour});
        runs.push_back({"wrapped cherry floor", rls_wrapped_cherry_floor_colour});
        runs.push_back({"wrapped maple floor", rls_wrapped_maple_floor_colour});
        runs.push_back({"wrapped pine floor", rls_wrapped_pine_floor_colour});
        runs.push_back({"wrapped oak floor", rls_wrapped_oak_floor_colour});
        runs.push_back({"wrapped wood floor", rls_wrapped_wood_floor_colour});
        return runs;
    }
    // Group 2 of the instance data holds values the preparation works out. EXPECT is used because
    // gtest's ASSERT macros cannot leave a function that returns a value; a failed read is
    // recorded and the caller still gets a number.
    static double UniformReal(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &out), 0u);
        return out.value.d;
    }
    // Group 1 holds the argument slots, but the preparation writes there too: the baked repeat's
    // extents are read through this method after a reset.
    static double ArgumentReal(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 1, index, &out), 0u);
        return out.value.d;
    }
    // A refused value ends just this helper; the calling test records the failure and carries on.
    static void Set(LtShader s, const char *name, LtData v)
    {
        ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
    }
    // Tests clear Recorded() beforehand, so the count covers what their own reset reported.
    static size_t Count(LtNat32 message) { return BadValueWarnings(message); }
    // A "wrapped wood floor" of staggered courses, two strips, offset
    // 0.25 and grooves 0.01 wide, prepared.
    LtShader StaggeredFloor()
    {
        LtShader s = Made(0x50001, "wrapped wood floor");
        // The failure is recorded here and null returned, so callers assert on the result before
        // they use it.
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        Set(s, "replication type", RlDataNat32(3, LtTypeEnum));
        Set(s, "strips", RlDataNat32(2));
        Set(s, "offset", Real(0.25));
        Set(s, "groove width", Real(0.01));
        // The reset checks the values set above and builds the plank layout from them; evaluating
        // needs both.
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    // Evaluates the floor at (s, t) on the plane z = 0 into the globals'
    // "Co".
    static LtStatus EvaluateAt(LtShader floor, double s, double t)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        // P is a pointer, so it has to be aimed at storage before its components are written
        // below.
        g->P = g->storageP;
        g->s = s;
        g->t = t;
        g->P[0] = s, g->P[1] = t, g->P[2] = 0;
        // The first entry of the pair is the evaluation function. It is called directly with the
        // prototype, the globals and the instance data.
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(floor)[0]);
        return evaluate(LiShaderGetShaderPrototype(floor), g, RlShaderGetDataFast(floor));
    }
};

} // namespace

TEST_F(FloorTest, TheGrooveIsTestedAgainstEachMembersLayout)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    struct Case
    {
        const char *member;
        LtNat32 replication, strips;
        double groove;
        size_t messages;
        double got;
    };
    // The limit is half of a side. With type 1 the wood floor's strip is 0.15, so the limit is
    // 0.075 and 0.1 fails; with type 3 the side is 0.3, so the limit is 0.15. The birch and oak
    // floors use half of the 0.3 width: 0.1 passes and 0.2 fails. A groove that fails, or is
    // negative, is replaced by a fraction of the tested side that depends on the member: 0.02,
    // 0.004 or 0.012.
    const Case cases[] = {
        // Strip width 0.6 / 4 = 0.15: 0.1 is over half, 0.02 x 0.15 stands in.
        {"wrapped wood floor", 1, 4, 0.1, 1, 0.003},
        // Type 3 tests against min(0.6, 0.3): 0.1 passes.
        {"wrapped wood floor", 3, 4, 0.1, 0, 0.1},
        // Exactly half the smaller side passes.
        {"wrapped wood floor", 3, 4, 0.15, 0, 0.15},
        // A species member always tests against the plank width.
        {"wrapped birch floor", 1, 4, 0.1, 0, 0.1},
        {"wrapped birch floor", 3, 1, -0.01, 1, 0.004 * 0.3},
        {"wrapped oak floor", 1, 4, 0.2, 1, 0.012 * 0.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.replication << " " << c.groove);
        // Messages from the case before would otherwise be counted in this one.
        Recorded().clear();
        LtShader s = Made(0x50001, c.member);
        ASSERT_NE(s, nullptr);
        Set(s, "replication type", RlDataNat32(c.replication, LtTypeEnum));
        Set(s, "strips", RlDataNat32(c.strips));
        Set(s, "plank length", Real(0.6));
        Set(s, "plank width", Real(0.3));
        // Checking is off just while the groove is stored, so that a value like -0.01 gets as far
        // as the preparation. It is on again before the reset, whose own test and message are what
        // this case is about.
        ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
        Set(s, "groove width", Real(c.groove));
        ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Count(1033), c.messages);
        EXPECT_DOUBLE_EQ(UniformReal(s, kRlFloorGroove), c.got);
    }
}

TEST_F(FloorTest, ExtentsJointCheckAndStripsOfZero)
{
    LtShader s = Made(0x50001, "wrapped wood floor");
    ASSERT_NE(s, nullptr);
    Set(s, "plank length", Real(0.6));
    Set(s, "plank width", Real(0.3));
    Set(s, "strips", RlDataNat32(4));
    struct Extent
    {
        LtNat32 replication;
        double s, t;
    };
    // Counted in planks of 0.6 by 0.3, the four extents are 2 by 4, 2 by 4, 1 by 8 and 3 by 1. One
    // instance is reset for all four, so an extent left over from the type before would show.
    for (const Extent &e :
         {Extent{1, 1.2, 1.2}, Extent{2, 1.2, 1.2}, Extent{3, 0.6, 2.4}, Extent{4, 1.8, 0.3}}) {
        Set(s, "replication type", RlDataNat32(e.replication, LtTypeEnum));
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_DOUBLE_EQ(ArgumentReal(s, kRlFloorMaxS), e.s) << e.replication;
        EXPECT_DOUBLE_EQ(ArgumentReal(s, kRlFloorMaxT), e.t) << e.replication;
    }
    // Each of the three ring values is accepted when set; they fail together at the reset. That
    // gives one message rather than three, and slots 3 and 4 then hold 0.3 and 0.1 instead of the
    // 0.9 and 0.5 given.
    Recorded().clear();
    Set(s, "ring fuzz in", Real(0.9));
    Set(s, "ring fuzz out", Real(0.5));
    Set(s, "ring width", Real(0.5));
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Count(1036), 1u);
    EXPECT_EQ(UniformReal(s, 3), 0.3);
    EXPECT_EQ(UniformReal(s, 4), 0.1);
    EXPECT_EQ(UniformReal(s, 5), 0.5);
    // Strips of 0 pass only with checking off: one strip, no division by 0.
    Set(s, "replication type", RlDataNat32(1, LtTypeEnum));
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
    Set(s, "strips", RlDataNat32(0));
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // A count of 0 is taken as 1, so the strip is the whole plank length, 0.6 / 1 = 0.6, where 4
    // strips would give 0.15.
    EXPECT_EQ(UniformReal(s, kRlFloorStrip), 0.6);
    // With checking on, the database refuses 0 strips and 11.
    for (LtNat32 strips : {0u, 11u}) {
        const LtData v = RlDataNat32(strips);
        EXPECT_EQ(LiShaderSetArg(s, "strips", &v), 18u) << strips;
    }
}

TEST_F(FloorTest, EvaluationGivesFiniteGroovesAndWood)
{
    LtShader s = StaggeredFloor();
    ASSERT_NE(s, nullptr);
    // The instance owns its layout.
    LtData own{};
    ASSERT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 2, kRlFloorSpace, &own), 0u);
    ASSERT_NE(own.value.ptr, nullptr);
    // Evaluation gives finite colours of grooves and pale wood.
    RlShaderGlobals *g = LiShaderGetGlobals();
    // Both start at the far end of the range, so the first sample already replaces them.
    double lowest = 1, highest = 0;
    for (int i = 0; i < 400; ++i) {
        // The walk runs slantwise from (0.3, 0) to about (0.58, 0.6). Its steps of 0.0007 and
        // 0.0015 are far smaller than the 0.01 groove, so it crosses both kinds of joint without
        // jumping over one.
        ASSERT_EQ(EvaluateAt(s, 0.3 + 0.0007 * i, i * 0.0015), 0u);
        for (double c : g->Co)
            ASSERT_TRUE(std::isfinite(c));
        lowest = std::min(lowest, g->Co[2]);
        highest = std::max(highest, g->Co[2]);
    }
    // A dark sample and a pale one must both turn up; a floor of one plain colour would fail one
    // of the two checks.
    EXPECT_LT(lowest, 0.01);
    EXPECT_GT(highest, 0.4);
}

// A plank layout and a floor generator configured by hand, in the order
// and with the values the preparation gives them (the instance's own
// argument slots and checked private values), colour every point as the
// instance does.
TEST_F(FloorTest, EvaluationIsAHandConfiguredFloorPattern)
{
    LtShader s = StaggeredFloor();
    ASSERT_NE(s, nullptr);
    void *data = RlShaderGetDataFast(s);
    // Reads the instance's argument slots by number; the captured data pointer stays good because
    // the floor is not reset again in this test.
    auto arg = [&](LtNat32 slot) {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(data, 1, slot, &out), 0u);
        return out;
    };
    LiTextureSpace2D *space = LiTextureSpace2DCreate();
    LiPattern *pattern = LiPatternCreate();
    ASSERT_TRUE(space && pattern);
    // The values are wrapped again so that the replication carries the enum type, as it does when
    // set on the shader.
    const LtData replication = RlDataNat32(arg(0).value.n32, LtTypeEnum),
                 strips = RlDataNat32(arg(3).value.n32);
    // The groove comes from the prepared values and not from its argument, because the preparation
    // may have replaced it. The other sizes are taken as given.
    const LtData length = Real(arg(1).value.d), width = Real(arg(2).value.d), offset = Real(arg(4).value.d),
                 groove = Real(UniformReal(s, kRlFloorGroove)), scale = Real(arg(9).value.d);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 1, &replication), 0u);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 2, &length), 0u);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 3, &width), 0u);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 4, &strips), 0u);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 5, &offset), 0u);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 6, &groove), 0u);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 11, &scale), 0u);
    // The layout is reset with its arguments in place before the pattern is handed a pointer to
    // it.
    ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    const LtData kind = RlDataNat32(2, LtTypeEnum), spaceValue = RlDataPointer(space);
    ASSERT_EQ(LiPatternSetArg(pattern, 1, &kind), 0u);
    ASSERT_EQ(LiPatternSetArg(pattern, 16, &spaceValue), 0u);
    auto real = [&](LtNat32 code, double v) {
        const LtData d = Real(v);
        EXPECT_EQ(LiPatternSetArg(pattern, code, &d), 0u) << code;
    };
    // The slot's data is copied and its type set to colour, so the pattern gets a colour whatever
    // type the slot was stored with.
    auto colour = [&](LtNat32 code, LtNat32 slot) {
        LtData d = arg(slot);
        d.type = LtTypeColour;
        EXPECT_EQ(LiPatternSetArg(pattern, code, &d), 0u) << code;
    };
    real(2, arg(8).value.d);
    colour(5, 10);
    colour(6, 11);
    colour(15, 6);
    // These three ring values come from the prepared slots, after the joint check, and not from
    // the arguments.
    real(8, UniformReal(s, 3));
    real(9, UniformReal(s, 4));
    real(7, UniformReal(s, 5));
    real(10, arg(15).value.d);
    colour(13, 18);
    real(14, arg(19).value.d);
    real(11, arg(16).value.d);
    real(12, arg(17).value.d);
    real(17, arg(7).value.d);
    // The pattern is reset last, once the layout and the colours and sizes it draws with are in
    // place.
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    int differing = 0;
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(EvaluateAt(s, 0.3 + 0.0007 * i, i * 0.0015), 0u);
        // The floor's colour is copied out of the globals before the pattern is sampled.
        const double ours[3] = {g->Co[0], g->Co[1], g->Co[2]};
        double hand[3];
        // Sampling takes no position, so it relies on the point that EvaluateAt has just left in
        // the globals.
        ASSERT_EQ(LiPatternSamplePoint(pattern, hand), 0u);
        // The comparison is exact: the same generator given the same inputs has to return the same
        // bits. The first three differences are printed and the rest just counted.
        if (ours[0] != hand[0] || ours[1] != hand[1] || ours[2] != hand[2]) {
            if (differing < 3)
                ADD_FAILURE() << i << ": " << ours[0] << " " << ours[1] << " " << ours[2] << " against "
                              << hand[0] << " " << hand[1] << " " << hand[2];
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // The pattern goes before the layout it points to.
    LiPatternDestroy(pattern);
    LiTextureSpace2DDestroy(space);
}

// The grooves the floor draws against the plank layout's definition worked
// out by numpy (floor_grooves.py) over a grid of texture points, for the
// basket weave, staggered courses and alternating strips: the two groove
// masks overlap with an intersection over union of at least 0.99.
TEST_F(FloorTest, GroovesFollowThePlankGridNumpyWorksOut)
{
    // The grid runs from -0.9 to -0.9 + 255 x 0.011 = 1.905 both ways, so it covers negative
    // coordinates and several planks in each layout.
    constexpr int kSize = 256;
    constexpr double kStart = -0.9, kStep = 0.011;
    for (LtNat32 layout : {1u, 3u, 4u}) {
        SCOPED_TRACE(layout);
        LtShader s = Made(0x50001, "wrapped wood floor");
        ASSERT_NE(s, nullptr);
        Set(s, "replication type", RlDataNat32(layout, LtTypeEnum));
        Set(s, "plank length", Real(0.6));
        Set(s, "plank width", Real(0.3));
        Set(s, "strips", RlDataNat32(4));
        Set(s, "offset", Real(0.5));
        Set(s, "groove width", Real(0.01));
        ASSERT_EQ(LiShaderReset(s), 0u);
        // The script is given the groove the floor really uses, after the preparation's check.
        const double groove = UniformReal(s, kRlFloorGroove);
        LtData jointColour{};
        ASSERT_EQ(LiShaderGetArg(s, "groove colour", &jointColour), 0u);
        char command[512];
        // 17 significant digits carry a double through text unchanged, so both sides work on the
        // same grid and groove. The start is passed twice, once for each direction.
        std::snprintf(
            command, sizeof command,
            "/usr/bin/python3 %s/src/lishclas/tests/floor_grooves.py %u 0.6 0.3 4 0.5 %.17g %.17g %.17g "
            "%.17g %d",
            ZURTKIT_SOURCE_DIR, layout, groove, kStart, kStart, kStep, kSize);
        std::string mask;
        if (FILE *pipe = popen(command, "r")) {
            char buffer[4096];
            size_t n;
            // The script's output arrives in pieces of any size and is gathered until the pipe
            // ends.
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                mask.append(buffer, n);
            pclose(pipe);
        }
        // One character is needed for each of the 256 x 256 = 65536 points. A script that did not
        // start or stopped early is caught here, before the mask is indexed.
        ASSERT_EQ(mask.size(), size_t{kSize} * kSize) << command;
        RlShaderGlobals *g = LiShaderGetGlobals();
        size_t both = 0, either = 0, ours = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                ASSERT_EQ(EvaluateAt(s, kStart + kStep * x, kStart + kStep * y), 0u);
                // A point counts as groove when its colour equals the groove colour exactly in all
                // three channels, so wood that merely comes close does not count.
                const bool drawn = g->Co[0] == jointColour.value.v[0] && g->Co[1] == jointColour.value.v[1] &&
                                   g->Co[2] == jointColour.value.v[2];
                // The mask is stored row by row: x = 3, y = 2 is character 515.
                const bool worked = mask[size_t(y) * kSize + x] == '1';
                both += drawn && worked;
                either += drawn || worked;
                ours += drawn;
            }
        // Rules out a division by 0 in the ratio below.
        ASSERT_GT(either, 0u);
        // More than 655 of the 65536 points must be groove, so that the overlap is not judged on a
        // handful of points.
        EXPECT_GT(ours, size_t{kSize} * kSize / 100) << "grooves drawn";
        // The ratio drops for grooves drawn in the wrong place as well as for missing ones: with
        // 4000 points in either mask, at most 40 may differ.
        EXPECT_GE(double(both) / double(either), 0.99) << both << " of " << either;
    }
}
