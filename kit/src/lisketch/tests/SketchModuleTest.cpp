// The sketch module's entry, its controls, callbacks and interpreter
// names, the current style and its executes, and the sketch pass around
// an engine render: the screen buffer it makes or completes, the output
// mode, display suppression, geometry context and NPR settings it puts
// back.
#include "SketchFixture.h"

#include "ligeom.h"
#include "ss_vmstb.h"

#include <cstring>

namespace
{

// Drives the sketch module by its entry function, its control, callback and execute codes, its
// interpreter stubs, and direct calls to its pass and engine functions. One number can mean
// different things by the call it goes to: 0x820000 is the style getter as a callback but the
// preview pass for LiExecute, and 0x820001 is the setter and the full pass. Tests that render set
// up the scene first, run a style, then look at pixels or read library state back. The interpreter
// tests fetch stubs by name through a callback and call them as a program would, with arguments
// and results in LtData words.
typedef LtStatus (*VmStub)(LtData *, void *, LtData *);
// LiCallBackGet returns a plain LtFunc, so the casts to these types are unchecked and must match
// the functions registered under 0x9A0016 and 0x9A0015.
typedef VmStub (*VmLookUp)(const char *);
typedef LtStatus (*VmUnregister)(const char *);

// Pixels whose alpha lies strictly between 0 and 1: only the full pass's
// coverage masks leave them, the preview's one sample a pixel does not.
size_t PartlyCovered(const std::vector<double> &rgba)
{
    // Starts at index 3 and steps by 4 to visit the alphas alone. The margins of 0.02 keep values
    // that are almost 0 or 1 out of the count: 0.5 counts, 0.99 does not.
    size_t n = 0;
    for (size_t i = 3; i < rgba.size(); i += 4)
        n += rgba[i] > 0.02 && rgba[i] < 0.98;
    return n;
}

} // namespace

class SketchModuleTest : public SketchTest
{};

TEST_F(SketchModuleTest, EntryAnswersItsQueries)
{
    // A case with text compares the string, one without compares the word, and one of type
    // LtTypeNull compares the type alone.
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 word;
        const char *text;
    };
    const Case cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 130, nullptr},
        {6, LtTypeString, 0, "lisketch"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4164EAFF, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {17, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        LtData answer{};
        // Preset so that an entry which leaves the answer untouched fails, also for the queries
        // that expect LtTypeNull.
        answer.type = 99;
        EXPECT_EQ(LiEntrySketch(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type) << c.query;
        if (c.text) {
            EXPECT_STREQ(answer.value.str, c.text) << c.query;
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.word) << c.query;
        }
    }
    // These queries answer with functions, so only the type and a non-null pointer can be
    // compared.
    for (LtNat32 query : {1u, 2u, 5u, 8u, 9u, 10u, 12u, 20u}) {
        LtData answer{};
        EXPECT_EQ(LiEntrySketch(query, &answer), 0u);
        EXPECT_EQ(answer.type, LtNat32(LtTypeFunc)) << query;
        EXPECT_NE(answer.value.func, nullptr) << query;
    }
    LtData names{};
    LiEntrySketch(20, &names);
    // The function takes the pass number in the guise of a pointer. The names follow the execute
    // codes, 0 for 0x820000 and 1 for 0x820001, and null marks a number with no pass.
    auto passName = reinterpret_cast<const char *(*)(void *)>(names.value.func);
    EXPECT_STREQ(passName(reinterpret_cast<void *>(0)), "Preview");
    EXPECT_STREQ(passName(reinterpret_cast<void *>(1)), "Full");
    EXPECT_EQ(passName(reinterpret_cast<void *>(2)), nullptr);
}

