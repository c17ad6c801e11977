// The feature-following anti-aliasing of the shipped library, started as a
// host starts it, over the checker floor rendered by the full ray tracer:
// the seed marks the squares' edges, the propagator renders the marked
// pixels again with Halton-placed eye rays through the ray-trace core and
// follows the edges. Pixels more than 2 pixels from every seeded or feature
// pixel keep their rendered colours; edges take the mixed colours of the
// two squares; any number of workers gives the image and marks of one.
#include "TracedGlassScene.h"
#include "limemman.h"
#include "lishpost.h"
#include "liscrbuf.h"
#include "si_slist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr LtNat32 kW = 160, kH = 120;
constexpr LtNat32 kSeeded = 0x80, kFeature = 0x20, kEvaluated = 0x40;

struct Picture
{
    LtStatus status = 0;
    std::vector<double> rgb;
    std::vector<LtNat32> flags;
};

// The propagator's arguments and what is done to the marks between
// the seed and the propagator.
struct Options
{
    LtInt32 samples = 16, earlyOut = 2;
    bool keepSeed = false;
    LtNat32 orFlags = 0;
};

class AntiAliasHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        // The screen buffers and the post-process module a host adds for
        // post-processed renders.
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPostprocess), 0u);
        RoadCamera camera;
        camera.width = kW;
        camera.height = kH;
        kit_ = std::make_unique<TracedGlassKit>(camera, false, false);
        ASSERT_TRUE(kit_->ok);
    }
    void TearDown() override
    {
        kit_.reset();
        LiSystemTerminate();
    }

    // The floor rendered by the full ray tracer into a buffer with a mask
    // layer, then the seed (and the propagator) run over it.
    Picture Render(LtInt32 workers, bool propagate, const Options &o = Options())
    {
        Picture p;
        TracedGlassKit &kit = *kit_;
        const LtData count = RlDataNat32(LtNat32(workers), LtTypeInt32);
        EXPECT_EQ(LiControlSet(0x520001, &count), 0u);
        LtScreenBuffer b = LiScreenBufferCreate();
        LtNat32 size[2] = {kW, kH};
        LtData pair{};
        pair.type = 13; // a pointer to two LtNat32
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
        EXPECT_EQ(LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK), 0u);
        const LtData zero = RlDataNat32(0);
        EXPECT_EQ(LiScreenBufferClear(b, LI_SCREEN_BUFFER_MASK, &zero), 0u);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        EXPECT_EQ(LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on), 0u);
        EXPECT_EQ(LiScreenBufferSet(b), 0u);
        EXPECT_EQ(kit.Render(kTracedPass), 0u);
        LtShader shaders[2] = {LiShaderCreate(kLiPostprocessClass, "ffaa seed"),
                               LiShaderCreate(kLiPostprocessClass, "ffaa propagator")};
        EXPECT_NE(shaders[0], nullptr);
        EXPECT_NE(shaders[1], nullptr);
        const LtData samples = RlDataNat32(LtNat32(o.samples), LtTypeInt32),
                     early = RlDataNat32(LtNat32(o.earlyOut), LtTypeInt32),
                     keep = RlDataNat32(o.keepSeed, LtTypeBoolean);
        EXPECT_EQ(LiShaderSetArg(shaders[1], "halton samples", &samples), 0u);
        EXPECT_EQ(LiShaderSetArg(shaders[1], "early out", &early), 0u);
        EXPECT_EQ(LiShaderSetArg(shaders[1], "keep seed", &keep), 0u);
        // The seed alone, the marks changed, then the propagator alone.
        for (int step = 0; step < (propagate ? 2 : 1); ++step) {
            if (step == 1 && o.orFlags)
                for (LtNat32 y = 0; y < kH; ++y)
                    for (LtNat32 x = 0; x < kW; ++x) {
                        LtData v{};
                        LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_MASK, x, y, &v);
                        v = RlDataNat32(v.value.n32 | o.orFlags);
                        LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_MASK, x, y, &v);
                    }
            LtShaderReference *list = LiShaderListCreate(1, &shaders[step]);
            EXPECT_EQ(LiPostprocessListSet(list), 0u);
            EXPECT_EQ(LiScreenBufferSet(b), 0u);
            p.status |= LiExecute(0x440002);
            LiPostprocessListSet(nullptr);
            LiShaderReferenceDestroy(list, 0);
        }
        LiShaderDestroy(shaders[0]);
        LiShaderDestroy(shaders[1]);
        p.rgb.resize(3 * size_t{kW} * kH);
        for (LtNat32 y = 0; y < kH; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBFloat(b, y, p.rgb.data() + 3 * size_t{kW} * y), 0u);
        for (LtNat32 y = 0; y < kH; ++y)
            for (LtNat32 x = 0; x < kW; ++x) {
                LtData v{};
                EXPECT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_MASK, x, y, &v), 0u);
                p.flags.push_back(v.value.n32);
            }
        LiScreenBufferSet(nullptr);
        LiScreenBufferDestroy(b);
        return p;
    }

    std::unique_ptr<TracedGlassKit> kit_;
};

} // namespace

