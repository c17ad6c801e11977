// The tone shaders of the post-process family: "tone diagnostic" against
// OpenImageIO's statistics of the same image, "tone contrast scale" by its
// formula, "tone linear ceiling" tables on a high-dynamic-range ramp and on
// uniform images, and "tone" running tone shaders in list order over a
// sub-image.
#include "PostprocessFixture.h"
#include "TkTestRunProgram.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace
{

// Signatures behind the untyped pointers that a tone shader gives out as "tone parameter get" and
// "tone parameter set". Getter and Setter cast to these types without a check, so they must match
// the shaders' own functions.
typedef LtStatus (*ToneGet)(LtShader, const char *, LtData *);
typedef LtStatus (*ToneSet)(LtShader, const char *, const LtData *);

// Test tone shaders: one adds 0.25 to each channel, one doubles it; the
// second also notes the position globals it first saw.
struct ToneSeen
{
    // Counts evaluations by DoubleEvaluate. The -1 starting values of the position fields can't be
    // mistaken for a real position.
    int calls = 0;
    double firstXi = -1;
    LtInt32 firstXp = -1, firstYp = -1;
};
// Shared by all tests in the program, so SetUp resets it; otherwise an earlier test's calls would
// hide the first position of the next one.
ToneSeen g_tone;

LtStatus AddEvaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    for (double &c : g->Co)
        c += 0.25;
    return 0;
}

LtStatus DoubleEvaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    // The post-increment lets just the first call see 0, so the position is noted once while the
    // count goes on.
    if (g_tone.calls++ == 0) {
        g_tone.firstXi = g->xi;
        g_tone.firstXp = g->xp;
        g_tone.firstYp = g->yp;
    }
    for (double &c : g->Co)
        c *= 2;
    return 0;
}

// Neither test shader keeps data of its own, so the prepare step has nothing to do but report
// success.
LtStatus NoData(void *)
{
    return 0;
}

// Both test shaders share class 0x5000C, the class later passed to Made with their names; they
// differ in name and evaluate function alone.
LtStatus ToneShader(const char *name, RlStEvaluateFunc evaluate)
{
    return RlStConstruct({.shaderClass = 0x5000C,
                          .name = name,
                          .version = kRlVersion56,
                          .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
                          .evaluate = evaluate,
                          .prepare = NoData});
}
LtStatus AddTone()
{
    return ToneShader("test add", AddEvaluate);
}
LtStatus DoubleTone()
{
    return ToneShader("test double", DoubleEvaluate);
}

class PostprocessToneTest : public PostprocessTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        auto runs = PostprocessTest::Runs();
        runs.push_back({"test add", AddTone});
        runs.push_back({"test double", DoubleTone});
        return runs;
    }
    void SetUp() override
    {
        g_tone = ToneSeen{};
        PostprocessTest::SetUp();
        folder_ = (std::filesystem::temp_directory_path() / "pp-tone-XXXXXX").string();
        // mkdtemp replaces the six X's inside the string's own buffer, so from here folder_ holds
        // the real path that TearDown deletes.
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        PostprocessTest::TearDown();
    }
    // Reads the double member of the value, so it suits real parameters; counts are read through
    // value.n32 instead.
    static double Real(LtShader s, const char *name) { return Get(s, name).value.d; }
    static ToneGet Getter(LtShader s)
    {
        return reinterpret_cast<ToneGet>(Get(s, "tone parameter get").value.ptr);
    }
    // The result is null for a shader without a set function, as "tone diagnostic" shows, so it
    // can't be called for every shader.
    static ToneSet Setter(LtShader s)
    {
        return reinterpret_cast<ToneSet>(Get(s, "tone parameter set").value.ptr);
    }
    std::string folder_;
};

