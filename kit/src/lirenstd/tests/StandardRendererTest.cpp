// The standard renderer module: its entry, controls and callback slots,
// and its passes over a scene of flat polygons into "lidrvimg": the
// background of an empty scene, opacity in format 0xC0004, subsampling,
// concave outlines by the even-odd rule.
#include "GlTestContext.h"
#include "StandardRendererFixture.h"
#include "TkTestChildProcess.h"
#include "rn_std.h"

#include <GL/gl.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

TEST_F(StandardRendererTest, EntryAnswersItsNameVersionAndProcesses)
{
    EXPECT_STREQ(LiModuleString(12), "lirenstd");
    EXPECT_EQ(LiModuleGetVersion(12), 0x07048326u);
    struct Case
    {
        uintptr_t process;
        const char *name;
    } cases[] = {{1, "Flat"}, {2, "Gouraud"}, {3, "Phong"}, {4, nullptr}, {0, nullptr}};
    for (const Case &c : cases)
        EXPECT_STREQ(LiProgressGetProcessString(12, reinterpret_cast<void *>(c.process)), c.name);
    LtData answer{};
    EXPECT_EQ(LiEntryStandardRenderer(7, &answer), 0u);
    EXPECT_EQ(answer.type, 0u);
}

TEST_F(StandardRendererTest, ControlsReadTheirDefaultsWithTheirTags)
{
    struct Case
    {
        LtNat32 code, tag;
        LtNat32 n;
        double d;
    } cases[] = {
        {0xC0001, LtTypeNat32, 1, 0},      {0xC0002, LtTypeNat32, 10, 0},   {0xC0005, LtTypeNat32, 1, 0},
        {0xC0006, LtTypeNat32, 10, 0},     {0xC000E, LtTypeNat32, 1, 0},    {0xC000F, LtTypeEnum, 0xC0001, 0},
        {0xC0012, LtTypeEnum, 0xC0003, 0}, {0xC0013, LtTypeNat32, 10, 0},   {0xC0017, LtTypeNat32, 10, 0},
        {0xC0014, LtTypeFloat, 0, 0.05},   {0xC0018, LtTypeFloat, 0, 0.05}, {0xC001A, LtTypeFloat, 0, 0.0005},
    };
    for (const Case &c : cases) {
        LtData v{};
        ASSERT_EQ(LiControlGet(c.code, &v), 0u) << std::hex << c.code;
        EXPECT_EQ(v.type, c.tag) << std::hex << c.code;
        if (c.tag == LtTypeFloat)
            EXPECT_EQ(v.value.d, c.d) << std::hex << c.code;
        else
            EXPECT_EQ(v.value.n32, c.n) << std::hex << c.code;
    }
    LtData flags{};
    ASSERT_EQ(LiControlGet(0xC0064, &flags), 0u);
    EXPECT_EQ(flags.type, LtTypeGenericPtr);
    EXPECT_EQ(flags.value.ptr, &RlScanLineStateGet().memoryFlags);
    // A value of another tag is refused and leaves the control as it was.
    const LtData wrong = RlDataReal(2.0);
    EXPECT_EQ(LiControlSet(0xC000E, &wrong), 0x20000012u);
    LtData v{};
    ASSERT_EQ(LiControlGet(0xC000E, &v), 0u);
    EXPECT_EQ(v.value.n32, 1u);
    // An unknown code: 0x12 from the module.
    EXPECT_EQ(LiControlGet(0xC0040, &v) & 0x12u, 0x12u);
}

TEST_F(StandardRendererTest, SubsampleFactorIsClampedWithAMessage)
{
    struct Case
    {
        LtNat32 given, stored;
        bool message;
    } cases[] = {{0, 1, true}, {17, 16, true}, {1000, 16, true}, {2, 2, false}, {16, 16, false}};
    for (const Case &c : cases) {
        Recorded().clear();
        const LtData v = RlDataNat32(c.given);
        EXPECT_EQ(LiControlSet(kRlStandardSubsample, &v), 0u);
        LtData out{};
        ASSERT_EQ(LiControlGet(kRlStandardSubsample, &out), 0u);
        EXPECT_EQ(out.value.n32, c.stored) << c.given;
        const auto posted = RecordedWith(584);
        ASSERT_EQ(posted.size(), c.message ? 1u : 0u) << c.given;
        if (c.message) {
            EXPECT_EQ(posted[0].status, 0x40000000u);
            ASSERT_EQ(posted[0].arguments.size(), 2u);
            EXPECT_EQ(posted[0].arguments[0].value.n32, c.given);
            EXPECT_EQ(posted[0].arguments[1].value.n32, c.stored);
        }
    }
}

