// Pulse generators: the lattice's pulses and refusals, and the adaptive
// quadtree's costs and depth as a filter execution drives them.
#include "FilterFixture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

// Wraps a signed count as LtTypeInt32, the type the lattice reports for its own arguments below;
// the other fields start at zero.
LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

// Drains a generator that the caller has already reset, keeping a place when the step answers 0.
// One context serves the whole run, so each place is copied out before the next step can overwrite
// it.
std::vector<std::pair<double, double>> Pulses(LtPulseGenerator g)
{
    std::vector<std::pair<double, double>> out;
    _LtShadeContext c{};
    // The guard ends the loop after 1000 steps, so a generator that never reports itself finished
    // fails the caller's size check instead of hanging the test.
    for (int guard = 0; guard < 1000 && !LiPulseGeneratorFinished(g); ++guard)
        if (LiPulseGeneratorNext(g, &c) == 0)
            out.emplace_back(c.Xo, c.Yo);
    return out;
}

// With n pulses on a side, pulse i (from 0) sits at (i + 1) / (n + 1): 2 gives 1/3 and 2/3, 3
// gives 0.25, 0.5 and 0.75, and 1 gives the centre. The expected lists run through x first and
// then y, and the order is checked as well as the places.
TEST_F(FilterTest, LatticePulsesSitAtEvenStepsRowByRow)
{
    struct Case
    {
        LtInt32 nx, ny;
        std::vector<std::pair<double, double>> expected;
    } cases[] = {
        {2, 2, {{1.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3}, {2.0 / 3, 2.0 / 3}}},
        {1, 1, {{0.5, 0.5}}},
        {3, 1, {{0.25, 0.5}, {0.5, 0.5}, {0.75, 0.5}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.nx);
        LtPulseGenerator g = Generator(LiPulseLatticeRect);
        ASSERT_NE(g, nullptr);
        const LtData x = Int(k.nx), y = Int(k.ny);
        ASSERT_EQ(LiPulseGeneratorSetArg(g, 0, &x), 0u);
        ASSERT_EQ(LiPulseGeneratorSetArg(g, 1, &y), 0u);
        // The reset follows both counts, so the run that is drained next starts from this case's
        // values.
        ASSERT_EQ(LiPulseGeneratorReset(g), 0u);
        const auto pulses = Pulses(g);
        // A fatal check, because the loop below indexes both lists by the size of the first.
        ASSERT_EQ(pulses.size(), k.expected.size());
        for (size_t i = 0; i < pulses.size(); ++i) {
            EXPECT_DOUBLE_EQ(pulses[i].first, k.expected[i].first) << i;
            EXPECT_DOUBLE_EQ(pulses[i].second, k.expected[i].second) << i;
        }
        _LtShadeContext c{};
        // One step past the end answers 2 and marks the place with -1. The context starts zeroed,
        // so the -1 must come from this call.
        EXPECT_EQ(LiPulseGeneratorNext(g, &c), 2u);
        EXPECT_EQ(c.Xo, -1.0);
    }
}

TEST_F(FilterTest, LatticeArgumentsAndRefusals)
{
    LtPulseGenerator g = Generator(LiPulseLatticeRect);
    ASSERT_NE(g, nullptr);
    LtData v{};
    ASSERT_EQ(LiPulseGeneratorGetArg(g, 0, &v), 0u);
    EXPECT_EQ(v.type, static_cast<LtNat32>(LtTypeInt32));
    EXPECT_EQ(v.value.i32, 2);
    const LtData level = RlDataNat32(3), zero = Int(0);
    // The lattice takes arguments 0 and 1. Index 2, which the adaptive class uses for its level,
    // is refused here with the error code, for setting as for getting.
    EXPECT_EQ(LiPulseGeneratorSetArg(g, 2, &level), 0x20000012u);
    EXPECT_EQ(LiPulseGeneratorGetArg(g, 3, &v), 0x20000012u);
    // No feedback, no pre-sample: both answer 0.
    EXPECT_EQ(g->feedback, nullptr);
    EXPECT_EQ(g->preSample, nullptr);
    EXPECT_EQ(LiPulseGeneratorPreSample(g), 0u);
    // A document's huge count is held to 64 a side.
    const LtData huge = Int(1 << 30);
    ASSERT_EQ(LiPulseGeneratorSetArg(g, 1, &huge), 0u);
    ASSERT_EQ(LiPulseGeneratorGetArg(g, 1, &v), 0u);
    EXPECT_EQ(v.value.i32, 64);
    ASSERT_EQ(LiPulseGeneratorSetArg(g, 0, &zero), 0u);
    // A count of 0 is accepted when it is set and refused at the reset, so a caller has to check
    // the reset's answer too.
    EXPECT_EQ(LiPulseGeneratorReset(g), 2u);
    EXPECT_EQ(LiPulseLatticeRect(8, &v), 2u);
}

// Runs an adaptive filter of level L and threshold T over a pixel whose
// grey the script gives; answers the run.
struct Adaptive
{
    LtNat32 level = 2;
    double threshold = 0.1;
};

class AdaptiveTest : public FilterTest
{
protected:
    // Runs one filtered pixel. The run is handed to both callbacks as their data, so it scripts
    // the pixel and records the places mapped and shaded; out serves as the context shaded through
    // and receives the result.
    LtStatus Execute(const Adaptive &a, Run &run, _LtShadeContext *out)
    {
        CoverFragment();
        LtPulseGenerator g = Generator(LiPulseAdaptiveRect);
        LtReconstructor r = Reconstructor(LiReconstructorBox);
        // These checks are the non-fatal kind because GoogleTest's ASSERT macros need a function
        // returning void, and this one returns the filter's status.
        EXPECT_TRUE(g && r);
        const LtData level = RlDataNat32(a.level), threshold = RlDataReal(a.threshold, LtTypeFloat);
        EXPECT_EQ(LiPulseGeneratorSetArg(g, 2, &level), 0u);
        EXPECT_EQ(LiPulseGeneratorSetArg(g, 3, &threshold), 0u);
        LtFilter f = LiFilterCreate(g, r);
        EXPECT_NE(f, nullptr);
        *out = Context();
        const LtStatus status = LiFilterExecute(f, Map, &run, Shade, out, &run);
        LiFilterDestroy(f);
        return status;
    }
    // Static, so the shading lambdas can call it without capturing the fixture.
    static void Grey(LtShadeContext c, double v) { c->Co[0] = c->Co[1] = c->Co[2] = v; }
};

// The root cell's corners lie at 0.1 and 0.9 on each axis, inside the pixel's border. Equal greys
// there give no reason to split, so the cost stays at four and the mean is the grey itself.
TEST_F(AdaptiveTest, AnAgreeingPixelCostsFourPulses)
{
    Run run;
    run.shade = [](LtShadeContext c) { Grey(c, 0.4); };
    _LtShadeContext out{};
    ASSERT_EQ(Execute({}, run, &out), 0u);
    EXPECT_EQ(run.shaded.size(), 4u);
    EXPECT_DOUBLE_EQ(out.Co[0], 0.4);
    // A set drops the order of the pulses, which this test leaves open, but compares the places
    // exactly.
    const std::set<std::pair<double, double>> corners(run.shaded.begin(), run.shaded.end());
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}}));
}

