// Image and thread set-up: the forced method, the anti-aliasing handler
// and entry level of method 3, the texture sharpness, the order of the
// steps and their undoing after a failure, the thread events, the pass
// flags of the current execute and the ray-trace services.
#include "ImageShadingFixture.h"
#include "ScenePrimitivesFixture.h"
#include "si_aautl.h"
#include "sh_plgin.h"
#include "sh_rclas.h"
#include "ss_entry.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace
{

// A renderer (module 0x20 or 0x72) whose passes run the given work, so the
// set-up reads the pass as the current execute; and a ray-trace core
// (module 0x88) handing out thread callbacks and keeping control 0x880008.
std::function<LtStatus()> &Pass()
{
    // The holder is a function-local static, so it exists from its first use and During() and
    // RunPass() share the one object through the returned reference.
    static std::function<LtStatus()> pass;
    return pass;
}

// All three test modules use this as their execute entry. The pass code in the argument is
// ignored, because the set-up under test takes the pass from the current execute; with no work
// stored the pass simply succeeds.
LtStatus RunPass(LtNat32)
{
    return Pass() ? Pass()() : 0;
}

// Counted from render threads too.
std::atomic<int> g_rayBegins{0}, g_rayEnds{0};
// SetUp fills this with a status of 7, so a test can tell a value the set-up wrote from the
// starting one.
LtData g_rayControl{};

LtStatus RayBegin(void)
{
    ++g_rayBegins;
    return 0;
}

LtStatus RayEnd(void)
{
    ++g_rayEnds;
    return 0;
}

LtStatus RayCallBacks(int set, LtNat32 code, LtFunc *value)
{
    // The core offers its callbacks for reading only, so a call that wants to set one is refused
    // with the same status as a null destination.
    if (set || !value)
        return 0x20000012;
    // Only the thread begin and end codes are answered. Any other service is refused, which is
    // what makes the set-up fall back on RlRayTraceNoHit and RlRayShadowNone in the step-order
    // test.
    if (code == 0x880001)
        *value = reinterpret_cast<LtFunc>(RayBegin);
    else if (code == 0x880002)
        *value = reinterpret_cast<LtFunc>(RayEnd);
    else
        return 0x20000012;
    return 0;
}

LtStatus RayControlSet(LtNat32 code, const LtData *value)
{
    if (code != 0x880008)
        return 2;
    g_rayControl = *value;
    return 0;
}

LtStatus RayControlGet(LtNat32 code, LtData *value)
{
    if (code != 0x880008)
        return 2;
    *value = g_rayControl;
    return 0;
}

// Light shading as the set-up log shows it: its image hook, and the
// pre-render and post-render entries of a constant ambient light.
LtFunc g_lightBeginHook = nullptr;

// Stands in for the context's own light hook, which SetUp keeps in g_lightBeginHook. The kept hook
// runs even when the log was asked to fail, and the two statuses are or-ed, so a forced 0x20000006
// comes out unchanged as long as the real hook answers 0.
LtStatus LightBegin(void)
{
    LtStatus status = FakeShadingServicesCall("light begin");
    if (g_lightBeginHook)
        status |= reinterpret_cast<LtStatus (*)(void)>(g_lightBeginHook)();
    return status;
}

LtStatus LightThreadBegin(void *)
{
    return FakeShadingServicesCall("light thread begin");
}

LtStatus LightThreadEnd(void *)
{
    return FakeShadingServicesCall("light thread end");
}

// A module entry is a plain function without user data, so the module number has to be a template
// argument. Each instantiation then has its own static table and can be installed as a separate
// module.
template <LtNat32 Number>
LtStatus PassEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{.interfaceVersion = {LtTypeNat32, 8},
                                          .number = {LtTypeNat32, Number},
                                          .initialise = [] { return LtStatus(0); },
                                          .name = "test renderer",
                                          .execute = RunPass};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus RayEntry(LtNat32 query, LtData *answer)
{
    // Unlike the renderers, this module also fills the control and callback members, through which
    // the set-up reaches the counters and g_rayControl.
    static constexpr RlModuleEntry kEntry{.controlSet = RayControlSet,
                                          .controlGet = RayControlGet,
                                          .interfaceVersion = {LtTypeNat32, 8},
                                          .number = {LtTypeNat32, 0x88},
                                          .initialise = [] { return LtStatus(0); },
                                          .name = "test ray core",
                                          .execute = RunPass,
                                          .callBacks = RayCallBacks};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus LogEvent(RlShadingContext *, LtNat32 event, void *)
{
    // Render threads signal at once.
    static std::mutex guard;
    // The log is one container shared by all threads, and in the render thread test several
    // threads append to it at the same time.
    std::lock_guard<std::mutex> lock(guard);
    ShadingLog().push_back("event " + std::to_string(event));
    return 0;
}

// Does nothing, but has an address different from ImageForeground, so a cached foreground entry
// shows whether entry 2 or entry 3 was chosen.
LtStatus EntryThree(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

// The prerender and postrender entries of the scene's colour shader take
// their place in the logged order of the set-up steps.
LtStatus LoggedPrerender(void *)
{
    return FakeShadingServicesCall("prerender");
}

LtStatus LoggedPostrender(void *)
{
    return FakeShadingServicesCall("postrender");
}

// A registered plug-in light and an application reflectance class that
// log their image and thread calls beside the services' log (and fail
// when a test asks the log to).
LtStatus LoggedImageBegin(RlPluginLight *, LtInt32 *)
{
    return FakeShadingServicesCall("plug-in begin");
}
LtStatus LoggedImageEnd(RlPluginLight *)
{
    return FakeShadingServicesCall("plug-in end");
}
LtStatus LoggedClassBegin(RlReflectanceClass *)
{
    return FakeShadingServicesCall("classes begin");
}
LtStatus LoggedClassEnd(RlReflectanceClass *)
{
    return FakeShadingServicesCall("classes end");
}

class ImageSetupTest : public ImageShadingTest
{
protected:
    // The two renderers and the ray core must be installed before During() can execute a pass of
    // theirs.
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ImageShadingTest::InstallMore();
        ASSERT_EQ(LiInstallModule(PassEntry<0x20>), 0u);
        ASSERT_EQ(LiInstallModule(PassEntry<0x72>), 0u);
        ASSERT_EQ(LiInstallModule(RayEntry), 0u);
    }
    // Builds everything whose calls the tests look for in the logs: event handler, scene material,
    // foreground, two lights, plug-in light and reflectance class. Nothing here starts an image;
    // each test does that itself.
    void SetUp() override
    {
        Pass() = nullptr;
        g_rayBegins = g_rayEnds = 0;
        // The 7 is a marker: the step-order test expects 0 here after an image start, which a
        // control left unwritten could not show.
        g_rayControl = RlDataNat32(7, LtTypeStatus);
        ImageShadingTest::SetUp();
        // This handler is registered before any image starts, so it is the first of the table when
        // the anti-aliasing handler is not registered. The tests use that to check that an image
        // end or a rollback took the other one out.
        events = LiEventHandlerCreate();
        // Both events share one callback, which logs the event number, so a thread's begin reads
        // "event 1" and its end "event 2".
        for (LtNat32 e : {1u, 2u})
            LiEventHandlerCallBackSet(events, e, LogEvent);
        ASSERT_EQ(LiEventHandlerRegister(events), 0u);
        // The scene: one primitive whose material's colour shader logs its
        // prerender and postrender runs; the image shader table reaches it.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "pass logger",
                                       .entries = {{11, reinterpret_cast<LtFunc>(LoggedPrerender)},
                                                   {13, reinterpret_cast<LtFunc>(LoggedPostrender)},
                                                   {4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                  0u);
        sceneMaterial = LiMaterialCreate();
        ASSERT_NE(sceneMaterial, nullptr);
        ASSERT_EQ(LiMaterialSetShader(sceneMaterial, Made(kRlColourClass, "pass logger")), 0u);
        scene.Scene({scene.Primitive(LI_PRIM_TYPE_POLYGON, sceneMaterial)});
        // Building the scene may read the primitive list itself; counting from here leaves just
        // the reads of the image set-up, of which the step-order test expects exactly one.
        FakeScenePrimitiveListReads() = 0;
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlForegroundClass,
                                       .name = "two-entry foreground",
                                       .entries = {{2, reinterpret_cast<LtFunc>(ImageForeground)},
                                                   {3, reinterpret_cast<LtFunc>(EntryThree)},
                                                   {4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                  0u);
        // Light shading over a logged constant ambient light and a sun that
        // may cast ray-traced shadows.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008,
                                       .name = "logged ambient",
                                       .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)},
                                                   {11, reinterpret_cast<LtFunc>(LightThreadBegin)},
                                                   {13, reinterpret_cast<LtFunc>(LightThreadEnd)}}}),
                  0u);
        // The sun has no entry 11 or 13, so "light thread begin" and "light thread end" in the log
        // come from the ambient light alone.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008,
                                       .name = "sun",
                                       .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                  0u);
        const struct
        {
            // The order matters: the sun stands last, so records.back() is the sun's record, both
            // below and in the pass flag test.
            const char *name;
            LtNat32 type, secondType;
        } lights[] = {{"logged ambient", 1, 8}, {"sun", 2, 0}};
        // Each light needs a shader, a generic light record bound to it and a reference in the
        // list. The record is kept as well, because TearDown destroys the records separately from
        // the list.
        for (const auto &l : lights) {
            LtShader s = Made(0x50008, l.name);
            ASSERT_NE(s, nullptr);
            records.push_back(LiLightGenericLightCreate(l.type, l.secondType));
            ASSERT_EQ(RlGenericLightBind(s, records.back()), 0u);
            lightList = LiGenericReferenceAppend(lightList, LiGenericReferenceCreate(s));
        }
        // Gives the sun a shadow type; the pass flag test then turns its shadows on and off
        // through castsShadows alone.
        records.back()->shadowType = 2;
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList)), 0u);
        // The real hook must be read before it is replaced, and must not already be LightBegin,
        // which would then call itself without end.
        g_lightBeginHook = context->lightShadingBeginHook;
        context->lightShadingBeginHook = reinterpret_cast<LtFunc>(LightBegin);
        pluginLight = LiShadingPluginLightCreate();
        ASSERT_NE(pluginLight, nullptr);
        // Callback 0 is the image begin and callback 1 the image end.
        ASSERT_EQ(LiShadingPluginLightCallBackSet(pluginLight, 0, reinterpret_cast<LtFunc>(LoggedImageBegin)),
                  0u);
        ASSERT_EQ(LiShadingPluginLightCallBackSet(pluginLight, 1, reinterpret_cast<LtFunc>(LoggedImageEnd)),
                  0u);
        ASSERT_EQ(LiShadingPluginLightRegister(pluginLight), 0u);
        LtNat32 id = 0;
        ASSERT_EQ(LiReflectanceClassGetNextId(&id), 0u);
        loggedClass = LiReflectanceClassCreate(id);
        ASSERT_NE(loggedClass, nullptr);
        // Method 1 is the thread begin of the class and method 2 its end; they appear in the log
        // as "classes begin" and "classes end".
        ASSERT_EQ(LiReflectanceClassSetMethod(loggedClass, 1, reinterpret_cast<LtFunc>(LoggedClassBegin)),
                  0u);
        ASSERT_EQ(LiReflectanceClassSetMethod(loggedClass, 2, reinterpret_cast<LtFunc>(LoggedClassEnd)), 0u);
    }
    // Also runs after a SetUp that stopped at a failed assertion, hence the null checks. The image
    // is ended first, while the material, lights, plug-in light and class that its end calls into
    // still exist.
    void TearDown() override
    {
        LiShadingTerminateImage(0);
        Pass() = nullptr;
        scene.Clear();
        if (sceneMaterial)
            LiMaterialDestroy(sceneMaterial);
        // The list is taken off the context before its references are destroyed, and the light
        // records go after the references that lead to them.
        LiLightListSet(nullptr);
        LiGenericReferenceDestroy(lightList, nullptr);
        for (LtGenericLight l : records)
            LiLightGenericLightDestroy(l);
        if (pluginLight)
            LiShadingPluginLightDestroy(pluginLight);
        if (loggedClass)
            LiReflectanceClassDestroy(loggedClass);
        ImageShadingTest::TearDown();
    }
    // Runs the work as pass `code` of its module.
    static LtStatus During(LtNat32 code, std::function<LtStatus()> work)
    {
        // The work's own status is carried out through this variable while the pass reports 0, so
        // a failure of the work is not confused with a failure of LiExecute.
        LtStatus answer = 0;
        // The lambda refers to locals of this function. That holds because LiExecute runs it
        // before returning and the holder is emptied before the locals go.
        Pass() = [&] {
            answer = work();
            return LtStatus(0);
        };
        // The upper half of the code is the module number and the lower half the pass: 0x720005
        // runs pass 5 of module 0x72.
        EXPECT_EQ(LiExecute(code), 0u);
        Pass() = nullptr;
        return answer;
    }
    // The anti-aliasing state's handler: registered after the test's own
    // handler, it is the first of the table while registered.
    RlEventHandler *AAHandler() const { return static_cast<RlAAState *>(context->aaState)->eventHandler; }
    // Whether the image shader table holds the scene's material.
    bool TableHoldsTheScene() const
    {
        // The count and the pointer are tested before the first element is read, so an empty
        // table, whose material pointer is null, gives false.
        const RlImageShaderTable &t = context->imageShaderTable;
        return t.materialCount == 1 && t.materials && t.materials[0] == sceneMaterial;
    }
    RlEventHandler *events = nullptr;
    LtMaterial sceneMaterial = nullptr;
    RlPluginLight *pluginLight = nullptr;
    RlReflectanceClass *loggedClass = nullptr;
    ScenePrimitives scene;
    RlGenericReference *lightList = nullptr;
    std::vector<LtGenericLight> records;
};

} // namespace

