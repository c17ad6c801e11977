// "execute" renders into the output buffer at the view's resolution through
// a recording renderer module, puts the current buffer back on every path,
// and cannot run the list it belongs to again.
#include "liview.h"
#include "PostprocessFixture.h"

namespace
{

// The module number 250 is 0xFA, and both codes carry it above their low sixteen bits: 0xFA0001 >>
// 16 is 250.
constexpr LtNat32 kRecorderModule = 250, kRecorderRender = 0xFA0001, kRecorderRunsList = 0xFA0002;

// What the last call of RecorderExecute saw. Width and height stay 0 when there is no current
// buffer, so a test that expects real sizes then fails.
struct Rendered
{
    int runs = 0;
    LtScreenBuffer current = nullptr;
    LtNat32 width = 0, height = 0;
    LtStatus nested = 0;
};
Rendered g_rendered;

// Records first and looks at the code last, so a call with an unknown code still counts as a run.
LtStatus RecorderExecute(LtNat32 code)
{
    ++g_rendered.runs;
    g_rendered.current = LiScreenBufferGet();
    LtData v{};
    if (g_rendered.current &&
        LiScreenBufferGetControl(g_rendered.current, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v) == 0)
        g_rendered.width = v.value.n32;
    if (g_rendered.current &&
        LiScreenBufferGetControl(g_rendered.current, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v) == 0)
        g_rendered.height = v.value.n32;
    // The nested status is both kept and returned, so a refused inner run also becomes the result
    // of the outer one.
    if (code == kRecorderRunsList)
        return g_rendered.nested = LiExecute(0x440001);
    // Any other code that reaches this module, such as 0xFA0009, is answered with the refusal
    // status.
    return code == kRecorderRender ? 0 : 0x20000012;
}

LtStatus RecorderInitialise()
{
    return 0;
}

LtStatus RecorderEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRecorderModule},
        .initialise = RecorderInitialise,
        .name = "test renderer",
        .execute = RecorderExecute,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class PostprocessExecuteTest : public PostprocessTest
{
protected:
    void InstallMore() override
    {
        PostprocessTest::InstallMore();
        ASSERT_EQ(LiInstallModule(RecorderEntry), 0u);
    }
    void SetUp() override
    {
        // The record is global and outlives a test, so it is cleared before each one and the run
        // counts start from 0.
        g_rendered = Rendered{};
        PostprocessTest::SetUp();
        view_ = LiViewCreate();
        ASSERT_NE(view_, nullptr);
        ASSERT_EQ(LiViewSetResolution(view_, 800, 600, 1.0), 0u);
        ASSERT_EQ(LiViewSet(view_), 0u);
    }
    void TearDown() override
    {
        // The view is taken out of use before it is destroyed, so the current view never points at
        // a dead one.
        LiViewSet(nullptr);
        LiViewDestroy(view_);
        PostprocessTest::TearDown();
    }
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns one. On failure the caller gets the zeroed value.
    static LtData Uniform(LtShader s, LtNat32 n)
    {
        LtData v{};
        EXPECT_EQ(RlShaderUniformGetValue(s, n, &v), 0u);
        return v;
    }
    LtView view_ = nullptr;
};

} // namespace

TEST_F(PostprocessExecuteTest, TheMethodRendersIntoTheOutputAtTheViewsResolution)
{
    LtScreenBuffer b = Buffer(4, 3, [](LtNat32, LtNat32) { return std::array<double, 3>{0.5, 0.5, 0.5}; });
    LtShader s = Post("execute");
    ASSERT_NE(s, nullptr);
    // The value a new shader holds before the test overrides it.
    EXPECT_EQ(Get(s, "method").value.n32, 0x890001u);
    ASSERT_EQ(Set(s, "method", RlDataNat32(kRecorderRender, LtTypeEnum)), 0u);
    ASSERT_EQ(RunList(b, {s}), 0u);
    EXPECT_EQ(g_rendered.runs, 1);
    EXPECT_NE(g_rendered.current, nullptr);
    EXPECT_NE(g_rendered.current, b);
    // The input buffer is 4 x 3, so 800 x 600 can only have come from the view.
    EXPECT_EQ(g_rendered.width, 800u);
    EXPECT_EQ(g_rendered.height, 600u);
    EXPECT_EQ(Uniform(s, 0).value.n32, 800u);
    EXPECT_EQ(Uniform(s, 1).value.n32, 600u);
    EXPECT_EQ(LiScreenBufferGet(), b);
}

TEST_F(PostprocessExecuteTest, AnUnknownMethodFailsAndTheCurrentBufferIsPutBack)
{
    LtScreenBuffer b = Buffer(4, 3, [](LtNat32, LtNat32) { return std::array<double, 3>{0.5, 0.5, 0.5}; });
    LtShader s = Post("execute");
    ASSERT_EQ(Set(s, "method", RlDataNat32(0xFA0009, LtTypeEnum)), 0u);
    // The mask asks that all bits of 0x20000012 are set and lets other bits be set beside them.
    EXPECT_EQ(RunList(b, {s}) & 0x20000012u, 0x20000012u);
    EXPECT_EQ(LiScreenBufferGet(), b);
}

TEST_F(PostprocessExecuteTest, AMethodThatRunsTheSameListAgainIsRefused)
{
    LtScreenBuffer b = Buffer(4, 3, [](LtNat32, LtNat32) { return std::array<double, 3>{0.5, 0.5, 0.5}; });
    LtShader s = Post("execute");
    ASSERT_EQ(Set(s, "method", RlDataNat32(kRecorderRunsList, LtTypeEnum)), 0u);
    EXPECT_EQ(RunList(b, {s}) & 0x20000012u, 0x20000012u);
    // One run means that the inner LiExecute was turned away before it could reach the recorder a
    // second time.
    EXPECT_EQ(g_rendered.runs, 1);
    EXPECT_EQ(g_rendered.nested, 0x20000012u);
    EXPECT_EQ(LiScreenBufferGet(), b);
}
