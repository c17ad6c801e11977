// The shading module's entry: what it answers the kit core, every module-5
// control with its default and transfer type, the hooks it installs and
// hands out, its action, and the order of its lifecycle steps.
#include "ShadingFixture.h"
#include "si_entry.h"
#include "si_entry_list.h"
#include "si_noise.h"
#include "si_vars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Checks the shading module through the functions its entry hands the kit core: control set and
// get, the hook exchange, the execute action and the three lifecycle runs. Plain ShaderEntry tests
// work without the fixture, while ShaderEntryTest cases read and change the shading context that
// ShadingTest sets up. Small helpers fill an answer, check its status and hand it back, with a
// marker value planted first so that an answer left unwritten shows up. The step test swaps the
// module's own step tables for recorders and must put them back, because those tables are shared
// by whatever runs later in the same process.
LtData Ask(LtNat32 query)
{
    LtData answer{};
    answer.value.n32 = 0xDEADBEEF;
    EXPECT_EQ(LiEntryShader(query, &answer), 0u) << query;
    return answer;
}

// The status is checked with EXPECT because GoogleTest's ASSERT macros can't be used in a function
// that returns a value. After a failed get the caller therefore still receives the
// value-initialised LtData, and its own checks run on that.
LtData Get(LtNat32 code, LtStatus expected = 0)
{
    LtData value{};
    EXPECT_EQ(RlShaderControlGet(code, &value), expected) << std::hex << code;
    return value;
}

// Maps a null string to "(null)", so that unset text controls can be compared like the others and
// no std::string is built from a null pointer.
std::string Text(const LtData &value)
{
    return value.value.str ? value.value.str : "(null)";
}

// Its address is what matters: the tests install it as a hook and look for the same pointer in the
// context or in the slot handed back.
LtStatus Dummy()
{
    return 0;
}

// A second address, distinct in role from Dummy. Tests put it in an output slot before a call that
// must be refused; finding it there afterwards proves that the slot was not written.
LtStatus Other()
{
    return 0;
}

} // namespace

// Queries with nothing to answer still return status 0, since Ask checks that for each of them.
// What tells them apart is the LtTypeNull type together with the marker 0xDEADBEEF still in the
// value.
TEST(ShaderEntry, QueriesAnswerTheKitCore)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        // Compared with the answer's n32 when text is null, and ignored otherwise. For the
        // LtTypeNull rows it is the marker Ask planted, so those rows check that the value was
        // left alone.
        LtNat32 number;
        const char *text;
    } const cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 5, nullptr},
        {6, LtTypeString, 0, "lishader"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {15, LtTypeNat32, 0x4164DFBE, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0xDEADBEEF, nullptr},
        {17, LtTypeNull, 0xDEADBEEF, nullptr},
        {18, LtTypeNull, 0xDEADBEEF, nullptr},
        {19, LtTypeNull, 0xDEADBEEF, nullptr},
        {21, LtTypeNull, 0xDEADBEEF, nullptr},
        {0, LtTypeNull, 0xDEADBEEF, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const LtData a = Ask(c.query);
        EXPECT_EQ(a.type, c.type);
        if (c.text)
            EXPECT_EQ(Text(a), c.text);
        else
            EXPECT_EQ(a.value.n32, c.number);
    }
    // The build text's backslashes are single characters, three blanks
    // before "Built".
    const std::string text = Text(Ask(11));
    // The offsets add up as follows: "KIVO 7.48.38 (release)" takes 22 characters, the three
    // blanks and "Built for " bring it to 35, "intel" to 40, and the 12 characters from the first
    // backslash on make 52. A doubled backslash or a lost blank would move these numbers.
    EXPECT_EQ(text.size(), 52u);
    EXPECT_EQ(text.find("\\nt4\\msoft60"), 40u);
    EXPECT_EQ(text.find("   Built"), 22u);

    // Function answers are compared by address after a cast to the common LtFunc type. This fixes
    // which query yields which lifecycle or control function, so exchanging two of them in the
    // entry fails here even though both are valid pointers.
    struct Function
    {
        LtNat32 query;
        LtFunc function;
    } const functions[] = {
        {1, reinterpret_cast<LtFunc>(RlShaderControlSet)},
        {2, reinterpret_cast<LtFunc>(RlShaderControlGet)},
        {5, reinterpret_cast<LtFunc>(RlShaderInitialise)},
        {8, reinterpret_cast<LtFunc>(RlShaderExecute)},
        {9, reinterpret_cast<LtFunc>(RlShaderTerminate)},
        {10, reinterpret_cast<LtFunc>(RlShaderStart)},
        {12, reinterpret_cast<LtFunc>(RlShaderCallBacks)},
        {20, reinterpret_cast<LtFunc>(RlShaderProcessString)},
    };
    for (const Function &f : functions) {
        const LtData a = Ask(f.query);
        EXPECT_EQ(a.type, LtTypeFunc) << f.query;
        EXPECT_EQ(a.value.func, f.function) << f.query;
    }
    EXPECT_EQ(Text(Ask(14)), "zurtkit");
    // Query 1 has an answer to give, yet a null place to put it is accepted with status 0 and not
    // reported as an error.
    EXPECT_EQ(LiEntryShader(1, nullptr), 0u);
}