TEST_F(ImageSetupTest, OnlyMethodsZeroTwoAndThreeCanBeForced)
{
    // The rows build on each other, since a refused method must leave the forced one as it was:
    // after 3 is accepted, 1, 4 and -1 are refused and 3 stays; after 0 is accepted, 28 is refused
    // and 0 stays.
    struct Case
    {
        LtInt32 method;
        LtStatus answer;
        LtInt32 forced;
    } const cases[] = {{3, 0, 3}, {1, 0x20000012, 3}, {4, 0x20000012, 3}, {-1, 0x20000012, 3},
                       {2, 0, 2}, {0, 0, 0},          {28, 0x20000012, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.method);
        EXPECT_EQ(LiShadingSetMethod(k.method), k.answer);
        EXPECT_EQ(context->forcedMethod, k.forced);
    }
    // An image asked for with a method outside 0 to 3 is refused before
    // anything changes.
    for (LtInt32 method : {4, -1, 28}) {
        SCOPED_TRACE(method);
        // The last accepted forced method is 0, which replaces nothing, so the method given here
        // is judged itself. The empty log shows that not even the first step, the light begin, was
        // reached.
        EXPECT_EQ(LiShadingInitialiseImage(method), 0x20000012u);
        EXPECT_EQ(context->imageShadingFlags, 0);
        EXPECT_EQ(context->imageInitialised, 0);
        EXPECT_EQ(FakeShadingServicesLog(), "");
    }
}

