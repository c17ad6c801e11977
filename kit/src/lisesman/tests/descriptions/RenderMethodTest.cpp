// Render-method slots over the real shader database and the standard
// set's render styles ("vector", "simple shaded", "photorealistic"), with
// interface shaders of the test's own for the renderers this program does
// not link ("IIR", "real time shaded") and a module per renderer answering
// its kit controls from a table the test fills: the interface of each id and its options, capabilities, copies
// (releasing what the destination held), moves, comparison and the stored
// form read back, with a cut stream refused.
#include "RenderStyleRecorder.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "ShadingSessionTest.h"
#include "TestShaders.h"
#include "liobject.h"
#include "sn_rmeth.h"
#include "ss_entry.h"

#include <map>
#include <string>
#include <vector>

namespace
{

// Kit controls by code, as the renderer modules below answer them.
std::map<LtNat32, LtData> &Controls()
{
    // Kept in a function so the plain function pointers below can reach it without a context
    // argument. One table serves every module instance, and it outlives a single test, so the
    // fixture has to empty it.
    static std::map<LtNat32, LtData> controls;
    return controls;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    // Uses find rather than the index operator: asking for a code the test has not set must answer
    // 0x20000012 and must not create an empty entry that later reads would take as a present
    // control.
    auto it = Controls().find(code);
    if (it == Controls().end())
        return 0x20000012;
    *value = it->second;
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    // Stores under any code, new or known, and replaces an earlier value without checking its
    // type. Tests that write to the table directly get the same effect.
    Controls()[code] = *value;
    return 0;
}

LtStatus Ready()
{
    return 0;
}

// The module number is a template parameter so that each number gives a distinct function with the
// plain entry signature. The control codes used below carry the same number in their upper half:
// 0xC000E belongs to 12 (0xC), 0x190006 to 25 (0x19), 0x6F0007 to 111 and 0x720003 to 114.
template <LtNat32 Number>
LtStatus ControlModule(LtNat32 query, LtData *answer)
{
    // Zero-initialised, so every field not set below stays zero or null. The entry is a local
    // rebuilt on each query; nothing in it differs between instances but the number.
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, Number};
    entry.initialise = Ready;
    entry.name = "controls";
    entry.controlGet = ControlGet;
    entry.controlSet = ControlSet;
    return RlModuleEntryAnswer(entry, query, answer);
}

// Booleans travel in the 32-bit word as 0 or 1, which is why Word can read them back the same way
// as enums and numbers.
LtData Bool(bool b)
{
    return RlDataNat32(b ? 1 : 0, LtTypeBoolean);
}

LtData Enum(LtNat32 v)
{
    return RlDataNat32(v, LtTypeEnum);
}