// The process number travels in the pointer itself and not in something it points at, so the value
// 1 is cast to a pointer. A null pointer is then simply process 0, which has no text.
TEST(ShaderEntry, ProcessOneIsTextureCreation)
{
    EXPECT_STREQ(RlShaderProcessString(reinterpret_cast<void *>(1)), "Create Texture");
    EXPECT_EQ(RlShaderProcessString(reinterpret_cast<void *>(2)), nullptr);
    EXPECT_EQ(RlShaderProcessString(nullptr), nullptr);
}

// Adds nothing to ShadingTest but a suite name. GoogleTest doesn't allow TEST and TEST_F cases
// under one suite name, and ShaderEntry is already taken by the plain tests.
class ShaderEntryTest : public ShadingTest
{};

// Relies on the fixture giving a module on which no control has been set yet; a set made during
// the fixture's start would show up here as a changed default.
TEST_F(ShaderEntryTest, EveryControlAnswersItsDefaultUnderItsTransferType)
{
    struct Case
    {
        LtNat32 code;
        LtNat32 type;
        // One double column serves the integer and the real controls. Integers such as 0xF7F are
        // exact in a double and are cast back to LtNat32 before the comparison.
        double number;
        const char *text;
    } const cases[] = {
        {0x50001, LtTypeString, 0, "plain"},   {0x50002, LtTypeString, 0, "matte"},
        {0x50003, LtTypeString, 0, "none"},    {0x50004, LtTypeString, 0, "none"},
        {0x50005, LtTypeBoolean, 1, nullptr},  {0x50006, LtTypeBoolean, 1, nullptr},
        {0x50007, LtTypeBitfield, 0, nullptr}, {0x50008, LtTypeBoolean, 1, nullptr},
        {0x50009, LtTypeEnum, 1, nullptr},     {0x5000A, LtTypeNat32, 1, nullptr},
        {0x5000E, LtTypeDouble, 1.0, nullptr}, {0x5000F, LtTypeDouble, 1.0, nullptr},
        {0x50010, LtTypeDouble, 1.0, nullptr}, {0x50011, LtTypeEnum, 2, nullptr},
        {0x50012, LtTypeEnum, 2, nullptr},     {0x50013, LtTypeBoolean, 1, nullptr},
        {0x50014, LtTypeEnum, 2, nullptr},     {0x50015, LtTypeFloat, 1.0, nullptr},
        {0x50016, LtTypeEnum, 1, nullptr},     {0x50017, LtTypeString, 0, "(null)"},
        {0x50018, LtTypeString, 0, "(null)"},  {0x50019, LtTypeBoolean, 1, nullptr},
        {0x5001B, LtTypeEnum, 2, nullptr},     {0x5001C, LtTypeBitfield, 0xF7F, nullptr},
        {0x50020, LtTypeBoolean, 0, nullptr},  {0x50064, LtTypeBitfield, 0, nullptr},
        {0x50065, LtTypeFloat, 0.3, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        const LtData v = Get(c.code);
        EXPECT_EQ(v.type, c.type);
        // LtTypeFloat controls are read through the double member too, and compared exactly. The
        // default 0.3 of 0x50065 passes only if it is kept in double precision, as 0.3 rounded to
        // a float is a different number.
        if (c.text)
            EXPECT_EQ(Text(v), c.text);
        else if (c.type == LtTypeFloat || c.type == LtTypeDouble)
            EXPECT_EQ(v.value.d, c.number);
        else
            EXPECT_EQ(v.value.n32, static_cast<LtNat32>(c.number));
        // The type lookup must agree with the type that a get writes; the two are separate calls,
        // so a control added to one and not the other is caught here.
        EXPECT_EQ(RlShaderControlType(c.code), c.type);
    }
    const LtData white = Get(0x5001A);
    EXPECT_EQ(white.type, LtTypeColour);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(white.value.v[i], 1.0);
    // The pipeline and vertex shaders current once the module has started.
    const LtData pipeline = Get(0x50023), vertex = Get(0x50024);
    EXPECT_EQ(pipeline.type, LtTypeShader);
    EXPECT_EQ(NameOf(static_cast<LtShader>(pipeline.value.ptr)), "default");
    EXPECT_EQ(vertex.type, LtTypeShader);
    EXPECT_EQ(NameOf(static_cast<LtShader>(vertex.value.ptr)), "default");
}

// The codes sit at the edges of the accepted ranges and in the gaps between them: 0x5000B to
// 0x5000D lie between two controls, 0x50063 and 0x50066 on either side of the pair 0x50064 and
// 0x50065.
TEST_F(ShaderEntryTest, CodesThatAreNotControlsAreRefusedBothWays)
{
    for (LtNat32 code : {0x50000u, 0x5000Bu, 0x5000Cu, 0x5000Du, 0x5001Du, 0x5001Fu, 0x50021u, 0x50022u,
                         0x50025u, 0x50063u, 0x50066u, 0x5FFFFu, 0x60001u}) {
        SCOPED_TRACE(std::to_string(code));
        // Starts with a real type so that the last check means something: a refused get must leave
        // the caller's LtData as it was, and LtTypeNat32 would be lost if the get cleared it
        // first.
        LtData value = RlDataNat32(1, LtTypeNat32);
        EXPECT_EQ(RlShaderControlType(code), LtTypeNull);
        EXPECT_EQ(RlShaderControlSet(code, &value), 0x20000012u);
        EXPECT_EQ(RlShaderControlGet(code, &value), 0x20000012u);
        EXPECT_EQ(value.type, LtTypeNat32);
    }
}

// Sets each value through the control and reads it back under the type it was set with. The
// expected column differs from the set value just for 0x50015, where -2 is stored as 0.
TEST_F(ShaderEntryTest, ControlsStoreWhatIsSetAndAnswerIt)
{
    struct Case
    {
        LtNat32 code;
        LtData set;
        double expected;
    } const cases[] = {
        {0x50005, RlDataNat32(0, LtTypeBoolean), 0},    {0x50006, RlDataNat32(0, LtTypeBoolean), 0},
        {0x50007, RlDataNat32(0x8, LtTypeBitfield), 8}, {0x5000A, RlDataNat32(1000, LtTypeNat32), 1000},
        {0x50013, RlDataNat32(0, LtTypeBoolean), 0},    {0x50014, RlDataNat32(7, LtTypeEnum), 7},
        {0x50015, RlDataReal(0.25, LtTypeFloat), 0.25}, {0x50015, RlDataReal(-2, LtTypeFloat), 0},
        {0x5001B, RlDataNat32(5, LtTypeEnum), 5},       {0x5001C, RlDataNat32(0x3, LtTypeBitfield), 3},
        {0x50020, RlDataNat32(1, LtTypeBoolean), 1},    {0x50064, RlDataNat32(0x30, LtTypeBitfield), 0x30},
        {0x50065, RlDataReal(0.5, LtTypeFloat), 0.5},   {0x5000E, RlDataReal(2.5, LtTypeDouble), 2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        ASSERT_EQ(RlShaderControlSet(c.code, &c.set), 0u);
        const LtData v = Get(c.code);
        EXPECT_EQ(v.type, c.set.type);
        if (c.set.type == LtTypeFloat || c.set.type == LtTypeDouble)
            EXPECT_EQ(v.value.d, c.expected);
        else
            EXPECT_EQ(v.value.n32, static_cast<LtNat32>(c.expected));
    }
    // 0x50014 is stored and nothing else changes with it.
    EXPECT_EQ(context->reservedMode, 7);
    EXPECT_EQ(context->shadowMapOpacityThreshold, 0.5);
    EXPECT_EQ(context->textureSharpness, 0.0);
}

// The limits are sharp: families run from 0 to 2, so 3 is refused, and 1001 is refused for 0x5000A
// where the test above stores 1000. Minus one arrives as 0xFFFFFFFF, far above that limit.
TEST_F(ShaderEntryTest, OutOfRangeNoiseSettingsChangeNothing)
{
    const LtData family3 = RlDataNat32(3, LtTypeEnum), impulses = RlDataNat32(1001, LtTypeNat32),
                 negative = RlDataNat32(static_cast<LtNat32>(-1), LtTypeNat32);
    // A refused family must leave the installed noise function in place as well as the stored
    // number, so the first hook is remembered and compared.
    const LtFunc before = context->noise[0];
    EXPECT_EQ(RlShaderControlSet(0x50009, &family3), 0x20000012u);
    EXPECT_EQ(Get(0x50009).value.n32, 1u);
    EXPECT_EQ(context->noise[0], before);
    EXPECT_EQ(RlShaderControlSet(0x5000A, &impulses), 0x20000012u);
    EXPECT_EQ(RlShaderControlSet(0x5000A, &negative), 0x20000012u);
    EXPECT_EQ(Get(0x5000A).value.n32, 1u);
}

TEST_F(ShaderEntryTest, NoiseFamilyReplacesAllSixHooks)
{
    // Hooks installed one by one are overwritten by the family control.
    LtFunc dummy = reinterpret_cast<LtFunc>(Dummy);
    // As hook codes, 0x50009 to 0x5000E fill noise[0] to noise[5]. The same numbers mean other
    // things as controls: there 0x50009 picks the family and 0x5000A is a number from another
    // setting.
    for (LtNat32 code = 0x50009; code <= 0x5000E; ++code)
        ASSERT_EQ(RlShaderCallBacks(1, code, &dummy), 0u);
    for (LtFunc f : context->noise)
        EXPECT_EQ(f, dummy);
    // The row is the family number given to control 0x50009 and the column is the index into
    // context->noise: noise in one, two and three dimensions first, then turbulence in the same
    // order. A new family needs a row at its own number.
    const LtFunc families[3][6] = {
        {reinterpret_cast<LtFunc>(LiNoise1Classic), reinterpret_cast<LtFunc>(LiNoise2Classic),
         reinterpret_cast<LtFunc>(LiNoise3Classic), reinterpret_cast<LtFunc>(LiTurbulence1Classic),
         reinterpret_cast<LtFunc>(LiTurbulence2Classic), reinterpret_cast<LtFunc>(LiTurbulence3Classic)},
        {reinterpret_cast<LtFunc>(LiNoise1Perlin), reinterpret_cast<LtFunc>(LiNoise2Perlin),
         reinterpret_cast<LtFunc>(LiNoise3Perlin), reinterpret_cast<LtFunc>(LiTurbulence1Perlin),
         reinterpret_cast<LtFunc>(LiTurbulence2Perlin), reinterpret_cast<LtFunc>(LiTurbulence3Perlin)},
        {reinterpret_cast<LtFunc>(LiNoise1SparseConv), reinterpret_cast<LtFunc>(LiNoise2SparseConv),
         reinterpret_cast<LtFunc>(LiNoise3SparseConv), reinterpret_cast<LtFunc>(LiTurbulence1SparseConv),
         reinterpret_cast<LtFunc>(LiTurbulence2SparseConv),
         reinterpret_cast<LtFunc>(LiTurbulence3SparseConv)},
    };
    // Starts at 0 and ends at 1, the default, so that each pass moves to a different family and
    // setting the default again is also seen to install its six functions.
    for (LtNat32 family : {0u, 2u, 1u}) {
        const LtData value = RlDataNat32(family, LtTypeEnum);
        ASSERT_EQ(RlShaderControlSet(0x50009, &value), 0u);
        EXPECT_EQ(Get(0x50009).value.n32, family);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(context->noise[i], families[family][i]) << family << " " << i;
    }
}

// The setting is checked from both sides, as the text the control answers and as the shader the
// default material really holds. Crossing the two classes would leave the first pair of checks
// passing and fail the second.
TEST_F(ShaderEntryTest, ShaderNameControlsChangeTheDefaultMaterialsClasses)
{
    // 0x50003 is the displacement class (0x50004), 0x50004 the
    // transparency class (0x50003).
    const LtData bumpy = RlDataText("bumpy"), logged = RlDataText("logged transparency");
    ASSERT_EQ(RlShaderControlSet(0x50003, &bumpy), 0u);
    ASSERT_EQ(RlShaderControlSet(0x50004, &logged), 0u);
    EXPECT_EQ(Text(Get(0x50003)), "bumpy");
    EXPECT_EQ(Text(Get(0x50004)), "logged transparency");
    LtMaterial material = context->defaultMaterial;
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(NameOf(LiMaterialGetShader(material, kRlDisplacementClass)), "bumpy");
    EXPECT_EQ(NameOf(LiMaterialGetShader(material, kRlTransparencyClass)), "logged transparency");
}

// The control keeps its own copy, so a caller may reuse or free its buffer after the set. Setting
// again replaces the copy, and a null text clears it.
TEST_F(ShaderEntryTest, SearchPathsAreCopiedAndReplaced)
{
    char path[] = "/textures/one";
    LtData value = RlDataText(path);
    ASSERT_EQ(RlShaderControlSet(0x50017, &value), 0u);
    // The caller's buffer now reads "/Xextures/one"; a control that had kept the pointer would
    // answer that instead of the original path.
    path[1] = 'X';
    EXPECT_EQ(Text(Get(0x50017)), "/textures/one");
    value = RlDataText("/textures/two");
    ASSERT_EQ(RlShaderControlSet(0x50017, &value), 0u);
    ASSERT_EQ(RlShaderControlSet(0x50018, &value), 0u);
    EXPECT_EQ(Text(Get(0x50017)), "/textures/two");
    EXPECT_EQ(Text(Get(0x50018)), "/textures/two");
    value = RlDataText(nullptr);
    ASSERT_EQ(RlShaderControlSet(0x50018, &value), 0u);
    EXPECT_EQ(Text(Get(0x50018)), "(null)");
}

// A value under another type than the control's would be read as what it
// is not; it is refused and the control keeps its value.
TEST_F(ShaderEntryTest, AValueOfAnotherTypeIsRefusedAndChangesNothing)
{
    // Several rows differ from the control's type in name alone: a double for a float control, or
    // an enum for a natural number. Even then no conversion is made, so callers have to pass the
    // exact transfer type.
    struct Case
    {
        LtNat32 code;
        LtData wrong;
    } const cases[] = {
        {0x50001, RlDataNat32(0x1234, LtTypeInt32)}, {0x50017, RlDataNat32(0x1234, LtTypeNat32)},
        {0x50005, RlDataNat32(0, LtTypeInt32)},      {0x50007, RlDataNat32(9, LtTypeNat32)},
        {0x50009, RlDataNat32(0, LtTypeNat32)},      {0x5000A, RlDataNat32(5, LtTypeEnum)},
        {0x5000E, RlDataReal(3, LtTypeFloat)},       {0x50011, RlDataNat32(1, LtTypeInt32)},
        {0x50015, RlDataReal(4, LtTypeDouble)},      {0x50016, RlDataNat32(0, LtTypeBoolean)},
        {0x50019, RlDataNat32(0, LtTypeInt32)},      {0x5001A, RlDataReal(0.5, LtTypeDouble)},
        {0x5001C, RlDataNat32(0, LtTypeNat32)},      {0x50023, RlDataText("default")},
        {0x50024, RlDataNat32(0, LtTypeNat32)},      {0x50065, RlDataReal(0.9, LtTypeDouble)},
        {0x50064, RlDataNat32(1, LtTypeNull)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        const LtData before = Get(c.code);
        EXPECT_EQ(RlShaderControlSet(c.code, &c.wrong), 0x20000012u);
        const LtData after = Get(c.code);
        EXPECT_EQ(after.type, before.type);
        // For strings the contents count and not the address. Other values are compared as raw
        // bytes of the whole value, which covers all components of the colour in 0x5001A and the
        // handles in 0x50023 and 0x50024 without a branch for each type.
        if (before.type == LtTypeString)
            EXPECT_EQ(Text(after), Text(before));
        else
            EXPECT_EQ(std::memcmp(&after.value, &before.value, sizeof(after.value)), 0);
    }
    // A null LtData is refused in both directions, although 0x50005 is a valid control.
    EXPECT_EQ(RlShaderControlSet(0x50005, nullptr), 0x20000012u);
    EXPECT_EQ(RlShaderControlGet(0x50005, nullptr), 0x20000012u);
}

// The first argument of RlShaderCallBacks chooses the direction: 1 installs the function found in
// the slot, 0 writes the current one into it. Hook codes are numbered apart from the controls, so
// 0x50005 here is the polygon set-up hook and not the boolean control.
TEST_F(ShaderEntryTest, InstalledHooksReplaceTheirFieldsAndComeBack)
{
    struct Case
    {
        LtNat32 code;
        // A pointer to member lets one loop check that each code reaches its own field; a plain
        // round trip would also pass if two codes shared one.
        LtFunc RlShadingContext::*field;
    } const cases[] = {
        {0x50005, &RlShadingContext::polygonSetUpHook},
        {0x5000F, &RlShadingContext::lightShadingBeginHook},
        {0x50010, &RlShadingContext::emptyPixelShadeHook},
        {0x50011, &RlShadingContext::materialNameHook},
        {0x50012, &RlShadingContext::shadowMapSampleHook},
        {0x50019, &RlShadingContext::imageReduceHook},
        {0x5001A, &RlShadingContext::reducedImageReleaseHook},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        LtFunc in = reinterpret_cast<LtFunc>(Dummy);
        ASSERT_EQ(RlShaderCallBacks(1, c.code, &in), 0u);
        EXPECT_EQ(context->*c.field, in);
        LtFunc out = nullptr;
        ASSERT_EQ(RlShaderCallBacks(0, c.code, &out), 0u);
        EXPECT_EQ(out, in);
        // Through the kit as well.
        EXPECT_EQ(LiCallBackGet(c.code), in);
    }
    // The ray-trace hook goes both ways too.
    LtFunc trace = reinterpret_cast<LtFunc>(Other), out = nullptr;
    ASSERT_EQ(RlShaderCallBacks(1, 0x50008, &trace), 0u);
    ASSERT_EQ(RlShaderCallBacks(0, 0x50008, &out), 0u);
    EXPECT_EQ(out, trace);
}

// The empty-pixel hook has to hold a function at all times, so null is refused and the old one
// stays. Other hooks may be cleared with null.
TEST_F(ShaderEntryTest, ANullEmptyPixelHookIsRefusedOtherNullHooksAreTaken)
{
    LtFunc before = context->emptyPixelShadeHook, none = nullptr;
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(RlShaderCallBacks(1, 0x50010, &none), 0x20000012u);
    EXPECT_EQ(context->emptyPixelShadeHook, before);
    // A function is installed first so that the null that follows has something to clear;
    // otherwise a field that was null from the start would pass.
    LtFunc hook = reinterpret_cast<LtFunc>(Dummy);
    ASSERT_EQ(RlShaderCallBacks(1, 0x50011, &hook), 0u);
    ASSERT_EQ(RlShaderCallBacks(1, 0x50011, &none), 0u);
    EXPECT_EQ(context->materialNameHook, nullptr);
    // A hook that holds nothing hands out nothing and leaves the slot.
    LtFunc slot = reinterpret_cast<LtFunc>(Other);
    EXPECT_EQ(RlShaderCallBacks(0, 0x50011, &slot), 0x20000012u);
    EXPECT_EQ(slot, reinterpret_cast<LtFunc>(Other));
}

// These six hooks go one way: they can be installed, but asking for them is refused with the slot
// untouched. The index is the code less 0x50009, so 0x5000E lands in noise[5].
TEST_F(ShaderEntryTest, NoiseHooksInstallButAreNotHandedOut)
{
    LtFunc hook = reinterpret_cast<LtFunc>(Dummy);
    for (LtNat32 code = 0x50009; code <= 0x5000E; ++code) {
        SCOPED_TRACE(std::to_string(code));
        ASSERT_EQ(RlShaderCallBacks(1, code, &hook), 0u);
        EXPECT_EQ(context->noise[code - 0x50009], hook);
        LtFunc slot = reinterpret_cast<LtFunc>(Other);
        EXPECT_EQ(RlShaderCallBacks(0, code, &slot), 0x20000012u);
        EXPECT_EQ(slot, reinterpret_cast<LtFunc>(Other));
    }
}

// Being handed out doesn't make a code installable: 0x50001 and 0x50004 give out functions in the
// next test, yet nothing can be put in their place. 0x50400 and 0x5070C are the ends of the
// function list and 0x5070D lies just past it.
TEST_F(ShaderEntryTest, CodesWithoutAHookAreRefusedToInstall)
{
    for (LtNat32 code : {0x50001u, 0x50004u, 0x50006u, 0x50013u, 0x50400u, 0x5070Cu, 0x5070Du}) {
        LtFunc hook = reinterpret_cast<LtFunc>(Dummy);
        EXPECT_EQ(RlShaderCallBacks(1, code, &hook), 0x20000012u) << std::hex << code;
    }
    // With direction 0 the slot is where the answer goes, so null is refused even for a code that
    // has a function to give.
    EXPECT_EQ(RlShaderCallBacks(0, 0x50001, nullptr), 0x20000012u);
}

TEST_F(ShaderEntryTest, HandOutGivesTheListsFunctionsByCode)
{
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    } const cases[] = {
        {0x50001, reinterpret_cast<LtFunc>(RlMaterialGetClassShader)},
        {0x50002, reinterpret_cast<LtFunc>(RlMaterialSetClassShader)},
        {0x50003, reinterpret_cast<LtFunc>(RlMaterialDefaultGetClassShader)},
        {0x50004, reinterpret_cast<LtFunc>(RlMaterialDefaultSetClassShader)},
        {0x5059F, reinterpret_cast<LtFunc>(LiMaterialSupportsPatchProps)},
        {0x505B4, reinterpret_cast<LtFunc>(LiMaterialCreate)},
        {0x505E2, reinterpret_cast<LtFunc>(LiShaderCreate)},
        {0x50435, reinterpret_cast<LtFunc>(LiEventSignal)},
        {0x50433, reinterpret_cast<LtFunc>(LiModelStateCreate)},
        {0x50564, reinterpret_cast<LtFunc>(LiShaderExecute)},
        {0x5056E, reinterpret_cast<LtFunc>(LiShadingInitialiseImage)},
        {0x505EF, reinterpret_cast<LtFunc>(RlShaderPrototypeLatestVersionGet)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        LtFunc out = nullptr;
        ASSERT_EQ(RlShaderCallBacks(0, c.code, &out), 0u);
        EXPECT_EQ(out, c.function);
    }
    // The latest version of a prototype published under two, through the
    // function handed out; 0 for what is not a prototype.
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "two versions",
                                   .versions = {0x06000300, 0x07010300},
                                   .entries = {}}),
              0u);
    LtFunc latest = nullptr;
    ASSERT_EQ(RlShaderCallBacks(0, 0x505EF, &latest), 0u);
    ASSERT_NE(latest, nullptr);
    // LtFunc is just the common carrier type. A function handed out has to be cast back to its
    // real signature before it is called, since calling it through another type is undefined.
    auto versionOf = reinterpret_cast<LtNat32 (*)(LtShaderPrototype)>(latest);
    EXPECT_EQ(versionOf(LiShaderPrototypeFindFromName(kRlColourClass, "two versions")), 0x07010300u);
    EXPECT_EQ(versionOf(nullptr), 0u);
    // The first function of the exported API and the last of the list;
    // the code after the list has nothing.
    const RlHandOutEntry *first = RlHandOutFind(0x50400), *last = RlHandOutFind(0x5070C);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(first->name, "LiShadingEvalPatchColour");
    EXPECT_STREQ(last->name, "LiLightConfinedDistantIlluminateRay");
    // An entry may be listed without a function. Its request is then refused and the slot keeps
    // Other, so the expected status and slot both follow from e->function and the check holds in
    // either case.
    for (const RlHandOutEntry *e : {first, last}) {
        LtFunc slot = reinterpret_cast<LtFunc>(Other);
        EXPECT_EQ(RlShaderCallBacks(0, e->code, &slot), e->function ? 0u : 0x20000012u) << e->name;
        EXPECT_EQ(slot, e->function ? e->function : reinterpret_cast<LtFunc>(Other)) << e->name;
    }
    // Besides the codes on either side of the list, 0x503FF and 0x5070D, this takes gaps inside it
    // such as 0x50543, and numbers that exist elsewhere: 0x5001B as a control, 0x50009 as a hook
    // that can be installed but not read.
    for (LtNat32 code : {0x5070Du, 0x50006u, 0x50007u, 0x50009u, 0x5001Bu, 0x503FFu, 0x50543u, 0x50607u,
                         0x506C9u, 0x50707u, 0x50000u}) {
        LtFunc slot = reinterpret_cast<LtFunc>(Other);
        EXPECT_EQ(RlShaderCallBacks(0, code, &slot), 0x20000012u) << std::hex << code;
        EXPECT_EQ(slot, reinterpret_cast<LtFunc>(Other)) << std::hex << code;
    }
}

