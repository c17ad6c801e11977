// The advanced renderer module through the kit: its entry, controls,
// callbacks and pass names, and its passes over small scenes into
// "lidrvimg" or through the scan-line output slot. This program does not
// link the shading services, so surfaces come out white: what is checked
// is which pixels a pass covers (opacity), how much of each the
// anti-aliased pass covers, and the depths of the shadow map.
#include "AdvancedRendererFixture.h"

#include <cmath>
#include <string>

namespace
{

std::vector<std::string> &NamesDuringPass()
{
    static std::vector<std::string> names;
    return names;
}
std::vector<LtNat32> &ModesDuringPass()
{
    static std::vector<LtNat32> modes;
    return modes;
}

// Notes at the pass's begin report the name of pass index 1 and the
// z-buffer class's shading mode.
LtStatus NotePass(LtNat32 code, const LtData *)
{
    ProgressCodes().push_back(code);
    if ((code & 0xFF) != kRlRenderProgressBegin)
        return 0;
    const char *name = LiProgressGetProcessString(kRlAdvancedModule, reinterpret_cast<void *>(uintptr_t{1}));
    NamesDuringPass().push_back(name ? name : "");
    LtData mode{};
    LiScanLineGetControl(RlAdvancedContextGet()->zClass, kRlScanLineImageMode, &mode);
    ModesDuringPass().push_back(mode.value.n32);
    return 0;
}

LtNat32 ShadingMode()
{
    LtData mode{};
    LiScanLineGetControl(RlAdvancedContextGet()->zClass, kRlScanLineImageMode, &mode);
    return mode.value.n32;
}

} // namespace

TEST_F(AdvancedRendererTest, EntryAnswersItsNameVersionAndPassNames)
{
    EXPECT_STREQ(LiModuleString(32), "lirenadv");
    EXPECT_EQ(LiModuleGetVersion(32), 0x07041319u);
    struct Case
    {
        uintptr_t index;
        const char *name;
    } cases[] = {{1, "Preview"}, {2, "Shadow Map"}, {3, "Full"}, {4, "Simple"}, {5, nullptr}, {0, nullptr}};
    for (const Case &c : cases)
        EXPECT_STREQ(LiProgressGetProcessString(32, reinterpret_cast<void *>(c.index)), c.name) << c.index;
    LtData answer{};
    EXPECT_EQ(LiEntryAdvancedRenderer(7, &answer), 0u);
    EXPECT_EQ(answer.type, 0u);
    ASSERT_EQ(LiEntryAdvancedRenderer(16, &answer), 0u);
    EXPECT_EQ(answer.type, LtTypeBoolean);
    EXPECT_EQ(answer.value.n32, 0u);
    ASSERT_EQ(LiEntryAdvancedRenderer(3, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 8u);
}

TEST_F(AdvancedRendererTest, ControlsReadTheirDefaultsAndKeepWhatIsSet)
{
    struct Case
    {
        LtNat32 code, tag;
        LtNat32 n;
        double d;
        LtData set;
    } cases[] = {
        {0x200001, LtTypeNat32, 1, 0, RlDataNat32(5)},
        {0x200002, LtTypeNat32, 1, 0, RlDataNat32(7)},
        {0x200003, LtTypeNat32, 1, 0, RlDataNat32(2)},
        {0x200004, LtTypeNat32, 1, 0, RlDataNat32(3)},
        {0x200005, LtTypeFloat, 0, 0.99, RlDataReal(-1.0, LtTypeFloat)},
        {0x200006, LtTypeFloat, 0, 0.0, RlDataReal(0.25, LtTypeFloat)},
    };
    for (const Case &c : cases) {
        LtData v{};
        ASSERT_EQ(LiControlGet(c.code, &v), 0u) << std::hex << c.code;
        EXPECT_EQ(v.type, c.tag) << std::hex << c.code;
        if (c.tag == LtTypeFloat)
            EXPECT_EQ(v.value.d, c.d) << std::hex << c.code;
        else
            EXPECT_EQ(v.value.n32, c.n) << std::hex << c.code;
        ASSERT_EQ(LiControlSet(c.code, &c.set), 0u) << std::hex << c.code;
        ASSERT_EQ(LiControlGet(c.code, &v), 0u);
        if (c.tag == LtTypeFloat)
            EXPECT_EQ(v.value.d, c.set.value.d) << std::hex << c.code;
        else
            EXPECT_EQ(v.value.n32, c.set.value.n32) << std::hex << c.code;
    }
    // The interrupt controls reach the classes' engine controls.
    LtData v{};
    ASSERT_EQ(LiScanLineGetControl(RlAdvancedContextGet()->zClass, kRlScanLineInterruptReload, &v), 0u);
    EXPECT_EQ(v.value.n32, 7u);
    ASSERT_EQ(LiScanLineGetControl(RlAdvancedContextGet()->aClass, kRlScanLineInterruptStart, &v), 0u);
    EXPECT_EQ(v.value.n32, 2u);
    // An unknown code answers 0x12.
    EXPECT_EQ(LiControlGet(0x200007, &v) & 0x12u, 0x12u);
}

TEST_F(AdvancedRendererTest, FragmentCallbacksAnswerNothingOutsideTheFullPass)
{
    for (LtNat32 code : {0x200001u, 0x200002u, 0x200003u, 0x200004u})
        EXPECT_NE(LiCallBackGet(code), nullptr) << std::hex << code;
    EXPECT_EQ(LiCallBackGet(0x200005), nullptr);
    EXPECT_EQ(LiCallBackSet(0x200001, reinterpret_cast<LtFunc>(NotePass)), 0x20000012u);
    EXPECT_EQ(LiCallBackSet(0x200009, reinterpret_cast<LtFunc>(NotePass)), 0x20000012u);

    auto pixelPolygon = reinterpret_cast<LtFragmentPixelPolygonFunc>(LiCallBackGet(0x200001));
    auto primitive = reinterpret_cast<LtFragmentPrimitiveFunc>(LiCallBackGet(0x200002));
    auto coverage = reinterpret_cast<LtFragmentCoverageFunc>(LiCallBackGet(0x200003));
    auto runs = reinterpret_cast<LtFragmentSampleRunsFunc>(LiCallBackGet(0x200004));
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({{2, 2}, {2, 9}, {12, 9}, {12, 2}})}));
    for (bool afterPass : {false, true}) {
        if (afterPass) {
            ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
        }
        EXPECT_EQ(pixelPolygon(), nullptr);
        EXPECT_EQ(primitive(), nullptr);
        EXPECT_EQ(coverage(), 0.0);
        double samples[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
        runs(samples);
        for (double s : samples)
            EXPECT_EQ(s, -7.0);
    }
}