// The four corners are still mapped, but a miss is never shaded and does not cause a split; the
// execution reports the empty pixel with 2.
TEST_F(AdaptiveTest, APixelWhoseCornersAllMissEndsAfterFourWithNothing)
{
    Run run;
    run.inside = [](double, double) { return false; };
    _LtShadeContext out{};
    EXPECT_EQ(Execute({}, run, &out), 2u);
    EXPECT_EQ(run.mapped.size(), 4u);
    EXPECT_TRUE(run.shaded.empty());
}

// The comparison scales with the values: 0 and 0.1 agree under T = 0.1,
// 0 and 0.2 do not.
TEST_F(AdaptiveTest, TheThresholdScalesWithTheValues)
{
    for (double right : {0.1, 0.2}) {
        SCOPED_TRACE(right);
        Run run;
        // The step at 0.5 puts grey 0 on the two left corners and the tried value on the two right
        // ones. Four shaded places mean the root was kept whole, more mean it was split.
        run.shade = [right](LtShadeContext c) { Grey(c, c->Xo > 0.5 ? right : 0.0); };
        _LtShadeContext out{};
        ASSERT_EQ(Execute({}, run, &out), 0u);
        if (right == 0.1)
            EXPECT_EQ(run.shaded.size(), 4u);
        else
            EXPECT_GT(run.shaded.size(), 4u);
    }
}