TEST_F(StandardRendererTest, CallBackSlotsAnswerTheirFunctionsAndNullForOthers)
{
    EXPECT_EQ(LiCallBackGet(0xC0004), nullptr);
    EXPECT_EQ(LiCallBackGet(0xC0012), nullptr);
    EXPECT_EQ(LiCallBackGet(0xC0001), nullptr);
    auto writer = reinterpret_cast<LtStandardPixelWriter>(LiCallBackGet(kRlStandardPixelWriterSlot));
    ASSERT_NE(writer, nullptr);
    struct Case
    {
        double c;
        unsigned char byte;
    } cases[] = {{-0.5, 0},  {0.0, 0},  {1.0, 255},     {7.0, 255},
                 {0.5, 128}, {0.2, 51}, {1.0 / 510, 1}, {NAN, 0}};
    for (const Case &c : cases) {
        unsigned char out[4] = {9, 9, 9, 9};
        const double colour[3] = {c.c, c.c, c.c};
        EXPECT_EQ(writer(out, colour), out + 3);
        EXPECT_EQ(out[0], c.byte) << c.c;
        EXPECT_EQ(out[3], 9);
    }
    // The ready-made memory decisions go into the decision slot.
    ASSERT_EQ(LiCallBackSet(0xC0013, reinterpret_cast<LtFunc>(LiRenderMemoryExhaustedContinue)), 0u);
    EXPECT_EQ(LiCallBackGet(0xC0013), reinterpret_cast<LtFunc>(LiRenderMemoryExhaustedContinue));
    EXPECT_EQ(RlScanLineStateGet().frame.memoryDecision, LiRenderMemoryExhaustedContinue);
}

TEST_F(StandardRendererTest, EmptySceneIsBackgroundInEveryPixelWithProgressAroundThePass)
{
    ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordProgress)), 0u);
    ProgressCodes().clear();
    EXPECT_EQ(LiExecute(kRlStandardFlat), 0u);
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x)
            EXPECT_EQ(Pixel(x, y)[0] | Pixel(x, y)[1] | Pixel(x, y)[2], 0) << x << " " << y;
    ASSERT_GE(ProgressCodes().size(), 2u);
    EXPECT_EQ(ProgressCodes().front(), 0xC0103u);
    EXPECT_EQ(ProgressCodes().back(), 0xC0109u);
    EXPECT_EQ(ProgressCodes().size(), size_t{H} + 3);
    EXPECT_EQ(LiExecute(0xC0004), 0x20000012u);
}

TEST_F(StandardRendererTest, OpacityFormatWritesOneWhereCoveredAndZeroElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(UseImage(W, H, 32));
    ASSERT_EQ(Format(kRlFormatRGBAClamped), 0u);
    // A square from pixel (5.6, 3.6) to (10.4, 8.4): the centres of
    // columns 6 to 9 and rows 4 to 7 lie inside.
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({{5.6, 3.6}, {5.6, 8.4}, {10.4, 8.4}, {10.4, 3.6}})}));
    for (LtNat32 pass : {kRlStandardFlat, kRlStandardGouraud, kRlStandardPhong}) {
        std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
        EXPECT_EQ(LiExecute(pass), 0u);
        Pixels expected;
        for (int y = 4; y <= 7; ++y)
            for (int x = 6; x <= 9; ++x)
                expected.insert({x, y});
        EXPECT_EQ(Opaque(), expected) << std::hex << pass;
    }
}

TEST_F(StandardRendererTest, ConcaveOutlineFillsByTheEvenOddRule)
{
    ASSERT_NO_FATAL_FAILURE(UseImage(W, H, 32));
    ASSERT_EQ(Format(kRlFormatRGBAClamped), 0u);
    // A U open at the top: its notch from columns 6 to 10 down to row 7.
    const std::vector<std::pair<double, double>> u = {{3, 2},  {3, 10}, {13, 10}, {13, 2},
                                                      {10, 2}, {10, 7}, {6, 7},   {6, 2}};
    ASSERT_NO_FATAL_FAILURE(SetScene({Face(u)}));
    Pixels expected;
    for (int y = 2; y < 10; ++y)
        for (int x = 3; x < 13; ++x)
            if (!(x >= 6 && x < 10 && y < 7))
                expected.insert({x, y});
    EXPECT_EQ(LiExecute(kRlStandardFlat), 0u);
    EXPECT_EQ(Opaque(), expected);
    // One line per band: the U is sorted again for every band, waits on
    // line 0 of each band it began before, and looks the same.
    std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
    ASSERT_EQ(LiCallBackSet(0xC0012, reinterpret_cast<LtFunc>(AlwaysPressed)), 0u);
    EXPECT_EQ(LiExecute(kRlStandardFlat), 0u);
    EXPECT_EQ(Opaque(), expected);
    ASSERT_EQ(LiCallBackSet(0xC0012, nullptr), 0u);
}