TEST_F(AdvancedRendererTest, PassesReportTheirIndexAndRestoreTheShadingMode)
{
    ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(NotePass)), 0u);
    struct Case
    {
        LtNat32 pass;
        LtNat32 index;
        const char *nameDuring;
        LtNat32 modeDuring;
    } cases[] = {
        {kRlAdvancedIntermediate, 1, "Intermediate", 2},
        {kRlAdvancedPreview, 1, "Preview", 2},
        // Simple shades in mode 1, and the pass after it in mode 2 again.
        {kRlAdvancedSimple, 4, "Preview", 1},
        {kRlAdvancedPreview, 1, "Preview", 2},
        {kRlAdvancedShadowMap, 2, "Preview", 2},
        {kRlAdvancedFull, 3, "Preview", 2},
        // Any other code runs like Preview.
        {0x200077, 1, "Preview", 2},
    };
    for (const Case &c : cases) {
        ProgressCodes().clear();
        NamesDuringPass().clear();
        ModesDuringPass().clear();
        EXPECT_EQ(LiExecute(c.pass), 0u) << std::hex << c.pass;
        ASSERT_EQ(NamesDuringPass().size(), 1u) << std::hex << c.pass;
        EXPECT_EQ(NamesDuringPass()[0], c.nameDuring) << std::hex << c.pass;
        EXPECT_EQ(ModesDuringPass()[0], c.modeDuring) << std::hex << c.pass;
        EXPECT_EQ(ShadingMode(), 2u) << std::hex << c.pass;
        // Begin, a fraction before the first line and after each, end.
        ASSERT_EQ(ProgressCodes().size(), size_t{H} + 3) << std::hex << c.pass;
        EXPECT_EQ(ProgressCodes().front(), 0x200003u | c.index << 8);
        EXPECT_EQ(ProgressCodes()[1], 0x200005u | c.index << 8);
        EXPECT_EQ(ProgressCodes().back(), 0x200009u | c.index << 8);
    }
    // After the pass, index 1 is "Preview" again.
    ASSERT_EQ(LiExecute(kRlAdvancedIntermediate), 0u);
    EXPECT_STREQ(LiProgressGetProcessString(32, reinterpret_cast<void *>(uintptr_t{1})), "Preview");
    ASSERT_EQ(LiCallBackSet(0x1000C, nullptr), 0u);
}