// Holds one slot that starts empty for each test and is cleared at the end, with a count of live
// shaders around it. A test that makes further slots has to clear or empty them itself, or the
// count in TearDown fails.
class RenderMethods : public ShadingSessionTest
{
protected:
    void SetUp() override
    {
        // Emptied before the base set-up and before the system starts, so no control is readable
        // until a test puts it in the table.
        Controls().clear();
        ShadingSessionTest::SetUp();
        // The standard renderer (12), the hidden-line renderer (25), the
        // OpenGL renderer (111) and the interactive image renderer (114).
        for (LtEntryFunc entry :
             {ControlModule<12>, ControlModule<25>, ControlModule<111>, ControlModule<114>})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        // The fallbacks are picked to show whether an argument was touched: "oversampling level"
        // starts at 1 and is expected to still be 1 when its step is skipped. The order matters
        // too, because the copy below changes "capabilities" by its position.
        const std::vector<TestShaderParameter> photo = {
            {"interface class", LtTypeNat32, RlDataNat32(0x8C0001)},
            {"capabilities", LtTypeNat32, RlDataNat32(0x8)},
            {"anti aliasing", LtTypeBoolean, Bool(true)},
            {"anti alias edges", LtTypeBoolean, Bool(false)},
            {"anti alias shadows", LtTypeBoolean, Bool(false)},
            {"transparency", LtTypeBoolean, Bool(false)},
            {"reflections", LtTypeBoolean, Bool(false)},
            {"texture quality", LtTypeEnum, Enum(0)},
            {"oversampling level", LtTypeNat32, RlDataNat32(1)},
            {"contract geometry", LtTypeBoolean, Bool(false)},
            {"min ray contribution", LtTypeDouble, RlDataReal(0.5)},
            {"max ray bounces", LtTypeNat32, RlDataNat32(3)},
            {"use geometry groups", LtTypeBoolean, Bool(false)},
            {"initial progress", LtTypeNat32, RlDataNat32(0)},
        };
        std::vector<TestShaderParameter> iir = photo;
        // Position 1 is "capabilities" in the list above; keep it there when adding parameters.
        // The value 0x40 replaces 0x8, and it is what makes the oversampling step leave this
        // interface alone.
        iir[1].fallback = RlDataNat32(0x40);
        TestShaderDefine(0x8C0001, "IIR", 1, iir, {}, {}, RecordingStyleEntries());
        // The quality arguments start at 9, a value that none of the mappings tested below
        // produces (they run from 0 to 3). A 9 read back therefore means that the argument was not
        // set.
        TestShaderDefine(0x8C0001, "real time shaded", 1,
                         {{"interface class", LtTypeNat32, RlDataNat32(0x8C0001)},
                          {"capabilities", LtTypeNat32, RlDataNat32(0x2)},
                          {"textures", LtTypeBoolean, Bool(false)},
                          {"texture quality", LtTypeEnum, Enum(9)},
                          {"transparency", LtTypeBoolean, Bool(false)},
                          {"transparency quality", LtTypeEnum, Enum(9)},
                          {"colour quality", LtTypeEnum, Enum(9)},
                          {"background quality", LtTypeEnum, Enum(9)},
                          {"faceting quality", LtTypeEnum, Enum(9)},
                          {"precompile geometry", LtTypeBoolean, Bool(false)},
                          {"save model memory", LtTypeBoolean, Bool(false)},
                          {"guarantee frame rate", LtTypeBoolean, Bool(false)}},
                         {}, {}, RecordingStyleEntries());
        // The baseline is taken after the shaders are defined and before the slot is used, so the
        // difference at the end is what the test itself left alive.
        shaders = KitShadersLive();
        ASSERT_EQ(RlRenderMethodInitialise(&slot), 0u);
    }
    void TearDown() override
    {
        // The slot's interface must go before the count is compared, and the count must be
        // compared while the session is still up, since the base tear-down follows.
        RlRenderMethodClear(&slot);
        EXPECT_EQ(KitShadersLive(), shaders) << "interface shaders left";
        ShadingSessionTest::TearDown();
        Controls().clear();
    }
    // Reads the 32-bit member without looking at the type, so it fits booleans, enums and whole
    // numbers only. Real arguments go through Real.
    static LtNat32 Word(LtShader s, const char *name)
    {
        LtData d{};
        EXPECT_EQ(LiShaderGetArg(s, name, &d), 0u) << name;
        return d.value.n32;
    }
    // Picks the union member by the type the shader answers with, because reading a single through
    // the double member would give a meaningless number.
    static double Real(LtShader s, const char *name)
    {
        LtData d{};
        EXPECT_EQ(LiShaderGetArg(s, name, &d), 0u) << name;
        return d.type == LtTypeSingle ? d.value.single : d.value.d;
    }
    RlRenderMethodSlot slot{};
    int shaders = 0;
};

