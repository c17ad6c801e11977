// The contrast tone map over real screen buffers: scale factors against the
// formula worked in Python, the pixels each subimage measures (clipped to
// the buffer), the arguments, copies, and the image rendered through the
// renderer callback when no buffer is given.
#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "liphoto.h"
#include "liscrbuf.h"
#include "liview.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryView(LtNat32 query, LtData *answer);

namespace
{

constexpr double kTwoPi = 6.283185307179586;

std::vector<double> PythonFactors(double ld, const std::vector<double> &averages)
{
    std::ostringstream command;
    command.precision(17);
    command << "/usr/bin/python3 " << ZURTKIT_SOURCE_DIR << "/src/liphoto/tests/photometry_reference.py tone "
            << ld;
    for (double a : averages)
        command << ' ' << a;
    std::vector<double> out;
    FILE *pipe = popen(command.str().c_str(), "r");
    if (!pipe)
        return out;
    double v;
    while (fscanf(pipe, "%lf", &v) == 1)
        out.push_back(v);
    pclose(pipe);
    return out;
}

// A grey whose luminance L (photometric value / 2 pi) is L.
LtData Grey(double L)
{
    LtData d{};
    d.type = LtTypeColour;
    const double c = L * kTwoPi / 179.0;
    d.value.v[0] = d.value.v[1] = d.value.v[2] = c;
    return d;
}

class ToneMap : public ::testing::Test
{
protected:
    static constexpr LtNat32 W = 30, H = 10;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith(
            {LiEntryMemory, LiEntryDriver, LiEntryView, LiEntryScreenBuffer, LiEntryPhotometry}));
        buffer = LiScreenBufferCreate();
        ASSERT_NE(buffer, nullptr);
        for (auto [control, value] :
             {std::pair{LI_CONTROL_SCREEN_BUFFER_WIDTH, W}, {LI_CONTROL_SCREEN_BUFFER_HEIGHT, H}}) {
            LtData v = Nat(value);
            ASSERT_EQ(LiScreenBufferSetControl(buffer, control, &v), 0u);
        }
        ASSERT_EQ(LiScreenBufferAllocateData(buffer, LI_SCREEN_BUFFER_COLOUR), 0u);
        map = LiToneMapCreate("contrast");
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override
    {
        RlToneMapRenderSet(nullptr);
        if (map) {
            EXPECT_EQ(LiToneMapDestroy(map), 0u);
        }
        if (buffer) {
            EXPECT_EQ(LiScreenBufferDestroy(buffer), 0u);
        }
        EndKit();
    }
    void Fill(double L)
    {
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                Set(x, y, L);
    }
    void Set(LtNat32 x, LtNat32 y, double L)
    {
        LtData c = Grey(L);
        ASSERT_EQ(LiScreenBufferSetPixel(buffer, LI_SCREEN_BUFFER_COLOUR, x, y, &c), 0u);
    }
    void Subimage(std::array<LtNat32, 4> words)
    {
        LtData v{};
        v.type = 13;
        v.value.ptr = words.data();
        ASSERT_EQ(LiToneMapSetArg(map, "subimage", &v), 0u);
    }
    double Factor(LtToneMap m)
    {
        const double one[3] = {1, 1, 1};
        double out[3] = {-1, -1, -1};
        EXPECT_EQ(LiToneMapApply(m, one, out), 0u);
        EXPECT_EQ(out[0], out[2]);
        return out[0];
    }

    LtScreenBuffer buffer = nullptr;
    LtToneMap map = nullptr;
};

TEST_F(ToneMap, FactorsFollowTheFormula)
{
    const std::vector<double> averages = {0, 1, -1};
    const auto python = PythonFactors(100, averages);
    ASSERT_EQ(python.size(), 3u);
    const double published[] = {1.190545843816116, 0.21920349053575766, 4.0178954596173915};
    for (size_t i = 0; i < averages.size(); ++i) {
        SCOPED_TRACE(averages[i]);
        Fill(std::pow(10.0, averages[i]));
        ASSERT_EQ(LiToneMapInitialise(map, buffer), 0u);
        EXPECT_NEAR(Factor(map), python[i], 1e-12);
        EXPECT_NEAR(Factor(map), published[i], 1e-12);
    }
    // Another display luminance.
    LtData ld{};
    ld.type = LtTypeFloat;
    ld.value.d = 250;
    ASSERT_EQ(LiToneMapSetArg(map, "max display luminance", &ld), 0u);
    Fill(1);
    ASSERT_EQ(LiToneMapInitialise(map, buffer), 0u);
    EXPECT_NEAR(Factor(map), PythonFactors(250, {0}).at(0), 1e-12);
}