TEST_F(SketchModuleTest, EveryControlOfTheModuleIsRefused)
{
    // The first two codes are valid as callbacks and executes, yet as controls they are refused
    // like the rest, for reading as well as writing.
    for (LtNat32 code : {0x820000u, 0x820001u, 0x820002u, 0x82FFFFu}) {
        LtData d = RlDataNat32(1, LtTypeBoolean);
        EXPECT_EQ(LiControlSet(code, &d), 0x20000012u) << std::hex << code;
        EXPECT_EQ(LiControlGet(code, &d), 0x20000012u) << std::hex << code;
    }
}

TEST_F(SketchModuleTest, CallBacksHandOutTheStyleFunctionsAndCannotBeReplaced)
{
    EXPECT_EQ(LiCallBackGet(0x820000), reinterpret_cast<LtFunc>(LiSketchStyleGet));
    EXPECT_EQ(LiCallBackGet(0x820001), reinterpret_cast<LtFunc>(LiSketchStyleSet));
    // The status is 0 although nothing is replaced, so a caller learns that only by reading the
    // callback back. A code with no callback behaves differently: reading gives null and setting
    // is refused.
    EXPECT_EQ(LiCallBackSet(0x820000, reinterpret_cast<LtFunc>(LiSketchStyleSet)), 0u);
    EXPECT_EQ(LiCallBackGet(0x820000), reinterpret_cast<LtFunc>(LiSketchStyleGet));
    EXPECT_EQ(LiCallBackGet(0x820002), nullptr);
    EXPECT_EQ(LiCallBackSet(0x820002, nullptr), 0x20000012u);
}

TEST_F(SketchModuleTest, StyleSelectionTakesOnlyRenderStyles)
{
    EXPECT_EQ(LiSketchStyleGet(), nullptr);
    EXPECT_EQ(LiExecute(0x820000), 0x20000012u) << "no current style";
    LtShader style = Style("hand drawn");
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(LiSketchStyleSet(style), 0u);
    EXPECT_EQ(LiSketchStyleGet(), style);
    // A shader of another class changes nothing.
    LtShader plain = LiShaderCreate(0x50001, "plain");
    ASSERT_NE(plain, nullptr);
    shaders_.push_back(plain);
    EXPECT_EQ(LiSketchStyleSet(plain), 0x20000012u);
    EXPECT_EQ(LiSketchStyleGet(), style);
    // Another render style of the class is accepted.
    LtShader vector = LiShaderCreate(kStyleClass, "vector");
    ASSERT_NE(vector, nullptr);
    shaders_.push_back(vector);
    EXPECT_EQ(LiSketchStyleSet(vector), 0u);
    EXPECT_EQ(LiSketchStyleGet(), vector);
    // Null is a valid selection meaning no style, and after it both executes below are refused.
    EXPECT_EQ(LiSketchStyleSet(nullptr), 0u);
    EXPECT_EQ(LiSketchStyleGet(), nullptr);
    EXPECT_EQ(LiExecute(0x820000), 0x20000012u);
    EXPECT_EQ(LiExecute(0x820002), 0x20000012u);
}

