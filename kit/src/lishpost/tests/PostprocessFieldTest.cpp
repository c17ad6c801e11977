// The Render & Postprocess and Field passes. A small module of the test is
// the render pass: it records the buffer and view each render sees and
// fills the buffer with its call number and the row. Half-resolution
// fields of even and odd frames, ready buffers filtered with the built-in
// field kernel against ImageMagick, mismatched sources, a failed render,
// and the controls, buffer, view and view copies left as they were.
#include "PostprocessFixture.h"
#include "TkTestRunProgram.h"
#include "liview.h"

#include <cmath>
#include <filesystem>
#include <fstream>

// The views the view module made and has not destroyed, counted through
// wraps of its create, copy and destroy calls (the program links them with
// --wrap), so a pass that loses a view copy shows.
namespace
{
// Goes up for each view that create or copy really returned and down for each destroy that
// succeeded. Tests compare it before and after a pass, so only the difference matters.
int g_liveViews = 0;
}

extern "C" {
// With --wrap the linker sends outside calls of LiViewCreate to __wrap_LiViewCreate and resolves
// __real_LiViewCreate to the true function. It matches plain symbol names, so these declarations
// need C linkage; C++ name mangling would break the match.
LtView __real_LiViewCreate(void);
LtView __wrap_LiViewCreate(void);
LtView __real_LiViewCopy(LtView view);
LtView __wrap_LiViewCopy(LtView view);
LtStatus __real_LiViewDestroy(LtView view);
LtStatus __wrap_LiViewDestroy(LtView view);
}

LtView __wrap_LiViewCreate(void)
{
    LtView view = __real_LiViewCreate();
    if (view)
        ++g_liveViews;
    return view;
}

LtView __wrap_LiViewCopy(LtView view)
{
    LtView copy = __real_LiViewCopy(view);
    // A failed copy returns null and is not counted, since nothing will be destroyed for it.
    if (copy)
        ++g_liveViews;
    return copy;
}

LtStatus __wrap_LiViewDestroy(LtView view)
{
    const LtStatus status = __real_LiViewDestroy(view);
    // Counted down only after the real call reports success. A null view or a refused destroy
    // leaves the count alone, so a view that was not really freed still shows as live.
    if (view && status == 0)
        --g_liveViews;
    return status;
}

namespace
{

constexpr LtStatus kRefused = 0x20000012;
// Both codes carry the module number 0xF3 of RenderEntry above their low sixteen bits.
constexpr LtNat32 kTestRender = 0xF30001, kFailingRender = 0xF30002;

// One entry for each render call: the size of the buffer current at that moment beside the
// resolution, aspect and sub-image of the current view, so a test can check that the two agree.
struct RenderSeen
{
    LtNat32 bufferWidth, bufferHeight, viewWidth, viewHeight;
    double aspect;
    // First and last column, then first and last row, both ends included. The last row of a
    // 240-row field is therefore 239.
    LtNat32 viewSub[4];
};
std::vector<RenderSeen> g_renders;

LtStatus TestRender(LtNat32 code)
{
    LtScreenBuffer b = LiScreenBufferGet();
    // Without a current buffer nothing is recorded, so g_renders counts only renders that had
    // somewhere to draw.
    if (!b)
        return kRefused;
    RenderSeen seen{};
    LtData v{};
    LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v);
    seen.bufferWidth = v.value.n32;
    LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v);
    seen.bufferHeight = v.value.n32;
    LiViewGetResolution(LiViewGet(), &seen.viewWidth, &seen.viewHeight, &seen.aspect);
    LiViewGetSubImage(LiViewGet(), seen.viewSub);
    // Recorded before the failure below is decided, so a failing render is counted too.
    g_renders.push_back(seen);
    // The failing code works on its first call and refuses on the second, which stops the pass
    // between its two fields.
    if (code == kFailingRender && g_renders.size() == 2)
        return kRefused;
    // The call number starts at 1, so the first field is filled with 0.25 and the second with 0.5.
    const double call = double(g_renders.size());
    std::vector<double> line(3 * size_t{seen.bufferWidth});
    for (LtNat32 y = 0; y < seen.bufferHeight; ++y) {
        for (LtNat32 x = 0; x < seen.bufferWidth; ++x) {
            // Red tells which render made the pixel, green its row within the field and blue its
            // column. After weaving, frame row 6 should show 0.25 and 0.003, which is row 3 of the
            // first field.
            line[3 * x] = call / 4;
            line[3 * x + 1] = y / 1000.0;
            line[3 * x + 2] = x / 100.0;
        }
        if (LtStatus s = LiScreenBufferSetScanRGBFloat(b, y, line.data()))
            return s;
    }
    return 0;
}