TEST_F(StandardRendererTest, SubsampleTwoRendersTwiceTheSizeAndSendsMeans)
{
    ASSERT_NO_FATAL_FAILURE(UseImage(W, H, 32));
    ASSERT_EQ(Format(kRlFormatRGBAClamped), 0u);
    const LtData two = RlDataNat32(2);
    ASSERT_EQ(LiControlSet(kRlStandardSubsample, &two), 0u);
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({{5.6, 3.6}, {5.6, 8.4}, {10.4, 8.4}, {10.4, 3.6}})}));
    EXPECT_EQ(LiExecute(kRlStandardFlat), 0u);
    // At 32 x 24 the square covers the centres of columns 11 to 20 (11.2
    // to 20.8) and rows 7 to 16 (7.2 to 16.8); each output pixel holds the
    // mean of its four.
    auto covered = [](int x, int y) { return x >= 11 && x <= 20 && y >= 7 && y <= 16; };
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            int n = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    n += covered(2 * int(x) + dx, 2 * int(y) + dy);
            const int expected = int(std::lround(n / 4.0 * 255));
            EXPECT_NEAR(Pixel(x, y)[3], expected, 1) << x << " " << y;
        }
    // Under memory pressure every band but the last holds one block of
    // two rows, and the picture is the same.
    std::vector<unsigned char> whole(image_->data, image_->data + size_t{image_->stride} * H);
    std::memset(image_->data, 0xEE, whole.size());
    ASSERT_EQ(LiCallBackSet(0xC0012, reinterpret_cast<LtFunc>(AlwaysPressed)), 0u);
    EXPECT_EQ(LiExecute(kRlStandardFlat), 0u);
    EXPECT_EQ(std::vector<unsigned char>(image_->data, image_->data + whole.size()), whole);
    ASSERT_EQ(LiCallBackSet(0xC0012, nullptr), 0u);
    // The view is the caller's again.
    LtNat32 width = 0, height = 0;
    double aspect = 0;
    ASSERT_EQ(LiViewGetResolution(nullptr, &width, &height, &aspect), 0u);
    EXPECT_EQ(width, W);
    EXPECT_EQ(height, H);
}

namespace
{

void *(*g_allocate)(RlFreeList *) = nullptr;
void *FailPolygons(RlFreeList *list)
{
    RlStandardState *s = RlStandardStateGet();
    return s && list == s->polygonFreeList ? nullptr : g_allocate(list);
}

int g_decisions = 0;
int g_answer = 0;
int CountedDecision()
{
    ++g_decisions;
    return g_answer;
}

} // namespace

TEST_F(StandardRendererTest, PolygonsWithoutMemoryFollowTheMemoryDecision)
{
    // Three primitives of one triangle each (counter-clockwise seen from
    // the eye: back faces are culled), starting on rows 2, 5 and 8.
    ASSERT_NO_FATAL_FAILURE(SetScene({Face({{2, 2.2}, {2, 4}, {5, 4}}), Face({{2, 5.2}, {2, 7}, {5, 7}}),
                                      Face({{2, 8.2}, {2, 10}, {5, 10}})}));
    g_allocate = reinterpret_cast<void *(*)(RlFreeList *)>(LiCallBackGet(0x10004));
    ASSERT_NE(g_allocate, nullptr);
    ASSERT_EQ(LiCallBackSet(0x10004, reinterpret_cast<LtFunc>(FailPolygons)), 0u);
    ASSERT_EQ(LiCallBackSet(0xC0013, reinterpret_cast<LtFunc>(CountedDecision)), 0u);
    struct Case
    {
        int answer;
        int asked;
        size_t rows;
        size_t continued, stopped;
    } cases[] = {
        // Continue: asked once for the whole render, every line drawn.
        {1, 1, H, 1, 0},
        // Release and continue: asked at each of the three failures.
        {2, 3, H, 3, 0},
        // Stop: asked for the element and again at the end of its
        // primitive; the band ends on the line before row 2.
        {0, 2, 1, 0, 1},
    };
    for (const Case &c : cases) {
        std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
        g_decisions = 0;
        g_answer = c.answer;
        Recorded().clear();
        EXPECT_EQ(LiExecute(kRlStandardFlat), 0x20000006u) << c.answer;
        EXPECT_EQ(g_decisions, c.asked) << c.answer;
        size_t rows = 0;
        for (LtNat32 y = 0; y < H; ++y)
            rows += Pixel(0, y)[0] == 0 && Pixel(0, y)[1] == 0 && Pixel(0, y)[2] == 0;
        EXPECT_EQ(rows, c.rows) << c.answer;
        EXPECT_EQ(RecordedWith(1415).size(), c.continued) << c.answer;
        EXPECT_EQ(RecordedWith(1416).size(), c.stopped) << c.answer;
    }
    ASSERT_EQ(LiCallBackSet(0x10004, reinterpret_cast<LtFunc>(g_allocate)), 0u);
}

