// Filter execution: samples outside the polygon are never shaded, a
// failed sample stays in the status and is not accumulated, a refused
// reset ends the run, and the context's values are restored between
// samples.
#include "FilterFixture.h"

namespace
{

// Gives arguments 0 and 1, width and height, the same count, so the filter proposes n * n pulses:
// 3 makes nine, 2 makes four, and 0 makes a generator whose reset refuses. The generator and
// reconstructor stay in the fixture's lists for TearDown to destroy, so a test destroys only the
// filter.
LtFilter Lattice(FilterTest *, LtPulseGenerator g, LtReconstructor r, LtInt32 n)
{
    LtData v{};
    v.type = LtTypeInt32;
    v.value.i32 = n;
    LiPulseGeneratorSetArg(g, 0, &v);
    LiPulseGeneratorSetArg(g, 1, &v);
    return LiFilterCreate(g, r);
}

TEST_F(FilterTest, ABoxLatticeAveragesTheInsideSamples)
{
    LtPulseGenerator g = Generator(LiPulseLatticeRect);
    LtReconstructor r = Reconstructor(LiReconstructorBox);
    LtFilter f = Lattice(this, g, r, 3);
    ASSERT_NE(f, nullptr);
    Run run;
    // Grey = xo; only the left two columns (0.25, 0.5) lie inside.
    run.shade = [](LtShadeContext c) { c->Co[0] = c->Xo; };
    // The columns lie at 0.25, 0.5 and 0.75, so two of three pass in each of the three rows: nine
    // pulses mapped, six shaded.
    run.inside = [](double x, double) { return x < 0.6; };
    _LtShadeContext c = Context();
    // A stale colour that must not leak into the mean, which is 0.375.
    c.Co[0] = 7;
    ASSERT_EQ(LiFilterExecute(f, Map, &run, Shade, &c, &run), 0u);
    EXPECT_EQ(run.mapped.size(), 9u);
    EXPECT_EQ(run.shaded.size(), 6u);
    for (auto &p : run.shaded)
        EXPECT_LT(p.first, 0.6);
    EXPECT_DOUBLE_EQ(c.Co[0], (0.25 + 0.5) / 2);
    LiFilterDestroy(f);
}

TEST_F(FilterTest, EverySampleOutsideLeavesNothingToReconstruct)
{
    LtPulseGenerator g = Generator(LiPulseLatticeRect);
    LtReconstructor r = Reconstructor(LiReconstructorBox);
    LtFilter f = Lattice(this, g, r, 2);
    Run run;
    run.inside = [](double, double) { return false; };
    _LtShadeContext c = Context();
    EXPECT_EQ(LiFilterExecute(f, Map, &run, Shade, &c, &run), 2u);
    EXPECT_TRUE(run.shaded.empty());
    LiFilterDestroy(f);
}

TEST_F(FilterTest, AFailedSampleStaysInTheStatusAndLaterOnesAreNotAccumulated)
{
    LtPulseGenerator g = Generator(LiPulseLatticeRect);
    LtReconstructor r = Reconstructor(LiReconstructorBox);
    LtFilter f = Lattice(this, g, r, 2);
    Run run;
    int calls = 0;
    // Each sample's red is its own call number, so the result tells which were accumulated: all
    // four would give 2.5, and leaving out just the second would give 8/3.
    run.shade = [&calls](LtShadeContext c) { c->Co[0] = ++calls; };
    run.failWith = 0;
    _LtShadeContext c = Context();
    // The second sample fails: only the first is accumulated.
    struct Failing
    {
        Run *run;
        int n;
    } failing{&run, 0};
    // A lambda without captures converts to the plain function pointer, so the call counter
    // travels through the shade data while the map still receives the run itself.
    auto shade = [](LtShadeContext s, void *data) -> LtStatus {
        auto *f = static_cast<Failing *>(data);
        Shade(s, f->run);
        return ++f->n == 2 ? 0x40u : 0u;
    };
    const LtStatus status = LiFilterExecute(f, Map, &run, shade, &c, &failing);
    EXPECT_EQ(status & 0x40u, 0x40u);
    // A failure does not cut the run short: the two pulses after it are still shaded.
    EXPECT_EQ(run.shaded.size(), 4u);
    EXPECT_EQ(c.Co[0], 1.0);
    LiFilterDestroy(f);
}

TEST_F(FilterTest, AZeroLatticeEndsTheRunWithTheResetsRefusal)
{
    LtPulseGenerator g = Generator(LiPulseLatticeRect);
    LtReconstructor r = Reconstructor(LiReconstructorBox);
    LtFilter f = Lattice(this, g, r, 0);
    Run run;
    _LtShadeContext c = Context();
    c.Co[1] = 0.7;
    EXPECT_EQ(LiFilterExecute(f, Map, &run, Shade, &c, &run), 2u);
    // Status 2 also comes back when every sample lies outside; the empty list shows that here no
    // pulse was even placed.
    EXPECT_TRUE(run.mapped.empty());
    EXPECT_EQ(c.Co[1], 0.7);
    LiFilterDestroy(f);
    EXPECT_EQ(LiFilterExecute(nullptr, Map, &run, Shade, &c, &run), 0x20000012u);
}

TEST_F(FilterTest, EachSampleStartsFromTheContextAsItWasGiven)
{
    LtPulseGenerator g = Generator(LiPulseLatticeRect);
    LtReconstructor r = Reconstructor(LiReconstructorBox);
    LtFilter f = Lattice(this, g, r, 2);
    Run run;
    std::vector<double> seen;
    run.shade = [&seen](LtShadeContext c) {
        // Records the value before overwriting it; a write that survived into the next sample
        // would show up as 100.
        seen.push_back(c->Co[2]);
        c->Co[2] = 100;
    };
    _LtShadeContext c = Context();
    c.Co[2] = 0.5;
    ASSERT_EQ(LiFilterExecute(f, Map, &run, Shade, &c, &run), 0u);
    EXPECT_EQ(seen, (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    LiFilterDestroy(f);
}

} // namespace