// An edge down the pixel splits the cells along it L times: the deepest
// cells are 0.8 / 2^L wide (a quarter of the root at L = 2) and their
// centres lie half that from their corners.
TEST_F(AdaptiveTest, TheLevelBoundsTheSplitting)
{
    for (LtNat32 level : {2u, 3u}) {
        SCOPED_TRACE(level);
        Run run;
        // 0.43 lies off the cell borders near it at both levels (0.3 and 0.5 at L = 2, also 0.4 at
        // L = 3), so rounding cannot move a corner across the edge.
        run.shade = [](LtShadeContext c) { Grey(c, c->Xo > 0.43 ? 1.0 : 0.0); };
        _LtShadeContext out{};
        ASSERT_EQ(Execute({level, 0.1}, run, &out), 0u);
        std::set<double> xs;
        for (auto &p : run.shaded)
            xs.insert(p.first);
        // The smallest gap between neighbouring x places is half the deepest cell's width: 0.8 / 4
        // / 2 = 0.1 at L = 2 and 0.05 at L = 3. Places shared by several cells must agree to the
        // last bit, or a rounding-sized gap would be found instead.
        double closest = 1;
        for (auto i = xs.begin(), j = std::next(xs.begin()); j != xs.end(); ++i, ++j)
            closest = std::min(closest, *j - *i);
        EXPECT_NEAR(closest, 0.8 / (1 << level) / 2, 1e-12);
        // The filled-in result lies between the two sides.
        EXPECT_GT(out.Co[0], 0.0);
        EXPECT_LT(out.Co[0], 1.0);
    }
}

TEST_F(AdaptiveTest, ASmallFragmentIsShadedPlainlyAndTheLevelIsCapped)
{
    CoverFragment();
    LtPulseGenerator g = Generator(LiPulseAdaptiveRect);
    ASSERT_NE(g, nullptr);
    Covered() = 0.05;
    EXPECT_EQ(LiPulseGeneratorPreSample(g), 2u);
    EXPECT_EQ(LiPulseGeneratorReset(g), 2u);
    // The limit itself is accepted. 0.0625 is 1/16, exact in binary, so the comparison at the
    // boundary does not hang on rounding.
    Covered() = 0.0625;
    EXPECT_EQ(LiPulseGeneratorPreSample(g), 0u);
    const LtData huge = RlDataNat32(16);
    ASSERT_EQ(LiPulseGeneratorSetArg(g, 2, &huge), 0u);
    LtData v{};
    ASSERT_EQ(LiPulseGeneratorGetArg(g, 2, &v), 0u);
    // A level of 16 is stored as 8. Each further level can multiply the cells along an edge, so
    // the cap bounds the cost of a pixel.
    EXPECT_EQ(v.value.n32, 8u);
    EXPECT_EQ(LiPulseGeneratorGetArg(g, 0, &v), 0x20000012u);
    // Setting NaN succeeds but reads back as 0.1. Ordered comparisons with NaN are false, so a
    // stored NaN would make the splitting test ignore the greys.
    const LtData nan = RlDataReal(std::nan(""), LtTypeFloat);
    ASSERT_EQ(LiPulseGeneratorSetArg(g, 3, &nan), 0u);
    ASSERT_EQ(LiPulseGeneratorGetArg(g, 3, &v), 0u);
    EXPECT_EQ(v.value.d, 0.1);
    // Without the renderer's coverage the pixel is always shaded plainly.
    module->coverage = nullptr;
    // The coverage value is still the accepted 0.0625, so this refusal comes from the absent
    // callback alone.
    EXPECT_EQ(LiPulseGeneratorPreSample(g), 2u);
}

} // namespace