TEST_F(SketchModuleTest, TheModuleHoldsItsCurrentStyle)
{
    // Created directly rather than through Style, because the test destroys this handle itself and
    // TearDown would destroy it a second time.
    LtShader style = LiShaderCreate(kStyleClass, "hand drawn");
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(LiSketchStyleSet(style), 0u);
    // The caller lets its own reference go: the style stays usable.
    LiShaderDestroy(style);
    LtNat32 shaderClass = 0;
    // Goes through the module's getter, since the test's own reference is gone and only the
    // module's keeps the shader alive.
    EXPECT_EQ(LiShaderEnquire(LiSketchStyleGet(), &shaderClass, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(shaderClass, kStyleClass);
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(LiExecute(0x820001), 0u);
    // Replacing it releases it (ASan reports a leak or a double release).
    EXPECT_EQ(LiSketchStyleSet(nullptr), 0u);
}

TEST_F(SketchModuleTest, TheModuleExecuteOverridesTheStyleMode)
{
    CubeOnFloor();
    LtShader style = Style("cartoon");
    ASSERT_NE(style, nullptr);
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    ASSERT_NE(buffer, nullptr);
    const LtData clear = RlDataReal(0, LtTypeFloat);
    // An execute code of 0 runs the style directly, without the module. The alpha plane is cleared
    // each time so that the count reflects this render alone, and the style is selected only for
    // the length of the execute.
    auto render = [&](bool antiAlias, LtNat32 execute) {
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_ALPHA, &clear), 0u);
        EXPECT_EQ(SetArg(style, "anti aliasing", Flag(antiAlias)), 0u);
        if (execute) {
            EXPECT_EQ(LiSketchStyleSet(style), 0u);
            EXPECT_EQ(LiExecute(execute), 0u);
            EXPECT_EQ(LiSketchStyleSet(nullptr), 0u);
        } else {
            EXPECT_EQ(LiRenderStyleExecute(style), 0u);
        }
        return PartlyCovered(Pixels(buffer));
    };
    // The first two renders set the flag against the pass they ask for, so the result can only
    // come from the module's choice. The last two repeat the flags without the module and the
    // outcome is reversed.
    EXPECT_GT(render(false, 0x820001), 20u) << "\"Full\" renders the full pass";
    EXPECT_EQ(render(true, 0x820000), 0u) << "\"Preview\" renders the preview pass";
    EXPECT_GT(render(true, 0), 20u) << "outside the module the style's own flag chooses";
    EXPECT_EQ(render(false, 0), 0u);
}

TEST_F(SketchModuleTest, APassAddsAnAlphaPlaneAndTakesItAway)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR);
    ASSERT_NE(buffer, nullptr);
    LtShader style = Style("hand drawn");
    ASSERT_EQ(LiRenderStyleExecute(style), 0u);
    LtNat32 layers = 0;
    EXPECT_EQ(LiScreenBufferCheckContents(buffer, &layers), 0u);
    // Masked to the two planes in question, so other bits in layers do not affect the result. The
    // alpha plane needed for the pass must be gone and the colour plane still there.
    EXPECT_EQ(layers & (LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA), LtNat32(LI_SCREEN_BUFFER_COLOUR));
    EXPECT_EQ(LiScreenBufferGet(), buffer);
}

TEST_F(SketchModuleTest, APassWithoutABufferMakesShowsAndDestroysOne)
{
    CubeOnFloor();
    ASSERT_EQ(LiScreenBufferGet(), nullptr);
    std::memset(image_->data, 0, size_t{image_->stride} * H);
    LtShader style = Style("hand drawn");
    // The image is all zero and the loop below counts non-zero bytes, so black lines would not be
    // counted.
    ASSERT_EQ(SetArg(style, "line colour", Colour(1, 1, 1)), 0u);
    ASSERT_EQ(LiRenderStyleExecute(style), 0u);
    EXPECT_EQ(LiScreenBufferGet(), nullptr);
    // Counts bytes along the full stride rather than pixels, so one white pixel can add several.
    size_t shown = 0;
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < image_->stride; ++x)
            shown += image_->data[size_t{y} * image_->stride + x] != 0;
    EXPECT_GT(shown, 50u) << "the finished picture reaches the driver";
}

