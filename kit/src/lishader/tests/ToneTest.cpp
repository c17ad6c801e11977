// Tone shading and its inverse, colour clamping, background and
// foreground shaders, empty pixels, the tone controls of the module entry
// and the automatic set-up of tone shaders.
#include "ImageShadingFixture.h"
#include "ViewParameterReads.h"
#include "liview.h"
#include "ss_entry.h"

#include <cmath>

namespace
{

// Writes the globals' Co directly. LiToneShade, LiInverseToneShade and LiEmptyPixelShade work on
// it in place, so each check sets it again first.
void SetColour(RlShaderGlobals *g, double r, double gr, double b)
{
    g->Co[0] = r;
    g->Co[1] = gr;
    g->Co[2] = b;
}

// Takes the value by copy so that a test can pass a freshly built LtData, while LiControlSet wants
// an address. The address is that of the parameter, which ends with this call.
LtStatus SetShading(LtNat32 code, LtData value)
{
    return LiControlSet(code, &value);
}

} // namespace

// No tone list is set here, so LiToneShade has just the clamping left to do and still answers 0.
// With clamping on, a component above the ceiling becomes the ceiling and one below 0 becomes 0;
// with clamping off, 1.5 and -0.2 pass through unchanged.
TEST_F(ImageShadingTest, ClampingBoundsEachComponentWithOrWithoutATone)
{
    struct Case
    {
        bool clamp;
        double ceiling;
        double in[3], out[3];
    } const cases[] = {
        {true, 1.0, {1.5, -0.2, 0.7}, {1.0, 0.0, 0.7}},
        {true, 2.0, {1.5, -0.2, 2.5}, {1.5, 0.0, 2.0}},
        {false, 1.0, {1.5, -0.2, 0.7}, {1.5, -0.2, 0.7}},
        // Above the ceiling is tested first: with a negative ceiling only
        // what lies below it becomes 0.
        {true, -1.0, {-0.5, -2.0, 0.0}, {-1.0, 0.0, -1.0}},
    };
    // Traced for the ceiling of -1: -0.5 is above it and becomes -1, 0.0 is above it too and
    // becomes -1, while -2.0 is not above it but is below 0 and becomes 0.
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.clamp << " " << k.ceiling);
        // Both controls are set for each case because they keep their values between cases; a
        // ceiling of 2 would otherwise carry over into the next one.
        ASSERT_EQ(SetShading(0x50008, RlDataNat32(k.clamp, LtTypeBoolean)), 0u);
        ASSERT_EQ(SetShading(0x5000E, RlDataReal(k.ceiling)), 0u);
        SetColour(globals, k.in[0], k.in[1], k.in[2]);
        EXPECT_EQ(LiToneShade(), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(globals->Co[i], k.out[i]) << i;
    }
    EXPECT_EQ(LiToneListGet(), nullptr);
}