LtStatus RenderInitialise()
{
    return 0;
}

LtStatus RenderEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 0xF3},
        .initialise = RenderInitialise,
        .name = "test field render",
        .execute = TestRender,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// A failed ASSERT here leaves only this helper and the calling test goes on, so the control's code
// is printed in hexadecimal to show which one was refused.
void PassControl(LtNat32 code, LtData value)
{
    ASSERT_EQ(LiControlSet(code, &value), 0u) << std::hex << code;
}

class PostprocessFieldTest : public PostprocessTest
{
protected:
    void InstallMore() override
    {
        PostprocessTest::InstallMore();
        ASSERT_EQ(LiInstallModule(RenderEntry), 0u);
    }
    void SetUp() override
    {
        PostprocessTest::SetUp();
        // The list is global, and TestRender derives its call number from its length, so it has to
        // be empty when a test starts.
        g_renders.clear();
        views_ = g_liveViews;
    }
    void TearDown() override
    {
        // The current view and buffer are let go first, because the loops below may destroy the
        // very objects they point to. The fixture's own teardown comes last.
        LiViewSet(nullptr);
        LiScreenBufferSet(nullptr);
        for (LtView v : madeViews)
            LiViewDestroy(v);
        for (LtScreenBuffer b : extra)
            LiScreenBufferDestroy(b);
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
        PostprocessTest::TearDown();
    }
    // The view belongs to the fixture and is destroyed in TearDown. Its aspect is 1.0, which makes
    // the halved aspect of a field easy to recognise.
    LtView View(LtNat32 w, LtNat32 h)
    {
        LtView v = LiViewCreate();
        EXPECT_EQ(LiViewSetResolution(v, w, h, 1.0), 0u);
        madeViews.push_back(v);
        return v;
    }
    // Makes a buffer with colour storage but no pattern. The caller's list takes ownership and
    // must destroy it. The resolution is set before the storage is allocated, as the storage
    // depends on it.
    static LtScreenBuffer Empty(LtNat32 w, LtNat32 h, std::vector<LtScreenBuffer> &keep)
    {
        LtScreenBuffer b = LiScreenBufferCreate();
        LtNat32 size[2] = {w, h};
        LtData pair{};
        pair.type = kRlSbNat32Ptr;
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
        EXPECT_EQ(LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR), 0u);
        keep.push_back(b);
        return b;
    }
    static LtNat32 Height(LtScreenBuffer b)
    {
        LtData v{};
        EXPECT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v), 0u);
        return v.value.n32;
    }
    const std::string &Folder()
    {
        // Made on first use, so tests that never call ImageMagick create no folder. TearDown tells
        // the two cases apart by the empty name.
        if (folder_.empty()) {
            folder_ = (std::filesystem::temp_directory_path() / "pp-field-XXXXXX").string();
            // mkdtemp overwrites the six X characters in place, so folder_ holds the real name
            // afterwards.
            EXPECT_NE(mkdtemp(folder_.data()), nullptr);
        }
        return folder_;
    }
    // ImageMagick's normalised convolution of 8-bit levels, as levels 0..1.
    std::vector<double> Convolve(const std::vector<int> &levels, LtNat32 w, LtNat32 h, const char *kernel)
    {
        const std::string in = Folder() + "/in.ppm", out = Folder() + "/out.ppm";
        {
            // The inner block closes the stream, which flushes the file before convert reads it.
            std::ofstream f(in);
            f << "P3\n" << w << " " << h << "\n255\n";
            for (int v : levels)
                f << v << "\n";
        }
        std::string printed;
        // The scale setting "!" divides the kernel by the sum of its weights. Without compression
        // the PPM is written as plain text, which the stream reads below rely on.
        EXPECT_EQ(TkTestRunProgram({"convert", in, "-define", "convolve:scale=!", "-morphology", "Convolve",
                                    kernel, "-depth", "8", "-compress", "none", out},
                                   &printed),
                  0);
        std::ifstream f(out);
        std::string magic;
        int fw = 0, fh = 0, max = 0;
        // The largest level comes from the file's own header, and dividing by it brings the levels
        // to 0 to 1.
        f >> magic >> fw >> fh >> max;
        std::vector<double> px(levels.size());
        for (double &v : px) {
            int level = 0;
            f >> level;
            v = level / double(max);
        }
        return px;
    }
    std::vector<LtView> madeViews;
    std::vector<LtScreenBuffer> extra;
    int views_ = 0;
    std::string folder_;
};

} // namespace