// Action codes are a separate numbering again: 0x50065 is a valid control but no action, while
// 0x50064 is both.
TEST_F(ShaderEntryTest, ActionsOtherThanTheShadowPassAreRefused)
{
    EXPECT_EQ(RlShaderExecute(0x50065), 0x20000012u);
    EXPECT_EQ(RlShaderExecute(0x50000), 0x20000012u);
    // The shadow-map pass runs; with no ray-trace core installed the kit
    // refuses the core's action (2).
    EXPECT_EQ(RlShaderExecute(0x50064), 2u);
}

namespace
{

// Steps that record their position and answer what the test sets.
std::vector<size_t> &StepLog()
{
    static std::vector<size_t> log;
    return log;
}
std::vector<LtStatus> &StepAnswers()
{
    static std::vector<LtStatus> answers;
    return answers;
}

// One instantiation per index gives each step a function of its own with the plain signature the
// table expects. An index beyond the answers reports 0, so a short answer list reads as success.
template <size_t I>
LtStatus Recorded()
{
    StepLog().push_back(I);
    return I < StepAnswers().size() ? StepAnswers()[I] : 0;
}

// Expands the index pack into an array of recorders and puts the first count of them into the
// table. Steps beyond the pack's length would keep their real functions and really run, so the
// sequence passed in must be at least as long as the longest list.
template <size_t... I>
void Recorders(RlShaderStep *steps, size_t count, std::index_sequence<I...>)
{
    LtStatus (*const all[])(void) = {Recorded<I>...};
    for (size_t i = 0; i < count && i < sizeof...(I); ++i)
        steps[i].run = all[i];
}

struct StepList
{
    // Returns the module's own table and not a copy, which is what lets the test replace the run
    // pointers that the matching run function then calls.
    RlShaderStep *(*get)(size_t *);
    LtStatus (*run)(void);
    std::vector<std::string> names;
};

} // namespace

