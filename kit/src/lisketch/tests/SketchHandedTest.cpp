// What the styles hand the kit while they render, seen from the render
// itself: the image driver's interrupt check, which the renderers poll,
// records the post-process list's counts, the edge material's transparency
// coverage and the NPR controls each time it is called. The numbers are
// worked out here from the style's arguments and the picture's size.
#include "SketchFixture.h"

#include "dr_drivr.h"

#include <map>
#include <set>
#include <string>

namespace
{

// What the polls saw during one render.
struct Seen
{
    std::map<std::string, std::set<double>> arguments;
    std::set<double> noiseOffsets, thinMultipliers, coverages;
};
Seen *g_seen = nullptr;

double Number(const LtData &d)
{
    return d.type == LtTypeInt32 || d.type == LtTypeNat32 || d.type == LtTypeBoolean ? double(d.value.i32)
                                                                                     : d.value.d;
}

LtStatus Poll()
{
    if (!g_seen)
        return 0;
    if (auto *list = reinterpret_cast<RlGenericReference *>(LiPostprocessListGet())) {
        RlGenericReference *n = list;
        do {
            for (const char *name : {"dot count", "count", "curve"}) {
                LtData d{};
                if (n->data && LiShaderGetArg(static_cast<LtShader>(n->data), name, &d) == 0)
                    g_seen->arguments[name].insert(Number(d));
            }
            n = n->next;
        } while (n && n != list);
    }
    LtData d{};
    if (LiControlGet(0x600015, &d) == 0)
        g_seen->noiseOffsets.insert(d.value.d);
    if (LiControlGet(0x60000B, &d) == 0)
        g_seen->thinMultipliers.insert(d.value.d);
    if (LiControlGet(0x600004, &d) == 0 && d.value.ptr)
        if (LtShader eroded = LiMaterialGetShader(static_cast<LtMaterial>(d.value.ptr), 0x50003)) {
            LtData c{};
            if (LiShaderGetArg(eroded, "coverage", &c) == 0)
                g_seen->coverages.insert(c.value.d);
        }
    return 0;
}

} // namespace

class SketchHandedTest : public SketchTest
{
protected:
    void SetUp() override
    {
        SketchTest::SetUp();
        ASSERT_EQ(LiDriverGetCallBack(driver_, kRlDrvCheckInterrupt, &saved_), 0u);
        ASSERT_EQ(LiDriverSetCallBack(driver_, kRlDrvCheckInterrupt, reinterpret_cast<LtFunc>(Poll)), 0u);
        CubeOnFloor();
    }
    void TearDown() override
    {
        g_seen = nullptr;
        if (driver_)
            LiDriverSetCallBack(driver_, kRlDrvCheckInterrupt, saved_);
        SketchTest::TearDown();
    }
    // The style rendered into a picture of w x h pixels; what the polls saw.
    Seen Render(LtShader style, LtNat32 w, LtNat32 h)
    {
        EXPECT_EQ(LiViewSetResolution(nullptr, w, h, 1.0), 0u);
        LtScreenBuffer b = LiScreenBufferCreate();
        EXPECT_NE(b, nullptr);
        Seen seen;
        if (!b)
            return seen;
        buffers_.push_back(b);
        LtNat32 size[2] = {w, h};
        LtData pair{};
        pair.type = 13;
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(b, 0x450013, &pair), 0u);
        EXPECT_EQ(LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA), 0u);
        EXPECT_EQ(LiScreenBufferSet(b), 0u);
        g_seen = &seen;
        EXPECT_EQ(LiRenderStyleExecute(style), 0u);
        g_seen = nullptr;
        return seen;
    }

    LtFunc saved_ = nullptr;
};