// The interface each method id makes and the arguments it sets.
TEST_F(RenderMethods, EachMethodIdMakesItsInterfaceWithItsArguments)
{
    // A null interface marks an id that is accepted and stored but makes no shader. The map names
    // just the arguments worth checking, not all that the interface has.
    const struct
    {
        LtNat32 id;
        const char *interface;
        std::map<std::string, LtNat32> arguments;
    } cases[] = {
        {0xA0001, "vector", {{"show all edges", 1}}},
        // "smoothing effect" stays the standard set's 0.
        {0xC0001, "simple shaded", {{"use smoothing", 0}, {"smoothing effect", 0}}},
        {0xC0002, "simple shaded", {{"use smoothing", 1}, {"smoothing effect", 0}}},
        {0xC0003, "simple shaded", {{"use smoothing", 1}, {"smoothing effect", 1}}},
        {0x880001,
         "photorealistic",
         {{"anti aliasing", 0}, {"transparency", 1}, {"reflections", 1}, {"anti alias edges", 0}}},
        {0x170002,
         "photorealistic",
         {{"anti aliasing", 1}, {"anti alias edges", 1}, {"texture quality", 1}, {"anti alias shadows", 0}}},
        {0x890001, "photorealistic", {{"anti aliasing", 1}, {"anti alias shadows", 1}, {"transparency", 1}}},
        {0x200001, "photorealistic", {{"transparency", 0}, {"anti aliasing", 0}, {"reflections", 1}}},
        {0x720001, "IIR", {{"transparency", 0}, {"reflections", 1}}},
        {0x720006, "IIR", {{"transparency", 1}, {"reflections", 1}}},
        {0x170005, "real time shaded", {{"guarantee frame rate", 1}}},
        {0x123456, nullptr, {}},
        {0x840001, nullptr, {}},
    };
    for (const auto &c : cases) {
        // The slot is not cleared between cases, so each call also has to replace the interface of
        // the case before. When 0x123456 follows 0x170005, the null shader shows that the earlier
        // one was let go and not kept under the new id.
        ASSERT_EQ(RlRenderMethodSetId(&slot, c.id), 0u);
        EXPECT_EQ(slot.id, c.id);
        if (!c.interface) {
            EXPECT_EQ(slot.shader, nullptr) << std::hex << c.id;
            EXPECT_EQ(RlRenderMethodResolve(&slot), 2u) << std::hex << c.id;
            continue;
        }
        ASSERT_NE(slot.shader, nullptr) << std::hex << c.id;
        EXPECT_EQ(ShaderPrototypeName(slot.shader), c.interface) << std::hex << c.id;
        for (const auto &[name, value] : c.arguments)
            EXPECT_EQ(Word(slot.shader, name.c_str()), value) << std::hex << c.id << " " << name;
    }
}

// The hidden-line pass takes its edges from the hidden-line controls.
TEST_F(RenderMethods, HiddenLineOptionsComeFromTheirControls)
{
    // No control is set at this point, so the first one asked for is already missing. The
    // interface is still made and the call still answers 0.
    ASSERT_EQ(RlRenderMethodSetId(&slot, 0x190001), 0u);
    ASSERT_NE(slot.shader, nullptr);
    // The standard set's "vector" shows all edges until told otherwise.
    EXPECT_EQ(Word(slot.shader, "show all edges"), 1u) << "a control missing stops the steps";
    // Starts the second half from an empty slot, so that the values below come from the controls
    // and not from the shader made above.
    RlRenderMethodClear(&slot);
    Controls()[0x190006] = Bool(true);
    Controls()[0x190002] = RlDataNat32(9, LtTypeBitfield);
    // A single bit, 0x400000, is turned into the boolean argument "exclude marked edges".
    Controls()[0x19001A] = RlDataNat32(0x400000, LtTypeBitfield);
    // The complement of 0xFFFFFFF0 is 0xF, and 0xF & 0xF216 leaves 0x6 as the expected "ignore
    // edges".
    Controls()[0x190001] = RlDataNat32(0xFFFFFFF0u, LtTypeBitfield);
    ASSERT_EQ(RlRenderMethodSetId(&slot, 0x190001), 0u);
    EXPECT_EQ(Word(slot.shader, "show intersections"), 1u);
    EXPECT_EQ(Word(slot.shader, "visible edges"), 9u) << "the output mask as it is";
    EXPECT_EQ(Word(slot.shader, "exclude marked edges"), 1u);
    EXPECT_EQ(Word(slot.shader, "ignore edges"), 0xFu & 0xF216u)
        << "the complement of the control, within the argument's allowed bits";
    EXPECT_EQ(Word(slot.shader, "show all edges"), 0u);
}

