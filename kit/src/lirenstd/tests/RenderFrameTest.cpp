// The renderer module frame: entry answers through the core, version
// codes, progress filtering, the interrupt test and the memory-exhausted
// decision.
#include "KitTestFixture.h"
#include "rn_frame.h"

#include <cstring>
#include <vector>

namespace
{

constexpr LtNat32 kModule = 200;

// Both globals outlive a single test, so SetUp puts them back to 5 and 0 before each fixture test.
LtNat32 g_control = 5;
int g_executed = 0;

// Stores the value without looking at its tag. The wrong-tag test therefore relies on the core
// refusing the call before it gets here, since g_control must still be 5 afterwards.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (code != RlRenderCode(kModule, 1))
        return kRlRenderRefused;
    g_control = value->value.n32;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (code != RlRenderCode(kModule, 1))
        return kRlRenderRefused;
    *value = RlDataNat32(g_control, LtTypeNat32);
    return 0;
}

LtStatus Step()
{
    return 0;
}

// Counts every call, including one with a code it then refuses, so g_executed shows that the core
// reached the module and not that the pass was accepted.
LtStatus Execute(LtNat32 code)
{
    ++g_executed;
    return code == RlRenderCode(kModule, 1) ? 0 : kRlRenderRefused;
}

// The process pointer is used as a small number and never dereferenced: 1 has a name, anything
// else gives null.
const char *ProcessName(void *process)
{
    return reinterpret_cast<uintptr_t>(process) == 1 ? "Test pass" : nullptr;
}

// Bit n of the query mask enables query n. Clearing bit 12 makes that query answer with the null
// tag, which the table of queries below expects.
const RlRenderModuleEntry kEntry = {kModule,
                                    "lirentst",
                                    RlRenderVersionCode(7, 48, 38),
                                    RL_RENDER_BANNER("7.48.38"),
                                    0x41669C1F,
                                    kRlRenderQueriesAll & ~(1u << 12),
                                    ControlSet,
                                    ControlGet,
                                    Step,
                                    Execute,
                                    Step,
                                    Step,
                                    nullptr,
                                    ProcessName};

LtStatus LiEntryTestRenderer(LtNat32 query, LtData *answer)
{
    return RlRenderEntryAnswer(&kEntry, query, answer);
}

// The list is created on first use and lives until the program ends, so a test must clear it
// before counting on its contents.
std::vector<LtNat32> &Reports()
{
    static std::vector<LtNat32> reports;
    return reports;
}

LtStatus RecordProgress(LtNat32 code, const LtData *)
{
    Reports().push_back(code);
    return 0;
}

class RenderFrame : public KitTest
{
protected:
    // The modules are installed between initialising and starting the system, the memory module
    // ahead of the renderer. Recording begins last, so the memory tests can read diagnostics
    // through Recorded().
    void SetUp() override
    {
        g_control = 5;
        g_executed = 0;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTestRenderer), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
    }
};

} // namespace

TEST(RenderFrameCodes, VersionCodesPackTheMinorNumberInHexadecimalDigits)
{
    struct Case
    {
        // For 7.48.38 the top byte is 7, the minor number 48 is written as the hexadecimal digits
        // 48 from bit 12 up, bits 8 to 11 hold 3 in all four cases, and the build 38 is plain
        // binary, 0x26, in the low byte.
        LtNat32 major, minor, build, code;
    } cases[] = {
        {7, 48, 38, 0x07048326}, {7, 41, 25, 0x07041319}, {7, 48, 39, 0x07048327}, {7, 48, 40, 0x07048328}};
    for (const Case &c : cases)
        EXPECT_EQ(RlRenderVersionCode(c.major, c.minor, c.build), c.code) << c.minor << "." << c.build;
    // The module number sits above bit 16: 12 gives 0xC0000, plus 3. A progress code also puts the
    // process in bits 8 to 15 and the event in the low byte, so process 2 with event 5 gives
    // 0x205.
    EXPECT_EQ(RlRenderCode(12, 3), 0xC0003u);
    EXPECT_EQ(RlRenderProgressCode(12, 2, kRlRenderProgressFraction), 0xC0205u);
}

TEST(RenderFrameCodes, BannerHasSingleBackslashes)
{
    const char *banner = RL_RENDER_BANNER("7.48.38");
    EXPECT_EQ(std::string(banner),
              std::string("KIVO 7.48.38 (release)   Built for intel") + '\\' + "nt4" + '\\' + "msoft60");
}

