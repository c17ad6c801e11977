// The module entry: its answers, the control table, the callbacks with the
// replaceable hooks, the action, and the interpreter names it registers.
#include "OpenGLFixture.h"

#include "ss_vmstb.h"

#include <cmath>
#include <string>

namespace
{

// Every query returns status 0, the unknown 99 included, so a caller learns that there is no
// answer from the type LtTypeNull and not from the status. The table, the two strings and the
// function loop together cover queries 1 to 13, 16 and 99.
TEST_F(OpenGLModuleTest, EntryAnswersTheModuleQueries)
{
    struct Case
    {
        LtNat32 query, type, value;
    };
    // The answer 111 to query 4 is 0x6F, the upper half of the control and callback codes used
    // below (0x6F0001 >> 16 = 111), and the module number the posted diagnostics carry.
    const Case cases[] = {{3, LtTypeInt32, 8},    {4, LtTypeNat32, 111}, {13, LtTypeNat32, 0x7048328},
                          {16, LtTypeBoolean, 0}, {7, LtTypeNull, 0},    {99, LtTypeNull, 0}};
    for (const Case &c : cases) {
        LtData answer{};
        EXPECT_EQ(LiEntryOpenGL(c.query, &answer), 0u) << c.query;
        EXPECT_EQ(answer.type, c.type) << c.query;
        if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.value) << c.query;
        }
    }
    LtData answer{};
    LiEntryOpenGL(6, &answer);
    // The type must hold before the string is read, since any other answer leaves no valid text
    // pointer in the value; hence ASSERT and not EXPECT.
    ASSERT_EQ(answer.type, LtTypeString);
    EXPECT_STREQ(answer.value.str, "liopengl");
    LiEntryOpenGL(11, &answer);
    ASSERT_EQ(answer.type, LtTypeString);
    // One backslash before "nt4" and one before "msoft60".
    EXPECT_EQ(std::string(answer.value.str),
              std::string("KIVO 7.48.40 (release)   Built for intel") + '\\' + "nt4" + '\\' + "msoft60");
    for (LtNat32 query : {1u, 2u, 5u, 8u, 9u, 10u, 12u}) {
        // A fresh record for each query keeps an earlier function answer from passing for this
        // one.
        LtData f{};
        LiEntryOpenGL(query, &f);
        EXPECT_EQ(f.type, LtTypeFunc) << query;
        EXPECT_NE(f.value.func, nullptr) << query;
    }
}

struct Default
{
    LtNat32 code, type;
    // One double serves every kind of default: the whole numbers in the table are exact in it and
    // are cast back before they are compared.
    double value;
};

// Every control with its type and default (a colour by its first channel).
constexpr Default kDefaults[] = {
    {0x6F0001, LtTypeEnum, 0},     {0x6F0002, LtTypeEnum, 1},     {0x6F0003, LtTypeEnum, 1},
    {0x6F0004, LtTypeEnum, 2},     {0x6F0005, LtTypeEnum, 5},     {0x6F0006, LtTypeEnum, 4},
    {0x6F0007, LtTypeEnum, 1},     {0x6F0009, LtTypeNat32, 20},   {0x6F000A, LtTypeColour, 0},
    {0x6F000B, LtTypeBoolean, 1},  {0x6F000C, LtTypeBoolean, 1},  {0x6F000D, LtTypeBoolean, 0},
    {0x6F000E, LtTypeBitfield, 3}, {0x6F000F, LtTypeNat32, 128},  {0x6F0010, LtTypeEnum, 4},
    {0x6F0011, LtTypeEnum, 1},     {0x6F0012, LtTypeBoolean, 0},  {0x6F0013, LtTypeEnum, 0},
    {0x6F0014, LtTypeBoolean, 0},  {0x6F0015, LtTypeBoolean, 1},  {0x6F0016, LtTypeEnum, 1},
    {0x6F0017, LtTypeColour, 1},   {0x6F0018, LtTypeNat32, 256},  {0x6F0019, LtTypeBoolean, 1},
    {0x6F001A, LtTypeEnum, 0},     {0x6F001B, LtTypeEnum, 2},     {0x6F001C, LtTypeBitfield, 0},
    {0x6F001D, LtTypeBoolean, 0},  {0x6F001E, LtTypeBoolean, 0},  {0x6F001F, LtTypeNat32, 64},
    {0x6F0020, LtTypeBoolean, 0},  {0x6F0021, LtTypeBoolean, 1},  {0x6F0022, LtTypeBitfield, 0},
    {0x6F0023, LtTypeBitfield, 0}, {0x6F0024, LtTypeBitfield, 0}, {0x6F0400, LtTypeInt32, 0},
    {0x6F0401, LtTypeInt32, 0},    {0x6F0402, LtTypeFloat, 1.0},
};