TEST_F(PostprocessFieldTest, HalfResolutionFieldsRenderHalfTheRowsAndWeaveTheFrame)
{
    struct Case
    {
        LtNat32 rows, fieldRows, outputRows;
    };
    // An odd height is rounded up: 481 rows give two fields of (481 + 1) / 2 = 241 rows, and
    // weaving them gives 482, one more than the view has.
    for (const Case c : {Case{480, 240, 480}, Case{481, 241, 482}}) {
        // Emptied in each round as well, since both the count of two and the fill values depend on
        // the list's length.
        g_renders.clear();
        LtView first = View(8, c.rows), second = View(8, c.rows);
        // A third view is current during the pass, so putting back one of the two field views by
        // mistake would be noticed.
        LtView before = View(8, c.rows);
        LiViewSet(before);
        PassControl(0x440004, RlDataPointer(first));
        PassControl(0x440005, RlDataPointer(second));
        PassControl(0x440002, RlDataNat32(kTestRender, LtTypeEnum));
        PassControl(0x44000C, RlDataNat32(0x440005, LtTypeEnum));
        // A pointer with all bits set turns the field filter off, so the rendered values arrive in
        // the frame unchanged and can be compared exactly.
        LtData off = RlDataPointer(reinterpret_cast<void *>(~uintptr_t{0}));
        PassControl(0x440009, off);
        // Starts at only 4 rows, so the height checked later shows that the pass resized it.
        LtScreenBuffer frame = Empty(8, 4, extra);
        ASSERT_EQ(LiScreenBufferSet(frame), 0u);
        // Taken after the test has made its own views, so any difference later is a view the pass
        // left behind.
        const int views = g_liveViews;
        ASSERT_EQ(LiExecute(0x440005), 0u) << c.rows;
        ASSERT_EQ(g_renders.size(), 2u);
        for (const RenderSeen &r : g_renders) {
            EXPECT_EQ(r.bufferHeight, c.fieldRows);
            EXPECT_EQ(r.viewHeight, c.fieldRows);
            // The view's aspect of 1.0 is halved together with its rows.
            EXPECT_DOUBLE_EQ(r.aspect, 0.5);
            EXPECT_EQ(r.viewSub[3], (c.rows - 1) / 2);
        }
        EXPECT_EQ(Height(frame), c.outputRows);
        // Even rows from the first field, odd rows from the second.
        const auto px = Pixels(frame);
        // The last row is odd in both cases, 479 or 481, so it must come from the second field,
        // from its row 239 or 240.
        for (LtNat32 row : {0u, 1u, 6u, c.outputRows - 1}) {
            const size_t i = (size_t{row} * 8 + 3) * 3;
            EXPECT_DOUBLE_EQ(px[i], row % 2 == 0 ? 0.25 : 0.5) << row;
            EXPECT_DOUBLE_EQ(px[i + 1], (row / 2) / 1000.0) << row;
        }
        // The pass left the view, the buffer and its controls, and freed
        // the view copies it rendered through.
        EXPECT_EQ(LiViewGet(), before);
        EXPECT_EQ(LiScreenBufferGet(), frame);
        EXPECT_EQ(g_liveViews, views);
        LtData mode{};
        ASSERT_EQ(LiControlGet(0x44000C, &mode), 0u);
        EXPECT_EQ(mode.value.n32, 0x440005u);
        LiScreenBufferSet(nullptr);
    }
}