// Checks both sides of copying: values taken over as they are (4 stays 4), one that is scaled
// (0.25 becomes 25.0), and one that is skipped because of the renderer's capabilities.
TEST_F(RenderMethods, KitOptionsAreCopiedFromTheRendererControls)
{
    Controls()[0xC000E] = RlDataNat32(4);
    Controls()[0xC0014] = RlDataReal(0.25);
    Controls()[0xC0013] = RlDataNat32(9);
    Controls()[0x2000B] = Bool(true);
    ASSERT_EQ(RlRenderMethodSetId(&slot, 0x880001), 0u);
    ASSERT_NE(slot.shader, nullptr);
    EXPECT_EQ(Word(slot.shader, "oversampling level"), 4u);
    // The standard set's argument is a float, held as a double like every
    // float value.
    EXPECT_DOUBLE_EQ(Real(slot.shader, "min ray contribution"), 25.0) << "100 times the control";
    // A control that cannot be read stops the later steps; the interface
    // is made all the same.
    LtData probe{};
    // The upper half of 0x2000B is 2, which is none of the module numbers installed by this
    // fixture, so the table entry set above may not be what answers. The test asks the system
    // itself: if the control can be read, the later bounce step runs and gives 9, otherwise 6 is
    // expected.
    const bool geometryAnswers = LiControlGet(0x2000B, &probe) == 0;
    EXPECT_EQ(Word(slot.shader, "max ray bounces"), geometryAnswers ? 9u : 6u);
    // The image renderer oversamples by itself (capability 0x40): its
    // level stays as it was.
    Controls()[0x720003] = RlDataNat32(12);
    // The control holds 12, so a level of 12 here would mean that the capability check was passed
    // over; 1 is the fallback from the fixture.
    ASSERT_EQ(RlRenderMethodSetId(&slot, 0x720005), 0u);
    EXPECT_EQ(Word(slot.shader, "oversampling level"), 1u);
}

// The OpenGL module's controls mapped onto the real-time arguments.
TEST_F(RenderMethods, RealTimeOptionsMapTheOpenGLControls)
{
    // Each row sets one control and lists the arguments that follow from it. For transparency 0
    // the quality is expected to stay at 9: when transparency is off, its quality is not set at
    // all.
    const struct
    {
        LtNat32 control, value;
        std::map<std::string, LtNat32> arguments;
    } cases[] = {
        {0x6F0007, 1, {{"texture quality", 0}}},
        {0x6F0007, 3, {{"texture quality", 1}}},
        {0x6F0006, 0, {{"transparency", 0}, {"transparency quality", 9}}},
        {0x6F0006, 4, {{"transparency", 1}, {"transparency quality", 0}}},
        {0x6F0006, 2, {{"transparency", 1}, {"transparency quality", 1}}},
        {0x6F0006, 5, {{"transparency", 1}, {"transparency quality", 2}}},
        {0x6F0005, 0, {{"colour quality", 0}}},
        {0x6F0005, 4, {{"colour quality", 1}}},
        {0x6F0005, 2, {{"colour quality", 2}}},
        {0x6F0005, 3, {{"colour quality", 3}}},
        {0x6F0010, 3, {{"background quality", 0}}},
        {0x6F0010, 1, {{"background quality", 1}}},
        {0x6F0010, 4, {{"background quality", 2}}},
        {0x6F0003, 1, {{"faceting quality", 0}}},
        {0x6F0003, 2, {{"faceting quality", 1}}},
        {0x6F0003, 0, {{"faceting quality", 2}}},
        {0x6F0001, 3, {{"precompile geometry", 1}, {"save model memory", 0}}},
        {0x6F0001, 2, {{"precompile geometry", 0}, {"save model memory", 1}}},
        {0x6F0001, 1, {{"precompile geometry", 1}, {"save model memory", 1}}},
        {0x6F0001, 0, {{"precompile geometry", 0}, {"save model memory", 0}}},
    };
    for (const auto &c : cases) {
        // Leaves exactly one control readable per row. The mapping therefore has to carry on past
        // missing controls, unlike the hidden-line and kit options above, where a missing one
        // stops the steps after it.
        Controls().clear();
        Controls()[c.control] = RlDataNat32(c.value, LtTypeEnum);
        // The method id 0x6F0001 and the control code 0x6F0001 in the last rows are the same
        // number used in two separate roles.
        ASSERT_EQ(RlRenderMethodSetId(&slot, 0x6F0001), 0u);
        ASSERT_NE(slot.shader, nullptr);
        for (const auto &[name, value] : c.arguments)
            EXPECT_EQ(Word(slot.shader, name.c_str()), value)
                << std::hex << c.control << " = " << c.value << ": " << name;
    }
}