TEST_F(OpenGLModuleTest, EveryControlStartsAtItsDefault)
{
    // The codes 0x6F0001 to 0x6F0024 are 36 and 0x6F0400 to 0x6F0402 are 3, which makes 39. The
    // table has 38 rows, because 0x6F0008 holds a pointer and is checked on its own after the
    // loop.
    EXPECT_EQ(std::size(kDefaults) + 1, 39u) << "with 0x6F0008";
    for (const Default &d : kDefaults) {
        // Starting from 1 makes a Get that never writes its status fail.
        LtStatus status = 1;
        const LtData value = Get(d.code, &status);
        EXPECT_EQ(status, 0u) << std::hex << d.code;
        EXPECT_EQ(value.type, d.type) << std::hex << d.code;
        if (d.type == LtTypeColour) {
            // All three channels are compared with the one table value, so a row can only describe
            // a grey: 0x6F0017 must be 1, 1, 1.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(value.value.v[i], d.value) << std::hex << d.code;
        } else if (d.type == LtTypeFloat) {
            EXPECT_EQ(value.value.d, d.value) << std::hex << d.code;
        } else {
            EXPECT_EQ(value.value.n32, static_cast<LtNat32>(d.value)) << std::hex << d.code;
        }
    }
    const LtData nothing = Get(0x6F0008);
    EXPECT_EQ(nothing.type, LtTypeGenericPtr);
    EXPECT_EQ(nothing.value.ptr, nullptr);
}