// Names are checked on the untouched table, then recorders take the place of the steps so that
// order and status can be seen without starting the module.
TEST(ShaderEntry, StepsRunInTheirFixedOrderEvenAfterOneFails)
{
    // Termination is not the exact reverse of initialisation: "anti-aliasing" comes right after
    // "entry", and "materials" precedes "light list" in both. Adding a step means choosing its
    // place in each list and updating the names here.
    const StepList lists[] = {
        {RlShaderInitialiseSteps,
         RlShaderInitialise,
         {"shading context",
          "shader globals",
          "shading events",
          "anti-aliasing",
          "string tables",
          "materials",
          "light list",
          "pipeline",
          "shader references",
          "primitive properties",
          "background",
          "foreground",
          "noise",
          "shadows",
          "ray shading",
          "textures",
          "shading manager",
          "environment maps",
          "bump maps",
          "tone",
          "shade contexts",
          "entry",
          "light groups",
          "image shader table",
          "reflectance class table",
          "reflectance classes",
          "model state",
          "material comparison",
          "built-in pipelines",
          "vertex shader"}},
        {RlShaderStartSteps,
         RlShaderStart,
         {"shading", "light list", "pipeline shaders", "shading API bindings"}},
        {RlShaderTerminateSteps,
         RlShaderTerminate,
         {"vertex shader",
          "pipeline shaders",
          "material comparison",
          "model state",
          "reflectance classes",
          "reflectance class table",
          "image shader table",
          "light groups",
          "entry",
          "anti-aliasing",
          "shade contexts",
          "tone",
          "bump maps",
          "environment maps",
          "shading manager",
          "textures",
          "ray shading",
          "shadows",
          "noise",
          "foreground",
          "background",
          "primitive properties",
          "shader references",
          "pipeline",
          "materials",
          "light list",
          "string tables",
          "plug-in lights",
          "shading events",
          "shader globals",
          "shading context"}},
    };
    for (const StepList &list : lists) {
        size_t count = 0;
        RlShaderStep *steps = list.get(&count);
        ASSERT_EQ(count, list.names.size());
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(steps[i].name, list.names[i]) << i;
        // The size check above comes before any change, so a wrong count leaves the test with the
        // table intact.
        std::vector<RlShaderStep> kept(steps, steps + count);
        // The longest list, termination, has 31 steps, so 32 recorders cover all three; the spare
        // one is not used.
        Recorders(steps, count, std::make_index_sequence<32>{});
        // The second step fails, a later one warns: every step still runs,
        // in order, and the answer is the OR of theirs.
        StepAnswers().assign(count, 0);
        // The first status is an error and the last a mere low bit: 0x20000006 | 0x1 gives
        // 0x20000007. Returning just the first failure or just the last answer would give a
        // different number.
        StepAnswers()[1] = 0x20000006;
        StepAnswers()[count - 1] = 0x1;
        StepLog().clear();
        const LtStatus status = list.run();
        // Restored before any check that can leave the test. If the size check below failed first,
        // the recorders would stay in the module's table and later fixtures would start and stop a
        // module that does nothing.
        std::copy(kept.begin(), kept.end(), steps);
        EXPECT_EQ(status, 0x20000007u);
        // Has to hold before the loop below indexes the log, which would otherwise read past its
        // end when a step was skipped.
        ASSERT_EQ(StepLog().size(), count);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(StepLog()[i], i);
    }
}