// Tone A adds 0.25 and tone B adds 0.5, so 0.1 becomes 0.35 and then 0.85, and the inverse goes
// back to 0.1. Additions give the same sum in either order, so the colours alone cannot show which
// shader ran first; the log does that.
TEST_F(ImageShadingTest, ToneListRunsOldestFirstAndItsInverseNewestFirst)
{
    LtShader a = Made(kRlToneClass, "tone A"), b = Made(kRlToneClass, "tone B");
    RlToneList *list = ToneList({a, b});
    ASSERT_EQ(LiToneListSet(list), 0u);
    EXPECT_EQ(LiToneListGet(), list);
    // Clamping is off for the round trip: the third component reaches 0.3 + 0.75 = 1.05, and
    // cutting it to the ceiling would lose what the inverse needs to get back to 0.3.
    ASSERT_EQ(SetShading(0x50008, RlDataNat32(0, LtTypeBoolean)), 0u);
    SetColour(globals, 0.1, 0.2, 0.3);
    EXPECT_EQ(LiToneShade(), 0u);
    EXPECT_EQ(Log(), "tone A, tone B");
    EXPECT_DOUBLE_EQ(globals->Co[0], 0.85);
    // The log gathers entries until it is cleared, so the forward run has to be removed before the
    // inverse run is compared.
    ShadingLog().clear();
    EXPECT_EQ(LiInverseToneShade(), 0u);
    EXPECT_EQ(Log(), "inverse B, inverse A");
    EXPECT_DOUBLE_EQ(globals->Co[0], 0.1);
    // The inverse list is made when the tone list is set and holds the same shaders in reverse. It
    // is circular: the first element is reached through next of the returned reference, and next
    // of the last element leads to the first again, so a walk has to stop by comparing references
    // and not by waiting for null.
    RlGenericReference *inverse = LiToneInverseListGet();
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->next->data, b);
    EXPECT_EQ(inverse->next->next->data, a);
    EXPECT_EQ(inverse->next->next->next, inverse->next);

    // Evaluating tone answers 0 and hands back "Co"; clamping comes after.
    ASSERT_EQ(SetShading(0x50008, RlDataNat32(1, LtTypeBoolean)), 0u);
    SetColour(globals, 0.1, 0.2, 0.3);
    double out[3] = {};
    // The colour to tone is the one in Co. With clamping on, the third component comes to 0.3 +
    // 0.75 = 1.05 and is handed back as 1.0.
    EXPECT_EQ(LiShaderEvaluateTone(nullptr, out), 0u);
    EXPECT_EQ(out[0], 0.85);
    EXPECT_EQ(out[1], 0.95);
    EXPECT_EQ(out[2], 1.0);
    // This starts from the clamped colour of the call before, so the third component is 1.0 - 0.75
    // = 0.25 and not the 0.3 it was at first. The order of the two calls therefore matters.
    EXPECT_EQ(LiShaderEvaluateInverseTone(nullptr, out), 0u);
    EXPECT_DOUBLE_EQ(out[2], 0.25);

    // No list: the inverse does nothing and answers 0.
    ASSERT_EQ(LiToneListSet(nullptr), 0u);
    EXPECT_EQ(LiToneInverseListGet(), nullptr);
    ShadingLog().clear();
    EXPECT_EQ(LiInverseToneShade(), 0u);
    EXPECT_EQ(Log(), "");
}

// A refused set call must change nothing. Valid shaders and a valid list are made current first,
// and after each refusal all four getters must still give the same pointers, the inverse list
// included. Both bad lists begin with the valid tone A, so a check that stopped at the first
// element, or that installed elements as it went, would be noticed.
TEST_F(ImageShadingTest, RefusedShadersLeaveTheContextAndPostTheirDiagnostics)
{
    LtShader a = Made(kRlToneClass, "tone A");
    LtShader reflectance = Made(kRlReflectanceClass, "matte");
    LtShader background = Made(kRlBackgroundClass, "test background");
    LtShader foreground = Made(kRlForegroundClass, "test foreground");
    RlToneList *good = ToneList({a});
    ASSERT_EQ(LiToneListSet(good), 0u);
    RlGenericReference *inverse = LiToneInverseListGet();
    ASSERT_EQ(LiBackgroundSet(background), 0u);
    ASSERT_EQ(LiForegroundSet(foreground), 0u);

    struct Case
    {
        const char *what;
        // Lambdas without captures convert to plain function pointers, so one table can hold the
        // three set calls although their argument types differ. Each lambda casts the void pointer
        // back to the type its own row supplies.
        LtStatus (*call)(void *);
        void *argument;
        LtNat32 message;
        LtShader shader;
        LtNat32 shaderClass;
    } const cases[] = {
        {"tone list with a reflectance shader",
         [](void *l) { return LiToneListSet(static_cast<RlToneList *>(l)); }, ToneList({a, reflectance}), 946,
         reflectance, kRlReflectanceClass},
        {"tone list with a null element", [](void *l) { return LiToneListSet(static_cast<RlToneList *>(l)); },
         ToneList({a, nullptr}), 988, nullptr, 0},
        {"background of the foreground class",
         [](void *s) { return LiBackgroundSet(static_cast<LtShader>(s)); }, foreground, 360, foreground,
         kRlForegroundClass},
        {"foreground of the tone class", [](void *s) { return LiForegroundSet(static_cast<LtShader>(s)); }, a,
         361, a, kRlToneClass},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        RecordDiagnostics();
        EXPECT_EQ(k.call(k.argument), 0x20000012u);
        // Each row has its own message number, so exactly one match shows that the right
        // diagnostic was posted, and posted once.
        auto posted = RecordedWith(k.message);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].status, 0x20000012u);
        EXPECT_EQ(posted[0].module, 5u);
        // A null list element has no shader or class to report, so the two arguments, the shader
        // and then its class, are checked just for the other rows.
        if (k.shader) {
            ASSERT_EQ(posted[0].arguments.size(), 2u);
            EXPECT_EQ(posted[0].arguments[0].value.ptr, k.shader);
            EXPECT_EQ(posted[0].arguments[1].value.n32, k.shaderClass);
        }
        EXPECT_EQ(LiToneListGet(), good);
        EXPECT_EQ(LiToneInverseListGet(), inverse);
        EXPECT_EQ(LiBackgroundGet(), background);
        EXPECT_EQ(LiForegroundGet(), foreground);
    }
    // Null is not a refusal for these two calls: it answers 0 and takes the current shader away.
    EXPECT_EQ(LiBackgroundSet(nullptr), 0u);
    EXPECT_EQ(LiForegroundSet(nullptr), 0u);
    EXPECT_EQ(LiBackgroundGet(), nullptr);
}

