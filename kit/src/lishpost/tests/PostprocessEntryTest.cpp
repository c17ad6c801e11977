// The post-process module's entry, controls, callbacks and task names, the
// list's checks, and the runner's walk: entries by execute code, separate
// output buffers, the kernel size it starts with, a prepare failure that
// stops the list, interrupts and nested runs.
#include "PostprocessFixture.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <cstring>
#include <string>

namespace
{

// Asks the module's entry point directly, which must return 0 for the query. Several queries
// answer with a function in value.func, which the caller casts to the type that query promises.
LtData Answer(LtNat32 query)
{
    LtData out{};
    // A type no query is expected to give, so an answer that was left unwritten cannot pass for
    // LtTypeNull, should that be what zeroed memory looks like.
    out.type = 0xFFFF;
    EXPECT_EQ(LiEntryPostprocess(query, &out), 0u);
    return out;
}

// Fetches the module's own read function through query 2 and calls it, which goes past the
// library's LiControlGet and shows the module's raw status and type.
LtStatus ControlRead(LtNat32 code, LtData *out)
{
    LtData get = Answer(2);
    return reinterpret_cast<LtControlGetFunc>(get.value.func)(code, out);
}

// A whole-image test shader that records what the runner gave it.
struct Seen
{
    int prepares = 0;
    std::vector<LtNat32> entries;
    // The input and output buffer keys as the image entry saw them, and the kernel size as prepare
    // saw it, before any shader could have changed it.
    LtInt32 bi = 0, bo = 0, fwidth = 0, fheight = 0;
    // Set by a test before the run and handed back by SeenPrepare, to make a prepare fail on
    // purpose.
    LtStatus prepareStatus = 0;
    int interruptAfter = -1;
};
// Global because the shader's functions are plain function pointers with no place for a test
// object. SetUp puts it back for each test.
Seen g_seen;

LtStatus SeenPrepare(void *)
{
    ++g_seen.prepares;
    RlShaderGlobals *g = LiShaderGetGlobals();
    g_seen.fwidth = g->Fwidth;
    g_seen.fheight = g->Fheight;
    // The status goes through RlPostprocessSetStatus rather than being returned bare, as in the
    // image entry.
    return RlPostprocessSetStatus(g_seen.prepareStatus);
}

// One body for both image entries. The template argument is the number written to the record: 2
// for the one placed in evaluate, 3 for evaluateFull.
template <LtNat32 Entry>
LtStatus SeenEvaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    g_seen.entries.push_back(Entry);
    g_seen.bi = g->Bi;
    g_seen.bo = g->Bo;
    // Paints the output red so the copy back shows.
    LtScreenBuffer out = RlPostprocessBuffer(g->Bo);
    // Green and blue are 0 from the braces, so a grey pixel that turns to pure red must have come
    // from the output buffer.
    LtData red{};
    red.type = LtTypeColour;
    red.value.v[0] = 1;
    if (out)
        LiScreenBufferClear(out, LI_SCREEN_BUFFER_COLOUR, &red);
    return RlPostprocessSetStatus(0);
}

// Builds a shader that differs from its sibling in the name and in the fourth default flag alone.
// That flag decides whether the runner gives it the input buffer as output or a new one.
LtStatus SeenShader(const char *name, LtNat32 mode)
{
    const LtNat32 flags[8] = {0, 0, 4, mode, 0, 0, 0, 0};
    RlStDeclaration d{.shaderClass = kLiPostprocessClass, .name = name, .version = kRlVersion56};
    std::memcpy(d.defaultFlags, flags, sizeof flags);
    d.evaluate = SeenEvaluate<2>;
    d.evaluateFull = SeenEvaluate<3>;
    d.prepare = SeenPrepare;
    return RlStConstruct(d);
}

LtStatus InPlaceShader()
{
    return SeenShader("seen in place", 0x440013);
}
LtStatus SeparateShader()
{
    return SeenShader("seen separate", 0x440023);
}