// Goes through the kit core with module number 5, whereas the earlier process test calls the
// module's function directly.
TEST_F(ShaderEntryTest, TheKitAsksTheModuleForItsProcessNames)
{
    EXPECT_STREQ(LiProgressGetProcessString(5, reinterpret_cast<void *>(1)), "Create Texture");
    // The module gives no text for another process, and the kit core hands
    // that on.
    EXPECT_EQ(LiProgressGetProcessString(5, reinterpret_cast<void *>(3)), nullptr);
}

// Walks the whole table where the earlier test samples it, and ties the status to the entry: a
// function is handed out as it stands, and an entry without one is refused with the slot
// unchanged.
TEST_F(ShaderEntryTest, EveryCodeOfTheTableHandsOutItsEntry)
{
    size_t count = 0;
    const RlHandOutEntry *table = RlHandOutTable(&count);
    size_t handed = 0;
    for (size_t i = 0; i < count; ++i) {
        const RlHandOutEntry &e = table[i];
        // Hooks answer with whatever is installed at the moment and not with a fixed function from
        // the table, so comparing them with e.function would mean nothing. 0x50008, the ray-trace
        // hook, is left out by its code.
        if (e.hook || e.code == 0x50008)
            continue;
        LtFunc slot = reinterpret_cast<LtFunc>(Other);
        const LtStatus status = RlShaderCallBacks(0, e.code, &slot);
        if (e.function) {
            EXPECT_EQ(status, 0u) << e.name;
            EXPECT_EQ(slot, e.function) << e.name;
            ++handed;
        } else {
            EXPECT_EQ(status, 0x20000012u) << e.name;
            EXPECT_EQ(slot, reinterpret_cast<LtFunc>(Other)) << e.name;
        }
    }
    // The shading state, materials, events, model state, noise, the
    // anti-aliasing contexts and the image table are built here.
    EXPECT_GT(handed, 200u);
}

// Reading the count also advances it, so each reading accounts for one. If before is 10, setting
// the default 0xF7F again adds nothing and the next reading is 11; the change to 0x7F adds one and
// the reading after it another, giving 13.
TEST_F(ShaderEntryTest, NewAntiAliasingModesAdvanceTheShaderChangeCount)
{
    const LtNat32 before = RlShaderChangeCountIncrement();
    LtData same = RlDataNat32(0xF7F, LtTypeBitfield), other = RlDataNat32(0x7F, LtTypeBitfield);
    ASSERT_EQ(RlShaderControlSet(0x5001C, &same), 0u);
    EXPECT_EQ(RlShaderChangeCountIncrement(), before + 1);
    ASSERT_EQ(RlShaderControlSet(0x5001C, &other), 0u);
    EXPECT_EQ(RlShaderChangeCountIncrement(), before + 3);
    EXPECT_EQ(context->aaModeFlags, 0x7Fu);
}