// A QuickTime VR pass sits on top of a method and adds 0x80; another
// method clears it; the scene-output pass reports 0x100.
TEST_F(RenderMethods, CapabilitiesOfTheSlot)
{
    // The ids are set in order on one slot and the other columns give the state after the last.
    // With 0x880001 and then 0x500001 the id stays 0x880001, the pass is held beside it, and the
    // capabilities are 0x8 | 0x80 = 0x88.
    const struct
    {
        const char *what;
        std::vector<LtNat32> ids;
        LtNat32 id, vr, capabilities;
        LtStatus status;
    } cases[] = {
        {"the ray-trace method", {0x880001}, 0x880001, 0, 0x8, 0},
        {"a QuickTime VR pass on top", {0x880001, 0x500001}, 0x880001, 0x500001, 0x88, 0},
        {"a method after it clears it", {0x880001, 0x500002, 0xA0001}, 0xA0001, 0, 0x10, 0},
        {"the scene-output pass", {0x840001}, 0x840001, 0, 0x100, 0},
        {"an id without an interface", {0x123456}, 0x123456, 0, 0, 2},
        {"nothing", {}, 0, 0, 0, 2},
    };
    for (const auto &c : cases) {
        RlRenderMethodClear(&slot);
        for (LtNat32 id : c.ids)
            ASSERT_EQ(RlRenderMethodSetId(&slot, id), 0u);
        EXPECT_EQ(slot.id, c.id) << c.what;
        EXPECT_EQ(slot.vrPass, c.vr) << c.what;
        // A value no case expects, so the comparison with 0 in the failing rows proves that the
        // output is written even when the status is 2.
        LtNat32 bits = 0xDEAD;
        EXPECT_EQ(RlRenderMethodGetAllCapabilities(&slot, &bits), c.status) << c.what;
        EXPECT_EQ(bits, c.capabilities) << c.what;
        // The single-mask query answers with the masked bits themselves, 0x80 or 0, and not with a
        // status.
        EXPECT_EQ(RlRenderMethodGetCapabilities(&slot, 0x80), c.capabilities & 0x80) << c.what;
    }
    // Starts at 1 so that the 0 below shows the output being cleared although the null slot is
    // refused.
    LtNat32 bits = 1;
    EXPECT_EQ(RlRenderMethodGetAllCapabilities(nullptr, &bits), 0x20000012u);
    EXPECT_EQ(bits, 0u);
}