// The colour of a pixel of a small high-dynamic-range image, float-exact.
std::array<double, 3> Hdr(LtNat32 x, LtNat32 y)
{
    // Worked out in float so that the 32-bit values written to the PFM file equal the doubles
    // returned here. Across 7 columns green falls from 1.7 to about -0.1, and blue jumps to 6.5
    // where x + y is a multiple of three.
    const float r = 0.05f * (x + 1) * (y + 2), g = 1.7f - 0.3f * x, b = (x + y) % 3 ? 0.125f : 6.5f;
    return {r, g, b};
}

// A grey ramp over six decades of world luminance.
std::array<double, 3> Ramp(LtNat32 x, LtNat32)
{
    // Meant for a buffer 64 pixels wide: x = 0 gives 1e-4 and x = 63 gives 100. As world luminance
    // is 179 g / pi, its natural log runs from about -5.17 to 8.65.
    const double g = std::pow(10.0, -4.0 + 6.0 * x / 63.0);
    return {g, g, g};
}

} // namespace

TEST_F(PostprocessToneTest, DiagnosticEqualsOpenImageIOsStatistics)
{
    constexpr LtNat32 w = 7, h = 5;
    LtScreenBuffer b = Buffer(w, h, Hdr);
    const std::string pfm = folder_ + "/in.pfm";
    {
        // The inner block closes the stream, and so flushes it, before oiiotool opens the file.
        std::ofstream f(pfm, std::ios::binary);
        // "PF" means three channels, and the negative scale says the floats are little-endian.
        // They are written in the host's byte order, so this holds on a little-endian host.
        f << "PF\n" << w << " " << h << "\n-1.0\n";
        // Rows go bottom to top in this format.
        for (LtNat32 y = h; y-- > 0;)
            for (LtNat32 x = 0; x < w; ++x)
                for (double v : Hdr(x, y)) {
                    const float fv = static_cast<float>(v);
                    f.write(reinterpret_cast<const char *>(&fv), sizeof fv);
                }
    }
    std::string printed;
    // The weighted channel sum turns the image into one luminance channel, so each statistic is a
    // single number that the pattern below can pick out. The weights add to 1.
    ASSERT_EQ(
        TkTestRunProgram({"oiiotool", pfm, "--chsum:weight=0.263,0.655,0.082", "--printstats"}, &printed), 0);
    // Uses EXPECT because ASSERT can't be used in a lambda that returns a value. A missing line
    // gives NaN, which fails the caller's EXPECT_NEAR as well.
    auto stat = [&](const char *name) {
        std::smatch m;
        const std::regex re(std::string("Stats ") + name + ": ([-0-9.e+]+)");
        EXPECT_TRUE(std::regex_search(printed, m, re)) << printed;
        return m.size() > 1 ? std::stod(m[1].str()) : std::nan("");
    };
    const auto before = Pixels(b);
    LtShader d = Post("tone diagnostic");
    ASSERT_EQ(RunList(b, {d}), 0u);
    EXPECT_NEAR(Real(d, "max world luminance"), stat("Max"), 5e-6);
    EXPECT_NEAR(Real(d, "min world luminance"), stat("Min"), 5e-6);
    EXPECT_NEAR(Real(d, "average luminance"), stat("Avg"), 5e-6);
    // Each luminance in this image is positive, so -1 can't be its median: it is what the
    // parameter reads when the run has set none.
    EXPECT_EQ(Real(d, "median luminance"), -1.0);
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessToneTest, DiagnosticOfOneGreyGivesThatGreyEverywhere)
{
    // With weights that add to 1, the luminance of a grey is the grey itself, and in an image of
    // one colour the average and both extremes coincide.
    for (double g : {0.25, 1.0, 3.5}) {
        LtScreenBuffer b = Buffer(4, 3, [g](LtNat32, LtNat32) { return std::array<double, 3>{g, g, g}; });
        LtShader d = Post("tone diagnostic");
        ASSERT_EQ(RunList(b, {d}), 0u);
        for (const char *name : {"max world luminance", "min world luminance", "average luminance"})
            EXPECT_NEAR(Real(d, name), g, 1e-12) << name << " " << g;
        for (const char *name : {"average colour", "brightest colour", "darkest colour"}) {
            const LtData c = Get(d, name);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(c.value.v[k], g, 1e-12) << name << " " << g;
        }
    }
}