// Each shader has a space, linear or toned, and flag 0x4 asks for a toned result; a tone or
// inverse tone run is expected wherever two neighbouring steps differ. For a linear background
// under a toned foreground with a linear result: 0.2 * 2 = 0.4, toned 0.65, foreground (0.65 +
// 0.1) * 0.5 = 0.375, inverse 0.125. With both linear and a toned result: 0.4, then 0.25, then
// 0.5.
TEST_F(ImageShadingTest, EmptyPixelsRunTheirShadersAndConvertBetweenSpaces)
{
    LtShader bg = Made(kRlBackgroundClass, "test background");
    LtShader fg = Made(kRlForegroundClass, "test foreground");
    LtShader a = Made(kRlToneClass, "tone A");
    // Clamping would act on the toned colours as well, so it is off and the expected reds are the
    // plain arithmetic of the shaders.
    ASSERT_EQ(SetShading(0x50008, RlDataNat32(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(SetShading(0x5000F, RlDataReal(2.0)), 0u);
    ASSERT_EQ(SetShading(0x50010, RlDataReal(0.5)), 0u);
    // Background 0.2 scaled by 2, foreground adds 0.1 and scales by 0.5;
    // tone A adds 0.25, its inverse takes it off.
    struct Case
    {
        const char *what;
        bool background, foreground, tones;
        LtInt32 backgroundMode, foregroundMode;
        LtNat32 flags;
        const char *log;
        double red;
    } const cases[] = {
        {"both linear, toned wanted", true, true, true, 1, 1, 0x4, "background, foreground, tone A", 0.5},
        {"both linear, linear wanted", true, true, true, 1, 1, 0x0, "background, foreground", 0.25},
        {"toned background, toned wanted", true, false, true, 3, 1, 0x4, "background", 0.4},
        {"toned background, linear wanted", true, false, true, 3, 1, 0x0, "background, inverse A", 0.15},
        {"linear background into a toned foreground", true, true, true, 1, 3, 0x0,
         "background, tone A, foreground, inverse A", 0.125},
        {"no tone list: the modes do nothing", true, false, false, 1, 1, 0x4, "background", 0.4},
        {"foreground only", false, true, true, 1, 1, 0x0, "foreground", 0.05},
        {"neither", false, false, true, 1, 1, 0x4, "", 0.0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(LiBackgroundSet(k.background ? bg : nullptr), 0u);
        ASSERT_EQ(LiForegroundSet(k.foreground ? fg : nullptr), 0u);
        ASSERT_EQ(LiToneListSet(k.tones ? ToneList({a}) : nullptr), 0u);
        ASSERT_EQ(SetShading(0x50011, RlDataNat32(k.backgroundMode, LtTypeEnum)), 0u);
        ASSERT_EQ(SetShading(0x50012, RlDataNat32(k.foregroundMode, LtTypeEnum)), 0u);
        // 7 is a value the resolving does not produce. It shows whether RlToneModesResolve wrote
        // the field or left it alone.
        context->backgroundToned = context->foregroundToned = 7;
        RlToneModesResolve(context);
        if (!k.tones) {
            // Not recomputed without a tone list.
            EXPECT_EQ(context->backgroundToned, 7);
            // The marker has to go before the pixel is shaded, since nothing else in this loop
            // replaces it when there is no tone list.
            context->backgroundToned = context->foregroundToned = 0;
        } else {
            // This table has just modes 1 and 3: mode 1 resolves to linear (0), mode 3 to toned
            // (1). Mode 2 depends on the shader's flags and has its own test.
            EXPECT_EQ(context->backgroundToned, k.backgroundMode == 1 ? 0 : 1);
        }
        ShadingLog().clear();
        // The old colour of 0.9 must not leak into the result. With a foreground alone the start
        // is 0, giving (0 + 0.1) * 0.5 = 0.05, and with neither shader the pixel stays 0 and no
        // tone runs, even though a toned result is asked for.
        SetColour(globals, 0.9, 0.9, 0.9);
        globals->alpha = 1;
        EXPECT_EQ(LiEmptyPixelShade(k.flags | 0x8), 0u);
        EXPECT_EQ(Log(), k.log);
        EXPECT_DOUBLE_EQ(globals->Co[0], k.red);
        EXPECT_EQ(globals->alpha, 0.0);
    }
}

// Flag 0x20 spares Co alone: Cb, To and alpha are cleared in both cases. They are set to 1
// beforehand so that the clearing can be seen.
TEST_F(ImageShadingTest, EmptyPixelWithoutShadersClearsUnlessTheColourIsKept)
{
    struct Case
    {
        LtNat32 flags;
        double red;
    } const cases[] = {{0x8, 0.0}, {0x8 | 0x20, 0.9}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.flags);
        SetColour(globals, 0.9, 0.9, 0.9);
        globals->Cb[1] = globals->To[2] = globals->alpha = 1;
        EXPECT_EQ(LiEmptyPixelShade(k.flags), 0u);
        EXPECT_EQ(globals->Co[0], k.red);
        EXPECT_EQ(globals->Cb[1], 0.0);
        EXPECT_EQ(globals->To[2], 0.0);
        EXPECT_EQ(globals->alpha, 0.0);
    }
}

// The start values have to be read before the loop, which overwrites them: clamping is on, the
// background mode is 2 and the background scale is 1.0. The loop then uses values that differ from
// these.
TEST_F(ImageShadingTest, ToneControlsComeBackThroughTheModuleEntry)
{
    struct Case
    {
        LtNat32 code;
        LtData value;
        LtNat32 type;
    } const cases[] = {
        {0x50008, RlDataNat32(0, LtTypeBoolean), LtTypeBoolean},
        {0x5000E, RlDataReal(0.75), LtTypeDouble},
        {0x5000F, RlDataReal(3.0), LtTypeDouble},
        {0x50010, RlDataReal(0.125), LtTypeDouble},
        {0x50011, RlDataNat32(1, LtTypeEnum), LtTypeEnum},
        {0x50012, RlDataNat32(3, LtTypeEnum), LtTypeEnum},
    };
    // Start values first.
    LtData start{};
    ASSERT_EQ(LiControlGet(0x50008, &start), 0u);
    EXPECT_EQ(start.value.n32, 1u);
    ASSERT_EQ(LiControlGet(0x50011, &start), 0u);
    EXPECT_EQ(start.value.i32, 2);
    ASSERT_EQ(LiControlGet(0x5000F, &start), 0u);
    EXPECT_EQ(start.value.d, 1.0);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.code);
        ASSERT_EQ(LiControlSet(k.code, &k.value), 0u);
        LtData back{};
        ASSERT_EQ(LiControlGet(k.code, &back), 0u);
        EXPECT_EQ(back.type, k.type);
        // The value is a union, so the member to compare follows from the type: reals are in d,
        // while booleans and enums are compared through n32.
        if (k.type == LtTypeDouble)
            EXPECT_EQ(back.value.d, k.value.value.d);
        else
            EXPECT_EQ(back.value.n32, k.value.value.n32);
    }
    // The controls end up in the shading context itself, which is where the shading calls read
    // them, and not in a copy kept by the module entry.
    EXPECT_EQ(context->colourClampCeiling, 0.75);
    EXPECT_EQ(context->foregroundToneMode, 3);
}

// The sampling scale of the automatic set-up from views of the view
// module: parallel views sample a quarter of the pixels each way (finer
// below 1000 samples), perspective ones by their field of view; a view
// whose plane normal is not its direction counts as parallel. The camera
// angles a view module never gives (negative, not a number) are written
// into the evaluated camera record the set-up reads.
TEST_F(ImageShadingTest, AutomaticSetUpScaleFollowsTheView)
{
    // Zero marks a row that keeps the angle its view evaluates to, so a row cannot ask for an
    // angle of zero to be written.
    constexpr double kNoAngle = 0;
    struct Case
    {
        const char *what;
        LtNat32 width, height, projection;
        bool sameWay;
        // The field of view is in degrees, while the angle written over it is in radians. The
        // narrow row picks its field of view so that tan(half angle) * 114.59... is 20.5, midway
        // between whole numbers, so that rounding errors cannot move the whole part off 20.
        double fieldOfView, angle, scale;
    } const cases[] = {
        {"100 x 80 parallel", 100, 80, 1, true, 10, kNoAngle, std::sqrt(1000.0 / 500) * 0.255},
        {"400 x 300 parallel", 400, 300, 1, true, 10, kNoAngle, 0.25},
        {"perspective kind but vectors apart", 400, 300, 2, false, 45, kNoAngle, 0.25},
        {"3 x 3 parallel: one sample", 3, 3, 1, true, 10, kNoAngle, std::sqrt(1000.0) * 0.255},
        // b = whole(tan(45 degrees) * 114.59...) = 114; s = 114 / 512.
        {"640 x 512 perspective, 90 degrees", 640, 512, 2, true, 90, kNoAngle, 114.0 / 512},
        // b = 20, s = 20 / 512, n = 20 * 25 = 500.
        {"640 x 512 perspective, narrow", 640, 512, 2, true,
         360 / M_PI * std::atan(20.5 / 114.59155902616465), kNoAngle,
         20.0 / 512 * std::sqrt(1000.0 / 500) * 1.02},
        {"100 x 80 perspective, b not below 80", 100, 80, 2, true, 90, kNoAngle, 1.0},
        {"640 x 512 perspective, negative angle", 640, 512, 2, true, 90, -M_PI / 2, 1.0},
        {"640 x 512 perspective, angle not a number", 640, 512, 2, true, 90, std::nan(""), 1.0},
    };
    LtView kept = LiViewGet();
    // A parallel 100 x 80 view at a quarter each way has 25 * 20 = 500 samples. That is below
    // 1000, so the scale becomes sqrt(1000 / 500) * 0.255, about 0.361. At 400 x 300 there are 100
    // * 75 = 7500 and 0.25 stands. For 3 x 3 the count is taken as one, not zero, which gives
    // about 8.06: the result is not limited to 1.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        LtView view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(LiViewSetResolution(view, k.width, k.height, 1), 0u);
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        if (k.sameWay) {
            ASSERT_EQ(LiViewSetPinhole(view, eye, at, up, k.projection, k.fieldOfView), 0u);
        } else {
            // The view plane tilted off the direction of view.
            const double normal[3] = {0, 0.6, 0.8}, right[3] = {1, 0, 0};
            // The direction of view lies along z, whereas this unit normal leans towards y. That
            // mismatch is what makes the set-up use the parallel rule although the projection is
            // the perspective kind.
            ASSERT_EQ(LiViewSetGeneral(view, eye, at, up, k.projection, 1, normal, right), 0u);
        }
        ASSERT_EQ(LiViewEvaluate(view), 0u);
        ASSERT_EQ(LiViewSet(view), 0u);
        // Not-a-number compares unequal to everything, zero included, so that row passes this test
        // and gets its angle written.
        if (k.angle != kNoAngle) {
            LtData angle{};
            // The call names no view, so it has to follow LiViewSet. It hands back a pointer to
            // the record, and the write through that pointer changes what the set-up reads next.
            ASSERT_EQ(LiViewParamGet(43, &angle), 0u);
            *static_cast<double *>(angle.value.ptr) = k.angle;
        }
        double scale = 0;
        EXPECT_EQ(RlToneAutoSetupScale(&scale), 0u);
        EXPECT_NEAR(scale, k.scale, 1e-12);
        // The earlier view is made current again before the temporary one is destroyed, so that
        // the current view does not refer to a destroyed one.
        ASSERT_EQ(LiViewSet(kept), 0u);
        ASSERT_EQ(LiViewDestroy(view), 0u);
    }
    EXPECT_EQ(RlToneAutoSetupScale(nullptr), 0x40000022u);
    // The status of a failed view read must come back unchanged, which is why the simulated status
    // differs from the one for a null result pointer.
    ViewParameterReadFails(12, 0x20000012);
    double scale = 0;
    EXPECT_EQ(RlToneAutoSetupScale(&scale), 0x20000012u);
    // The simulated failure is switched off again, or later view reads would fail as well.
    ViewParameterReadsReset();
}