// Most sets are checked twice, through Get and through the module state or a second read, because
// a status of 0 alone does not prove that the value changed.
TEST_F(OpenGLModuleTest, ControlsKeepWhatIsSetAndRefuseWhatTheyMust)
{
    // The module's set copies the value words whatever the type code says;
    // the kit's own call checks the type before it gets there.
    LtData f{};
    // Query 1 hands out the module's own set function, which is called directly here to get past
    // the type check in the kit's call.
    LiEntryOpenGL(1, &f);
    auto set = reinterpret_cast<LtControlSetFunc>(f.value.func);
    const LtData seven = RlDataNat32(7, LtTypeInt32);
    EXPECT_EQ(set(0x6F0009, &seven), 0u);
    EXPECT_EQ(Get(0x6F0009).value.n32, 7u);
    // The type comes from the control and not from the caller: the value was tagged LtTypeInt32,
    // yet it reads back as LtTypeNat32.
    EXPECT_EQ(Get(0x6F0009).type, LtTypeNat32);
    EXPECT_EQ(State().displayListThreshold, 7u);
    // The helper takes an unsigned word, so -5 travels as its bit pattern and is read back through
    // the signed member.
    EXPECT_EQ(Set(0x6F0400, RlDataNat32(static_cast<LtNat32>(-5), LtTypeInt32)), 0u);
    EXPECT_EQ(Get(0x6F0400).value.i32, -5);
    EXPECT_EQ(State().viewportOrigin[0], -5);
    EXPECT_EQ(Set(0x6F0402, RlDataReal(0.25, LtTypeFloat)), 0u);
    EXPECT_EQ(Get(0x6F0402).value.d, 0.25);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 0.25;
    colour.value.v[1] = 0.5;
    // A third has no exact binary form, so its float and double roundings differ and show which
    // precision a control stores. The other two channels, 0.25 and 0.5, are exact in both and
    // could not tell.
    colour.value.v[2] = 1.0 / 3.0;
    EXPECT_EQ(Set(0x6F000A, colour), 0u);
    EXPECT_EQ(Get(0x6F000A).value.v[2], 1.0 / 3.0);
    // The edge colour is kept as floats.
    EXPECT_EQ(Set(0x6F0017, colour), 0u);
    EXPECT_EQ(State().edgeColour[2], 1.0f / 3.0f);
    EXPECT_EQ(Get(0x6F0017).value.v[2], static_cast<double>(1.0f / 3.0f));
    EXPECT_NE(Get(0x6F0017).value.v[2], 1.0 / 3.0);

    // No effect, read only, technique out of range, codes outside the table.
    EXPECT_EQ(Set(0x6F0008, RlDataPointer(&colour)), 0u);
    EXPECT_EQ(Get(0x6F0008).value.ptr, nullptr);
    EXPECT_EQ(Set(0x6F001C, RlDataNat32(4, LtTypeBitfield)), 2u);
    EXPECT_EQ(Get(0x6F001C).value.n32, 0u);
    // An out-of-range technique is ignored with status 0, so only reading it back shows the
    // result: 7 and 0 leave the default 2 in place, while 5 is taken.
    EXPECT_EQ(Set(0x6F001B, RlDataNat32(7, LtTypeEnum)), 0u);
    EXPECT_EQ(Get(0x6F001B).value.n32, 2u);
    EXPECT_EQ(Set(0x6F001B, RlDataNat32(0, LtTypeEnum)), 0u);
    EXPECT_EQ(Get(0x6F001B).value.n32, 2u);
    EXPECT_EQ(Set(0x6F001B, RlDataNat32(5, LtTypeEnum)), 0u);
    EXPECT_EQ(Get(0x6F001B).value.n32, 5u);
    // These codes lie just outside both runs of the table (0x6F0000 and 0x6F0025, 0x6F03FF and
    // 0x6F0403), with 0x6F0100 in the gap between them.
    for (LtNat32 code : {0x6F0000u, 0x6F0025u, 0x6F0100u, 0x6F03FFu, 0x6F0403u}) {
        LtStatus status = 0;
        Get(code, &status);
        EXPECT_EQ(status, 258u) << std::hex << code;
        EXPECT_EQ(Set(code, RlDataNat32(1)), 258u) << std::hex << code;
    }
    // A missing value is refused.
    EXPECT_EQ(set(0x6F0009, nullptr), 0x20000012u);
    EXPECT_EQ(State().displayListThreshold, 7u);
}

TEST_F(OpenGLModuleTest, BackgroundAndSwapControlsAreRefusedWhileAnImageIsOpen)
{
    // The flag is set by hand, so the refusal is tested without starting a frame.
    State().imageOpen = 1;
    EXPECT_EQ(Set(0x6F000D, RlDataNat32(1, LtTypeBoolean)), 2u);
    EXPECT_EQ(Set(0x6F000E, RlDataNat32(1, LtTypeBitfield)), 2u);
    EXPECT_EQ(Set(0x6F0009, RlDataNat32(9)), 0u) << "other controls change";
    // The refused sets leave the defaults 0 and 3 untouched.
    EXPECT_EQ(Get(0x6F000D).value.n32, 0u);
    EXPECT_EQ(Get(0x6F000E).value.n32, 3u);
    State().imageOpen = 0;
    EXPECT_EQ(Set(0x6F000D, RlDataNat32(1, LtTypeBoolean)), 0u);
    EXPECT_EQ(Get(0x6F000D).value.n32, 1u);
}

// Reads a callback through the function that query 12 hands out; a first argument of 0 means get
// and 1 means set. The result starts as null, so a refused code does not return a stray pointer.
LtFunc CallBack(LtNat32 code, LtStatus *status = nullptr)
{
    LtData f{};
    LiEntryOpenGL(12, &f);
    LtFunc out = nullptr;
    const LtStatus s = reinterpret_cast<LtCallBackFunc>(f.value.func)(0, code, &out);
    if (status)
        *status = s;
    return out;
}

LtStatus InstallCallBack(LtNat32 code, LtFunc function)
{
    LtData f{};
    LiEntryOpenGL(12, &f);
    // The third argument works both ways: a get writes the function through it, a set reads the
    // function from it.
    return reinterpret_cast<LtCallBackFunc>(f.value.func)(1, code, &function);
}