TEST_F(PostprocessToneTest, NegativePixelsNeverBecomeTheMinimum)
{
    LtScreenBuffer b = Buffer(3, 2, [](LtNat32 x, LtNat32) {
        return std::array<double, 3>{-0.5 - x, -0.25, -1.0};
    });
    LtShader d = Post("tone diagnostic");
    ASSERT_EQ(RunList(b, {d}), 0u);
    // No pixel qualified, so the extremes read 1e20 and 0, values no pixel here has. The average
    // still takes the negative pixels in: column 0 alone has a luminance of about -0.377 by the
    // weights used above.
    EXPECT_EQ(Real(d, "min world luminance"), 1e20);
    EXPECT_EQ(Real(d, "max world luminance"), 0.0);
    EXPECT_LT(Real(d, "average luminance"), 0.0);
}

TEST_F(PostprocessToneTest, DiagnosticAnswersItsNamesThroughTheGetFunction)
{
    LtShader d = Post("tone diagnostic");
    ASSERT_NE(Getter(d), nullptr);
    EXPECT_EQ(Setter(d), nullptr);
    LtScreenBuffer b = Buffer(2, 2, [](LtNat32, LtNat32) { return std::array<double, 3>{0.5, 0.5, 0.5}; });
    ASSERT_EQ(RunList(b, {d}), 0u);
    LtData v{};
    ASSERT_EQ(Getter(d)(d, "average luminance", &v), 0u);
    EXPECT_NEAR(v.value.d, 0.5, 1e-12);
    // Loaded with 7 beforehand to show that a get refused for an unknown name leaves the caller's
    // value alone.
    v = RlDataReal(7.0, LtTypeFloat);
    EXPECT_EQ(Getter(d)(d, "scale factor", &v), 0x20000000u);
    EXPECT_EQ(v.value.d, 7.0);
}

TEST_F(PostprocessToneTest, ContrastScaleOfABlackImage)
{
    LtScreenBuffer b = Buffer(4, 4, [](LtNat32, LtNat32) { return std::array<double, 3>{0, 0, 0}; });
    LtShader s = Post("tone contrast scale");
    ASSERT_EQ(RunList(b, {s}), 0u);
    EXPECT_NEAR(Real(s, "scale factor"), 0.0528141, 5e-8);
    // Through the protocol, and a new display maximum for the next run.
    LtData v{};
    ASSERT_EQ(Getter(s)(s, "scale factor", &v), 0u);
    EXPECT_NEAR(v.value.d, 0.0528141, 5e-8);
    const LtData display = RlDataReal(400.0, LtTypeFloat);
    ASSERT_EQ(Setter(s)(s, "max display luminance", &display), 0u);
    // Setting a parameter doesn't recompute the result: the old factor stands until the list runs
    // again.
    EXPECT_NEAR(Real(s, "scale factor"), 0.0528141, 5e-8);
    ASSERT_EQ(RunList(b, {s}), 0u);
    // The 2.219 is 1.219 + 1 to the power 0.4: with no pixel counted, the world luminance adapted
    // to is taken as 1. For a display of 400 the factor comes to about 0.0383.
    const double expected = std::pow((1.219 + std::pow(0.1690308509457033 * 400, 0.4)) / 2.219, 2.5) / 400;
    EXPECT_NEAR(Real(s, "scale factor"), expected, 1e-12);
    EXPECT_EQ(Setter(s)(s, "bias", &display), 0x20000000u);
}