TEST_F(PostprocessFieldTest, TheBuiltInFieldFilterEqualsImageMagicksConvolution)
{
    constexpr LtNat32 kW = 11, kH = 7;
    // The field number shifts each level by 101, so the two fields hold different images and
    // swapping them would show. The levels are whole numbers from 0 to 255, which a PPM file
    // stores without loss.
    auto level = [](int field, LtNat32 x, LtNat32 y, int c) {
        return int((x * 41 + y * 67 + c * 29 + field * 101 + (x * y) % 5 * 31) % 256);
    };
    LtScreenBuffer fields[2];
    std::vector<int> levels[2];
    for (int f = 0; f < 2; ++f) {
        fields[f] = Buffer(kW, kH, [&](LtNat32 x, LtNat32 y) {
            return std::array<double, 3>{level(f, x, y, 0) / 255.0, level(f, x, y, 1) / 255.0,
                                         level(f, x, y, 2) / 255.0};
        });
        for (LtNat32 y = 0; y < kH; ++y)
            for (LtNat32 x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c)
                    levels[f].push_back(level(f, x, y, c));
    }
    // Ready buffers take the place of the views, so the pass has nothing to render. Control
    // 0x440009 is left alone here, which leaves the built-in kernel in use.
    PassControl(0x440006, RlDataPointer(fields[0]));
    PassControl(0x440007, RlDataPointer(fields[1]));
    PassControl(0x44000C, RlDataNat32(0x440005, LtTypeEnum));
    LtScreenBuffer frame = Empty(kW, 2 * kH, extra);
    ASSERT_EQ(LiScreenBufferSet(frame), 0u);
    ASSERT_EQ(LiExecute(0x440005), 0u);
    EXPECT_TRUE(g_renders.empty());
    ASSERT_EQ(Height(frame), 2 * kH);
    const auto px = Pixels(frame);
    for (int f = 0; f < 2; ++f) {
        // The weights add up to 92, by which the scale setting divides them. The kernel is
        // symmetric, so it makes no difference that a convolution mirrors it and a correlation
        // does not.
        const auto theirs = Convolve(levels[f], kW, kH, "3x3: 1,9.5,1 13,43,13 1,9.5,1");
        // Only inner pixels are compared, because at the edge the result depends on what stands in
        // for the missing neighbours.
        for (LtNat32 y = 1; y + 1 < kH; ++y)
            for (LtNat32 x = 1; x + 1 < kW; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Row y of field f lands on frame row 2y + f, so row 1 of the second field is
                    // frame row 3. Its neighbours come from the same field, which means filtering
                    // happens before weaving.
                    const double ours = px[((size_t{2 * y + f}) * kW + x) * 3 + c];
                    // ImageMagick rounds its result to 8 bits, so one level of difference is
                    // allowed.
                    ASSERT_NEAR(ours, theirs[(size_t{y} * kW + x) * 3 + c], 1.0 / 255 + 1e-9)
                        << f << ": " << x << "," << y;
                }
    }
}

TEST_F(PostprocessFieldTest, MinusOneSkipsTheFilter)
{
    constexpr LtNat32 kW = 5, kH = 4;
    auto pattern = [](LtNat32 x, LtNat32 y) {
        return std::array<double, 3>{x * 0.1, y * 0.2, (x ^ y) * 0.05};
    };
    // Both sources hold the same pattern, so an unfiltered frame equals it whichever buffer
    // supplies a row.
    LtScreenBuffer a = Buffer(kW, kH, pattern), b = Buffer(kW, kH, pattern);
    const auto field = Pixels(a);
    PassControl(0x440006, RlDataPointer(a));
    PassControl(0x440007, RlDataPointer(b));
    PassControl(0x440009, RlDataPointer(reinterpret_cast<void *>(~uintptr_t{0})));
    LtScreenBuffer frame = Empty(kW, kH, extra);
    ASSERT_EQ(LiScreenBufferSet(frame), 0u);
    ASSERT_EQ(LiExecute(0x440005), 0u);
    EXPECT_EQ(Pixels(frame), field);
    // The source buffer must come out unchanged too, not only the frame.
    EXPECT_EQ(Pixels(a), field);
}

