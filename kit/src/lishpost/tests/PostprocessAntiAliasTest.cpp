// The feature-following anti-aliasing's shaders and pass without the
// ray-trace core: the Halton radical inverses against numpy, the seed's
// marks and variance image on flat, edged and coloured images by hand,
// the propagator's argument limits, its bit 2 without the core, the
// buffer checks' messages, and the pass putting back what it changed.
#include "KitTestFixture.h"
#include "PostprocessFixture.h"
#include "TkTestRunProgram.h"
#include "licolour.h"
#include "pp_aa.h"
#include "st_cnstr.h"

#include <cmath>
#include <sstream>

namespace
{

constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kW = 24, kH = 12;
const double kSumW = kRlFfaaWeights[0] + kRlFfaaWeights[1] + kRlFfaaWeights[2];

class PostprocessAntiAliasTest : public PostprocessTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        auto runs = PostprocessTest::Runs();
        runs.push_back({"ffaa seed", rls_ffaa_seed_postprocess});
        runs.push_back({"ffaa propagator", rls_ffaa_propagator_postprocess});
        return runs;
    }
    void SetUp() override
    {
        PostprocessTest::SetUp();
        RecordDiagnostics();
    }
    LtScreenBuffer Image(const std::function<std::array<double, 3>(LtNat32, LtNat32)> &colour,
                         LtNat32 layers = LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK)
    {
        LtScreenBuffer b = Buffer(kW, kH, colour, layers);
        if (layers & LI_SCREEN_BUFFER_MASK) {
            const LtData zero = RlDataNat32(0);
            EXPECT_EQ(LiScreenBufferClear(b, LI_SCREEN_BUFFER_MASK, &zero), 0u);
        }
        return b;
    }
    static std::vector<LtNat32> Flags(LtScreenBuffer b)
    {
        std::vector<LtNat32> out;
        for (LtNat32 y = 0; y < kH; ++y)
            for (LtNat32 x = 0; x < kW; ++x) {
                LtData v{};
                EXPECT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_MASK, x, y, &v), 0u);
                out.push_back(v.value.n32);
            }
        return out;
    }
    LtShader Seed(double threshold, bool rgb, bool stencil)
    {
        LtShader s = Post("ffaa seed");
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(Set(s, "threshold", RlDataReal(threshold, LtTypeFloat)), 0u);
        EXPECT_EQ(Set(s, "update rgb", RlDataNat32(rgb, LtTypeBoolean)), 0u);
        EXPECT_EQ(Set(s, "update stencil", RlDataNat32(stencil, LtTypeBoolean)), 0u);
        return s;
    }
    static LtInt32 Uniform(LtShader s, LtNat32 index)
    {
        LtData v{};
        RlShaderDataGetItem(LiShaderGetData(s), kRlStUniform, index, &v);
        return v.value.i32;
    }
};

// The weighted variance of a window of n pixels of which k are white and
// the rest black.
double WhiteBlackVariance(double n, double k)
{
    return (n * k * kSumW - kSumW * k * k) / (n * n);
}

std::array<double, 3> Edge(LtNat32 x, LtNat32)
{
    return x <= 10 ? std::array<double, 3>{0, 0, 0} : std::array<double, 3>{1, 1, 1};
}

} // namespace

TEST_F(PostprocessAntiAliasTest, HaltonElementsEqualNumpysRadicalInverses)
{
    // Debian's Python, which has numpy; a user's own python3 may not.
    const char *script = "import numpy as np\n"
                         "for b in (2, 3, 5, 7, 11):\n"
                         "    for i in range(200):\n"
                         "        d = np.array([int(c, 36) for c in np.base_repr(i, b)][::-1], dtype=float)\n"
                         "        print('%.17g' % (0.0 if i == 0 else float(np.sum(d * float(b) ** "
                         "-np.arange(1, len(d) + 1)))))\n";
    std::string printed;
    ASSERT_EQ(TkTestRunProgram({"/usr/bin/python3", "-c", script}, &printed), 0) << printed;
    std::istringstream in(printed);
    for (LtNat32 base : {2u, 3u, 5u, 7u, 11u})
        for (LtNat32 i = 0; i < 200; ++i) {
            double expected = -1;
            ASSERT_TRUE(in >> expected);
            ASSERT_NEAR(RlFfaaHalton(i, base), expected, 1e-15) << base << " " << i;
        }
    EXPECT_EQ(RlFfaaHalton(5, 0), 0.0);
    EXPECT_EQ(RlFfaaHalton(5, 1), 0.0);
}