TEST_F(AdvancedRendererTest, ZBufferPassesCoverThePixelsWhoseCentresLieInside)
{
    ASSERT_NO_FATAL_FAILURE(UseImage(W, H, 32));
    ASSERT_EQ(Format(kRlFormatRGBAClamped), 0u);
    struct Case
    {
        double left, right;
        int first, last;
    } cases[] = {
        // A centre just right of the opening edge is inside, one just left
        // of it is not; a centre at or just left of the closing edge is.
        {5.49, 9.51, 5, 9},
        {5.51, 9.49, 6, 8},
        {5.6, 6.4, 1, 0},
        {0.2, 15.8, 0, 15},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(
            SetScene({Face({{c.left, 3.6}, {c.left, 8.4}, {c.right, 8.4}, {c.right, 3.6}})}));
        for (LtNat32 pass : {kRlAdvancedPreview, kRlAdvancedIntermediate, kRlAdvancedSimple}) {
            std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
            EXPECT_EQ(LiExecute(pass), 0u);
            Pixels expected;
            for (int y = 4; y <= 7; ++y)
                for (int x = c.first; x <= c.last; ++x)
                    expected.insert({x, y});
            EXPECT_EQ(Opaque(), expected) << std::hex << pass << " " << c.left << " " << c.right;
        }
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = nullptr;
    }
}

TEST_F(AdvancedRendererTest, ConcaveOutlineFillsByTheEvenOddRule)
{
    ASSERT_NO_FATAL_FAILURE(UseImage(W, H, 32));
    ASSERT_EQ(Format(kRlFormatRGBAClamped), 0u);
    const std::vector<std::pair<double, double>> u = {{3, 2},  {3, 10}, {13, 10}, {13, 2},
                                                      {10, 2}, {10, 7}, {6, 7},   {6, 2}};
    ASSERT_NO_FATAL_FAILURE(SetScene({Face(u)}));
    Pixels expected;
    for (int y = 2; y < 10; ++y)
        for (int x = 3; x < 13; ++x)
            if (!(x >= 6 && x < 10 && y < 7))
                expected.insert({x, y});
    EXPECT_EQ(LiExecute(kRlAdvancedPreview), 0u);
    EXPECT_EQ(Opaque(), expected);
}

TEST_F(AdvancedRendererTest, ShadowMapOfAnEmptyViewIsFarEverywhere)
{
    ASSERT_NO_FATAL_FAILURE(CatchLines(W));
    EXPECT_EQ(LiExecute(kRlAdvancedShadowMap), 0u);
    ASSERT_EQ(Rows().size(), size_t{H});
    for (LtNat32 y = 0; y < H; ++y) {
        EXPECT_EQ(Rows()[y], int(y));
        for (LtNat32 x = 0; x < W; ++x)
            EXPECT_EQ(Lines()[y][x], 1e20) << x << " " << y;
    }
}

