// The view module installed through its entry: its answers to the module
// queries, its controls, its call table, the interpreter's names and
// stubs run on the kit's machine, the navigation's clipping refresh and
// follow-up action, and its pre-termination and termination.
#include "ViewFixture.h"
#include "VmTestProgram.h"
#include "liview.h"
#include "vc_vars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

// The box is passed as six doubles in pairs, low then high for one axis after another; the refresh
// test passes {-1, 1, -1, 1, -1, 1}. These declarations have to keep the signatures of the
// definitions they link to.
LI_EXPORT LtStatus LiBoundsSet(const double *bounds);
LI_EXPORT LtStatus LiBoundsReset(void);
const RlVmTableRow *RlViewInterpreterTable(size_t *count);

namespace
{

// A module of its own whose action notes the current view's clipping when
// the navigation's follow-up action runs.
constexpr LtNat32 kActionModule = 200;
// The module number sits in the upper 16 bits and the action's own number in the lower 16. 200 is
// 0xC8, so the value is 0xC80007, the same number the controls test writes as a literal.
constexpr LtNat32 kAction = kActionModule << 16 | 7;
struct ActionSeen
{
    int runs = 0;
    LtNat32 code = 0;
    double nearDistance = 0, farDistance = 0;
};
// NoteAction receives nothing but a code, so it reports to the tests through this global. SetUp
// puts it back to zeros; without that, the run counts of one test would carry over into the next.
ActionSeen g_seen;

// The lower half of the code picks the status returned: 0x100 answers 0x100 and other numbers
// answer 0. For 0xC80007 the lower half is 7, hence 0. This lets a test check that a navigation
// call passes the action's status on to its caller.
LtStatus NoteAction(LtNat32 code)
{
    ++g_seen.runs;
    g_seen.code = code;
    // Null reads the current view at the moment the action runs. The distances kept here therefore
    // show whether the clipping refresh came before the action or had not happened.
    LiViewGetClipping(nullptr, &g_seen.nearDistance, &g_seen.farDistance);
    return (code & 0xFFFF) == 0x100 ? 0x100 : 0;
}

// Does nothing and succeeds, which is enough for the step the module must hand out. The call table
// test also borrows its address as a non-null start value.
LtStatus NoStep()
{
    return 0;
}

// Answers one query per call by setting the type tag and the matching union member together. A
// query it does not know gets the null type with status 0, so "not provided" is no error. The
// number given for query 4 must stay the upper half of kAction, or the action code no longer leads
// to this module.
LtStatus ActionEntry(LtNat32 query, LtData *answer)
{
    switch (query) {
    case 3:
        *answer = RlDataNat32(8, LtTypeInt32);
        break;
    case 4:
        *answer = RlDataNat32(kActionModule);
        break;
    case 5:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(NoStep);
        break;
    case 6:
        *answer = RlDataText("navaction");
        break;
    case 8:
        answer->type = LtTypeFunc;
        // The signature is lost in the cast to LtFunc. Whoever calls the pointer has to cast it
        // back to a function taking an LtNat32 and returning an LtStatus.
        answer->value.func = reinterpret_cast<LtFunc>(NoteAction);
        break;
    default:
        answer->type = LtTypeNull;
    }
    return 0;
}

// Fetches a function straight from the module's entry, so a test can call it without the kit in
// between. An answer that is not a function gives null, and the caller must cast the result to the
// signature that belongs to the query: 1 and 2 set and get controls, 5 initialises, 9 terminates,
// 10 starts, 12 looks up calls, 21 pre-terminates.
LtFunc Answer(LtNat32 query)
{
    LtData answer{};
    EXPECT_EQ(LiEntryView(query, &answer), 0u);
    return answer.type == LtTypeFunc ? answer.value.func : nullptr;
}

// The kit with the memory module, the machine, the view module and the
// action module installed and started.
class ViewModuleTest : public ::testing::Test
{
protected:
    // The modules are installed between initialising and starting the kit. A failed ASSERT leaves
    // SetUp at once; GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        g_seen = ActionSeen{};
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        ASSERT_EQ(LiInstallModule(ActionEntry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
        // The geometry's box is reset here and again in TearDown, so a box set by one test cannot
        // influence the clipping refresh in another.
        LiBoundsReset();
    }
    void TearDown() override
    {
        LiBoundsReset();
        // The program runs on the kit's machine, so it is ended while the kit is still up.
        program.End();
        LiSystemTerminate();
        // Slot 9 is the view module's own number, as its answer to query 4 shows. A null there
        // means that termination has released the module's state.
        EXPECT_EQ(LiContext(9), nullptr);
    }
    // Takes a reference so that tests can pass a temporary value; it lives until the call has
    // returned, which is as long as its address is needed here.
    static LtStatus Set(LtNat32 code, const LtData &value) { return LiControlSet(code, &value); }
    VmTestProgram program;
};

TEST_F(ViewModuleTest, QueriesAnswerTheModulesIdentity)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        // Compared only for rows that have no text and whose type is not null. In the string and
        // null rows the 0 is a filler.
        LtNat32 number;
        const char *text;
    } cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 9, nullptr},
        {6, LtTypeString, 0, "liview"},
        {11, LtTypeString, 0, "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048328, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x41811014, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {8, LtTypeNull, 0, nullptr},
        {17, LtTypeNull, 0, nullptr},
        {18, LtTypeNull, 0, nullptr},
        {19, LtTypeNull, 0, nullptr},
        {20, LtTypeNull, 0, nullptr},
        {99, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        LtData answer{};
        ASSERT_EQ(LiEntryView(c.query, &answer), 0u) << c.query;
        EXPECT_EQ(answer.type, c.type) << c.query;
        if (c.text) {
            ASSERT_EQ(answer.type, LtTypeString);
            EXPECT_STREQ(answer.value.str, c.text) << c.query;
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.number) << c.query;
        }
    }
    // The banner's back-slashes are characters of the text, single ones.
    LtData banner{};
    ASSERT_EQ(LiEntryView(11, &banner), 0u);
    const std::string text = banner.value.str;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\\'), 2);
    // The text holds a back-slash followed by "nt4". Written with a single back-slash in the
    // source, that would have become a line feed.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("(release)   Built"), std::string::npos);
    for (LtNat32 query : {1u, 2u, 5u, 9u, 10u, 12u, 21u})
        EXPECT_NE(Answer(query), nullptr) << query;
    // A null answer pointer is accepted with status 0 and must not be written through.
    EXPECT_EQ(LiEntryView(3, nullptr), 0u);
}