TEST_F(PostprocessToneTest, ContrastScaleCountsOnlyPixelsAboveTheThreshold)
{
    // A grey g has world luminance 179 g / pi.
    struct Case
    {
        double luminance;
        bool counts;
    };
    for (const Case c : {Case{1e-6, false}, Case{0.5, true}, Case{40.0, true}}) {
        // Turns the luminance back into a grey: 40 needs g of about 0.702.
        const double g = c.luminance * M_PI / 179.0;
        LtScreenBuffer b = Buffer(3, 3, [g](LtNat32, LtNat32) { return std::array<double, 3>{g, g, g}; });
        LtShader s = Post("tone contrast scale");
        ASSERT_EQ(RunList(b, {s}), 0u);
        // In a uniform image the average is the pixel's own luminance plus the small offset
        // 2.3e-5. At 1e-6 no pixel counts, so the average falls back to 1, as for a black image.
        const double lwa = c.counts ? c.luminance + 2.3e-5 : 1.0;
        const double expected =
            std::pow((1.219 + std::pow(0.1690308509457033 * 100, 0.4)) / (1.219 + std::pow(lwa, 0.4)), 2.5) /
            100;
        // The tolerance is relative because the expected factors differ widely, from about 0.0705
        // at luminance 0.5 to 0.0052 at 40.
        EXPECT_NEAR(Real(s, "scale factor"), expected, 1e-9 * expected) << c.luminance;
    }
}

TEST_F(PostprocessToneTest, ContrastScaleRefusesADisplayOfNoBrightness)
{
    LtScreenBuffer b = Buffer(2, 2, [](LtNat32, LtNat32) { return std::array<double, 3>{0.1, 0.1, 0.1}; });
    LtShader s = Post("tone contrast scale");
    ASSERT_EQ(Set(s, "max display luminance", RlDataReal(0.0, LtTypeFloat)), 0u);
    // The formula divides by the display maximum, so zero has no answer: the run reports an error
    // and the factor reads 0.
    EXPECT_EQ(RunList(b, {s}), 0x20000012u);
    EXPECT_EQ(Real(s, "scale factor"), 0.0);
}

class LinearCeilingTest : public PostprocessToneTest
{
protected:
    // Makes a "tone linear ceiling" shader that writes into the caller's table. The shader holds a
    // bare pointer, so the vector must outlive each run and must not be resized after this call.
    LtShader Ceiling(LtNat32 n, LtNat32 method, std::vector<double> &table)
    {
        // Each interval takes three doubles: its start, the slope and the intercept. The filler
        // -777 lets a test tell an untouched table from a written one.
        table.assign(3 * size_t{n}, -777.0);
        LtShader s = Post("tone linear ceiling");
        EXPECT_EQ(Set(s, "interval count", RlDataNat32(n, LtTypeNat32)), 0u);
        EXPECT_EQ(Set(s, "method", RlDataNat32(method, LtTypeEnum)), 0u);
        EXPECT_EQ(Set(s, "linear approximation", RlDataPointer(table.data())), 0u);
        return s;
    }
    // The curve's value at the end of each interval.
    static std::vector<double> Ends(const std::vector<double> &t, double *width)
    {
        // The width comes from the first two starts, so equal intervals are assumed. A table of
        // one interval has no second start and gets width 0.
        const size_t n = t.size() / 3;
        *width = n > 1 ? t[3] - t[0] : 0;
        std::vector<double> out;
        for (size_t j = 0; j < n; ++j)
            out.push_back(t[3 * j + 1] * (t[3 * j] + *width) + t[3 * j + 2]);
        return out;
    }
};