// A negative g_interruptAt disarms the test function. Calls are not counted until a test sets it,
// so set-up work does not use up the allowance.
int g_interruptCalls = 0, g_interruptAt = -1;
int InterruptTest()
{
    // With g_interruptAt at 2 the first two calls answer 0 and the third and later ones 1.
    return g_interruptAt >= 0 && ++g_interruptCalls > g_interruptAt ? 1 : 0;
}

class PostprocessEntryTest : public PostprocessTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        auto runs = PostprocessTest::Runs();
        runs.push_back({"seen in place", InPlaceShader});
        runs.push_back({"seen separate", SeparateShader});
        return runs;
    }
    void SetUp() override
    {
        // The globals are reset before the base class sets up, so nothing that runs there can see
        // or add to the record of an earlier test.
        g_seen = Seen{};
        g_interruptCalls = 0;
        g_interruptAt = -1;
        PostprocessTest::SetUp();
    }
    // The default of 4 x 3 is what the kernel sizes 9 and 7 are computed from in the execute code
    // test. Being unequal, the sides also show a swap of width and height.
    LtScreenBuffer Grey(LtNat32 w = 4, LtNat32 h = 3)
    {
        return Buffer(w, h, [](LtNat32, LtNat32) { return std::array<double, 3>{0.5, 0.5, 0.5}; });
    }
};

} // namespace

TEST_F(PostprocessEntryTest, EntryAnswersItsQueries)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
    };
    const Case cases[] = {{3, LtTypeInt32, 8},
                          {4, LtTypeNat32, 68},
                          {7, LtTypeNull, 0},
                          {13, LtTypeNat32, 0x07048326},
                          {15, LtTypeNat32, 0x4164E378},
                          {16, LtTypeBoolean, 0},
                          {18, LtTypeNull, 0},
                          {19, LtTypeNull, 0}};
    for (const Case &c : cases) {
        const LtData a = Answer(c.query);
        EXPECT_EQ(a.type, c.type) << c.query;
        // An answer of type null carries no value worth comparing. The three strings are compared
        // after the loop, as their pointers say nothing.
        if (c.type != LtTypeNull) {
            EXPECT_EQ(a.value.n32, c.value) << c.query;
        }
    }
    EXPECT_STREQ(Answer(6).value.str, "lishpost");
    EXPECT_STREQ(Answer(14).value.str, "dud_");
    // Each doubled backslash is a single one in the answer; what looks like a line break is a
    // backslash followed by the letter n.
    EXPECT_STREQ(Answer(11).value.str, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60");
}

TEST_F(PostprocessEntryTest, ControlsHoldTheirDefaultsAndTypes)
{
    struct Case
    {
        LtNat32 code, type, value;
    };
    const Case cases[] = {{0x440002, LtTypeEnum, 0x440000}, {0x440003, LtTypeEnum, 0x440000},
                          {0x440008, LtTypeEnum, 0x440002}, {0x44000A, LtTypeBoolean, 1},
                          {0x44000B, LtTypeBitfield, 1},    {0x44000C, LtTypeEnum, 0x440003}};
    for (const Case &c : cases) {
        LtData v{};
        ASSERT_EQ(ControlRead(c.code, &v), 0u) << std::hex << c.code;
        EXPECT_EQ(v.type, c.type) << std::hex << c.code;
        EXPECT_EQ(v.value.n32, c.value) << std::hex << c.code;
    }
    LtData scale{};
    ASSERT_EQ(ControlRead(0x440001, &scale), 0u);
    EXPECT_EQ(scale.type, LtTypeFloat);
    // The scale is a real held in value.d, so it cannot go through the table, which compares the
    // 32-bit member.
    EXPECT_EQ(scale.value.d, 1000.0);
    LtData v{};
    EXPECT_EQ(ControlRead(0x44000D, &v), 0x20000012u);
    // A write goes through LiControlSet and reads back.
    LtData kinds = RlDataNat32(5, LtTypeBitfield);
    // The write goes in by the library's public call and is read back through the module's own
    // function, which shows that both reach the same storage.
    ASSERT_EQ(LiControlSet(0x44000B, &kinds), 0u);
    ASSERT_EQ(ControlRead(0x44000B, &v), 0u);
    EXPECT_EQ(v.value.n32, 5u);
}