TEST_F(SketchModuleTest, APassPutsBackWhatItChanged)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    ASSERT_NE(buffer, nullptr);
    const LtNat32 nprReal[] = {0x600006, 0x600008, 0x60000B, 0x60000D, 0x60000E, 0x60000F,
                               0x600010, 0x600011, 0x600012, 0x600015, 0x600019};
    // Each control gets a value of its own, from 0.125 for the first to 0.225 for the eleventh, so
    // a pass that restores one control's value into another is caught as well as one that restores
    // none.
    for (size_t i = 0; i < std::size(nprReal); ++i) {
        const LtData v =
            RlDataReal(0.125 + 0.01 * double(i), nprReal[i] == 0x600019 ? LtTypeDouble : LtTypeFloat);
        ASSERT_EQ(LiControlSet(nprReal[i], &v), 0u);
    }
    const LtData on = Flag(true);
    ASSERT_EQ(LiControlSet(0x60000A, &on), 0u);
    ASSERT_EQ(LiControlSet(0x60000C, &on), 0u);
    LtMaterial edges = LiMaterialCreate();
    ASSERT_NE(edges, nullptr);
    materials_.push_back(edges);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(edges, 0x50001, "plain"), 0u);
    // These handles are compared by identity after each render, so a style that left its own
    // shader in the material would fail even if that shader were of the same kind.
    LtShader edgeColour = LiMaterialGetShader(edges, 0x50001);
    LtShader edgeReflectance = LiMaterialGetShader(edges, 0x50002);
    LtShader edgeTransparency = LiMaterialGetShader(edges, 0x50003);
    const LtData edgeMaterial = RlDataPointer(edges);
    ASSERT_EQ(LiControlSet(0x600004, &edgeMaterial), 0u);
    const LtData output = RlDataNat32(0xc0001, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0xc000f, &output), 0u);
    LtNat32 context = 0;
    ASSERT_EQ(LiGeometryStateGetContext(nullptr, &context), 0u);
    const LtData suppression = Get(0x450064);
    // The styles run one after another on the same state, and the checks follow each render, so
    // the first name traced in a failure is the style that broke something.
    for (const char *name : {"hand drawn", "rough pencil", "soft pencil", "colour wash"}) {
        SCOPED_TRACE(name);
        LtShader style = Style(name);
        ASSERT_NE(style, nullptr);
        LiRenderStyleExecute(style);
        for (size_t i = 0; i < std::size(nprReal); ++i)
            EXPECT_DOUBLE_EQ(Get(nprReal[i]).value.d, 0.125 + 0.01 * double(i)) << std::hex << nprReal[i];
        EXPECT_EQ(Get(0x60000A).value.n32, 1u);
        EXPECT_EQ(Get(0x60000C).value.n32, 1u);
        EXPECT_EQ(Get(0x600004).value.ptr, edges);
        EXPECT_EQ(LiMaterialGetShader(edges, 0x50001), edgeColour) << "the edge material keeps its colour";
        EXPECT_EQ(LiMaterialGetShader(edges, 0x50002), edgeReflectance);
        EXPECT_EQ(LiMaterialGetShader(edges, 0x50003), edgeTransparency);
        EXPECT_EQ(Get(0xc000f).value.n32, 0xc0001u);
        EXPECT_EQ(Get(0x450064).value.n32, suppression.value.n32);
        // A start value that cannot pass for the saved context if the call writes nothing.
        LtNat32 after = 99;
        EXPECT_EQ(LiGeometryStateGetContext(nullptr, &after), 0u);
        EXPECT_EQ(after, context);
        EXPECT_EQ(LiScreenBufferGet(), buffer);
    }
}

TEST_F(SketchModuleTest, AnOutputModeAlreadySetIsLeftAlone)
{
    CubeOnFloor();
    ASSERT_NE(Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA), nullptr);
    // A pass that set a mode of its own and afterwards went back to a default, instead of to the
    // caller's mode, would fail here.
    const LtData output = RlDataNat32(0xc0005, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0xc000f, &output), 0u);
    EXPECT_EQ(LiRenderStyleExecute(Style("hand drawn")), 0u);
    EXPECT_EQ(Get(0xc000f).value.n32, 0xc0005u);
}