TEST_F(PostprocessFieldTest, MismatchedOrMissingSourcesRenderNothing)
{
    std::vector<LtScreenBuffer> keep;
    // No buffers: the width lookup's own status.
    LtData none{};
    // The expected status is asked from the library and not written down here, and the next check
    // makes sure that it is a failure at all.
    const LtStatus lookup = LiScreenBufferGetControl(nullptr, LI_CONTROL_SCREEN_BUFFER_WIDTH, &none);
    ASSERT_NE(lookup, 0u);
    EXPECT_EQ(LiExecute(0x440005), lookup);
    PassControl(0x440006, RlDataPointer(Empty(640, 480, keep)));
    // A single row of difference is enough for the refusal.
    PassControl(0x440007, RlDataPointer(Empty(640, 479, keep)));
    EXPECT_EQ(LiExecute(0x440005), kRefused);
    // Views of different sub-images.
    LtView first = View(8, 6), second = View(8, 6);
    // Columns 0 to 7 and rows 1 to 5, so this view lacks the top row that the other one has.
    const LtNat32 part[4] = {0, 7, 1, 5};
    ASSERT_EQ(LiViewSetSubImage(second, part), 0u);
    PassControl(0x440004, RlDataPointer(first));
    PassControl(0x440005, RlDataPointer(second));
    PassControl(0x440002, RlDataNat32(kTestRender, LtTypeEnum));
    EXPECT_EQ(LiExecute(0x440005), kRefused);
    EXPECT_TRUE(g_renders.empty());
    for (LtScreenBuffer b : keep)
        LiScreenBufferDestroy(b);
}

TEST_F(PostprocessFieldTest, AFailedRenderStopsThePassAndRestoresEverything)
{
    LtView first = View(8, 6), second = View(8, 6), before = View(8, 6);
    LiViewSet(before);
    PassControl(0x440004, RlDataPointer(first));
    PassControl(0x440005, RlDataPointer(second));
    PassControl(0x440002, RlDataNat32(kFailingRender, LtTypeEnum));
    PassControl(0x44000C, RlDataNat32(0x440005, LtTypeEnum));
    LtScreenBuffer frame = Empty(8, 6, extra);
    ASSERT_EQ(LiScreenBufferSet(frame), 0u);
    const int views = g_liveViews;
    // The status of the second render comes through as the status of the whole pass.
    EXPECT_EQ(LiExecute(0x440005), kRefused);
    EXPECT_EQ(g_renders.size(), 2u);
    EXPECT_EQ(LiViewGet(), before);
    EXPECT_EQ(LiScreenBufferGet(), frame);
    // The view copies have to be freed on the failing path as well.
    EXPECT_EQ(g_liveViews, views);
    LtData pass{};
    ASSERT_EQ(LiControlGet(0x440002, &pass), 0u);
    // The render pass control still names the failing render, so the pass has not left it changed.
    EXPECT_EQ(pass.value.n32, kFailingRender);
    LiScreenBufferSet(nullptr);
}

TEST_F(PostprocessFieldTest, RenderAndPostprocessWithoutARenderPassOnlyPostProcesses)
{
    LtView view = View(4, 3);
    LiViewSet(view);
    LtScreenBuffer b = Buffer(4, 3, [](LtNat32 x, LtNat32 y) {
        return std::array<double, 3>{0.2 * x, 0.3 * y, 0.5};
    });
    LtShader scale = Post("linear scale");
    // Bounds of 0 and 2 halve each value, so the post-process leaves a visible mark on the pixels.
    ASSERT_EQ(Set(scale, "min intensity", RlDataReal(0.0, LtTypeFloat)), 0u);
    ASSERT_EQ(Set(scale, "max intensity", RlDataReal(2.0, LtTypeFloat)), 0u);
    ASSERT_EQ(LiPostprocessListSet(Ring({scale})), 0u);
    PassControl(0x440003, RlDataNat32(0x440002, LtTypeEnum));
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    ASSERT_EQ(LiExecute(0x440004), 0u);
    // No render pass has been set so far, so the buffer keeps its pattern as the input of the
    // shader.
    EXPECT_TRUE(g_renders.empty());
    const auto px = Pixels(b);
    // Column 3 of row 2 held 0.2 * 3 = 0.6 in red and 0.3 * 2 = 0.6 in green, and each is halved
    // to 0.3.
    EXPECT_DOUBLE_EQ(px[(size_t{2} * 4 + 3) * 3], 0.3);
    EXPECT_DOUBLE_EQ(px[(size_t{2} * 4 + 3) * 3 + 1], 0.3);
    // With a render pass the view is rendered into the buffer first.
    PassControl(0x440002, RlDataNat32(kTestRender, LtTypeEnum));
    ASSERT_EQ(LiExecute(0x440004), 0u);
    ASSERT_EQ(g_renders.size(), 1u);
    // The first render writes 0.25 over the old pixels and the scale halves it to 0.125, which
    // fixes the order: render first, then post-process.
    EXPECT_DOUBLE_EQ(Pixels(b)[0], 0.125);
    // The list and the buffer are let go before the teardown destroys what they refer to.
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
}