namespace
{

// The standard renderer's and the screen buffers' controls, for the
// automatic set-up to save and restore.
LtData g_render{}, g_buffer{};

// Both test modules share this function and the getter below. The code picks the variable, and a
// code that is neither of the two is answered with 2.
LtStatus HeldSet(LtNat32 code, const LtData *value)
{
    (code == 0xC000F ? g_render : g_buffer) = *value;
    return code == 0xC000F || code == 0x450064 ? 0 : 2;
}

LtStatus HeldGet(LtNat32 code, LtData *value)
{
    *value = code == 0xC000F ? g_render : g_buffer;
    return code == 0xC000F || code == 0x450064 ? 0 : 2;
}

// The module number 0xC is the upper part of the control code the module serves: 0xC000F >> 16 is
// 0xC. The buffers' entry pairs 0x45 with 0x450064 in the same way.
LtStatus RendererEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{.controlSet = HeldSet,
                                          .controlGet = HeldGet,
                                          .interfaceVersion = {LtTypeNat32, 8},
                                          .number = {LtTypeNat32, 0xC},
                                          .initialise = [] { return LtStatus(0); },
                                          .name = "test renderer"};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus BufferEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{.controlSet = HeldSet,
                                          .controlGet = HeldGet,
                                          .interfaceVersion = {LtTypeNat32, 8},
                                          .number = {LtTypeNat32, 0x45},
                                          .initialise = [] { return LtStatus(0); },
                                          .name = "test buffers"};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Adds the two modules whose controls the automatic set-up changes. Their start values, 0xC0001
// and 0, differ from the 0xC0002 and 1 that a tone's set-up must see, so both the change and the
// putting back can be observed.
class AutoSetupTest : public ImageShadingTest
{
protected:
    void InstallMore() override
    {
        ImageShadingTest::InstallMore();
        g_render = RlDataNat32(0xC0001, LtTypeEnum);
        g_buffer = RlDataNat32(0, LtTypeBoolean);
        ASSERT_EQ(LiInstallModule(RendererEntry), 0u);
        ASSERT_EQ(LiInstallModule(BufferEntry), 0u);
    }
};

} // namespace