TEST_F(PostprocessEntryTest, WithoutStateTheScaleControlAnswersNoState)
{
    // The entry still hands out its functions after termination, but the scale lives in the
    // module's state, so reading and writing it must answer 0x20000002 and not touch freed memory.
    ASSERT_EQ(LiSystemTerminate(), 0u);
    LtData get{}, v{};
    LiEntryPostprocess(2, &get);
    EXPECT_EQ(reinterpret_cast<LtControlGetFunc>(get.value.func)(0x440001, &v), 0x20000002u);
    LtData set{};
    LiEntryPostprocess(1, &set);
    LtData scale = RlDataReal(2.0, LtTypeFloat);
    EXPECT_EQ(reinterpret_cast<LtControlSetFunc>(set.value.func)(0x440001, &scale), 0x20000002u);
}

TEST_F(PostprocessEntryTest, CallbacksHandOutTheListFunctionsOnlyForReading)
{
    EXPECT_EQ(LiCallBackGet(0x440001), reinterpret_cast<LtFunc>(LiPostprocessListSet));
    EXPECT_EQ(LiCallBackGet(0x440002), reinterpret_cast<LtFunc>(LiPostprocessListGet));
    LtData handler = Answer(12);
    auto callBacks = reinterpret_cast<LtCallBackFunc>(handler.value.func);
    LtFunc slot = nullptr;
    // The first argument picks the direction, 0 for reading and 1 for setting. A code past the two
    // list functions cannot be read, and even a valid code cannot be replaced.
    EXPECT_EQ(callBacks(0, 0x440003, &slot), 0x20000012u);
    EXPECT_EQ(callBacks(1, 0x440001, &slot), 0x20000012u);
}

TEST_F(PostprocessEntryTest, TaskNamesAreThePassesAndNoneOutside)
{
    // Query 20 gives the function itself. The task number travels in the pointer argument, so the
    // cast below makes a number look like a pointer and nothing is dereferenced here.
    auto name = reinterpret_cast<const char *(*)(void *)>(Answer(20).value.func);
    const char *const expected[] = {nullptr,          "None",
                                    "Preview",        "Full",
                                    "Lights",         "Render & Postprocess",
                                    "Field",          "Feature Following",
                                    "Shader Execute", nullptr};
    // Tasks 0 and 9 are the first values outside the names on either end and must give null rather
    // than read past the table.
    for (uintptr_t task = 0; task <= 9; ++task) {
        const char *got = name(reinterpret_cast<void *>(task));
        if (expected[task]) {
            EXPECT_STREQ(got, expected[task]) << task;
        } else {
            EXPECT_EQ(got, nullptr) << task;
        }
    }
}

TEST_F(PostprocessEntryTest, AListWithAColourShaderOrAnEmptyNodeIsRefusedAndTheOldListKept)
{
    LtShaderReference *good = Ring({Post("none")});
    ASSERT_EQ(LiPostprocessListSet(good), 0u);
    LtShader plain = Made(0x50001, "plain");
    ASSERT_NE(plain, nullptr);
    Recorded().clear();
    // The colour shader stands second, after a valid node, so the check has to walk the whole ring
    // and not just its head.
    EXPECT_EQ(LiPostprocessListSet(Ring({Post("none"), plain})), 0x20000012u);
    auto named = RecordedWith(992);
    ASSERT_EQ(named.size(), 1u);
    ASSERT_FALSE(named[0].arguments.empty());
    EXPECT_STREQ(named[0].arguments[0].value.str, "plain");
    // The pointer itself is compared: the refused call must neither take the new ring nor clear
    // the old one.
    EXPECT_EQ(LiPostprocessListGet(), good);

    Recorded().clear();
    EXPECT_EQ(LiPostprocessListSet(Ring({nullptr})), 0x20000012u);
    named = RecordedWith(992);
    ASSERT_EQ(named.size(), 1u);
    // An empty node has no shader name to report, so the message carries this fixed word in its
    // place.
    EXPECT_STREQ(named[0].arguments[0].value.str, "LI_NULL_SHADER");
    EXPECT_EQ(LiPostprocessListGet(), good);
}