TEST_F(ImageSetupTest, AForcedMethodReplacesTheOneAsked)
{
    LtShader fg = Made(kRlForegroundClass, "two-entry foreground");
    ASSERT_EQ(LiForegroundSet(fg), 0u);
    // The order of the rows is part of the test: asking for 0 gives 3 only because the row before
    // it ran with 3 and ending an image keeps the method. In the first row a forced 3 wins over
    // the asked 2, so entry level 3 and EntryThree are expected.
    struct Case
    {
        LtInt32 forced, asked, method, entryLevel;
        bool aaHandler;
        LtFunc foregroundEntry;
    } const cases[] = {
        {3, 2, 3, 3, true, reinterpret_cast<LtFunc>(EntryThree)},
        {0, 2, 2, 2, false, reinterpret_cast<LtFunc>(ImageForeground)},
        {2, 3, 2, 2, false, reinterpret_cast<LtFunc>(ImageForeground)},
        {0, 3, 3, 3, true, reinterpret_cast<LtFunc>(EntryThree)},
        // Method 0 keeps the current method, 3 from the case before.
        {0, 0, 3, 3, true, reinterpret_cast<LtFunc>(EntryThree)},
        {0, 1, 1, 2, false, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.forced << " " << k.asked);
        ASSERT_EQ(LiShadingSetMethod(k.forced), 0u);
        ASSERT_EQ(LiShadingInitialiseImage(k.asked), 0u);
        EXPECT_EQ(context->imageShadingFlags, k.method);
        EXPECT_EQ(context->entryLevel, k.entryLevel);
        EXPECT_EQ(context->aaWord, k.method == 3 ? 3 : 2);
        // The handler exists for every method; what depends on the method is whether it is
        // registered. With method 3 it stands first in the table, otherwise the test's own handler
        // does.
        ASSERT_NE(AAHandler(), nullptr);
        EXPECT_EQ(RlEventFirstHandler() == AAHandler(), k.aaHandler);
        EXPECT_EQ(context->foregroundCachedEntry, k.foregroundEntry);
        EXPECT_EQ(globals->sample_type, 5);
        EXPECT_EQ(LiShadingTerminateImage(0), 0u);
        EXPECT_EQ(RlEventFirstHandler(), events);
    }
}