namespace
{

constexpr int kOracleWidth = 128, kOracleHeight = 96;

// Draws the triangles (pixel coordinates, y down) in white on black with
// the fixed-function pipeline.
void DrawTriangles(const std::vector<std::array<double, 6>> &triangles)
{
    glViewport(0, 0, kOracleWidth, kOracleHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kOracleWidth, kOracleHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    for (const auto &t : triangles)
        for (int v = 0; v < 3; ++v)
            glVertex2d(t[2 * v], t[2 * v + 1]);
    glEnd();
    glFinish();
}

} // namespace

TEST_F(StandardRendererTest, CoverageAgreesWithOpenGLRasterisation)
{
    // Random triangles drawn by the flat pass and by llvmpipe in pixel
    // coordinates: both cover the pixels whose centres lie inside; only a
    // centre exactly on an edge may fall differently. OpenGL draws in a
    // child process, so that its driver's threads and blocks stay there.
    ASSERT_EQ(LiViewSetResolution(nullptr, kOracleWidth, kOracleHeight, 1.0), 0u);
    ASSERT_NO_FATAL_FAILURE(UseImage(kOracleWidth, kOracleHeight, 32));
    ASSERT_EQ(Format(kRlFormatRGBAClamped), 0u);
    std::mt19937 random(107);
    // Small triangles about random centres, some across the image's sides.
    std::uniform_real_distribution<double> cx(-5, kOracleWidth + 5), cy(-5, kOracleHeight + 5), d(-12, 12);
    const double scale = 20.0 / kOracleHeight;
    std::vector<std::vector<std::array<double, 3>>> faces;
    std::vector<std::array<double, 6>> triangles;
    for (int k = 0; k < 60; ++k) {
        const double x0 = cx(random), y0 = cy(random);
        std::array<double, 6> t = {x0 + d(random), y0 + d(random), x0 + d(random),
                                   y0 + d(random), x0 + d(random), y0 + d(random)};
        // Counter-clockwise seen from the eye (y up in the world).
        const double area = (t[2] - t[0]) * (t[5] - t[1]) - (t[4] - t[0]) * (t[3] - t[1]);
        if (area > 0) {
            std::swap(t[2], t[4]);
            std::swap(t[3], t[5]);
        }
        triangles.push_back(t);
        std::vector<std::array<double, 3>> face;
        for (int v = 0; v < 3; ++v)
            face.push_back(
                {(t[2 * v] - kOracleWidth / 2.0) * scale, (kOracleHeight / 2.0 - t[2 * v + 1]) * scale, 0});
        faces.push_back(face);
    }
    ASSERT_NO_FATAL_FAILURE(SetScene(faces));
    ASSERT_EQ(LiExecute(kRlStandardFlat), 0u);

    std::string reason;
    std::vector<uint8_t> pixels(size_t{kOracleWidth} * kOracleHeight * 4);
    const int drawn = TkTestRunInChild(
        [&](int fd) {
            GlTestContext gl;
            std::string why;
            const int ok = gl.Create(kOracleWidth, kOracleHeight, &why) ? 1 : 0;
            TkTestWriteAll(fd, &ok, sizeof ok);
            if (!ok)
                return;
            DrawTriangles(triangles);
            const std::vector<uint8_t> read = gl.ReadPixels();
            TkTestWriteAll(fd, read.data(), read.size());
        },
        [&](int fd) {
            int ok = 0;
            if (!TkTestReadAll(fd, &ok, sizeof ok) || !ok) {
                reason = "no surfaceless EGL context with desktop OpenGL";
                return 0;
            }
            return TkTestReadAll(fd, pixels.data(), pixels.size());
        },
        &reason);
    if (!drawn)
        GTEST_SKIP() << reason;
    int differ = 0, covered = 0;
    for (int y = 0; y < kOracleHeight; ++y)
        for (int x = 0; x < kOracleWidth; ++x) {
            const bool ours = Pixel(x, y)[3] == 255;
            const bool theirs = pixels[4 * ((kOracleHeight - 1 - y) * kOracleWidth + x)] > 127;
            covered += theirs;
            differ += ours != theirs;
        }
    // Edge pixels are a good part of what the small triangles cover; a
    // vertex rounded to 1/256 pixel may move a centre across an edge.
    EXPECT_GT(covered, kOracleWidth * kOracleHeight / 10);
    EXPECT_LE(differ, kOracleWidth * kOracleHeight / 200) << differ << " of " << kOracleWidth * kOracleHeight;
}