// The tones' set-up entries record the controls as they find them, which shows the state during
// the run; the getters show it afterwards. When the first set-up fails, its status is the answer,
// the second tone is not set up, and the controls still have to be put back.
TEST_F(AutoSetupTest, SetsEachToneUpWithClampingOffAndPutsTheControlsBack)
{
    LtShader a = Made(kRlToneClass, "tone A"), b = Made(kRlToneClass, "tone B");
    ASSERT_EQ(LiViewSetResolution(nullptr, 100, 80, 1), 0u);
    struct Case
    {
        LtStatus setup;
        const char *log;
        LtStatus answer;
    } const cases[] = {{0, "set-up, set-up", 0}, {0x20000000, "set-up", 0x20000000}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.setup);
        Image().setupStatus = k.setup;
        Image().clampSeenBySetup.clear();
        Image().rendererSeenBySetup.clear();
        Image().bufferSeenBySetup.clear();
        ShadingLog().clear();
        EXPECT_EQ(LiToneListAutoSetup(ToneList({a, b})), k.answer);
        EXPECT_EQ(Log(), k.log);
        // A failure on the first tone leaves one recorded entry for each control; success leaves
        // one for each of the two tones.
        const size_t runs = k.setup ? 1 : 2;
        EXPECT_EQ(Image().clampSeenBySetup, std::vector<LtNat32>(runs, 0));
        EXPECT_EQ(Image().rendererSeenBySetup, std::vector<LtNat32>(runs, 0xC0002));
        EXPECT_EQ(Image().bufferSeenBySetup, std::vector<LtNat32>(runs, 1));
        LtData value{};
        ASSERT_EQ(LiControlGet(0x50008, &value), 0u);
        EXPECT_EQ(value.value.n32, 1u);
        EXPECT_EQ(g_render.value.n32, 0xC0001u);
        EXPECT_EQ(g_buffer.value.n32, 0u);
        // The kit's default record was installed for the run only.
        EXPECT_EQ(LiShaderAutoSetupGet(), nullptr);
        LtData scale{};
        // The computed scale stays in the default record as its argument 3 after the run, even
        // though the record is no longer installed.
        ASSERT_EQ(LiShaderAutoSetupGetArg(RlShaderAutoSetupDefault(), 3, &scale), 0u);
        EXPECT_EQ(scale.value.d, 1.0);
    }
    // A failing view read is answered at once, before any control moves.
    ViewParameterReadFails(19, 0x20000082);
    ShadingLog().clear();
    // The empty log shows that no tone's set-up was started.
    EXPECT_EQ(LiToneListAutoSetup(ToneList({a})), 0x20000082u);
    EXPECT_EQ(Log(), "");
    ViewParameterReadsReset();
    // Without a list and no current tone list there is nothing to do.
    EXPECT_EQ(LiToneListAutoSetup(nullptr), 0u);
}