TEST_F(PostprocessAntiAliasTest, AFlatImageSeedsNothing)
{
    LtScreenBuffer b = Image([](LtNat32, LtNat32) { return std::array<double, 3>{0.3, 0.6, 0.9}; });
    const auto before = Pixels(b);
    ASSERT_EQ(RunList(b, {Seed(0.0, false, true)}), 0u);
    for (LtNat32 f : Flags(b))
        ASSERT_EQ(f, 0u);
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessAntiAliasTest, AnEdgeSeedsTheTwoColumnsBesideIt)
{
    LtScreenBuffer b = Image(Edge);
    ASSERT_EQ(RunList(b, {Seed(0.1, false, true)}), 0u);
    const auto flags = Flags(b);
    for (LtNat32 y = 0; y < kH; ++y)
        for (LtNat32 x = 0; x < kW; ++x)
            ASSERT_EQ(flags[y * kW + x], x == 10 || x == 11 ? 0xB0u : 0u) << x << "," << y;
    // A threshold above the edge's spread marks nothing: corner pixels have
    // the largest (two of four white), interior ones three of nine.
    const double most = std::max(std::sqrt(WhiteBlackVariance(4, 2)), std::sqrt(WhiteBlackVariance(9, 3)));
    LtScreenBuffer calm = Image(Edge);
    ASSERT_EQ(RunList(calm, {Seed(most + 1e-9, false, true)}), 0u);
    for (LtNat32 f : Flags(calm))
        ASSERT_EQ(f, 0u);
    // Marks already there are kept beside the seed's.
    LtScreenBuffer marked = Image(Edge);
    const LtData visit = RlDataNat32(kRlFfaaVisit);
    ASSERT_EQ(LiScreenBufferSetPixel(marked, LI_SCREEN_BUFFER_MASK, 11, 3, &visit), 0u);
    ASSERT_EQ(LiScreenBufferSetPixel(marked, LI_SCREEN_BUFFER_MASK, 2, 3, &visit), 0u);
    ASSERT_EQ(RunList(marked, {Seed(0.1, false, true)}), 0u);
    EXPECT_EQ(Flags(marked)[3 * kW + 11], 0xB8u);
    EXPECT_EQ(Flags(marked)[3 * kW + 2], 0x08u);
}

TEST_F(PostprocessAntiAliasTest, UpdatingRgbAlonePaintsTheVarianceImage)
{
    LtScreenBuffer b = Image(Edge);
    ASSERT_EQ(RunList(b, {Seed(0.1, true, false)}), 0u);
    for (LtNat32 f : Flags(b))
        ASSERT_EQ(f, 0u);
    const auto px = Pixels(b);
    for (LtNat32 y = 0; y < kH; ++y) {
        const bool edgeRow = y == 0 || y + 1 == kH;
        const double n = edgeRow ? 6 : 9, k = edgeRow ? 2 : 3;
        for (LtNat32 x = 0; x < kW; ++x) {
            // Grey pixels become the grey of the deviation.
            const double expected = x == 10 || x == 11 ? std::sqrt(WhiteBlackVariance(n, k)) : 0.0;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(px[3 * (y * kW + x) + c], expected, 1e-12) << x << "," << y;
        }
    }
    // A coloured pixel keeps its hue and saturation with the deviation as
    // its value.
    LtScreenBuffer colour = Image([](LtNat32 x, LtNat32) {
        return x <= 10 ? std::array<double, 3>{0.8, 0.4, 0.2} : std::array<double, 3>{0.1, 0.2, 0.6};
    });
    ASSERT_EQ(RunList(colour, {Seed(0.1, true, false)}), 0u);
    const auto painted = Pixels(colour);
    const double left[3] = {0.8, 0.4, 0.2};
    double hsv[3], out[3];
    ASSERT_EQ(LiColourRGBFloatToHSV(left, hsv), 0u);
    // The window of (10, 5): three columns of three, two of the left colour.
    double S[3] = {}, Q = 0;
    const double right[3] = {0.1, 0.2, 0.6};
    for (int i = 0; i < 9; ++i) {
        const double *c = i < 6 ? left : right;
        for (int k = 0; k < 3; ++k) {
            S[k] += c[k];
            Q += kRlFfaaWeights[k] * c[k] * c[k];
        }
    }
    double spread = 9 * Q;
    for (int k = 0; k < 3; ++k)
        spread -= kRlFfaaWeights[k] * S[k] * S[k];
    hsv[2] = std::sqrt(spread / 81);
    ASSERT_EQ(LiColourHSVToRGBFloat(hsv, out), 0u);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(painted[3 * (5 * kW + 10) + c], out[c], 1e-12);
}