TEST_F(LinearCeilingTest, AHighDynamicRangeRampGivesAMonotoneCurveNoSteeperThanLinear)
{
    LtScreenBuffer b = Buffer(64, 2, Ramp);
    std::vector<double> table;
    LtShader s = Ceiling(32, 1, table);
    ASSERT_EQ(RunList(b, {s}), 0u);
    double width = 0;
    const auto ends = Ends(table, &width);
    EXPECT_GT(width, 0);
    // The curve works in natural logs of luminance. No display limits are set here, so 3 and 100
    // are the shader's defaults: about 13.8 log units of image must fit into about 3.5 of display.
    const double dmin = std::log(3.0), dmax = std::log(100.0);
    for (size_t j = 0; j < ends.size(); ++j) {
        // A slope of 1 keeps contrast as it is; the curve may exceed it by 2.5 per cent at most.
        EXPECT_LE(table[3 * j + 1], 1.025) << j;
        EXPECT_GE(table[3 * j + 1], 0.0) << j;
        EXPECT_GE(ends[j], dmin - 1e-9) << j;
        EXPECT_LE(ends[j], dmax + 1e-9) << j;
        if (j) {
            EXPECT_GE(ends[j], ends[j - 1] - 1e-12) << j;
        }
    }
    EXPECT_NEAR(ends.back(), dmax, 1e-9);
}

TEST_F(LinearCeilingTest, ADisplayWideEnoughMapsLinearly)
{
    LtScreenBuffer b = Buffer(64, 1, Ramp);
    std::vector<double> table;
    LtShader s = Ceiling(16, 1, table);
    // The image's world luminance, about 0.0057 to 5700, fits well inside this display, so nothing
    // needs compressing and each slope is 1.
    ASSERT_EQ(Set(s, "min display luminance", RlDataReal(1e-5, LtTypeFloat)), 0u);
    ASSERT_EQ(Set(s, "max display luminance", RlDataReal(1e5, LtTypeFloat)), 0u);
    ASSERT_EQ(RunList(b, {s}), 0u);
    for (size_t j = 0; j < 16; ++j)
        EXPECT_NEAR(table[3 * j + 1], 1.0, 1e-9) << j;
}