// In mode 2 the background counts as linear when word 4 of its default flags has 0x4 without 0x2;
// 0x6 and 0x0 both resolve to toned. Modes 1 and 3 decide alone, which the last two rows check
// with flags that would give the opposite answer in mode 2.
TEST_F(ImageShadingTest, ToneModeTwoAsksTheShadersFlags)
{
    const LtFunc background = reinterpret_cast<LtFunc>(ImageBackground);
    struct Case
    {
        const char *name;
        LtNat32 word4;
        LtInt32 mode, toned;
    } const cases[] = {
        {"linear by its flags", 0x4, 2, 0},
        {"flags 0x4 and 0x2", 0x6, 2, 1},
        {"no flags", 0x0, 2, 1},
        {"mode 1 whatever the flags", 0x6, 1, 0},
        {"mode 3 whatever the flags", 0x4, 3, 1},
    };
    LtShader a = Made(kRlToneClass, "tone A");
    // A current tone list is a precondition: without one, RlToneModesResolve leaves the resolved
    // fields as they are.
    ASSERT_EQ(LiToneListSet(ToneList({a})), 0u);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The flags belong to the shader definition, so every row constructs its own under its own
        // name. The flags must be filled in before the construction, and the shader is then made
        // by that name.
        FakeShaderDefinition definition{
            .shaderClass = kRlBackgroundClass,
            .name = k.name,
            .entries = {{2, background}, {4, reinterpret_cast<LtFunc>(ResetNothing)}}};
        definition.defaultFlags[4] = k.word4;
        ASSERT_EQ(FakeShaderConstruct(definition), 0u);
        LtShader bg = Made(kRlBackgroundClass, k.name);
        ASSERT_EQ(LiBackgroundSet(bg), 0u);
        ASSERT_EQ(SetShading(0x50011, RlDataNat32(k.mode, LtTypeEnum)), 0u);
        ASSERT_EQ(RlToneModesResolve(context), 0u);
        EXPECT_EQ(context->backgroundToned, k.toned);
    }
}