TEST(RenderFrameCodes, EntryAnswersOnlyItsQueries)
{
    struct Case
    {
        LtNat32 query, tag;
    } cases[] = {{1, LtTypeFunc},   {2, LtTypeFunc},    {3, LtTypeInt32},        {4, LtTypeNat32},
                 {5, LtTypeFunc},   {6, LtTypeString},  {7, LtTypeNull},         {8, LtTypeFunc},
                 {9, LtTypeFunc},   {10, LtTypeFunc},   {11, LtTypeString},      {12, LtTypeNull},
                 {13, LtTypeNat32}, {14, LtTypeString}, {15, LtTypeNat32},       {16, LtTypeBoolean},
                 {17, LtTypeNull},  {18, LtTypeNull},   {19, LtTypeNull},        {20, LtTypeFunc},
                 {21, LtTypeNull},  {40, LtTypeNull},   {0xFFFFFFFF, LtTypeNull}};
    for (const Case &c : cases) {
        LtData answer{};
        // A tag no answer uses, so a query that left the record untouched would fail. Even unknown
        // queries such as 40 must write the null tag and return 0.
        answer.type = 99;
        EXPECT_EQ(LiEntryTestRenderer(c.query, &answer), 0u) << c.query;
        EXPECT_EQ(answer.type, c.tag) << c.query;
    }
    LtData answer{};
    LiEntryTestRenderer(3, &answer);
    EXPECT_EQ(answer.value.i32, 8);
    LiEntryTestRenderer(13, &answer);
    EXPECT_EQ(answer.value.n32, 0x07048326u);
    LiEntryTestRenderer(15, &answer);
    EXPECT_EQ(answer.value.n32, 0x41669C1Fu);
    LiEntryTestRenderer(16, &answer);
    EXPECT_EQ(answer.value.n32, 0u);
    LiEntryTestRenderer(14, &answer);
    EXPECT_STREQ(answer.value.str, "release");
    // A null answer record is ignored; the entry still returns 0.
    EXPECT_EQ(LiEntryTestRenderer(4, nullptr), 0u);
}

TEST_F(RenderFrame, CoreReachesTheModuleThroughItsAnswers)
{
    EXPECT_STREQ(LiModuleString(kModule), "lirentst");
    EXPECT_EQ(LiModuleGetVersion(kModule), 0x07048326u);
    EXPECT_STREQ(LiProgressGetProcessString(kModule, reinterpret_cast<void *>(1)), "Test pass");
    // EXPECT_STREQ with a null pointer passes only if the other side is null too, not if it is an
    // empty string.
    EXPECT_STREQ(LiProgressGetProcessString(kModule, reinterpret_cast<void *>(7)), nullptr);
    EXPECT_EQ(LiExecute(RlRenderCode(kModule, 1)), 0u);
    EXPECT_EQ(g_executed, 1);
}

TEST_F(RenderFrame, ControlOfTheWrongTagIsRefusedAndLeftUnchanged)
{
    LtData wrong = RlDataReal(2.0, LtTypeDouble);
    EXPECT_EQ(LiControlSet(RlRenderCode(kModule, 1), &wrong), 0x20000012u);
    EXPECT_EQ(g_control, 5u);
    LtData right = RlDataNat32(9, LtTypeNat32);
    EXPECT_EQ(LiControlSet(RlRenderCode(kModule, 1), &right), 0u);
    EXPECT_EQ(g_control, 9u);
}

TEST_F(RenderFrame, ProgressMaskWithBitZeroPassesOnlyMajorEvents)
{
    ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordProgress)), 0u);
    RlRenderFrame frame{};
    ASSERT_EQ(RlRenderFrameUpdate(&frame, kModule), 0u);
    struct Case
    {
        // The expected lists fit this rule: the event must share a bit above bit 0 with the mask,
        // and when the mask has bit 0 the event must have it too. With mask 5, event 4 shares bit
        // 2 but lacks bit 0, so only 5 passes.
        LtNat32 mask;
        std::vector<LtNat32> passed;
    } cases[] = {
        {0xFFFFFFFF, {0x03, 0x05, 0x09}},
        {0xFFFFFFFE, {0x02, 0x03, 0x04, 0x05, 0x08, 0x09}},
        {0x05, {0x05}},
    };
    for (const Case &c : cases) {
        LtData mask = RlDataNat32(c.mask, LtTypeBitfield);
        // The mask changes after the frame was updated and no further update follows, so the
        // filter must take up the new mask by itself.
        ASSERT_EQ(LiProgressControlSet(kModule, 0x200, &mask), 0u);
        Reports().clear();
        for (LtNat32 event : {0x02u, 0x03u, 0x04u, 0x05u, 0x08u, 0x09u})
            RlRenderProgress(&frame, 1, event, 50.0);
        std::vector<LtNat32> expected;
        for (LtNat32 event : c.passed)
            expected.push_back(RlRenderProgressCode(kModule, 1, event));
        EXPECT_EQ(Reports(), expected) << std::hex << c.mask;
    }
}