TEST_F(PostprocessEntryTest, RunningWithoutAListIsRefusedWithNoProgress)
{
    ASSERT_EQ(LiScreenBufferSet(Grey()), 0u);
    Recorded().clear();
    EXPECT_EQ(LiExecute(0x440001), 0x20000012u);
    EXPECT_EQ(RecordedWith(737).size(), 1u);
    // Message 755 must be absent, since the refusal comes before any progress is reported.
    EXPECT_TRUE(RecordedWith(755).empty());
    ASSERT_EQ(LiPostprocessListSet(Ring({Post("none")})), 0u);
    // Now the list is there and the buffer is missing, which has its own message, 736. The two
    // halves together show that each condition is checked by itself.
    ASSERT_EQ(LiScreenBufferSet(nullptr), 0u);
    EXPECT_EQ(LiExecute(0x440001), 0x20000012u);
    EXPECT_EQ(RecordedWith(736).size(), 1u);
}

TEST_F(PostprocessEntryTest, TheExecuteCodeChoosesTheImageEntry)
{
    LtScreenBuffer b = Grey();
    LtShader s = Post("seen in place");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(RunList(b, {s}, 0x440001), 0u);
    EXPECT_EQ(RunList(b, {s}, 0x440002), 0u);
    // Code 0x440001 leads to evaluate, recorded as 2, and 0x440002 to evaluateFull, recorded as 3.
    // Each run prepared the shader anew, hence two prepares.
    EXPECT_EQ(g_seen.entries, (std::vector<LtNat32>{2, 3}));
    EXPECT_EQ(g_seen.prepares, 2);
    // Unchanged, the kernel size covers the image from any pixel.
    EXPECT_EQ(g_seen.fwidth, 9);
    // The size is twice the side plus one: 2 * 4 + 1 = 9 and 2 * 3 + 1 = 7, so a kernel centred on
    // one corner still reaches the opposite one.
    EXPECT_EQ(g_seen.fheight, 7);
    EXPECT_EQ(g_seen.bi, g_seen.bo);
    // RunList left the list and buffer in place, so these two results depend on the code alone:
    // 0x440007 is refused and 0x440000 accepted.
    EXPECT_EQ(LiExecute(0x440007), 0x20000012u);
    EXPECT_EQ(LiExecute(0x440000), 0u);
}

TEST_F(PostprocessEntryTest, ASeparateOutputIsANewBufferCopiedBack)
{
    LtScreenBuffer b = Grey();
    LtShader s = Post("seen separate");
    ASSERT_EQ(RunList(b, {s}), 0u);
    EXPECT_NE(g_seen.bi, g_seen.bo);
    // The keys are gone after the run.
    EXPECT_EQ(RlPostprocessBuffer(g_seen.bo), nullptr);
    // The shader painted the other buffer, so red in this one, which started as grey 0.5, proves
    // the copy back.
    const auto px = Pixels(b);
    EXPECT_EQ(px[0], 1.0);
    EXPECT_EQ(px[1], 0.0);
}

TEST_F(PostprocessEntryTest, AFailingPrepareStopsTheListBeforeItsImageEntry)
{
    LtScreenBuffer b = Grey();
    g_seen.prepareStatus = 0x20000012;
    LtShader first = Post("seen in place"), second = Post("seen separate");
    Recorded().clear();
    EXPECT_EQ(RunList(b, {first, second}), 0x20000012u);
    // One prepare for two shaders: the second was not even prepared. Message 809 reports the
    // failure, and 756, posted once after a complete list, is missing.
    EXPECT_EQ(g_seen.prepares, 1);
    EXPECT_TRUE(g_seen.entries.empty());
    EXPECT_EQ(RecordedWith(809).size(), 1u);
    EXPECT_TRUE(RecordedWith(756).empty());
    // The display hold is undone.
    LtData held{};
    // The runner changes this control for the time of a run, and the failing path has to put it
    // back as well.
    ASSERT_EQ(LiControlGet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &held), 0u);
    EXPECT_EQ(held.value.n32, 1u);
}