// The destination of a copy lets go of what it held first: ten thousand
// copies over one slot leave no interface shader behind.
TEST_F(RenderMethods, CopyingReleasesTheDestinationFirst)
{
    RlRenderMethodSlot source{};
    ASSERT_EQ(RlRenderMethodSetId(&source, 0x880001), 0u);
    ASSERT_EQ(RlRenderMethodSetId(&source, 0x500001), 0u);
    // Counted with the source's interface already made and the destination still empty. Copies
    // that did not release would end at before + 10000 instead of before + 1.
    const int before = KitShadersLive();
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(RlRenderMethodCopy(&slot, &source), 0u);
    EXPECT_EQ(KitShadersLive(), before + 1) << "one interface for the destination";
    EXPECT_EQ(slot.id, 0x880001u);
    EXPECT_EQ(slot.vrPass, 0u) << "the QuickTime VR pass is not copied";
    ASSERT_NE(slot.shader, nullptr);
    EXPECT_NE(slot.shader, source.shader);
    // The two slots hold different QuickTime VR passes here, 0 and 0x500001, and still compare as
    // equal, so the pass takes no part in the comparison.
    EXPECT_EQ(RlRenderMethodDiffers(&slot, &source), 0);
    // Copying a slot onto itself must not release first, or the interface to be copied would
    // already be gone.
    EXPECT_EQ(RlRenderMethodCopy(&slot, &slot), 0u);
    EXPECT_EQ(slot.id, 0x880001u);
    // TearDown clears the fixture's slot only; a local slot left holding its interface would fail
    // the shader count.
    RlRenderMethodClear(&source);
}

// Equal interface shaders never differ, whatever the ids.
TEST_F(RenderMethods, SlotsDifferByTheirInterfaces)
{
    RlRenderMethodSlot other{};
    // Ids count only when neither slot has an interface. 0x170001 and 0x880001 make equal shaders
    // and do not differ, while 0xC0002 and 0xC0003 share an interface but differ in "smoothing
    // effect", 0 against 1.
    const struct
    {
        const char *what;
        LtNat32 a, b;
        int differs;
    } cases[] = {
        {"one interface from two ids", 0x170001, 0x880001, 0},
        {"two interfaces", 0x880001, 0xA0001, 1},
        {"the same arguments set apart", 0xC0002, 0xC0003, 1},
        {"no interfaces, equal ids", 0x123456, 0x123456, 0},
        {"no interfaces, other ids", 0x123456, 0x654321, 1},
    };
    for (const auto &c : cases) {
        RlRenderMethodSetId(&slot, c.a);
        RlRenderMethodSetId(&other, c.b);
        EXPECT_EQ(RlRenderMethodDiffers(&slot, &other), c.differs) << c.what;
    }
    // A missing slot counts as different instead of being refused with a status.
    EXPECT_EQ(RlRenderMethodDiffers(&slot, nullptr), 1);
    RlRenderMethodClear(&other);
}

// Ownership of the interface passes from slot to slot here without a new shader being made, which
// the pointer comparisons show.
TEST_F(RenderMethods, MoveAndReplaceHandTheWordsOver)
{
    RlRenderMethodSlot other{};
    ASSERT_EQ(RlRenderMethodSetId(&slot, 0xA0001), 0u);
    ASSERT_EQ(RlRenderMethodSetId(&slot, 0x500002), 0u);
    // Remembered to tell a move from a copy: the same handle must turn up in the other slot, and
    // later back in this one.
    const LtShader made = slot.shader;
    ASSERT_EQ(RlRenderMethodMove(&slot, &other), 0u);
    EXPECT_EQ(other.id, 0xA0001u);
    EXPECT_EQ(other.shader, made);
    EXPECT_EQ(other.vrPass, 0x500002u);
    // The source has to end up empty, since two slots holding one shader would both release it.
    EXPECT_EQ(slot.id, 0u);
    EXPECT_EQ(slot.shader, nullptr);
    // Gives the destination an interface of its own, so that replacing has something to release;
    // if it were merely overwritten, the count in TearDown would be one too high.
    ASSERT_EQ(RlRenderMethodSetId(&slot, 0xC0001), 0u);
    ASSERT_EQ(RlRenderMethodReplace(&slot, &other), 0u) << "the slot's own interface goes";
    EXPECT_EQ(slot.shader, made);
    EXPECT_EQ(other.shader, nullptr);
    // Only the handle is reset to null. The slot it pointed to has already given up its shader and
    // needs no clearing.
    void *handle = &other;
    EXPECT_EQ(RlRenderMethodHandleInitialise(&handle), 0u);
    EXPECT_EQ(handle, nullptr);
}