TEST_F(LinearCeilingTest, AUniformImageTakesTheLinearMappingAtItsLuminance)
{
    LtScreenBuffer b = Buffer(4, 4, [](LtNat32, LtNat32) { return std::array<double, 3>{0.2, 0.2, 0.2}; });
    std::vector<double> table;
    LtShader s = Ceiling(8, 1, table);
    ASSERT_EQ(RunList(b, {s}), 0u);
    // About 2.433. The image has no range of its own, so the intervals divide a token width of
    // 1e-15, far below the tolerance: in effect each one starts at l.
    const double l = std::log(0.2 * 179 / M_PI);
    for (size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(table[3 * j], l + j * 1e-15 / 8, 1e-9) << j;
    // With no bin holding a pixel, histogram adjustment has no curve: the
    // table is left as it was.
    std::vector<double> untouched;
    LtShader h = Ceiling(8, 0, untouched);
    EXPECT_EQ(RunList(b, {h}), 0x40000022u);
    EXPECT_EQ(untouched, std::vector<double>(24, -777.0));
}

TEST_F(LinearCeilingTest, BiasIsHeldInsideItsRange)
{
    LtScreenBuffer b = Buffer(64, 1, Ramp);
    struct Case
    {
        double given, held;
    };
    for (const Case c : {Case{0.0, 0.01}, Case{1.0, 0.99}}) {
        std::vector<double> given, held;
        LtShader a = Ceiling(16, 0, given), e = Ceiling(16, 0, held);
        // The argument's own range refuses values outside it; the data is
        // set directly as a document could hold it.
        RlStSetReal(LiShaderGetData(a), kRlStArgument, 7, c.given);
        ASSERT_EQ(Set(e, "bias", RlDataReal(c.held, LtTypeFloat)), 0u);
        // Both shaders run in one list over the same pixels, so equal tables show that the bias
        // set out of range was used as the limit itself. The comparison is exact.
        ASSERT_EQ(RunList(b, {a, e}), 0u);
        EXPECT_EQ(given, held) << c.given;
    }
}

TEST_F(LinearCeilingTest, MethodsAndTheProtocol)
{
    LtScreenBuffer b = Buffer(64, 1, Ramp);
    std::vector<double> table;
    LtShader s = Ceiling(16, 2, table);
    // Method 2 can be set, but running it returns this status and writes nothing to the table.
    EXPECT_EQ(RunList(b, {s}), 0x40000102u);
    EXPECT_EQ(table, std::vector<double>(48, -777.0));
    const LtData unknown = RlDataNat32(3, LtTypeEnum);
    // Goes straight into the argument data at index 6 instead of through Set. The run then answers
    // an unknown method with a different status from method 2.
    RlShaderDataSetItem(LiShaderGetData(s), kRlStArgument, 6, &unknown);
    EXPECT_EQ(RunList(b, {s}), 0x100u);
    LtData v{};
    ASSERT_EQ(Getter(s)(s, "coeff count", &v), 0u);
    EXPECT_EQ(v.value.n32, 2u);
    // A known parameter that the get function doesn't serve gives 0x20000102, unlike the
    // 0x20000000 for an unknown name.
    EXPECT_EQ(Getter(s)(s, "bias", &v), 0x20000102u);
    const LtData count = RlDataNat32(24, LtTypeNat32);
    // The table still has room for 16 intervals and 24 would need 72 doubles, so this shader must
    // not run again with it.
    ASSERT_EQ(Setter(s)(s, "interval count", &count), 0u);
    EXPECT_EQ(Get(s, "interval count").value.n32, 24u);
    // Without a table the prepare step stops the list.
    LtShader bare = Post("tone linear ceiling");
    // Drops what earlier runs recorded, so the count of message 1019 belongs to this run alone.
    Recorded().clear();
    EXPECT_EQ(RunList(b, {bare}), 0x20000012u);
    EXPECT_EQ(RecordedWith(1019).size(), 1u);
}

TEST_F(PostprocessToneTest, AnEmptyToneListLeavesTheImage)
{
    LtScreenBuffer b = Buffer(5, 4, Hdr);
    const auto before = Pixels(b);
    ASSERT_EQ(RunList(b, {Post("tone")}), 0u);
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessToneTest, ToneShadersRunInListOrderOverTheSubImage)
{
    LtScreenBuffer b = Buffer(6, 4, [](LtNat32 x, LtNat32 y) {
        return std::array<double, 3>{0.1 * x, 0.1 * y, 0.5};
    });
    const auto before = Pixels(b);
    // The order is first and last column, then first and last row, both ends included: columns 2
    // to 4 and rows 1 to 2.
    const LtNat32 sub[4] = {2, 4, 1, 2};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, sub), 0u);
    LtShader add = Made(0x5000C, "test add"), twice = Made(0x5000C, "test double");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(twice, nullptr);
    LtShader tone = Post("tone");
    ASSERT_EQ(Set(tone, "tone list", RlDataPointer(Ring({add, twice}))), 0u);
    ASSERT_EQ(RunList(b, {tone}), 0u);
    const auto after = Pixels(b);
    for (LtNat32 y = 0; y < 4; ++y)
        for (LtNat32 x = 0; x < 6; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t{y} * 6 + x) * 3 + c;
                const bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 2;
                // The two steps don't commute, so this checks the order: 0.5 becomes 1.5 when the
                // addition comes first, but would be 1.25 the other way round.
                EXPECT_DOUBLE_EQ(after[i], inside ? (before[i] + 0.25) * 2 : before[i]) << x << "," << y;
            }
    // One call for each of the 3 by 2 pixels inside. The position stays that of the whole image:
    // xi is the centre of column 2 over the full width of 6, not over the sub-image.
    EXPECT_EQ(g_tone.calls, 6);
    EXPECT_DOUBLE_EQ(g_tone.firstXi, 2.5 / 6);
    EXPECT_EQ(g_tone.firstXp, 2);
    EXPECT_EQ(g_tone.firstYp, 1);
}