TEST_F(ImageSetupTest, TextureSharpnessGivesItsInverseFromOneThousandth)
{
    struct Case
    {
        // The limit itself counts as valid: 0.001 gives 1 / 0.001 = 1000, while 0.0005, 0 and -3
        // lie below it and give 0. Above it the plain inverse holds, as in 1 / 4 = 0.25.
        double sharpness, inverse;
    } const cases[] = {{0.0005, 0}, {0.5, 2}, {0.001, 1000}, {0, 0}, {-3, 0}, {4, 0.25}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.sharpness);
        context->textureSharpness = k.sharpness;
        // No row expects -1, so rows that expect 0 also prove that the set-up wrote the value.
        context->textureSharpnessInverse = -1;
        ASSERT_EQ(LiShadingInitialiseImage(2), 0u);
        EXPECT_EQ(context->textureSharpnessInverse, k.inverse);
        EXPECT_EQ(context->imageDefaultScale, k.inverse);
        ASSERT_EQ(LiShadingTerminateImage(0), 0u);
    }
}

TEST_F(ImageSetupTest, EveryImageStartFreesThePixelPolygonGuard)
{
    // A guard an earlier image left busy, then a second start of an image
    // already begun: each start leaves the guard free and the hook alone.
    int hookWord = 0;
    // Any non-null address serves as the hook, since the test only compares it. In the guard word
    // itself 1 means free and null means busy.
    void *const hook = &hookWord;
    const void *const free = reinterpret_cast<void *>(uintptr_t(1));
    context->pixelPolygonState[0] = nullptr;
    context->pixelPolygonState[1] = hook;
    ASSERT_EQ(LiShadingInitialiseImage(2), 0u);
    EXPECT_EQ(context->pixelPolygonState[0], free);
    context->pixelPolygonState[0] = nullptr;
    // There is no image end between the two starts, so this one takes the short path of an image
    // already begun, and the guard must be freed there too.
    ASSERT_EQ(LiShadingInitialiseImage(2), 0u);
    EXPECT_EQ(context->pixelPolygonState[0], free) << "a second start of the image";
    EXPECT_EQ(context->pixelPolygonState[1], hook);
    ASSERT_EQ(LiShadingTerminateImage(0), 0u);
    // The hook word is a local of this test, so its address must not stay in the context.
    context->pixelPolygonState[0] = context->pixelPolygonState[1] = nullptr;
}