// A hook is a plain function without a context argument, so the count has to be a global; a test
// that uses it resets it first.
int g_hookCalls = 0;
LtStatus CountingImageBegin()
{
    ++g_hookCalls;
    // A status other than 0 lets the caller check that the hook's own result is passed back.
    return 0x40;
}

TEST_F(OpenGLModuleTest, CallbacksHandOutFunctionsAndReplaceHooks)
{
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    };
    // The replaceable hooks (0x6F0004, 0x6F0005 and 0x6F001D to 0x6F001F) must still hold their
    // defaults here, so this table is checked before anything is installed.
    const Case cases[] = {
        {0x6F0001, reinterpret_cast<LtFunc>(LiOpenGLInitialise)},
        {0x6F0002, reinterpret_cast<LtFunc>(LiOpenGLTerminate)},
        {0x6F0003, reinterpret_cast<LtFunc>(LiOpenGLRender)},
        {0x6F0004, reinterpret_cast<LtFunc>(RlOpenGLImageBeginDefault)},
        {0x6F0005, reinterpret_cast<LtFunc>(RlOpenGLImageEndDefault)},
        {0x6F0006, reinterpret_cast<LtFunc>(LiOpenGLViewSet)},
        {0x6F000A, reinterpret_cast<LtFunc>(LiOpenGLPrimitiveListInvalidate)},
        {0x6F000D, reinterpret_cast<LtFunc>(LiOpenGLPrimitiveInvalidate)},
        {0x6F000E, reinterpret_cast<LtFunc>(LiOpenGLShaderInvalidate)},
        {0x6F0011, reinterpret_cast<LtFunc>(LiOpenGLToneListSet)},
        {0x6F0012, reinterpret_cast<LtFunc>(LiOpenGLToneListInvalidate)},
        {0x6F0013, reinterpret_cast<LtFunc>(LiOpenGLPolygonOffsetEnable)},
        {0x6F0014, reinterpret_cast<LtFunc>(LiOpenGLPolygonOffsetDisable)},
        {0x6F0015, reinterpret_cast<LtFunc>(LiOpenGLViewGet)},
        {0x6F001D, reinterpret_cast<LtFunc>(RlOpenGLScenePassCountDefault)},
        {0x6F001E, reinterpret_cast<LtFunc>(RlOpenGLScenePassBeginDefault)},
        {0x6F001F, reinterpret_cast<LtFunc>(RlOpenGLScenePassEndDefault)},
        {0x6F0025, reinterpret_cast<LtFunc>(RlOpenGLToneListPrepare)},
        {0x6F0028, reinterpret_cast<LtFunc>(LiOpenGLSetAnnotationFunction)},
        {0x6F0029, reinterpret_cast<LtFunc>(LiOpenGLRemoveAnnotationFunction)},
        {0x6F002F, reinterpret_cast<LtFunc>(LiOpenGLGeneralInvalidate)},
        {0x6F0030, reinterpret_cast<LtFunc>(LiOpenGLQuery)},
    };
    for (const Case &c : cases) {
        LtStatus status = 1;
        EXPECT_EQ(CallBack(c.code, &status), c.function) << std::hex << c.code;
        EXPECT_EQ(status, 0u) << std::hex << c.code;
    }
    // The kit's own call reaches the module by the code's module number.
    EXPECT_EQ(LiCallBackGet(0x6F0003), reinterpret_cast<LtFunc>(LiOpenGLRender));

    ASSERT_EQ(InstallCallBack(0x6F0004, reinterpret_cast<LtFunc>(CountingImageBegin)), 0u);
    EXPECT_EQ(CallBack(0x6F0004), reinterpret_cast<LtFunc>(CountingImageBegin));
    g_hookCalls = 0;
    EXPECT_EQ(LiOpenGLImageBegin(), 0x40u);
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(FakeOGLDrv().imageBegins, 0) << "the replaced default ran";
    // The shadow clipping hook is set only.
    EXPECT_EQ(InstallCallBack(0x6F0031, reinterpret_cast<LtFunc>(CountingImageBegin)), 0u);
    // This code cannot be read back through the callback function, which refuses a get of
    // 0x6F0031, so the state is inspected directly.
    EXPECT_EQ(reinterpret_cast<LtFunc>(State().shadowClip), reinterpret_cast<LtFunc>(CountingImageBegin));
}