namespace
{
int g_interrupt = 0;
LtStatus Interrupt()
{
    return g_interrupt;
}
int g_asked = 0;
int g_answer = 0;
int Decide()
{
    ++g_asked;
    return g_answer;
}
} // namespace

TEST_F(RenderFrame, InterruptSetsTheStatusBitAndABitAlreadySetStops)
{
    RlRenderFrame frame{};
    ASSERT_EQ(RlRenderFrameUpdate(&frame, kModule), 0u);
    // The status word comes from the frame update, so it is checked before the writes through it.
    ASSERT_NE(frame.statusWord, nullptr);
    *frame.statusWord = 0;
    frame.interruptCheck = Interrupt;
    g_interrupt = 0;
    EXPECT_EQ(RlRenderInterruptTest(&frame), 0u);
    EXPECT_EQ(*frame.statusWord, 0u);
    g_interrupt = 1;
    EXPECT_EQ(RlRenderInterruptTest(&frame), 64u);
    EXPECT_EQ(*frame.statusWord, 0x40u);
    g_interrupt = 0;
    // The callback now reports nothing, yet the bit 0x40 left by the previous call still stops the
    // render. It stays until the word is cleared.
    EXPECT_EQ(RlRenderInterruptTest(&frame), 64u);
    *frame.statusWord = 0;
    EXPECT_EQ(RlRenderInterruptTest(&frame), 0u);
}

TEST_F(RenderFrame, MemoryDecisionsAskedAsTheAnswerSays)
{
    struct Case
    {
        int answer;
        int endOfPrimitive;
        int expected;
        // How often the callback runs over three failures. Answer 1 sets the continue-always bit,
        // so the second and third failures are settled without asking or reporting; the other
        // answers are asked for each time.
        int asked;
        LtNat32 flags;
        // Diagnostics 1415 and 1416 expected over the three failures. A stop is reported only at
        // the end of a primitive, and the unknown answer 7 stops like 0 but leaves the stopped bit
        // clear.
        size_t continues, stops;
    } cases[] = {
        {1, 0, kRlRenderMemoryContinue, 1, kRlRenderMemoryContinueAlways, 1, 0},
        {2, 0, kRlRenderMemoryReleaseAndContinue, 3, 0, 3, 0},
        {0, 0, kRlRenderMemoryStop, 3, kRlRenderMemoryStopped, 0, 0},
        {0, 1, kRlRenderMemoryStop, 3, kRlRenderMemoryStopped, 0, 3},
        {7, 1, kRlRenderMemoryStop, 3, 0, 0, 3},
    };
    RlRenderFrame frame{};
    frame.module = 12;
    frame.memoryDecision = Decide;
    for (const Case &c : cases) {
        g_asked = 0;
        g_answer = c.answer;
        Recorded().clear();
        // Declared outside the failure loop so that a bit set by one failure is seen by the next,
        // and afresh for each case.
        LtNat32 flags = 0;
        for (int failure = 0; failure < 3; ++failure)
            EXPECT_EQ(RlRenderMemoryExhaustedDecide(&frame, &flags, c.endOfPrimitive), c.expected)
                << c.answer;
        EXPECT_EQ(g_asked, c.asked) << c.answer;
        EXPECT_EQ(flags, c.flags) << c.answer;
        EXPECT_EQ(RecordedWith(1415).size(), c.continues) << c.answer;
        EXPECT_EQ(RecordedWith(1416).size(), c.stops) << c.answer;
        for (const auto &d : Recorded())
            EXPECT_EQ(d.module, 12u);
    }
    EXPECT_EQ(LiRenderMemoryExhaustedStop(), 0);
    EXPECT_EQ(LiRenderMemoryExhaustedContinue(), 1);
    EXPECT_EQ(LiRenderMemoryExhaustedReleaseAndContinue(), 2);
}

TEST_F(RenderFrame, NoDecisionStopsWithoutTheStoppedBit)
{
    // The zeroed frame has no decision callback, which must mean stop. The flags stay 0, unlike
    // after an explicit answer of 0.
    RlRenderFrame frame{};
    frame.module = 12;
    LtNat32 flags = 0;
    EXPECT_EQ(RlRenderMemoryExhaustedDecide(&frame, &flags, 1), kRlRenderMemoryStop);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(RecordedWith(1416).size(), 1u);
}