TEST_F(AdvancedRendererTest, ShadowMapHoldsTheSquaredDistanceOfTheNearestSurface)
{
    // A plane z = 0 across the view, and a nearer square z = 4 over part
    // of it, and a slanted quad that crosses the plane z = 0: every pixel
    // holds the squared distance from the eye of the nearest surface under
    // its centre.
    const double eye[3] = {0, 0, 10};
    auto squared = [&](const std::array<double, 3> &p) {
        return (p[0] - eye[0]) * (p[0] - eye[0]) + (p[1] - eye[1]) * (p[1] - eye[1]) +
               (p[2] - eye[2]) * (p[2] - eye[2]);
    };
    // Points along the ray through a pixel centre, at height z.
    auto along = [&](int x, int y, double z) {
        const std::array<double, 3> ground = Under(x, y);
        const double t = (eye[2] - z) / eye[2];
        return std::array<double, 3>{eye[0] + t * (ground[0] - eye[0]), eye[1] + t * (ground[1] - eye[1]), z};
    };
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({{-2, -2}, {-2, 14}, {18, 14}, {18, -2}}),
                                      FaceAt({{4.2, 2.2}, {4.2, 6.8}, {9.8, 6.8}, {9.8, 2.2}}, 4.0)}));
    ASSERT_NO_FATAL_FAILURE(CatchLines(W));
    EXPECT_EQ(LiExecute(kRlAdvancedShadowMap), 0u);
    ASSERT_EQ(Lines().size(), size_t{H});
    // Depths are exact to rounding: the 1/256-pixel edge positions decide
    // only which pixels a surface covers.
    const double kRelative = 1e-9;
    // Where the square is, its pixels are those whose centres project
    // inside it from the eye: the square at z = 4 is seen 10/6 larger.
    int nearer = 0;
    for (int y = 0; y < int(H); ++y)
        for (int x = 0; x < int(W); ++x) {
            const double got = Lines()[y][x];
            const double ground = squared(Under(x, y)), top = squared(along(x, y, 4.0));
            const bool onTop = std::fabs(got - top) <= kRelative * top;
            EXPECT_TRUE(onTop || std::fabs(got - ground) <= kRelative * ground)
                << x << " " << y << " " << got;
            nearer += onTop;
        }
    // The square spans 5.6 x 4.6 pixels of the plane z = 4: about
    // 5.6 x 4.6 x (10 / 6)^2 pixels of the image.
    EXPECT_NEAR(nearer, 5.6 * 4.6 * 100.0 / 36.0, 12.0);
}

TEST_F(AdvancedRendererTest, FullPassCoversEachPixelByTheAreaInside)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
    // A triangle with slanted sides; white where the shading services are
    // absent, so each pixel holds the share of it the triangle covers.
    const std::vector<std::pair<double, double>> corners = {{2.3, 1.7}, {5.1, 10.4}, {13.6, 4.2}};
    ASSERT_NO_FATAL_FAILURE(SetScene({Face(corners)}));
    EXPECT_EQ(LiExecute(kRlAdvancedFull), 0u);
    ASSERT_EQ(Lines().size(), size_t{H});
    const double area =
        std::fabs((corners[1].first - corners[0].first) * (corners[2].second - corners[0].second) -
                  (corners[2].first - corners[0].first) * (corners[1].second - corners[0].second)) /
        2;
    double sum = 0;
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            const double *p = &Lines()[y][3 * x];
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[0], p[2]);
            EXPECT_GE(p[0], 0.0);
            EXPECT_LE(p[0], 1.0);
            sum += p[0];
        }
    // 32 samples a pixel: the whole agrees with the area within a few
    // per cent; a pixel far outside is black, one deep inside white.
    EXPECT_NEAR(sum, area, 0.03 * area);
    EXPECT_EQ(Lines()[0][3 * 15], 0.0);
    EXPECT_EQ(Lines()[5][3 * 6], 1.0);
}

TEST_F(AdvancedRendererTest, FullPassOfAnEmptySceneIsBlack)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
    EXPECT_EQ(LiExecute(kRlAdvancedFull), 0u);
    ASSERT_EQ(Rows().size(), size_t{H});
    for (const auto &line : Lines())
        for (double v : line)
            EXPECT_EQ(v, 0.0);
}

TEST_F(AdvancedRendererTest, NegativeMergeThresholdSwitchesMergingOffForTheNextFullPass)
{
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({{2, 2}, {2, 9}, {12, 9}, {12, 2}})}));
    ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
    EXPECT_TRUE(RlAdvancedContextGet()->aBuffer.merging);
    const LtData off = RlDataReal(-1.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(kRlAdvancedMergeThreshold, &off), 0u);
    ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
    EXPECT_FALSE(RlAdvancedContextGet()->aBuffer.merging);
    const LtData on = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiControlSet(kRlAdvancedMergeThreshold, &on), 0u);
    ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
    EXPECT_TRUE(RlAdvancedContextGet()->aBuffer.merging);
}

namespace
{

LtNat32 *StatusWord()
{
    LtData word{};
    return LiControlGet(0x10007, &word) == 0 ? static_cast<LtNat32 *>(word.value.ptr) : nullptr;
}

// Asks for an interrupt once the first line is done.
LtStatus InterruptAfterFirstLine(LtNat32 code, const LtData *value)
{
    ProgressCodes().push_back(code);
    if ((code & 0xFF) == kRlRenderProgressFraction && value && value->value.d > 0.0)
        if (LtNat32 *word = StatusWord())
            *word |= kRlRenderInterruptBit;
    return 0;
}

void *NoGrowth(void *block, size_t size)
{
    return block ? nullptr : std::realloc(block, size);
}

} // namespace