TEST_F(ViewModuleTest, InitialisationMakesTheDefaultViewCurrent)
{
    ASSERT_NE(LiContext(9), nullptr);
    ASSERT_NE(LiViewGet(), nullptr);
    double eye[3], at[3], up[3], angle = 0;
    LtNat32 projection = 0;
    // Null means the current view, so the values read are the default view's only if
    // initialisation has made it current. The eye stands at (1, 0, 0) and looks at the origin with
    // z up, in perspective (2) at 90 degrees.
    ASSERT_EQ(LiViewGetPinhole(nullptr, eye, at, up, &projection, &angle), 0u);
    ExpectVector(eye, 1, 0, 0);
    ExpectVector(at, 0, 0, 0);
    ExpectVector(up, 0, 0, 1);
    EXPECT_EQ(projection, 2u);
    EXPECT_EQ(angle, 90);
    LtNat32 width = 0, height = 0;
    double aspect = 0;
    ASSERT_EQ(LiViewGetResolution(nullptr, &width, &height, &aspect), 0u);
    EXPECT_EQ(width, 768u);
    EXPECT_EQ(height, 576u);
    EXPECT_EQ(aspect, 1);
}

TEST_F(ViewModuleTest, ControlsAnswerTheirDefaultsClampAndRefuseOtherCodes)
{
    LtData value{};
    ASSERT_EQ(LiControlGet(0x90001, &value), 0u);
    EXPECT_EQ(value.type, LtTypeBoolean);
    // This switch reads 2 when it is on, not 1. 0x90002 differs: it reads back the 1 that was set.
    EXPECT_EQ(value.value.n32, 2u);
    ASSERT_EQ(LiControlGet(0x90002, &value), 0u);
    EXPECT_EQ(value.value.n32, 0u);
    ASSERT_EQ(LiControlGet(0x90003, &value), 0u);
    EXPECT_EQ(value.type, LtTypeEnum);
    EXPECT_EQ(value.value.n32, 0u);
    ASSERT_EQ(LiControlGet(0x90005, &value), 0u);
    EXPECT_EQ(value.type, LtTypeFloat);
    EXPECT_DOUBLE_EQ(value.value.d, -100);
    ASSERT_EQ(LiControlGet(0x90006, &value), 0u);
    EXPECT_EQ(value.type, LtTypeBitfield);
    EXPECT_EQ(value.value.n32, 0u);
    struct Case
    {
        LtNat32 code;
        LtData set;
        // What a read gives straight after the set. It differs from the value set where the module
        // normalises or clamps: boolean 7 reads 2, and a margin of 75 reads 49, while 10 and -5
        // come back as they were.
        double read;
    } cases[] = {
        {0x90001, Nat(0, LtTypeBoolean), 0},        {0x90001, Nat(1, LtTypeBoolean), 2},
        {0x90001, Nat(7, LtTypeBoolean), 2},        {0x90002, Nat(1, LtTypeBoolean), 1},
        {0x90002, Nat(0, LtTypeBoolean), 0},        {0x90003, Nat(0xC80007, LtTypeEnum), 0xC80007},
        {0x90005, RlDataReal(75, LtTypeFloat), 49}, {0x90005, RlDataReal(60, LtTypeFloat), 49},
        {0x90005, RlDataReal(10, LtTypeFloat), 10}, {0x90005, RlDataReal(-5, LtTypeFloat), -5},
        {0x90006, Nat(3, LtTypeBitfield), 3},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(LiControlSet(c.code, &c.set), 0u) << std::hex << c.code;
        // Cleared before each read, so that an answer left over from the row before cannot pass
        // for a new one.
        value = LtData{};
        ASSERT_EQ(LiControlGet(c.code, &value), 0u);
        EXPECT_EQ(value.type, c.set.type);
        // The float controls use the union's double and the others its 32-bit number; reading the
        // wrong member would give meaningless bits.
        const double read = c.set.type == LtTypeFloat ? value.value.d : value.value.n32;
        EXPECT_NEAR(read, c.read, 1e-12) << std::hex << c.code;
    }
    // The margin is kept as a fraction: 60 is 0.49.
    ASSERT_EQ(Set(0x90005, RlDataReal(60, LtTypeFloat)), 0u);
    EXPECT_DOUBLE_EQ(RlViewStateGet()->navigation.margin, 0.49);
    // 0x90004 and codes past the table are refused; so is a value of
    // another type, before it reaches the module.
    const LtData on = Nat(1, LtTypeBoolean);
    EXPECT_EQ(LiControlSet(0x90004, &on), 0x20000012u);
    EXPECT_EQ(LiControlSet(0x90007, &on), 0x20000012u);
    // These two calls go directly to the module's functions. The kit refuses a wrong type before
    // the module sees it, so only this way is the module's own refusal reached.
    auto set = reinterpret_cast<LtControlSetFunc>(Answer(1));
    auto get = reinterpret_cast<LtControlGetFunc>(Answer(2));
    EXPECT_EQ(set(0x90004, &on), 0x20000012u);
    EXPECT_EQ(get(0x90004, &value), 0x20000012u);
    const LtData number = Nat(1, LtTypeNat32);
    EXPECT_EQ(set(0x90001, &number), 0x20000012u) << "the switches take a boolean alone";
    // Emptied first, so that the single message 444 counted below must come from this one refused
    // set.
    Recorded().clear();
    EXPECT_EQ(LiControlSet(0x90001, &number), 0x20000012u);
    EXPECT_EQ(RecordedWith(444).size(), 1u);
}