TEST_F(SketchModuleTest, AnEarlyFailureOfThePassChangesNothingItDidNotSave)
{
    // A current buffer that lost its colour plane is refused before the
    // display suppression and the context are touched; the end puts back
    // nothing.
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(LiScreenBufferDeallocateData(buffer, LI_SCREEN_BUFFER_COLOUR), 0u);
    // The suppression is switched on and the context moved to 2 so that an end which wrote back
    // zeros it had never saved would show.
    const LtData suppress = Flag(true);
    ASSERT_EQ(LiControlSet(0x450064, &suppress), 0u);
    ASSERT_EQ(LiGeometryStateSetContext(nullptr, 2), 0u);
    int mode = 1;
    EXPECT_EQ(RlSketchPassBegin(1, &mode), 0x20000012u);
    // Ending after a failed begin is allowed and reports success, so a caller can pair the two
    // calls without looking at the first status.
    EXPECT_EQ(RlSketchPassEnd(), 0u);
    EXPECT_EQ(Get(0x450064).value.n32, 1u);
    LtNat32 context = 0;
    EXPECT_EQ(LiGeometryStateGetContext(nullptr, &context), 0u);
    EXPECT_EQ(context, 2u);
    ASSERT_EQ(LiGeometryStateSetContext(nullptr, 0), 0u);
}