TEST_F(AdvancedRendererTest, InterruptAfterTheFirstLineEndsBothClassesWithSixtyFour)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(
        SetScene({Face({{2.3, 1.7}, {5.1, 10.4}, {13.6, 4.2}}), Face({{1, 1}, {1, 11}, {15, 11}, {15, 1}})}));
    ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(InterruptAfterFirstLine)), 0u);
    for (LtNat32 pass : {kRlAdvancedPreview, kRlAdvancedFull, kRlAdvancedShadowMap}) {
        ASSERT_NO_FATAL_FAILURE(CatchLines(pass == kRlAdvancedShadowMap ? W : 3 * W));
        ProgressCodes().clear();
        EXPECT_EQ(LiExecute(pass), 64u) << std::hex << pass;
        EXPECT_EQ(Rows(), std::vector<int>{0}) << std::hex << pass;
        // The pass still ends: its end is reported and the shading mode is
        // back to 2.
        ASSERT_FALSE(ProgressCodes().empty());
        EXPECT_EQ(ProgressCodes().back() & 0xFF, kRlRenderProgressEnd) << std::hex << pass;
        EXPECT_EQ(ShadingMode(), 2u);
    }
    // What the broken-off passes held was given back: the next pass runs
    // whole.
    ASSERT_EQ(LiCallBackSet(0x1000C, nullptr), 0u);
    ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
    EXPECT_EQ(LiExecute(kRlAdvancedFull), 0u);
    EXPECT_EQ(Rows().size(), size_t{H});
}

TEST_F(AdvancedRendererTest, FragmentsTheArrayCannotTakeStillCompleteTheFullPassAndAreReported)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    // 40 squares at 40 heights over pixel (7, 5): that pixel needs 40
    // fragments, the array starts with room for 32.
    std::vector<std::vector<std::array<double, 3>>> faces;
    for (int i = 0; i < 40; ++i)
        faces.push_back(
            FaceAt({{5.3, 3.3}, {5.3, 7.7}, {9.7 + i / 64.0, 7.7}, {9.7 + i / 64.0, 3.3}}, i / 20.0));
    ASSERT_NO_FATAL_FAILURE(SetScene(faces));
    struct Case
    {
        RlReallocateFunc reallocate;
        LtStatus status;
    } cases[] = {{NoGrowth, 0x20000006u}, {nullptr, 0u}};
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
        RlFragmentArraySetReallocator(c.reallocate);
        EXPECT_EQ(LiExecute(kRlAdvancedFull), c.status);
        RlFragmentArraySetReallocator(nullptr);
        // Every line arrived, and the pixels inside are covered whole.
        ASSERT_EQ(Rows().size(), size_t{H});
        EXPECT_EQ(Lines()[5][3 * 7], 1.0);
        EXPECT_EQ(Lines()[0][0], 0.0);
    }
}

TEST_F(AdvancedRendererTest, ShadowMapOfAParallelViewHoldsTheDistanceAlongTheView)
{
    const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 1, 20), 0u);
    // A plane z = 0 over the whole view and a tilted quad above part of
    // it: (P - E) . D - near, D looking down.
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({{-2, -2}, {-2, 14}, {18, 14}, {18, -2}})}));
    ASSERT_NO_FATAL_FAILURE(CatchLines(W));
    EXPECT_EQ(LiExecute(kRlAdvancedShadowMap), 0u);
    ASSERT_EQ(Lines().size(), size_t{H});
    LtData value{};
    ASSERT_EQ(LiViewParamGet(20, &value), 0u);
    const double nearDistance = static_cast<const double *>(value.value.ptr)[0];
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x)
            EXPECT_NEAR(Lines()[y][x], 10.0 - nearDistance, 1e-9 * 10.0) << x << " " << y;
}

TEST_F(AdvancedRendererTest, ShadowMapIntoTheDriverKeepsTheRoomOfTheOutputFormat)
{
    // Nobody catches the lines: the driver reads each as the output format
    // says (three doubles a pixel here), from a line the pass made for one
    // double a pixel.
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({{2.3, 1.7}, {5.1, 10.4}, {13.6, 4.2}})}));
    EXPECT_EQ(LiExecute(kRlAdvancedShadowMap), 0u);
    // The formats' own passes are unaffected after it.
    ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
    EXPECT_EQ(LiExecute(kRlAdvancedPreview), 0u);
    EXPECT_EQ(Lines()[5][3 * 6], 1.0);
    EXPECT_EQ(Lines()[0][0], 0.0);
}