namespace
{

// Leaves two traces: the log entry shows that the hook ran and whether it was given a primitive,
// and the 42 in modI shows whether its result was kept.
LtStatus EyeRay(RlShadingContext *, RlShaderGlobals *g, void *primitive)
{
    ShadingLog().push_back(primitive ? "eye ray on a primitive" : "eye ray");
    g->modI = 42;
    return 0;
}

} // namespace

// The eye ray needs flag 0x2 and a background that declares unitI; 0x40 replaces the second
// condition. With 0x10 the hook still runs, but modI has its earlier 7 again afterwards. The log
// also fixes the order: the eye ray is set up before the background shader reads from it.
TEST_F(ImageShadingTest, AnEmptyPixelSetsItsEyeRayUpWhenTheBackgroundReadsUnitI)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlBackgroundClass,
                                   .name = "unitI background",
                                   .entries = {{2, reinterpret_cast<LtFunc>(ImageBackground)}, {4, reset}},
                                   .globals = {"unitI"}}),
              0u);
    LtShader reads = Made(kRlBackgroundClass, "unitI background");
    LtShader plain = Made(kRlBackgroundClass, "test background");
    // The hook is stored as a general function pointer, so the signature of EyeRay has to match
    // what the shading calls it with; the cast keeps the compiler from checking that.
    context->eyeRaySetUpHook = reinterpret_cast<LtFunc>(EyeRay);
    struct Case
    {
        const char *what;
        LtShader background;
        LtNat32 flags;
        bool eyeRay;
        double modI;
    } const cases[] = {
        {"reads unitI", reads, 0x2 | 0x8, true, 42},
        {"reads unitI, keeps modI", reads, 0x2 | 0x8 | 0x10, true, 7},
        {"reads unitI, no eye-ray flag", reads, 0x8, false, 7},
        {"does not read it", plain, 0x2 | 0x8, false, 7},
        {"does not read it, forced", plain, 0x2 | 0x8 | 0x40, true, 42},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(LiBackgroundSet(k.background), 0u);
        ShadingLog().clear();
        globals->modI = 7;
        EXPECT_EQ(LiEmptyPixelShade(k.flags), 0u);
        EXPECT_EQ(Log(), k.eyeRay ? "eye ray, background" : "background");
        EXPECT_EQ(globals->modI, k.modI);
        // This follows from the background's declared globals alone. Forcing the eye ray with 0x40
        // does not set it.
        EXPECT_EQ(context->usesUnitI, k.background == reads ? 1 : 0);
    }
    context->eyeRaySetUpHook = nullptr;
}