// The post-process styles' counts: int(W x H x (dot count + 0.05) x 4)
// dots of "stipple", int(W x H x (mark count + 0.01) x 0.5) marks of "oil
// painting", int((0.95 x line density + 0.05) x W x H x 4) dots of
// "contour", whose "curve" is 4 with object colours and 1 without.
TEST_F(SketchHandedTest, PostprocessStylesAskForTheirCountsOfThePicturesSize)
{
    struct Case
    {
        const char *style, *argument;
        double value;
        LtNat32 w, h;
        const char *handed;
        double expected;
    };
    const Case cases[] = {
        {"stipple", "dot count", 0.0, 100, 100, "count", 2000},
        {"stipple", "dot count", 0.8, 100, 100, "count", 34000},
        {"oil painting", "mark count", 0.5, 200, 100, "count", 5100},
        {"contour", "line density", 0.0, 100, 100, "dot count", 2000},
        {"contour", "line density", 1.0, 100, 100, "dot count", 40000},
        {"contour", "object colours", 0.0, 100, 100, "curve", 1.0},
        {"contour", "object colours", 1.0, 100, 100, "curve", 4.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.argument + " " + std::to_string(c.value));
        LtShader style = Style(c.style);
        const LtData value = std::string(c.argument) == "object colours" ? Flag(c.value != 0) : Real(c.value);
        ASSERT_EQ(SetArg(style, c.argument, value), 0u);
        const Seen seen = Render(style, c.w, c.h);
        ASSERT_EQ(seen.arguments.count(c.handed), 1u) << "the renderers polled while the list ran";
        EXPECT_EQ(seen.arguments.at(c.handed), std::set<double>{c.expected});
    }
}

// The line styles' edge settings: "soft pencil" gives its eroded lines a
// coverage of 0.9 x coverage + 0.1; "hand drawn" tapers from a thin
// multiplier of 1 - tapering, tapering at most 0.999; "rough pencil" draws
// 1 + floor(5 x line count) passes, each with the noise offset half the
// scene's diagonal further from 0 (the cube and floor span 8 x 2 x 8).
TEST_F(SketchHandedTest, LineStylesSetTheirEdgesAsTheirArgumentsSay)
{
    struct Coverage
    {
        double coverage, expected;
    };
    for (const Coverage c : {Coverage{0.0, 0.1}, Coverage{1.0, 1.0}, Coverage{0.5, 0.55}}) {
        LtShader style = Style("soft pencil");
        ASSERT_EQ(SetArg(style, "coverage", Real(c.coverage)), 0u);
        const Seen seen = Render(style, W, H);
        ASSERT_EQ(seen.coverages.size(), 1u) << c.coverage;
        EXPECT_NEAR(*seen.coverages.begin(), c.expected, 1e-12) << c.coverage;
    }
    struct Taper
    {
        double tapering, thin;
    };
    for (const Taper t : {Taper{1.0, 0.001}, Taper{0.25, 0.75}}) {
        LtShader style = Style("hand drawn");
        ASSERT_EQ(SetArg(style, "tapering", Real(t.tapering)), 0u);
        const Seen seen = Render(style, W, H);
        ASSERT_EQ(seen.thinMultipliers.size(), 1u) << t.tapering;
        EXPECT_NEAR(*seen.thinMultipliers.begin(), t.thin, 1e-12) << t.tapering;
    }
    struct Passes
    {
        double lineCount;
        size_t passes;
    };
    for (const Passes p : {Passes{0.0, 1}, Passes{0.2, 2}, Passes{1.0, 6}}) {
        LtShader style = Style("rough pencil");
        ASSERT_EQ(SetArg(style, "line count", Real(p.lineCount)), 0u);
        const Seen seen = Render(style, W, H);
        ASSERT_EQ(seen.noiseOffsets.size(), p.passes) << p.lineCount;
        const double step = 0.5 * std::sqrt(8.0 * 8.0 + 2.0 * 2.0 + 8.0 * 8.0);
        size_t i = 0;
        for (double offset : seen.noiseOffsets)
            EXPECT_NEAR(offset, double(i++) * step, 1e-9) << p.lineCount;
        EXPECT_EQ(Get(0x600015).value.d, 0.0) << "the offset is 0 again afterwards";
    }
}