// The stored form of a method id reads back as that id with a new
// interface with the options of the moment; a cut stream leaves the slot.
TEST_F(RenderMethods, AStoredMethodReadsBackWithTheOptionsOfTheMoment)
{
    // Builds a whole stream in memory: header, one item per id in the order given, end marker. An
    // empty list gives a stream with nothing between header and end.
    auto written = [](std::vector<LtNat32> ids) {
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        for (LtNat32 id : ids) {
            // The QuickTime VR words are never a slot's stored method: they
            // go in as they are.
            if (id == 0x500001 || id == 0x500002) {
                EXPECT_EQ(LiDataObjectWrite(3, &id, w), 0u);
                continue;
            }
            RlRenderMethodSlot s{};
            RlRenderMethodSetId(&s, id);
            EXPECT_EQ(RlRenderMethodWrite(&s, w), 0u);
            RlRenderMethodClear(&s);
        }
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        // The bytes are copied out while the stream is open, because the buffer belongs to the
        // stream that is closed next.
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                         RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        return bytes;
    };
    // Takes the bytes by value, which keeps them alive for as long as the stream reads from them.
    // It reads into the fixture's slot without clearing it first, so tests can see what a failed
    // read leaves there.
    auto read = [&](std::vector<unsigned char> bytes, int count) {
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        LtStatus status = RlObjectStreamHeader(r);
        // Stops at the first status with bit 2 set and returns that one, so a later read cannot
        // hide it. A failed header skips the reads altogether.
        for (int i = 0; i < count && !(status & 2); ++i)
            status = RlRenderMethodRead(&slot, r);
        RlObjectStreamClose(r, false);
        return status;
    };
    const std::vector<unsigned char> bytes = written({0x880001});
    // Set after the method was written, so a level of 6 can only come from the controls at reading
    // time and not from the stream.
    Controls()[0xC000E] = RlDataNat32(6);
    // Puts another method in the slot first: the read has to replace the "vector" interface, not
    // just fill an empty slot.
    ASSERT_EQ(RlRenderMethodSetId(&slot, 0xA0001), 0u);
    ASSERT_EQ(read(bytes, 1), 0u);
    EXPECT_EQ(slot.id, 0x880001u);
    ASSERT_NE(slot.shader, nullptr);
    EXPECT_EQ(ShaderPrototypeName(slot.shader), "photorealistic");
    EXPECT_EQ(Word(slot.shader, "oversampling level"), 6u);
    // A QuickTime VR pass read sets only the pass.
    ASSERT_EQ(read(written({0xC0001, 0x500001}), 2), 0u);
    EXPECT_EQ(slot.id, 0xC0001u);
    EXPECT_EQ(slot.vrPass, 0x500001u);
    // An entity word with no entity after it: the reader's status, and the
    // slot as it was.
    const std::vector<unsigned char> cut = [] {
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        // Writes the word that announces an entity and then goes straight to the end marker, so
        // the reader fails after it has committed to reading a method.
        LtNat32 word = kRlRenderMethodEntityId;
        EXPECT_EQ(LiDataObjectWrite(3, &word, w), 0u);
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        std::vector<unsigned char> b(RlObjectStreamBuffer(w),
                                     RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        return b;
    }();
    // Comparing the handle, not just the id, shows that the failed read did not rebuild the
    // interface or swap it for an equal one.
    const LtShader held = slot.shader;
    EXPECT_EQ(read(cut, 1), 2u);
    EXPECT_EQ(slot.id, 0xC0001u);
    EXPECT_EQ(slot.shader, held);
    // Nothing to read at all.
    EXPECT_EQ(read(written({}), 1), 2u);
    EXPECT_EQ(slot.id, 0xC0001u);
}

} // namespace