TEST_F(AdvancedRendererTest, FullPassOfAQuadSplitIntoTrianglesHasNoSeam)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    // Two triangles of one plane sharing a slanted diagonal: coplanar
    // fragments share the samples on the seam once, whether or not
    // fragments of one surface are merged, so every pixel of the quad is
    // covered whole and each outside pixel not at all; the two runs of a
    // pass give the same lines.
    const std::pair<double, double> a{2.2, 1.3}, b{2.2, 10.7}, c{13.8, 10.7}, d{13.8, 1.3};
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({a, b, c}), Face({a, c, d})}));
    for (double threshold : {0.99, -1.0}) {
        const LtData merge = RlDataReal(threshold, LtTypeFloat);
        ASSERT_EQ(LiControlSet(kRlAdvancedMergeThreshold, &merge), 0u);
        std::vector<std::vector<double>> first;
        for (int run = 0; run < 2; ++run) {
            ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
            ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
            ASSERT_EQ(Lines().size(), size_t{H});
            if (run == 0)
                first = Lines();
            else
                EXPECT_EQ(Lines(), first) << threshold;
        }
        for (int y = 2; y <= 9; ++y)
            for (int x = 3; x <= 12; ++x)
                EXPECT_EQ(first[y][3 * x], 1.0) << threshold << ": " << x << " " << y;
        for (int x = 0; x < int(W); ++x)
            EXPECT_EQ(first[0][3 * x], 0.0) << threshold << ": " << x;
    }
}

TEST_F(AdvancedRendererTest, OneLineBandsUnderMemoryPressureGiveTheSamePicture)
{
    // Every line its own band: the classes begin and end a band per line
    // and the engine sorts the scene again for each. The z-buffer pass
    // covers the same pixels; depths agree to rounding (the edges of each
    // band are made anew); the anti-aliased pass may move a sample where a
    // corner lies on a band's side, no more.
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    const std::vector<std::pair<double, double>> u = {{3, 2},  {3, 10}, {13, 10}, {13, 2},
                                                      {10, 2}, {10, 7}, {6, 7},   {6, 2}};
    ASSERT_NO_FATAL_FAILURE(SetScene({Face(u), FaceAt({{2.3, 1.7}, {5.1, 10.4}, {13.6, 4.2}}, 1.0)}));
    struct Case
    {
        LtNat32 pass;
        size_t values;
        double absolute, relative;
    } cases[] = {{kRlAdvancedPreview, 3 * W, 0.0, 0.0},
                 {kRlAdvancedFull, 3 * W, kRlSampleArea, 0.0},
                 {kRlAdvancedShadowMap, W, 0.0, 1e-12}};
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(CatchLines(c.values));
        ASSERT_EQ(LiExecute(c.pass), 0u);
        const std::vector<std::vector<double>> whole = Lines();
        ASSERT_EQ(LiCallBackSet(0xC0012, reinterpret_cast<LtFunc>(AlwaysPressed)), 0u);
        ASSERT_EQ(LiSystemUpdate(), 0u);
        ASSERT_NO_FATAL_FAILURE(CatchLines(c.values));
        EXPECT_EQ(LiExecute(c.pass), 0u) << std::hex << c.pass;
        ASSERT_EQ(Rows().size(), size_t{H}) << std::hex << c.pass;
        ASSERT_EQ(whole.size(), size_t{H});
        size_t moved = 0;
        for (size_t y = 0; y < H; ++y)
            for (size_t x = 0; x < c.values; ++x) {
                const double a = Lines()[y][x], b = whole[y][x];
                EXPECT_LE(std::fabs(a - b), c.absolute + c.relative * std::fabs(b))
                    << std::hex << c.pass << std::dec << ": " << x << " " << y;
                moved += a != b && c.absolute > 0.0;
            }
        EXPECT_LE(moved, 3 * size_t{W}) << std::hex << c.pass;
        ASSERT_EQ(LiCallBackSet(0xC0012, nullptr), 0u);
        ASSERT_EQ(LiSystemUpdate(), 0u);
    }
}