TEST_F(AntiAliasHostTest, EdgesAreRenderedAgainAndFlatPartsKeepTheirColours)
{
    const Picture seeded = Render(1, false);
    const Picture aa = Render(1, true);
    ASSERT_EQ(seeded.status, 0u);
    ASSERT_EQ(aa.status & 2u, 0u) << std::hex << aa.status;
    size_t seeds = 0, evaluated = 0, mixed = 0;
    for (LtNat32 y = 0; y < kH; ++y)
        for (LtNat32 x = 0; x < kW; ++x) {
            const size_t at = size_t{y} * kW + x;
            const LtNat32 f = aa.flags[at];
            seeds += (seeded.flags[at] & kSeeded) != 0;
            // The seed's marks are the same in both runs, and every seeded
            // pixel was rendered again.
            ASSERT_EQ(f & kSeeded, seeded.flags[at] & kSeeded) << x << "," << y;
            if (f & kSeeded) {
                ASSERT_TRUE(f & kEvaluated) << x << "," << y;
            }
            evaluated += (f & kEvaluated) != 0;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int nx = int(x) + dx, ny = int(y) + dy;
                    if (nx >= 0 && ny >= 0 && nx < int(kW) && ny < int(kH))
                        near = (aa.flags[size_t(ny) * kW + size_t(nx)] & (kSeeded | kFeature)) != 0;
                }
            double moved = 0;
            for (int c = 0; c < 3; ++c)
                moved = std::max(moved, std::fabs(aa.rgb[3 * at + c] - seeded.rgb[3 * at + c]));
            if (!near) {
                ASSERT_EQ(f & kEvaluated, 0u) << x << "," << y;
                ASSERT_EQ(moved, 0.0) << x << "," << y;
            }
            mixed += moved > 0.02;
        }
    // The floor's squares have edges to follow, and the flat squares are
    // most of the image.
    EXPECT_GT(seeds, 100u);
    EXPECT_LT(evaluated, size_t{kW} * kH / 2);
    EXPECT_GT(mixed, seeds / 4);
}

TEST_F(AntiAliasHostTest, AnyNumberOfWorkersGivesTheImageAndMarksOfOne)
{
    // The workers follow the edges inside their stripes of four rows and
    // hand what crosses a stripe's seam to the stripe beyond it, so every
    // edge of the floor crosses seams.
    const Picture one = Render(1, true);
    ASSERT_EQ(one.status & 2u, 0u);
    for (LtInt32 workers : {2, 4, 16}) {
        SCOPED_TRACE(workers);
        const Picture many = Render(workers, true);
        ASSERT_EQ(many.status & 2u, 0u);
        EXPECT_EQ(one.flags, many.flags);
        size_t differ = 0;
        for (size_t i = 0; i < one.rgb.size(); ++i)
            differ += one.rgb[i] != many.rgb[i];
        EXPECT_EQ(differ, 0u);
    }
}