// Get and set accept different codes: 0x6F0031 can only be set, while 0x6F0001 and 0x6F0030 can
// only be read. Both refusals share one status, and the message number tells them apart, 1278 for
// a get and 1277 for a set.
TEST_F(OpenGLModuleTest, CallbackCodesOutsideTheTablesPostTheirDiagnostic)
{
    struct Case
    {
        bool set;
        LtNat32 code, message;
    };
    const Case cases[] = {{false, 0x6F0010, 1278}, {false, 0x6F0031, 1278}, {false, 0x6F0000, 1278},
                          {true, 0x6F0001, 1277},  {true, 0x6F0030, 1277},  {true, 0x6F0032, 1277}};
    for (const Case &c : cases) {
        // Clearing the record first makes the size of 1 below count this call's diagnostic alone.
        Recorded().clear();
        LtStatus status = 0;
        if (c.set)
            status = InstallCallBack(c.code, reinterpret_cast<LtFunc>(CountingImageBegin));
        else
            CallBack(c.code, &status);
        EXPECT_EQ(status, 0x20000012u) << std::hex << c.code;
        ASSERT_EQ(Recorded().size(), 1u) << std::hex << c.code;
        EXPECT_EQ(Recorded()[0].status, 0x20000012u);
        EXPECT_EQ(Recorded()[0].message, c.message);
        EXPECT_EQ(Recorded()[0].module, 111u);
    }
    EXPECT_EQ(State().imageBegin, RlOpenGLImageBeginDefault) << "a refused set installs nothing";
}

TEST_F(OpenGLModuleTest, TheActionRendersOnlyForItsCode)
{
    // Not yet ready: the frame refuses.
    EXPECT_EQ(LiExecute(0x6F0001), 2u);
    ASSERT_EQ(LiOpenGLInitialise(), 0u);
    EXPECT_EQ(LiOpenGLInitialise(), 2u);
    // A wrong code gives 256 even when the module is ready, distinct from the 2 that the right
    // code gave before initialisation.
    EXPECT_EQ(LiExecute(0x6F0002), 256u);
    EXPECT_EQ(LiExecute(0x6F0100), 256u);
    EXPECT_EQ(FakeOGLDrv().imageBegins, 0) << "nothing drawn";
    EXPECT_EQ(LiOpenGLTerminate(), 0u);
    EXPECT_EQ(FakeOGLDrv().releaseStates, 1);
    EXPECT_EQ(LiOpenGLTerminate(), 2u) << "not ready, clean-up still runs";
    EXPECT_EQ(FakeOGLDrv().releaseStates, 2);
}

TEST_F(OpenGLModuleTest, StartRegistersTheInterpreterNamesRefused)
{
    typedef RlVmStub (*LookUp)(const char *name);
    // The upper half of the code picks the module, so 0x9A0016 reaches another module than this
    // one and returns its look-up from name to stub.
    auto find = reinterpret_cast<LookUp>(LiCallBackGet(0x9A0016));
    ASSERT_NE(find, nullptr) << "the kit's interpreter is installed";
    for (const char *name : {"LiEntryOpenGL", "LiOpenGLRender", "LiOpenGLViewSet", "LiOpenGLInvalidateState",
                             "LiOpenGLSetDrawBuffer", "LiOpenGLProcRenEvalLightingElements"}) {
        RlVmStub stub = find(name);
        ASSERT_NE(stub, nullptr) << name;
        // The arguments are zeroed and four are announced for every name alike; each stub listed
        // must answer with the refusal status.
        LtData arguments[4]{}, result{};
        RlVmCall call;
        call.count = 4;
        EXPECT_EQ(stub(arguments, &call, &result), 0x20000012u) << name;
    }
    EXPECT_EQ(find("LiOpenGLQuery"), nullptr) << "not among the registered names";
    // A second start finds the probe and registers nothing again.
    LtData f{};
    LiEntryOpenGL(10, &f);
    // Query 10 hands out the start step, which must report success when it is run again.
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(f.value.func)(), 0u);
}

} // namespace