TEST_F(SketchModuleTest, StartRegistersTheInterpreterNamesOnce)
{
    auto lookUp = reinterpret_cast<VmLookUp>(LiCallBackGet(0x9A0016));
    auto unregister = reinterpret_cast<VmUnregister>(LiCallBackGet(0x9A0015));
    ASSERT_NE(lookUp, nullptr);
    ASSERT_NE(unregister, nullptr);
    EXPECT_NE(lookUp("LiEntrySketch"), nullptr);
    VmStub set = lookUp("LiSketchStyleSet");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(lookUp("LiSketchStyleGet"), nullptr);
    // A call without the program's memory is refused.
    LtData args[1] = {RlDataNat32(0x1234)}, result{};
    EXPECT_EQ(set(args, nullptr, &result), 0x20000012u);
    // An update finds the probe and registers nothing again.
    ASSERT_EQ(unregister("LiSketchStyleGet"), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(lookUp("LiSketchStyleGet"), nullptr);
}

// A program makes a style by the shader database's name and selects it by
// its key; reading the style back gives the program a key of its own that
// holds a reference of its own, so the style outlives both the program's
// first key and the module's selection until that key goes too. A shader
// of another class, a stale key and a word below the keys are refused; 0
// selects none.
TEST_F(SketchModuleTest, ProgramsSelectAndReadTheStyleByKey)
{
    auto lookUp = reinterpret_cast<VmLookUp>(LiCallBackGet(0x9A0016));
    ASSERT_NE(lookUp, nullptr);
    // The program's handle table, kept for the process (the library's
    // interpreter owns the tables it runs programs with).
    static RlVmHandles &handles = *new RlVmHandles;
    // Stands for the program's memory, in which a string argument is an offset: 8 leads to "hand
    // drawn" and 24 to "plain". The copied lengths, 11 and 6, include the terminating zero.
    alignas(8) unsigned char arena[64] = {};
    std::memcpy(arena + 8, "hand drawn", 11);
    std::memcpy(arena + 24, "plain", 6);
    RlVmCall call;
    call.arena = arena;
    call.arenaSize = sizeof arena;
    call.handles = &handles;
    // Calls a stub by name with the shared arena and handle table, so keys made in one call are
    // valid in the next. An unknown name records a failure and gives a zero result.
    auto run = [&](const char *name, std::vector<LtData> arguments) {
        VmStub stub = lookUp(name);
        EXPECT_NE(stub, nullptr) << name;
        LtData r{};
        call.count = LtNat32(arguments.size());
        if (stub)
            stub(arguments.data(), &call, &r);
        return r;
    };
    // Reads the count without a lasting change: with two holders the increment returns 3, one is
    // taken off to give 2, and the decrement undoes it. The shader must still be alive.
    auto references = [](LtShader shader) {
        const LtNat32 n = LiShaderIncrementReferenceCount(shader) - 1;
        LiShaderDecrementReferenceCount(shader);
        return n;
    };
    const LtData made = run("LiShaderCreate", {RlDataNat32(kStyleClass), RlDataNat32(8)});
    ASSERT_GE(made.value.n32, kRlVmFirstKey);

    LtData answer = run("LiSketchStyleSet", {made});
    EXPECT_EQ(answer.type, 0u);
    EXPECT_EQ(answer.value.n32, 0u);
    LtShader style = LiSketchStyleGet();
    ASSERT_NE(style, nullptr);
    LtNat32 shaderClass = 0;
    const char *name = nullptr;
    ASSERT_EQ(LiShaderEnquire(style, &shaderClass, &name, nullptr, nullptr), 0u);
    EXPECT_EQ(shaderClass, kStyleClass);
    EXPECT_STREQ(name, "hand drawn");
    EXPECT_EQ(references(style), 2u) << "the program's key and the module";

    const LtData got = run("LiSketchStyleGet", {});
    EXPECT_EQ(got.type, 0u);
    ASSERT_GE(got.value.n32, kRlVmFirstKey);
    // Reading the style back makes a new key instead of finding the old one, so the same shader
    // now has three holders: both keys and the module.
    EXPECT_NE(got.value.n32, made.value.n32);
    EXPECT_EQ(references(style), 3u);

    // The program lets its first key go and selects none: the key it read
    // back still names the live style, and selects it again.
    EXPECT_EQ(run("LiShaderDestroy", {made}).value.n32, 0u);
    EXPECT_EQ(run("LiSketchStyleSet", {RlDataNat32(0)}).value.n32, 0u);
    EXPECT_EQ(LiSketchStyleGet(), nullptr);
    // Destroying the first key took the count from 3 to 2 and selecting none took it to 1, which
    // is the key in got.
    EXPECT_EQ(references(style), 1u);
    EXPECT_EQ(run("LiSketchStyleGet", {}).value.n32, 0u) << "no style, no key";
    EXPECT_EQ(run("LiSketchStyleSet", {got}).value.n32, 0u);
    EXPECT_EQ(LiSketchStyleGet(), style);

    // Refusals leave the selection as it is.
    const LtData plain = run("LiShaderCreate", {RlDataNat32(0x50001), RlDataNat32(24)});
    ASSERT_GE(plain.value.n32, kRlVmFirstKey);
    const struct
    {
        const char *why;
        LtData key;
    } refused[] = {{"another class", plain}, {"stale", made}, {"below the keys", RlDataNat32(17)}};
    // The three keys fail for different reasons but give the same status. The key in made is stale
    // because it was destroyed above, and the one in plain is live but of class 0x50001.
    for (const auto &c : refused) {
        EXPECT_EQ(run("LiSketchStyleSet", {c.key}).value.n32, 0x20000012u) << c.why;
        EXPECT_EQ(LiSketchStyleGet(), style) << c.why;
    }
    // Releasing the program's keys leaves the module's reference.
    EXPECT_EQ(run("LiShaderDestroy", {got}).value.n32, 0u);
    EXPECT_EQ(run("LiShaderDestroy", {plain}).value.n32, 0u);
    // Selecting through got had raised the count to 2, and destroying that key brings it back to
    // 1.
    EXPECT_EQ(references(style), 1u);
    // This drops the last reference. The shader was made through a stub and is not in shaders_, so
    // TearDown does not release it, and style must not be used after this line.
    EXPECT_EQ(LiSketchStyleSet(nullptr), 0u);
}

TEST_F(SketchModuleTest, EngineFunctionsRefuseANullEngine)
{
    // The value passed is a proper one, so the null engine is the only cause for refusal. The
    // status is 2 here, not the 0x20000012 that the style functions return.
    LtData v = RlDataReal(1.0, LtTypeFloat);
    EXPECT_EQ(RlSketchEngineDestroy(nullptr), 2u);
    EXPECT_EQ(RlSketchEngineSetParameter(nullptr, 0, &v), 2u);
    EXPECT_EQ(RlSketchEngineGetParameter(nullptr, 0, &v), 2u);
    // The pass is not even begun: no buffer is made.
    EXPECT_EQ(RlSketchEngineRender(nullptr, 1), 2u);
    EXPECT_EQ(LiScreenBufferGet(), nullptr);
}