TEST_F(ToneMap, DarkPixelsAreSkipped)
{
    // Black and near-black pixels do not count: all black measures A = 0.
    Fill(0);
    ASSERT_EQ(LiToneMapInitialise(map, buffer), 0u);
    EXPECT_NEAR(Factor(map), 1.190545843816116, 1e-12);
    // Half the pixels at L = 10, the rest below the threshold: A = 1.
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x)
            Set(x, y, x % 2 ? 10.0 : 0.000005);
    ASSERT_EQ(LiToneMapInitialise(map, buffer), 0u);
    EXPECT_NEAR(Factor(map), 0.21920349053575766, 1e-12);
}

TEST_F(ToneMap, SubimagesMeasureTheirPixels)
{
    struct Case
    {
        const char *what;
        std::array<LtNat32, 4> subimage;
        double expectedA;
    } cases[] = {
        // All but the last column and the last row, which are bright
        // (the log-average is worked out below).
        {"whole buffer", {0, 0, 0, 0}, 0},
        // Columns 10 to 19 of row 5, which hold L = 10.
        {"one row", {10, 20, 5, 6}, 1},
        // Partly outside: clipped to columns 25 to 29 and rows 0 to 9 that
        // exist, the bright column and row among them (worked out below).
        {"clipped", {25, 100, 0, 100}, 0},
        // Wholly outside: nothing measured.
        {"outside", {100, 200, 50, 60}, 0},
        // Empty in one direction: the whole buffer again.
        {"empty", {10, 10, 0, 5}, 0},
    };
    Fill(1);
    for (LtNat32 y = 0; y < H; ++y)
        Set(W - 1, y, 1e6);
    for (LtNat32 x = 0; x < W; ++x)
        Set(x, H - 1, 1e6);
    for (LtNat32 x = 10; x < 20; ++x)
        Set(x, 5, 10);
    for (LtNat32 y = 0; y < H - 1; ++y)
        for (LtNat32 x = 25; x < W - 1; ++x)
            Set(x, y, 0.1);
    std::vector<double> expected;
    for (const Case &c : cases)
        expected.push_back(c.expectedA);
    // The whole buffer's 29 x 9 pixels: 10 at L = 10 and 36 at L = 0.1.
    expected[0] = expected[4] = (10 - 36.0) / 261;
    // Clipped: 4 columns x 9 rows at 0.1, plus 10 bright pixels of column
    // 29 and 4 of row 9 at 1e6: 50 pixels in all.
    expected[2] = (36 * -1.0 + 14 * 6.0) / 50;
    const auto python = PythonFactors(100, expected);
    ASSERT_EQ(python.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_NO_FATAL_FAILURE(Subimage(cases[i].subimage));
        ASSERT_EQ(LiToneMapInitialise(map, buffer), 0u);
        EXPECT_NEAR(Factor(map), python[i], 1e-12);
    }
}

TEST_F(ToneMap, ArgumentsAndCopies)
{
    EXPECT_EQ(LiToneMapCreate("Contrast"), nullptr);
    EXPECT_EQ(LiToneMapCreate("contrast "), nullptr);
    EXPECT_EQ(LiToneMapCreate(nullptr), nullptr);
    // Before initialise the factor is 0: black.
    EXPECT_EQ(Factor(map), 0.0);

    LtData v{};
    ASSERT_EQ(LiToneMapGetArg(map, "max display luminance", &v), 0u);
    EXPECT_EQ(v.type, LtTypeFloat);
    EXPECT_EQ(v.value.d, 100.0);
    ASSERT_EQ(LiToneMapGetArg(map, "prim list", &v), 0u);
    EXPECT_EQ(v.type, LtTypeGenericPtr);
    EXPECT_EQ(v.value.ptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(Subimage({10, 20, 5, 6}));
    ASSERT_EQ(LiToneMapGetArg(map, "subimage", &v), 0u);
    EXPECT_EQ(v.type, 13u);
    const auto *words = static_cast<const LtNat32 *>(v.value.ptr);
    EXPECT_EQ((std::array<LtNat32, 4>{words[0], words[1], words[2], words[3]}),
              (std::array<LtNat32, 4>{10, 20, 5, 6}));
    int list = 0;
    v = RlDataPointer(&list);
    ASSERT_EQ(LiToneMapSetArg(map, "prim list", &v), 0u);

    // Unknown names and null maps or values.
    EXPECT_EQ(LiToneMapGetArg(map, "Subimage", &v), 18u);
    EXPECT_EQ(LiToneMapSetArg(map, "gamma", &v), 18u);
    EXPECT_EQ(LiToneMapGetArg(nullptr, "subimage", &v), 18u);
    EXPECT_EQ(LiToneMapSetArg(map, "subimage", nullptr), 18u);
    EXPECT_EQ(LiToneMapInitialise(nullptr, buffer), 18u);
    const double one[3] = {1, 1, 1};
    double out[3];
    EXPECT_EQ(LiToneMapApply(nullptr, one, out), 18u);
    EXPECT_EQ(LiToneMapDestroy(nullptr), 18u);
    EXPECT_EQ(LiToneMapCopy(nullptr), nullptr);

    // A copy of an initialised map keeps every value and applies the same
    // factor.
    Fill(10);
    ASSERT_EQ(LiToneMapInitialise(map, buffer), 0u);
    LtToneMap copy = LiToneMapCopy(map);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Factor(copy), Factor(map));
    EXPECT_NEAR(Factor(copy), 0.21920349053575766, 1e-12);
    ASSERT_EQ(LiToneMapGetArg(copy, "prim list", &v), 0u);
    EXPECT_EQ(v.value.ptr, &list);
    EXPECT_EQ(LiToneMapDestroy(copy), 0u);
}