namespace
{

// The anti-aliasing mode apply installs the s-t range methods: cleared,
// they show whether it ran.
void ClearRangeMethods(RlShadingContext *context)
{
    // Must be called before the start that is to be checked, because methods left from an earlier
    // start would look the same as freshly installed ones.
    auto *aa = static_cast<RlAAState *>(context->aaState);
    std::fill(std::begin(aa->stRange), std::end(aa->stRange), nullptr);
}

bool RangeMethodsInstalled(RlShadingContext *context)
{
    auto *aa = static_cast<RlAAState *>(context->aaState);
    // One missing method is enough to give false, so a partly filled table does not pass as
    // installed.
    return std::all_of(std::begin(aa->stRange), std::end(aa->stRange), [](auto f) { return f != nullptr; });
}

} // namespace

TEST_F(ImageSetupTest, StepsRunInOrderAndASecondInitialiseOnlyRepeatsTheFirstSteps)
{
    // A view of 4 by 2 pixels whose x axis is 8 long: the set-up works out
    // the pixel steps.
    LtNat32 width = 4, height = 2;
    LtInt32 window[4] = {0, 3, 0, 1};
    // A pixel step is the image axis divided by the pixel count: 8 / 4 = 2 along x and -4 / 2 = -2
    // along y, the values expected further down.
    double axisX[3] = {8, 0, 0}, axisY[3] = {0, -4, 0}, corner[3] = {-4, 2, -1}, origin[3] = {0, 0, 0};
    context->imageWidth = &width;
    context->imageHeight = &height;
    for (int i = 0; i < 4; ++i)
        context->imageWindow[i] = &window[i];
    context->imageAxisX = axisX;
    context->imageAxisY = axisY;
    context->imageCorner = corner;
    context->viewOrigin = origin;
    context->viewEyePoint = origin;
    ClearRangeMethods(context);
    ASSERT_EQ(LiShadingInitialiseImage(3), 0u);
    EXPECT_TRUE(RangeMethodsInstalled(context));
    // The image steps come first, light and then plug-in lights, followed by the thread steps:
    // light thread, classes and the shaders' prerender.
    EXPECT_EQ(FakeShadingServicesLog(), "light begin plug-in begin "
                                        "light thread begin classes begin prerender");
    EXPECT_TRUE(TableHoldsTheScene());
    EXPECT_EQ(FakeScenePrimitiveListReads(), 1);
    EXPECT_EQ(context->pixelStepX[0], 2.0);
    EXPECT_EQ(context->pixelStepY[1], -2.0);
    // These pointers lead to locals of the test, so they are cleared as soon as the steps are
    // checked. The second start below therefore runs without a view.
    context->imageWidth = context->imageHeight = nullptr;
    for (int i = 0; i < 4; ++i)
        context->imageWindow[i] = nullptr;
    context->imageAxisX = context->imageAxisY = context->imageCorner = nullptr;
    context->viewOrigin = context->viewEyePoint = nullptr;
    EXPECT_EQ(Log(), "event 1");
    EXPECT_EQ(context->imageInitialised, 1);
    EXPECT_EQ(context->threadInitialised, 1);
    EXPECT_EQ(globals->alpha, 1.0);
    // Light shading bound the ray-trace services: the defaults where the
    // core has none, its own thread callbacks, and thread end once.
    EXPECT_EQ(context->rayCoreServices[kRlRayTrace], reinterpret_cast<LtFunc>(RlRayTraceNoHit));
    // Without the core's shading trace, reflected and refracted rays miss.
    ASSERT_EQ(context->rayTraceCallback, reinterpret_cast<LtFunc>(RlRayTraceMiss));
    // The values start out non-zero, so the zero sum shows that the miss overwrote them.
    double missed[3] = {0.25, 0.5, 0.75};
    const double at[3] = {0, 0, 0}, along[3] = {0, 0, 1};
    EXPECT_EQ(RlRayTraceMiss(missed, 1, at, along, 1.0), 0u);
    EXPECT_EQ(missed[0] + missed[1] + missed[2], 0.0);
    EXPECT_EQ(context->rayCoreServices[kRlRayShadow], reinterpret_cast<LtFunc>(RlRayShadowNone));
    EXPECT_EQ(context->rayCoreServices[kRlRayThreadBegin], reinterpret_cast<LtFunc>(RayBegin));
    EXPECT_EQ(g_rayEnds, 1);
    EXPECT_EQ(context->rayTraceHooksEnabled, 1);
    EXPECT_EQ(g_rayControl.type, LtTypeStatus);
    // The 7 from SetUp has become 0, so the set-up did write the core's control.
    EXPECT_EQ(g_rayControl.value.n32, 0u);

    // With both logs emptied, anything found after the second start must come from it; the test
    // expects nothing.
    FakeShadingServices().log.clear();
    ShadingLog().clear();
    // A changed sharpness and a different method make the repeated steps visible: the inverse
    // becomes 1 / 0.5 = 2 and the entry level drops from 3 to 2.
    context->textureSharpness = 0.5;
    ClearRangeMethods(context);
    ASSERT_EQ(LiShadingInitialiseImage(2), 0u);
    EXPECT_TRUE(RangeMethodsInstalled(context));
    EXPECT_EQ(FakeShadingServicesLog(), "");
    // Still the one read of the first start, so the image shader table was kept and not built
    // again.
    EXPECT_EQ(FakeScenePrimitiveListReads(), 1);
    EXPECT_TRUE(TableHoldsTheScene());
    EXPECT_EQ(context->textureSharpnessInverse, 2.0);
    EXPECT_EQ(context->entryLevel, 2);
    EXPECT_EQ(Log(), "");

    FakeShadingServices().log.clear();
    // Starts are not counted: one end takes down an image that was started twice.
    ASSERT_EQ(LiShadingTerminateImage(0), 0u);
    // The ends run in the reverse order of the begins, with the plug-in lights last. The light
    // image hook has no end that is logged.
    EXPECT_EQ(FakeShadingServicesLog(), "postrender classes end light thread end plug-in end");
    EXPECT_EQ(RlEventFirstHandler(), events);
    EXPECT_EQ(context->imageShaderTable.materials, nullptr);
    EXPECT_EQ(context->imageShaderTable.shaders, nullptr);
    EXPECT_EQ(context->imageShaderTable.shaderCount, 0u);
    EXPECT_EQ(Log(), "event 2");
    // One call came from the first start and one from this end; the second start added none.
    EXPECT_EQ(g_rayEnds, 2);
    EXPECT_EQ(context->imageInitialised, 0);
    EXPECT_EQ(context->threadInitialised, 0);

    // A thread that is not up is left alone.
    FakeShadingServices().log.clear();
    ShadingLog().clear();
    EXPECT_EQ(LiShadingTerminateThread(0), 0u);
    EXPECT_EQ(FakeShadingServicesLog(), "");
    EXPECT_EQ(Log(), "");
}