TEST_F(PostprocessAntiAliasTest, TheSeedRefusesBuffersItCannotMark)
{
    // No mask layer: the seed answers 2 and the check posts nothing for a
    // colour buffer (plane bit 1 is enough).
    LtScreenBuffer plain = Image(Edge, LI_SCREEN_BUFFER_COLOUR);
    Recorded().clear();
    EXPECT_EQ(RunList(plain, {Seed(0.1, true, true)}) & 2u, 2u);
    EXPECT_TRUE(RecordedWith(695).empty());
    EXPECT_EQ(Pixels(plain), Pixels(Image(Edge, LI_SCREEN_BUFFER_COLOUR)));
    // A single row has no neighbourhood to measure.
    LtScreenBuffer b = Image(Edge);
    const LtNat32 row[4] = {0, kW - 1, 4, 4};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, row), 0u);
    EXPECT_EQ(RunList(b, {Seed(0.1, false, true)}) & kRefused, kRefused);
}

TEST_F(PostprocessAntiAliasTest, PropagatorArgumentsAreHeldToTheirLimits)
{
    struct Case
    {
        LtInt32 samples, earlyOut, feedback;
        LtInt32 usedSamples, usedEarlyOut, usedFeedback;
    };
    const Case cases[] = {
        {0, 0, 16, 1, 0, 16},
        {4, 5, 16, 4, 3, 16},
        {32, 1, 0, 32, 1, 1},
        {8, 7, 3, 8, 7, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.samples * 1000 + c.earlyOut);
        LtShader s = Post("ffaa propagator");
        ASSERT_EQ(Set(s, "halton samples", RlDataNat32(LtNat32(c.samples), LtTypeInt32)), 0u);
        ASSERT_EQ(Set(s, "early out", RlDataNat32(LtNat32(c.earlyOut), LtTypeInt32)), 0u);
        ASSERT_EQ(Set(s, "feedback rate", RlDataNat32(LtNat32(c.feedback), LtTypeInt32)), 0u);
        LtScreenBuffer b = Image(Edge);
        RunList(b, {s});
        EXPECT_EQ(Uniform(s, 0), c.usedSamples);
        EXPECT_EQ(Uniform(s, 1), c.usedFeedback);
        EXPECT_EQ(Uniform(s, 2), c.usedEarlyOut);
        EXPECT_EQ(Uniform(s, 3), LtInt32(kW));
        EXPECT_EQ(Uniform(s, 4), LtInt32(kH));
        EXPECT_EQ(Uniform(s, 5), LtInt32(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK));
    }
    // A negative early-out is outside the argument's range.
    LtShader s = Post("ffaa propagator");
    EXPECT_NE(Set(s, "early out", RlDataNat32(LtNat32(-2), LtTypeInt32)), 0u);
    EXPECT_EQ(Get(s, "early out").value.i32, 1);
}

TEST_F(PostprocessAntiAliasTest, WithoutTheRayCoreThePropagatorAnswersBit2AndChangesNothing)
{
    LtScreenBuffer b = Image(Edge);
    ASSERT_EQ(RunList(b, {Seed(0.1, false, true)}), 0u);
    const auto colours = Pixels(b);
    const auto flags = Flags(b);
    EXPECT_EQ(RunList(b, {Post("ffaa propagator")}) & 2u, 2u);
    EXPECT_EQ(Pixels(b), colours);
    EXPECT_EQ(Flags(b), flags);
    // Directly: no shading of the core's, no change.
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    EXPECT_EQ(RlFfaaPropagate(4, 1, 4.0, 0, 0, 0, 1, 0, 16), 2u);
    EXPECT_EQ(Flags(b), flags);
}

TEST_F(PostprocessAntiAliasTest, ThePassPutsBackTheListTheBufferAndItsLayers)
{
    // The render it runs is not in this kit: the pass fails, and what it
    // changed is as it was.
    LtScreenBuffer b = Image(Edge, LI_SCREEN_BUFFER_COLOUR);
    LtShaderReference *mine = Ring({Post("none")});
    ASSERT_EQ(LiPostprocessListSet(mine), 0u);
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    LtData pass{};
    ASSERT_EQ(LiControlGet(0x440002, &pass), 0u);
    EXPECT_NE(LiExecute(0x440006), 0u);
    EXPECT_EQ(LiPostprocessListGet(), mine);
    EXPECT_EQ(LiScreenBufferGet(), b);
    LtNat32 contents = 0;
    ASSERT_EQ(LiScreenBufferCheckContents(b, &contents), 0u);
    EXPECT_EQ(contents, LtNat32{LI_SCREEN_BUFFER_COLOUR});
    LtData after{};
    ASSERT_EQ(LiControlGet(0x440002, &after), 0u);
    EXPECT_EQ(after.value.n32, pass.value.n32);
    LiPostprocessListSet(nullptr);
}