TEST_F(AntiAliasHostTest, PixelsInsideASquareRenderedAgainKeepTheSquaresColour)
{
    // Every pixel seeded: each is rendered again with 16 rays. Inside a
    // square every ray meets the square, so the mean is the square's
    // colour; a ray that skipped the polygon the ray before it met would
    // see through the floor.
    const Picture seeded = Render(1, false);
    const Picture aa = Render(1, true, {.samples = 16, .earlyOut = 0, .orFlags = kSeeded | kFeature});
    ASSERT_EQ(aa.status & 2u, 0u);
    size_t inside = 0, moved = 0;
    for (LtNat32 y = 2; y + 2 < kH; ++y)
        for (LtNat32 x = 2; x + 2 < kW; ++x) {
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    near = seeded.flags[size_t(int(y) + dy) * kW + size_t(int(x) + dx)] & kSeeded;
            if (near)
                continue;
            ++inside;
            const size_t at = size_t{y} * kW + x;
            ASSERT_TRUE(aa.flags[at] & kEvaluated);
            double d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::fabs(aa.rgb[3 * at + c] - seeded.rgb[3 * at + c]));
            moved += d > 0.02;
        }
    EXPECT_GT(inside, size_t{kW} * kH / 4);
    EXPECT_EQ(moved, 0u);
}

TEST_F(AntiAliasHostTest, TheFeatureFollowingPassPutsBackTheRayTracersChannels)
{
    // Whatever the pass's render answers, the full ray tracer's channels,
    // the list and the current buffer are as they were.
    const LtData three = RlDataNat32(3, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(0x890005, &three), 0u);
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {kW, kH};
    LtData pair{};
    pair.type = 13; // a pointer to two LtNat32
    pair.value.ptr = size;
    ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
    ASSERT_EQ(LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR), 0u);
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    LtShader none = LiShaderCreate(kLiPostprocessClass, "none");
    LtShaderReference *list = LiShaderListCreate(1, &none);
    ASSERT_EQ(LiPostprocessListSet(list), 0u);
    LiExecute(0x440006);
    LtData channels{};
    ASSERT_EQ(LiControlGet(0x890005, &channels), 0u);
    EXPECT_EQ(channels.value.n32, 3u);
    EXPECT_EQ(LiPostprocessListGet(), list);
    EXPECT_EQ(LiScreenBufferGet(), b);
    LtNat32 contents = 0;
    ASSERT_EQ(LiScreenBufferCheckContents(b, &contents), 0u);
    EXPECT_EQ(contents, LtNat32{LI_SCREEN_BUFFER_COLOUR});
    LiPostprocessListSet(nullptr);
    LiShaderReferenceDestroy(list, 1);
    LiScreenBufferSet(nullptr);
    LiScreenBufferDestroy(b);
}

TEST_F(AntiAliasHostTest, EarlyOutKeepSeedAndEvaluatedMarksSteerWhatIsRenderedAgain)
{
    const Picture seeded = Render(1, false);
    ASSERT_EQ(seeded.status, 0u);
    struct Case
    {
        const char *what;
        Options options;
        // Pixels beyond the seeded ones became feature pixels (their
        // samples varied); seeded pixels keep their rendered colours;
        // nothing at all changes.
        bool followed, seedsKept, unchanged;
    };
    const Case cases[] = {
        // After one sample nothing varies: with an early-out of N - 1 every
        // pixel rendered again takes one ray and none becomes a feature.
        {"early out N - 1", {.samples = 8, .earlyOut = 7}, false, false, false},
        {"early out 0", {.samples = 8, .earlyOut = 0}, true, false, false},
        {"keep seed", {.samples = 8, .earlyOut = 0, .keepSeed = true}, true, true, false},
        // Pixels already evaluated by this run are not rendered twice.
        {"all evaluated", {.samples = 8, .earlyOut = 0, .orFlags = kEvaluated}, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Picture aa = Render(1, true, c.options);
        ASSERT_EQ(aa.status & 2u, 0u);
        size_t beyond = 0, seedsMoved = 0, moved = 0;
        for (size_t at = 0; at < aa.flags.size(); ++at) {
            const bool seed = (seeded.flags[at] & kSeeded) != 0;
            bool differs = false;
            for (int k = 0; k < 3; ++k)
                differs = differs || aa.rgb[3 * at + k] != seeded.rgb[3 * at + k];
            beyond += !seed && (aa.flags[at] & kFeature);
            seedsMoved += seed && differs;
            moved += differs;
            if (seed && !(c.options.orFlags & kEvaluated)) {
                ASSERT_TRUE(aa.flags[at] & kEvaluated);
            }
        }
        EXPECT_EQ(beyond > 0, c.followed) << beyond;
        EXPECT_EQ(seedsMoved == 0, c.seedsKept) << seedsMoved;
        EXPECT_EQ(moved == 0, c.unchanged) << moved;
    }
}