TEST_F(ImageSetupTest, AFailingStepRollsEverythingBack)
{
    // These are the names the fakes log, in the order the steps run, and also the keys under which
    // a failure is requested.
    const char *const steps[] = {"light begin", "plug-in begin", "light thread begin", "classes begin",
                                 "prerender"};
    for (const char *step : steps) {
        SCOPED_TRACE(step);
        FakeShadingServicesReset();
        ShadingLog().clear();
        FakeShadingServices().fail[step] = 0x20000006;
        // The failing step's status must come back unchanged, whichever step it was.
        EXPECT_EQ(LiShadingInitialiseImage(3), 0x20000006u);
        EXPECT_EQ(context->imageInitialised, 0);
        EXPECT_EQ(context->threadInitialised, 0);
        EXPECT_EQ(context->interactivePass, 0);
        EXPECT_EQ(RlEventFirstHandler(), events);
        std::string log = FakeShadingServicesLog();
        EXPECT_EQ(context->imageShaderTable.materials, nullptr);
        EXPECT_EQ(context->imageShaderTable.shaderCount, 0u);
        // The undoing is not limited to the steps that ran: even when "light begin" fails, before
        // any plug-in or light thread has begun, both of these ends are called. Ends must
        // therefore cope with a missing begin.
        EXPECT_NE(log.find("light thread end plug-in end"), std::string::npos) << log;
        // The events stay paired as well, so a handler sees an end for each begin even when the
        // set-up fails.
        EXPECT_EQ(Log(), "event 1, event 2");
        // Nothing is left half done: the next image sets up in full.
        FakeShadingServices().fail.clear();
        FakeShadingServices().log.clear();
        ASSERT_EQ(LiShadingInitialiseImage(3), 0u);
        EXPECT_TRUE(TableHoldsTheScene());
        ASSERT_EQ(LiShadingTerminateImage(0), 0u);
    }
}