TEST_F(ViewModuleTest, ANewContextInheritsTheControls)
{
    ASSERT_EQ(Set(0x90001, Nat(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(Set(0x90005, RlDataReal(20, LtTypeFloat)), 0u);
    ASSERT_EQ(LiThreadBegin(), 0u);
    // 99 and 0 are values the controls are not expected to give. If copying the context or reading
    // a control fails on the thread, they stay and the checks after the join fail.
    LtNat32 general = 99;
    double margin = 0;
    std::thread([&] {
        // The second thread needs a context of its own before it can use the kit, and destroys it
        // before it ends. The main thread waits in join, so LiThreadEnd comes after the copy is
        // gone.
        if (LiContextCopy() != 0)
            return;
        LtData value{};
        if (LiControlGet(0x90001, &value) == 0)
            general = value.value.n32;
        if (LiControlGet(0x90005, &value) == 0)
            margin = value.value.d;
        LiContextDestroy();
    }).join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(general, 0u);
    EXPECT_NEAR(margin, 20, 1e-12);
}

TEST_F(ViewModuleTest, TheCallTableHandsOutTheViewFunctions)
{
    auto lookup = reinterpret_cast<LtCallBackFunc>(Answer(12));
    ASSERT_NE(lookup, nullptr);
    struct Case
    {
        LtNat32 code;
        // The functions have different signatures, so they are compared by address after a cast to
        // one common type.
        LtFunc function;
    } cases[] = {
        {0x90400, reinterpret_cast<LtFunc>(LiViewEvaluate)},
        {0x90403, reinterpret_cast<LtFunc>(LiViewGetType)},
        {0x90407, reinterpret_cast<LtFunc>(LiPathPoint4)},
        {0x9040A, reinterpret_cast<LtFunc>(LiPathBegin)},
        {0x90411, reinterpret_cast<LtFunc>(LiViewProjectWorldToScreen)},
        {0x90421, reinterpret_cast<LtFunc>(LiViewSetProjection)},
        {0x90422, reinterpret_cast<LtFunc>(LiViewFit)},
        {0x9042B, reinterpret_cast<LtFunc>(LiViewOrbit)},
        {0x90435, reinterpret_cast<LtFunc>(LiViewSetMatrices)},
        {0x9043F, reinterpret_cast<LtFunc>(LiViewCreate)},
    };
    for (const Case &c : cases) {
        LtFunc f = nullptr;
        EXPECT_EQ(lookup(0, c.code, &f), 0u) << std::hex << c.code;
        EXPECT_EQ(f, c.function) << std::hex << c.code;
    }
    // Unknown codes and a first argument other than 0 store null.
    for (LtNat32 code : {0x90440u, 0x903FFu, 0x90000u, 0xA0400u}) {
        // Starts as a valid address, so the null found afterwards must have been stored by the
        // lookup.
        LtFunc f = reinterpret_cast<LtFunc>(NoStep);
        EXPECT_EQ(lookup(0, code, &f), 0x20000012u) << std::hex << code;
        EXPECT_EQ(f, nullptr);
    }
    LtFunc f = reinterpret_cast<LtFunc>(NoStep);
    EXPECT_EQ(lookup(1, 0x90400, &f), 0x20000012u);
    EXPECT_EQ(f, nullptr);
    // Without a place for the answer, even a known code is refused.
    EXPECT_EQ(lookup(0, 0x90400, nullptr), 0x20000012u);
}

// Walks the machine's list on the outside and the module's table on the inside. A name registered
// twice therefore appears twice in the result, which is how the count of 67 also reveals
// duplicates.
std::vector<std::string> ViewNames()
{
    size_t count = 0;
    const RlVmTableRow *rows = RlViewInterpreterTable(&count);
    std::vector<std::string> names;
    for (const auto &[name, function] : VmTestNames())
        for (size_t i = 0; i < count; ++i)
            if (name == rows[i].name)
                names.push_back(name);
    return names;
}

TEST_F(ViewModuleTest, StartRegistersTheInterpreterNamesOnce)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlViewInterpreterTable(&count);
    ASSERT_EQ(count, 67u);
    EXPECT_STREQ(rows[0].name, "LiEntryView");
    // Strictly ascending by strcmp: a misplaced row fails, and so does a repeated name, because
    // equal names compare as 0. A new row has to go in at its sorted place, and the count of 67
    // has to follow.
    for (size_t i = 1; i < count; ++i)
        EXPECT_LT(std::strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
    std::vector<std::string> names = ViewNames();
    EXPECT_EQ(names.size(), 67u);
    // Counts the names of the other modules too, so that the repeated start is checked for the
    // whole machine and not only for this table.
    const size_t all = VmTestNames().size();
    // A second start (the kit's update runs every start again) registers
    // nothing.
    ASSERT_EQ(LiSystemUpdate(), 0u);
    EXPECT_EQ(VmTestNames().size(), all);
    EXPECT_EQ(ViewNames().size(), 67u);
    // The start routine alone answers 0 when the interpreter knows the
    // module already.
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(Answer(10))(), 0u);
    EXPECT_EQ(VmTestNames().size(), all);
}

TEST_F(ViewModuleTest, StubsReadTheViewAndProjectThroughIt)
{
    ASSERT_EQ(LiViewSetShutterInterval(nullptr, 0.25), 0u);
    LtData result{};
    // Put copies a value into the program's arena and answers its address there, a 32-bit word;
    // Get reads it back. The stubs take such words in place of host pointers, and the view word 0
    // stands for the current view.
    const LtNat32 width = program.Put(LtNat32(0)), height = program.Put(LtNat32(0));
    const LtNat32 aspect = program.Put(0.0);
    EXPECT_EQ(program.Call("LiViewGetResolution", {VmWord(0), VmWord(width), VmWord(height), VmWord(aspect)},
                           &result),
              0u);
    EXPECT_EQ(result.type, 0u);
    EXPECT_EQ(program.Get<LtNat32>(width), 768u);
    EXPECT_EQ(program.Get<LtNat32>(height), 576u);
    EXPECT_EQ(program.Get<double>(aspect), 1.0);
    EXPECT_EQ(program.Call("LiViewGetShutterInterval", {VmWord(0)}, &result), 0u);
    // 0.25 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(result.value.d, 0.25);
    // The origin lies at the image's centre, one unit in front of the eye.
    const double origin[3] = {0, 0, 0};
    const LtNat32 world = program.Put(origin);
    const LtNat32 screen = program.Put(std::array<double, 4>{});
    EXPECT_EQ(program.Call("LiViewProjectWorldToScreen", {VmWord(world), VmWord(screen)}, &result), 0u);
    const auto h = program.Get<std::array<double, 4>>(screen);
    double native[4];
    // The stub must give the same four numbers, bit for bit, as the direct call, hence the
    // comparison without a tolerance. Dividing by the fourth then gives the position on the unit
    // screen.
    ASSERT_EQ(LiViewProjectWorldToScreen(origin, native), 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h[i], native[i]);
    EXPECT_NEAR(h[0] / h[3], 0.5, 1e-12);
    EXPECT_NEAR(h[1] / h[3], 0.5, 1e-12);
    const LtNat32 pixel = program.Put(std::array<int32_t, 2>{});
    EXPECT_EQ(program.Call("LiViewProjectWorldToImage", {VmWord(world), VmWord(pixel)}, &result), 0u);
    const auto p = program.Get<std::array<int32_t, 2>>(pixel);
    // The middle of the unit screen in pixels: 0.5 × 768 = 384 and 0.5 × 576 = 288.
    EXPECT_EQ(p[0], 384);
    EXPECT_EQ(p[1], 288);
    // The kind, without the interface cell.
    const LtNat32 type = program.Put(LtNat32(99));
    EXPECT_EQ(program.Call("LiViewGetType", {VmWord(0), VmWord(type), VmWord(0)}, &result), 0u);
    EXPECT_EQ(program.Get<LtNat32>(type), 1u);
    // Screen points: both inside.
    const double points[8] = {0.5, 0.5, 0.5, 1, 0.25, 0.25, 0.25, 1};
    const LtNat32 at = program.Put(points);
    // The function's return value here is a count of points and not a status, and the stub passes
    // it through: two points of four doubles each give 2.
    EXPECT_EQ(program.Call("LiViewClassifyScreenPoints", {VmWord(2), VmWord(at)}, &result), 2u);
    EXPECT_EQ(program.Call("LiViewSize", {}, &result), LiViewSize());
}

TEST_F(ViewModuleTest, StubsRefuseChangesHostObjectsAndBadWords)
{
    LtView current = LiViewGet();
    LtData result{};
    const double eye[3] = {5, 0, 0}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    const LtNat32 e = program.Put(eye), a = program.Put(at), u = program.Put(up);
    struct Case
    {
        const char *name;
        // The words are arena addresses. The row with 1000 points names a range of 1000 × 32 =
        // 32000 bytes starting at e, so it has to be refused for its length although its first
        // address is good.
        std::vector<LtData> arguments;
    } cases[] = {
        {"LiEntryView", {VmWord(6), VmWord(program.Put(LtData{}))}},
        {"LiViewCreate", {}},
        {"LiViewGet", {}},
        {"LiViewPush", {}},
        {"LiViewPop", {}},
        {"LiViewSet", {VmWord(0)}},
        {"LiViewDestroy", {VmWord(0)}},
        {"LiViewSetPinhole", {VmWord(0), VmWord(e), VmWord(a), VmWord(u), VmWord(2), VmReal(30)}},
        {"LiViewOrbit", {VmWord(0), VmReal(10), VmReal(0)}},
        {"LiViewSetClipping", {VmWord(0), VmReal(2), VmReal(3)}},
        {"LiViewParamGet", {VmWord(4), VmWord(program.Put(LtData{}))}},
        {"LiPolygonClip", {VmWord(0), VmWord(0)}},
        // A view word other than 0 is no view.
        {"LiViewEvaluate", {VmWord(4000)}},
        {"LiViewGetClipping", {VmWord(1), VmWord(e), VmWord(a)}},
        // The interface cell is never handed out.
        {"LiViewGetType", {VmWord(0), VmWord(e), VmWord(a)}},
        // Addresses outside the arena, or none where the function writes.
        {"LiViewGetClipping", {VmWord(0), VmWord(program.ArenaSize()), VmWord(a)}},
        {"LiViewProjectWorldToScreen", {VmWord(e), VmWord(0)}},
        {"LiViewClassifyScreenPoints", {VmWord(1000), VmWord(e)}},
        // Too few arguments.
        {"LiViewGetClipping", {VmWord(0), VmWord(e)}},
    };
    for (const Case &c : cases) {
        result = LtData{};
        EXPECT_EQ(program.Call(c.name, c.arguments, &result), 0x20000012u) << c.name;
        // A refusal shows twice, as the status of the call and as the number left in the program's
        // result.
        EXPECT_EQ(result.value.n32, 0x20000012u) << c.name;
    }
    EXPECT_EQ(program.Handles().Count(), 0u);
    EXPECT_EQ(LiViewGet(), current);
    EXPECT_EQ(LiViewSize(), LiViewSize());
    double near = 0, far = 0;
    ASSERT_EQ(LiViewGetClipping(nullptr, &near, &far), 0u);
    // Still the defaults, although one of the refused rows asked for 2 and 3. The eye below is
    // likewise still at 1 and not at the 5 offered to LiViewSetPinhole.
    EXPECT_EQ(near, 1);
    EXPECT_EQ(far, 1000);
    double from[3], to[3], upOut[3], angle = 0;
    LtNat32 projection = 0;
    ASSERT_EQ(LiViewGetPinhole(nullptr, from, to, upOut, &projection, &angle), 0u);
    ExpectVector(from, 1, 0, 0, 0);
    EXPECT_EQ(angle, 90);
    // Several refused rows named e as the place to write to. That it still holds 5 shows that the
    // arguments were checked before anything was stored.
    const std::array<double, 3> kept = program.Get<std::array<double, 3>>(e);
    EXPECT_EQ(kept[0], 5) << "nothing was written through the stub";
}

TEST_F(ViewModuleTest, RefreshFollowsTheControlAndTheFollowUpAction)
{
    const double box[6] = {-1, 1, -1, 1, -1, 1};
    ASSERT_EQ(LiBoundsSet(box), 0u);
    LtView view = LiViewCreate();
    const double from[3] = {10, 0, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetGeneral(view, from, to, up, 2, 2, nullptr, nullptr), 0u);
    ASSERT_EQ(LiViewSetClipping(view, 1, 1000), 0u);
    double n = 0, f = 0;
    // An ASSERT inside the lambda leaves only the lambda, and the test goes on after it.
    auto clipping = [&] { ASSERT_EQ(LiViewGetClipping(view, &n, &f), 0u); };
    // Control 0x90002 off: no refresh.
    ASSERT_EQ(LiViewMove(view, 0.5), 0u);
    clipping();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(f, 1000);
    // On: move refreshes from the geometry's box.
    ASSERT_EQ(Set(0x90002, Nat(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(LiViewMove(view, 2), 0u); // the eye at 10 again
    clipping();
    // Seen from 10, the box from -1 to 1 spans the depths 9 to 11, and the refresh widens this by
    // 0.002 at both ends.
    EXPECT_NEAR(n, 9 - 0.002, 1e-12);
    EXPECT_NEAR(f, 11 + 0.002, 1e-12);
    // Track refreshes only when it moves along the view direction.
    struct Case
    {
        double dx, dy, dz;
        bool refreshed;
    } tracks[] = {{0.5, 0, 0, false}, {0, 0.5, 0, false}, {0, 0, 1, true}, {0, 0, -1, true}};
    for (const Case &c : tracks) {
        // Put back to 1 and 1000 before each row, so that a near distance other than 1 can only
        // come from this row's refresh. The last two rows move by 1 and by -1, which leaves the
        // eye at its old depth for the checks below.
        ASSERT_EQ(LiViewSetClipping(view, 1, 1000), 0u);
        ASSERT_EQ(LiViewTrack(view, c.dx, c.dy, c.dz), 0u);
        clipping();
        EXPECT_EQ(n != 1, c.refreshed) << c.dx << " " << c.dy << " " << c.dz;
    }
    // Roll and zoom never refresh.
    ASSERT_EQ(LiViewSetClipping(view, 1, 1000), 0u);
    ASSERT_EQ(LiViewRoll(view, 10), 0u);
    ASSERT_EQ(LiViewZoom(view, 2), 0u);
    clipping();
    EXPECT_EQ(n, 1);
    // With a follow-up action and 0x90002 off, move refreshes before the
    // action runs.
    ASSERT_EQ(Set(0x90002, Nat(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(Set(0x90003, Nat(kAction, LtTypeEnum)), 0u);
    ASSERT_EQ(LiViewSet(view), 0u);
    ASSERT_EQ(LiViewSetClipping(nullptr, 1, 1000), 0u);
    // The distance of 10 becomes 5, and the near side of the box lies 1 closer, at 4. The action
    // must already read 4 less the 0.002, although the refresh control is off.
    ASSERT_EQ(LiViewMove(nullptr, 0.5), 0u);
    EXPECT_EQ(g_seen.runs, 1);
    EXPECT_EQ(g_seen.code, kAction);
    EXPECT_NEAR(g_seen.nearDistance, 4 - 0.002, 1e-9) << "the clipping was refreshed before the action";
    // Zoom runs the action without a refresh; operations that change
    // nothing run none.
    ASSERT_EQ(LiViewSetClipping(nullptr, 1, 1000), 0u);
    ASSERT_EQ(LiViewZoom(nullptr, 2), 0u);
    EXPECT_EQ(g_seen.runs, 2);
    EXPECT_EQ(g_seen.nearDistance, 1);
    // A zoom by 1, an orbit by 0 and a track by 0 leave the view as it is, so the count must stay
    // at 2.
    ASSERT_EQ(LiViewZoom(nullptr, 1), 0u);
    ASSERT_EQ(LiViewOrbit(nullptr, 0, 0), 0u);
    ASSERT_EQ(LiViewTrack(nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(g_seen.runs, 2);
    // The action's own status is answered.
    ASSERT_EQ(Set(0x90003, Nat(kActionModule << 16 | 0x100, LtTypeEnum)), 0u);
    // The lower half of the code is now 0x100, which NoteAction returns and the zoom has to hand
    // on unchanged.
    EXPECT_EQ(LiViewZoom(nullptr, 2), 0x100u);
    // The view is still the current one here, and destroying it is accepted all the same.
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

TEST_F(ViewModuleTest, PreTerminationReleasesTheDefaultViewsInterface)
{
    // The current default view's interface lives where the current view's
    // data lives; changing its kind first makes that a new one.
    const double from[3] = {3, 0, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetGeneral(nullptr, from, to, up, 2, 2, nullptr, nullptr), 0u);
    ASSERT_EQ(reinterpret_cast<LtStepFunc>(Answer(21))(), 0u);
    LtNat32 type = 99;
    ASSERT_EQ(LiViewGetType(nullptr, &type, nullptr), 0u);
    // Kind 0 is what a view without an interface answers; the eye set to (3, 0, 0) above must then
    // give way to the fixed camera's (1, 0, 0).
    EXPECT_EQ(type, 0u);
    // Without its interface the default view is the fixed camera.
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    ExpectVector(RlViewData(nullptr)->camera->from, 1, 0, 0);
    // The kit's own termination runs it again, then the terminate step.
}

TEST_F(ViewModuleTest, TerminateWithoutTheStateIsRefused)
{
    auto terminate = reinterpret_cast<LtStepFunc>(Answer(9));
    // Pre-termination runs before the terminate step, as in the kit's own shutdown. Once the state
    // is gone, both steps refuse with 0x20000012.
    ASSERT_EQ(reinterpret_cast<LtStepFunc>(Answer(21))(), 0u);
    ASSERT_EQ(terminate(), 0u);
    EXPECT_EQ(LiContext(9), nullptr);
    EXPECT_EQ(terminate(), 0x20000012u);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(Answer(21))(), 0x20000012u);
    // Initialising again makes a new state with the defaults.
    ASSERT_EQ(reinterpret_cast<LtStepFunc>(Answer(5))(), 0u);
    LtData value{};
    ASSERT_EQ(LiControlGet(0x90005, &value), 0u);
    EXPECT_DOUBLE_EQ(value.value.d, -100);
}

} // namespace