TEST_F(PostprocessEntryTest, EachShaderOfTheListRunsOnceInOrder)
{
    LtScreenBuffer b = Grey();
    Recorded().clear();
    EXPECT_EQ(RunList(b, {Post("seen in place"), Post("none"), Post("seen in place")}, 0x440002), 0u);
    // The middle shader leaves no trace in the record, so two entries and not three are right; the
    // count of message 773 shows that it did take its turn.
    EXPECT_EQ(g_seen.entries, (std::vector<LtNat32>{3, 3}));
    EXPECT_EQ(RecordedWith(773).size(), 3u);
    EXPECT_EQ(RecordedWith(756).size(), 1u);
}

TEST_F(PostprocessEntryTest, TheNoneShaderChangesNoPixel)
{
    LtScreenBuffer b = Buffer(7, 5, [](LtNat32 x, LtNat32 y) {
        return std::array<double, 3>{x * 0.1, y * 0.37, 1.0 / (1 + x + y)};
    });
    const auto before = Pixels(b);
    EXPECT_EQ(RunList(b, {Post("none")}), 0u);
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessEntryTest, AnInterruptStopsTheKernelAtTheNextRow)
{
    LtScreenBuffer b = Buffer(6, 6, [](LtNat32 x, LtNat32) { return std::array<double, 3>{x * 0.1, 0, 0}; });
    const auto before = Pixels(b);
    // The image driver's interrupt test, fetched again at the next start.
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(InterruptTest)), 0u);
    // Has to follow the call that sets the callback, because the driver keeps using the one it
    // fetched at the previous start.
    ASSERT_EQ(LiSystemStart(), 0u);
    // Armed after the start, so that the count begins with the run itself. Two tests pass, one for
    // each filtered row, and the third stops the kernel.
    g_interruptAt = 2;
    LtShader m = Post("matrix");
    static const double kOnes[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(Set(m, "rows", RlDataNat32(3, LtTypeInt32)), 0u);
    ASSERT_EQ(Set(m, "columns", RlDataNat32(3, LtTypeInt32)), 0u);
    ASSERT_EQ(Set(m, "matrix", RlDataPointer(kOnes)), 0u);
    const LtStatus status = RunList(b, {m});
    // The interrupt shows as the bit 0x40 in the status; the number of calls is printed if it is
    // missing.
    EXPECT_EQ(status & 0x40, 0x40u) << g_interruptCalls;
    // Two rows of 6 pixels with 3 channels make 36 numbers, the border between changed and
    // unchanged values in the comparisons below.
    const auto after = Pixels(b);
    // Two rows were filtered, the rest are as they were.
    EXPECT_NE(std::vector<double>(after.begin(), after.begin() + 36),
              std::vector<double>(before.begin(), before.begin() + 36));
    EXPECT_EQ(std::vector<double>(after.begin() + 36, after.end()),
              std::vector<double>(before.begin() + 36, before.end()));
}

TEST_F(PostprocessEntryTest, StartingTwiceRegistersOnce)
{
    EXPECT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(LiSystemStart(), 0u);
    LtData scale{};
    // The control is still answered after the repeated starts, so a second registration neither
    // failed nor displaced the first.
    EXPECT_EQ(ControlRead(0x440001, &scale), 0u);
}

TEST_F(PostprocessEntryTest, TheShadingModuleGathersTheListFunctionsAtStart)
{
    RlShadingContext *c = RlShadingContextGet();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->postprocessListSetHook, reinterpret_cast<LtFunc>(LiPostprocessListSet));
    EXPECT_EQ(c->postprocessListGetHook, reinterpret_cast<LtFunc>(LiPostprocessListGet));
    // The hooks are stored under the general type LtFunc and must be cast back to their true
    // signatures before a call. Setting through one and reading through both paths shows that they
    // share one list.
    auto set = reinterpret_cast<LtStatus (*)(LtShaderReference *)>(c->postprocessListSetHook);
    auto get = reinterpret_cast<LtShaderReference *(*)(void)>(c->postprocessListGetHook);
    LtShaderReference *list = Ring({Post("none")});
    ASSERT_EQ(set(list), 0u);
    EXPECT_EQ(get(), list);
    EXPECT_EQ(LiPostprocessListGet(), list);
}