TEST_F(ImageSetupTest, TheCurrentPassSetsThePassFlagsAndTheRayTraceThreadCallback)
{
    // The first five rows vary the pass. The last three keep pass 0x720002 and vary the need for
    // ray tracing: the sun's shadows alone or the material alone bring one thread begin, and
    // neither brings none. Only 0x880001, a pass of the ray core itself, clears notRayTraced, and
    // only 0x200003 goes without plug-in lights.
    struct Case
    {
        LtNat32 pass;
        LtNat32 lightFlags, tableNeeds;
        bool pluginLights;
        LtInt32 interactive, intermediate, notRayTraced;
        int rayBegins;
    } const cases[] = {
        {0x200003, 0, 0, false, 0, 0, 1, 0}, {0x200004, 0, 0, true, 0, 1, 1, 1},
        {0x720005, 0, 0, true, 1, 1, 1, 1},  {0x720001, 0, 0, true, 1, 0, 1, 0},
        {0x880001, 0, 0, true, 0, 0, 0, 1},  {0x720002, 0x10000, 0, true, 0, 0, 1, 1},
        {0x720002, 0, 1, true, 0, 0, 1, 1},  {0x720002, 0, 0, true, 0, 0, 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.pass << " " << k.lightFlags << " " << k.tableNeeds);
        FakeShadingServicesReset();
        // The sun asks for the ray-traced shadow service when it casts
        // shadows.
        records.back()->castsShadows = k.lightFlags & 0x10000 ? 1 : 0;
        // Set for each row, so that castsShadows alone decides whether the sun asks for the
        // ray-traced shadow service.
        context->rayShadowsAllowed = 1;
        // The material belongs to the scene's one primitive, so its need reaches the set-up when
        // the image's materials are gathered.
        sceneMaterial->needsRayTracing = k.tableNeeds;
        g_rayBegins = 0;
        EXPECT_EQ(During(k.pass, [] { return LiShadingInitialiseImage(2); }), 0u);
        std::string log = FakeShadingServicesLog();
        EXPECT_EQ(log.find("plug-in begin") != std::string::npos, k.pluginLights) << log;
        EXPECT_EQ(context->interactivePass, k.interactive);
        EXPECT_EQ(context->intermediatePass, k.intermediate);
        EXPECT_EQ(context->notRayTraced, k.notRayTraced);
        EXPECT_EQ(g_rayBegins, k.rayBegins);
        FakeShadingServices().log.clear();
        // The end runs inside the same pass as the start. In pass 0x200003, where no plug-in light
        // was begun, none may be ended either.
        EXPECT_EQ(During(k.pass, [] { return LiShadingTerminateImage(0); }), 0u);
        log = FakeShadingServicesLog();
        EXPECT_EQ(log.find("plug-in end") != std::string::npos, k.pluginLights) << log;
        EXPECT_EQ(context->interactivePass, 0);
        EXPECT_EQ(context->intermediatePass, 0);
    }
}