namespace
{

// The post-process module (0x44): its callback 0x440001 takes the list of
// post-process shaders to run, and its pass 0x440001 runs them.
RlGenericReference *g_postList = nullptr;

// Keeps the pointer without copying the list, so it may be used just between an install and the
// uninstall, which is a call with null.
LtStatus PostInstall(RlGenericReference *list)
{
    g_postList = list;
    ShadingLog().push_back(list ? "install" : "uninstall");
    return 0;
}

// Answers an error unless a list is installed at that moment, so a pass run before the install or
// after the uninstall would fail.
LtStatus PostExecute(LtNat32 code)
{
    if (code != 0x440001 || !g_postList)
        return 0x20000012;
    // The installed list holds the "tone" shader, whose "tone list" holds
    // the tone shader just set up.
    auto *tone = static_cast<LtShader>(g_postList->next->data);
    LtData list{};
    // The argument starts as a null pointer in the shader's definition. A null here means that the
    // set-up did not fill it in, and it is treated as a failure like an unknown argument.
    if (LiShaderGetArg(tone, "tone list", &list) != 0 || !list.value.ptr)
        return 0x20000012;
    auto *inner = static_cast<RlGenericReference *>(list.value.ptr);
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    // The name of the first tone in the inner list goes into the log, so the test can tell which
    // tone the pass was run for.
    if (LiShaderEnquire(static_cast<LtShader>(inner->next->data), &shaderClass, &name, &count, &names) != 0)
        return 0x20000012;
    ShadingLog().push_back(std::string("post-process ") + name);
    return 0;
}

LtStatus PostCallBacks(int set, LtNat32 code, LtFunc *value)
{
    // The callback can be asked for but not replaced: a set request is refused, as are a null
    // result pointer and any other code.
    if (set || !value || code != 0x440001)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(PostInstall);
    return 0;
}

LtStatus PostEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{.interfaceVersion = {LtTypeNat32, 8},
                                          .number = {LtTypeNat32, 0x44},
                                          .initialise = [] { return LtStatus(0); },
                                          .name = "test post-process",
                                          .execute = PostExecute,
                                          .callBacks = PostCallBacks};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class PostProcessSetupTest : public AutoSetupTest
{
protected:
    void InstallMore() override
    {
        AutoSetupTest::InstallMore();
        ASSERT_EQ(LiInstallModule(PostEntry), 0u);
    }
    // The list pointer is a global that outlives a test, so it is cleared first. The class is
    // created before the shader is constructed, because the definition refers to it by number.
    void SetUp() override
    {
        g_postList = nullptr;
        AutoSetupTest::SetUp();
        // The post-process module's class, which it would make itself.
        LiShaderClassCreate(0x440001, "post-process");
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x440001,
                                       .name = "tone",
                                       .arguments = {{"tone list", RlDataPointer(nullptr)}}}),
                  0u);
    }
};

} // namespace

// After tone A is set up, a list is installed, one pass applies that tone, and the list is
// uninstalled before tone B is set up. No pass follows the last tone, since no further set-up
// would see its result. Without the post-process module, as in the fixture this one extends, the
// same two tones log just their two set-ups.
TEST_F(PostProcessSetupTest, EachFollowingToneSeesTheImageTheEarlierOnesLeave)
{
    LtShader a = Made(kRlToneClass, "tone A"), b = Made(kRlToneClass, "tone B");
    EXPECT_EQ(LiToneListAutoSetup(ToneList({a, b})), 0u);
    EXPECT_EQ(Log(), "set-up, install, post-process tone A, uninstall, set-up");
    EXPECT_EQ(g_postList, nullptr);
}