// The renderer callback's image: the map makes a buffer of the view's size
// and makes it current while the renderer draws; the map's primitive list
// reaches the renderer, every tone map leaves colours as they are while it
// renders, the buffer it drew into is measured whatever the renderer
// answers, and the previous current buffer comes back.
LtToneMap g_during = nullptr;
void *g_primList = nullptr;
double g_duringOut[3];
LtStatus g_renderStatus = 0;
LtScreenBuffer g_drawnInto = nullptr;
bool g_drawnCurrent = false;
LtNat32 g_drawnSize[2] = {0, 0};

LtStatus RenderTen(void *primList, LtScreenBuffer b)
{
    g_primList = primList;
    g_drawnInto = b;
    g_drawnCurrent = LiScreenBufferGet() == b;
    for (int k = 0; k < 2; ++k) {
        LtData v{};
        LiScreenBufferGetControl(b, k ? LI_CONTROL_SCREEN_BUFFER_HEIGHT : LI_CONTROL_SCREEN_BUFFER_WIDTH, &v);
        g_drawnSize[k] = v.value.n32;
    }
    const double one[3] = {1, 1, 1};
    g_duringOut[0] = g_duringOut[1] = g_duringOut[2] = 7;
    LiToneMapApply(g_during, one, g_duringOut);
    LtData c = Grey(10);
    LiScreenBufferClear(b, LI_SCREEN_BUFFER_COLOUR, &c);
    return g_renderStatus;
}

TEST_F(ToneMap, RendersItsOwnImageThroughTheRenderer)
{
    // Without a renderer no image can be made: 6, the factor unchanged.
    Fill(1);
    ASSERT_EQ(LiToneMapInitialise(map, buffer), 0u);
    const double before = Factor(map);
    EXPECT_EQ(LiToneMapInitialise(map, nullptr), 6u);
    EXPECT_EQ(Factor(map), before);

    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LiViewSetResolution(view, 40, 24, 1.0), 0u);
    ASSERT_EQ(LiViewSet(view), 0u);
    ASSERT_EQ(LiScreenBufferSet(buffer), 0u);
    int list = 0;
    LtData v = RlDataPointer(&list);
    ASSERT_EQ(LiToneMapSetArg(map, "prim list", &v), 0u);
    LtToneMap other = LiToneMapCopy(map);
    g_during = other;
    RlToneMapRenderSet(RenderTen);
    EXPECT_EQ(RlToneMapRenderGet(), RenderTen);
    ASSERT_EQ(LiToneMapInitialise(map, nullptr), 0u);
    EXPECT_EQ(g_primList, &list);
    EXPECT_TRUE(g_drawnCurrent) << "the renderer drew into a buffer that was not current";
    EXPECT_NE(g_drawnInto, buffer);
    EXPECT_EQ(g_drawnSize[0], 40u);
    EXPECT_EQ(g_drawnSize[1], 24u);
    EXPECT_EQ(LiScreenBufferGet(), buffer) << "the current buffer is put back";
    EXPECT_EQ(g_duringOut[0], 7.0) << "a colour was changed while the tone map rendered";
    EXPECT_NEAR(Factor(map), 0.21920349053575766, 1e-12);
    // After the render, applying works again.
    EXPECT_EQ(Factor(other), before);

    // The renderer's answer is not used: what it drew is measured.
    g_renderStatus = 6;
    EXPECT_EQ(LiToneMapInitialise(other, nullptr), 0u);
    EXPECT_NEAR(Factor(other), 0.21920349053575766, 1e-12);
    g_renderStatus = 0;

    EXPECT_EQ(LiToneMapDestroy(other), 0u);
    LiScreenBufferSet(nullptr);
    LiViewSet(nullptr);
    LiViewDestroy(view);
}

} // namespace