TEST_F(ImageSetupTest, RenderThreadsBringTheirOwnCopiesUpAndDown)
{
    // The image is started on the main thread first; the render threads then bring up only their
    // own thread part on copies of this context.
    ASSERT_EQ(LiShadingInitialiseImage(2), 0u);
    ShadingLog().clear();
    constexpr int kThreads = 4;
    // Each thread writes only the elements at its own index, so no lock is needed, and the main
    // thread reads them after the joins.
    LtInt32 upAtStart[kThreads], upAfterBegin[kThreads], upAfterEnd[kThreads];
    LtStatus answers[kThreads][3];
    // Threaded work is bracketed by this call and LiThreadEnd, which comes only after every thread
    // has been joined.
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            if (LiContextCopy() != 0)
                return;
            // Fetched inside the thread, after the copy, so that it is this thread's context and
            // not the main one.
            RlShadingContext *mine = RlShadingContextGet();
            // The copy must start as not up, although the main context it comes from is; otherwise
            // the first begin below would do nothing.
            upAtStart[t] = mine->threadInitialised;
            answers[t][0] = LiShadingInitialiseThread(0);
            // A repeated begin answers 0 and signals nothing, which is why the count below finds
            // one begin event per thread and not two.
            answers[t][1] = LiShadingInitialiseThread(0);
            upAfterBegin[t] = mine->threadInitialised;
            answers[t][2] = LiShadingTerminateThread(0);
            upAfterEnd[t] = mine->threadInitialised;
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(upAtStart[t], 0);
        EXPECT_EQ(upAfterBegin[t], 1);
        EXPECT_EQ(upAfterEnd[t], 0);
        for (LtStatus answer : answers[t])
            EXPECT_EQ(answer, 0u);
    }
    // One begin and one end event per thread, and the main thread stays up.
    int begins = 0, ends = 0;
    // Whatever is not "event 1" counts as an end, so the two totals of four also mean that the log
    // holds exactly eight entries.
    for (const std::string &entry : ShadingLog())
        (entry == "event 1" ? begins : ends) += 1;
    EXPECT_EQ(begins, kThreads);
    EXPECT_EQ(ends, kThreads);
    EXPECT_EQ(context->threadInitialised, 1);
}

namespace
{

int g_resets[4];

// The template argument gives each shader a reset function of its own, so the counters can be told
// apart without looking at the argument passed in.
template <int N>
LtStatus CountReset(void *)
{
    ++g_resets[N];
    return 0;
}

} // namespace

TEST_F(ImageSetupTest, ImageStartResetsTheImagesShadersOnce)
{
    // Entries 2 and 3 only have to be present; the test looks at the resets alone, so one function
    // serves for both.
    const LtFunc stage = reinterpret_cast<LtFunc>(ImageForeground);
    // The position in this table is also the index into shaders and g_resets: 0 background, 1
    // foreground, 2 tone, 3 colour override.
    struct
    {
        LtNat32 shaderClass;
        const char *name;
        LtFunc reset;
    } const made[] = {{kRlBackgroundClass, "counted background", reinterpret_cast<LtFunc>(CountReset<0>)},
                      {kRlForegroundClass, "counted foreground", reinterpret_cast<LtFunc>(CountReset<1>)},
                      {kRlToneClass, "counted tone", reinterpret_cast<LtFunc>(CountReset<2>)},
                      {kRlColourClass, "counted override", reinterpret_cast<LtFunc>(CountReset<3>)}};
    LtShader shaders[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = made[i].shaderClass,
                                       .name = made[i].name,
                                       .entries = {{2, stage}, {3, stage}, {4, made[i].reset}}}),
                  0u);
        shaders[i] = Made(made[i].shaderClass, made[i].name);
        ASSERT_NE(shaders[i], nullptr);
    }
    ASSERT_EQ(LiBackgroundSet(shaders[0]), 0u);
    ASSERT_EQ(LiForegroundSet(shaders[1]), 0u);
    ASSERT_EQ(LiToneListSet(ToneList({shaders[2]})), 0u);
    ASSERT_EQ(RlGlobalOverrideSet(kRlColourClass, shaders[3]), 0u);
    ASSERT_NE(context->globalShaders.present, 0u);
    // Cleared after the shaders are put in place, so only resets made by the image start are
    // counted.
    std::fill(std::begin(g_resets), std::end(g_resets), 0);
    ASSERT_EQ(LiShadingInitialiseImage(2), 0u);
    // The foreground is reset when its entry is cached and again with the
    // other image shaders; the database runs a reset once until the shader
    // changes.
    EXPECT_EQ(g_resets[0], 1);
    EXPECT_EQ(g_resets[1], 1);
    EXPECT_EQ(g_resets[2], 1);
    EXPECT_EQ(g_resets[3], 1);
    // The empty-pixel function fits the shaders present.
    EXPECT_EQ(context->emptyPixelFunction, reinterpret_cast<LtFunc>(RlEmptyPixelBoth));
    ASSERT_EQ(LiShadingTerminateImage(0), 0u);
    ASSERT_EQ(RlGlobalOverrideSet(kRlColourClass, nullptr), 0u);
}
