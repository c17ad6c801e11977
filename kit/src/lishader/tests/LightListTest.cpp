// The light list and light shading: the eye light of the default list,
// refused lists, evaluation of a group for a point, illumination and
// irradiance of one light, image and thread preparation, and photometric
// light colours through the photometry module's conversions.
#include "LightFixture.h"
#include "TestLights.h"
#include "licolour.h"
#include "liphoto.h"
#include "si_aautl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{

// The black body's colour as the photometry module makes it: its
// chromaticity through the module's XYZ-to-RGB rows, brought into range.
void BlackBody(double kelvin, double rgb[3])
{
    // Each row gives one output channel as a weighted sum of the three XYZ values. The rows hold
    // negative weights, so a channel can come out below zero even when the XYZ values are all
    // positive, which is why the range check follows.
    static const double kRows[3][3] = {
        {2.739, -1.145, -0.424}, {-1.119, 2.029, 0.033}, {0.138, -0.333, 1.105}};
    double xyz[3];
    // The temperature is capped before the conversion, so every value above the cap gives the
    // colour of the cap itself.
    LiColourTemperatureToXYZ(std::min(kelvin, kRlPhotoHottest), xyz);
    bool inRange = true;
    for (int r = 0; r < 3; ++r) {
        rgb[r] = kRows[r][0] * xyz[0] + kRows[r][1] * xyz[1] + kRows[r][2] * xyz[2];
        inRange = inRange && rgb[r] >= 0 && rgb[r] <= 1;
    }
    // One channel outside 0 to 1 is enough to send all three through the clip; a colour wholly in
    // range keeps its exact values.
    if (!inRange)
        LiColourClip(rgb);
}

// The event callback is a plain function that ignores its data pointer, so it reaches the log
// through this function. The vector is static and outlives each test, so SetUp has to empty it.
std::vector<LtNat32> &Events()
{
    static std::vector<LtNat32> events;
    return events;
}

// Events are appended in the order they arrive, which lets a test compare both which events were
// posted and their sequence.
LtStatus RecordEvent(RlShadingContext *, LtNat32 event, void *)
{
    Events().push_back(event);
    return 0;
}

// A light whose illuminate operation answers nothing.
LtStatus NoSamples(LtGenericLight, LtNat32, double, double, const double *, const double *,
                   LtLightSample *ring)
{
    *ring = nullptr;
    // Status 0 with a null ring means success without samples, which callers must handle apart
    // from a failure.
    return 0;
}

// Fixture that adds three things to the shared light fixture: a recording event handler, a shading
// point at the origin and point lights whose position and colour a test picks.
class LightListTest : public LightShadingTest
{
protected:
    void SetUp() override
    {
        LightShadingTest::SetUp();
        // The photometry module's colour handles, as its initialise makes
        // them.
        ASSERT_EQ(RlPhotoColourInitialise(), 0u);
        // A failed ASSERT inside a helper only returns from that helper; this wrapper makes SetUp
        // stop as well, so later steps don't run on half-built lights.
        ASSERT_NO_FATAL_FAILURE(ConstructLights());
        ASSERT_EQ(TestLightsConstruct(), 0u);
        Events().clear();
        handler = LiEventHandlerCreate();
        // Only events 7 and 8 are given the callback. The evaluation test expects one of each, in
        // this order, around a group's run.
        for (LtNat32 e : {7u, 8u})
            ASSERT_EQ(LiEventHandlerCallBackSet(handler, e, RecordEvent), 0u);
        ASSERT_EQ(LiEventHandlerRegister(handler), 0u);
        // P and N are pointers, so they are aimed at the globals' own storage before values are
        // written through them. The point is the origin and the normal is +z, so a light at (0, 0,
        // z) with z above zero is straight ahead of the surface.
        globals->P = globals->storageP;
        globals->N = globals->storageN;
        for (int i = 0; i < 3; ++i) {
            globals->P[i] = 0;
            globals->N[i] = i == 2 ? 1 : 0;
        }
    }
    // The handler goes first, then the lights and the group list, and the shaders made by Point
    // after that. The data those shaders were made from stays alive in the fixture until its
    // destructor runs, which is after this method.
    void TearDown() override
    {
        LiEventHandlerDestroy(handler);
        ReleaseLights();
        LiLightGroupListSet(nullptr);
        for (LtShader s : points)
            LiShaderDestroy(s);
        // Counted before the terminate call, so the figure shows what the test itself left behind.
        EXPECT_EQ(RlPhotoColourHandlesLive(), 0);
        EXPECT_EQ(RlPhotoColourTerminate(), 0u);
        LightShadingTest::TearDown();
    }
    // A point light at this position and colour on the test's light list.
    LtShader Point(const TestPointLight &light)
    {
        // The light gets its own heap allocation because its address is passed on below. Storing
        // the values directly in the vector would move them, and leave that address dangling, when
        // a later light makes the vector grow.
        kept.push_back(std::make_unique<TestPointLight>(light));
        LtGenericLight record = nullptr;
        LtShader s = TestPointLightMake(kept.back().get(), &record);
        EXPECT_NE(s, nullptr);
        points.push_back(s);
        // Added to the same list that Light's records go to, so records.back() is the newest
        // light's record right after either call.
        records.push_back(record);
        // The append returns the list to use from now on, so the result must be stored; for the
        // first light there is no earlier list to extend.
        lightList = LiGenericReferenceAppend(lightList, LiGenericReferenceCreate(s));
        // The list is handed over again after each append, so the new light is in use as soon as
        // Point returns.
        LiLightListSet(LightList());
        return s;
    }
    static std::vector<void *> Samples(LtLightSample ring) { return RingOf(ring); }
    // Walks the visible links from the given sample until it is back there. A null ring gives an
    // empty vector and a sample linked to itself gives one entry. The limit of 64 ends the walk if
    // the links never return to the start, so a broken ring shows up as a wrong size, not as a
    // hang.
    static std::vector<void *> RingOf(LtLightSample ring)
    {
        std::vector<void *> found;
        if (!ring)
            return found;
        LtLightSample s = ring;
        do {
            found.push_back(s);
            s = s->visible;
        } while (s != ring && found.size() < 64);
        return found;
    }

    RlEventHandler *handler = nullptr;
    // Owns the values behind each light made by Point; the addresses must stay valid for as long
    // as the shaders exist.
    std::vector<std::unique_ptr<TestPointLight>> kept;
    // Shaders made by Point, which TearDown destroys one by one.
    std::vector<LtShader> points;
};

} // namespace

// Runs through the list's states in order: no eye light, an eye light in use, an application's
// list, then a null list. Each stage builds on the one before, so the order matters.
TEST_F(LightListTest, TheEyeLightShinesThoughTheListReadsNullAfterStart)
{
    // Without an "eye" prototype start makes no eye light and says nothing.
    RecordDiagnostics();
    ASSERT_EQ(RlLightListStart(), 0u);
    EXPECT_EQ(RlLightListEyeLight(), nullptr);
    EXPECT_EQ(RlLightListCurrent(), nullptr);
    EXPECT_TRUE(Recorded().empty());

    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008,
                                   .name = "eye",
                                   .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
              0u);
    ASSERT_EQ(RlLightListStart(), 0u);
    LtShader eye = RlLightListEyeLight();
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(NameOf(eye), "eye");
    // The public getter reports only a list that was set by the application, while the internal
    // one shows the ring really in use, here the eye light alone.
    EXPECT_EQ(LiLightListGet(), nullptr);
    ASSERT_NE(RlLightListCurrent(), nullptr);
    EXPECT_EQ(RingMembers(reinterpret_cast<RlGenericReference *>(RlLightListCurrent())),
              (std::vector<void *>{eye}));
    // A second start keeps the one eye light.
    ASSERT_EQ(RlLightListStart(), 0u);
    EXPECT_EQ(RlLightListEyeLight(), eye);

    // The eye light's library gives it a light record; sorted into the
    // default group, it lights the point.
    static const TestPointLight kAtEye{{0, 0, 10}, {0.5, 0.25, 1}};
    // kAtEye is static so that its address is still good in TearDown, when the locals of this body
    // are gone.
    LtGenericLight record = TestPointLightBind(eye, &kAtEye);
    ASSERT_NE(record, nullptr);
    records.push_back(record);
    ASSERT_EQ(LiLightGroupListSet(nullptr), 0u);
    EXPECT_EQ(LiLightListGet(), nullptr);
    ASSERT_EQ(LiShadingInitialiseLights(), 0u);
    LtLightGroup byDefault = RlLightGroupDefaultGet();
    ASSERT_EQ(Samples(byDefault->visibleSamples).size(), 1u);
    EXPECT_EQ(byDefault->visibleSamples->colour[2], 1.0);
    double colour[3] = {};
    LtNat32 lit = 0;
    // The light is straight above the point, so its direction matches the normal, and the colour
    // is expected back unreduced: 0.5 and 0.25, with no loss for the distance of 10.
    ASSERT_EQ(
        LiLightIrradianceAtPoint(eye, 0, nullptr, nullptr, globals->P, globals->N, 0, 1, 0.1, colour, &lit),
        0u);
    EXPECT_EQ(lit, 1u);
    EXPECT_EQ(colour[0], 0.5);
    EXPECT_EQ(colour[1], 0.25);

    // An application's list reads back; a null list leaves no light at all.
    LtShader sun = Light("sun", 2);
    EXPECT_EQ(LiLightListGet(), LightList());
    EXPECT_EQ(RlLightListCount(), 1u);
    // Setting an application's list sorts the default group again, and the eye light is no longer
    // in it.
    EXPECT_EQ(RingMembers(byDefault->lights), (std::vector<void *>{sun}));
    // Null is not a way back to the eye light: afterwards the internal list is empty too, unlike
    // the state after start, where only the public getter gave null.
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    EXPECT_EQ(LiLightListGet(), nullptr);
    EXPECT_EQ(RlLightListCurrent(), nullptr);
    EXPECT_EQ(RlLightListCount(), 0u);
    EXPECT_EQ(byDefault->lights, nullptr);
    EXPECT_EQ(RlLightGroupActiveListGet(), nullptr);
}

TEST_F(LightListTest, AListWithAnEntryThatIsNoLightKeepsTheFormerList)
{
    LtShader sun = Light("sun", 2);
    LtShader spot = Light("spot", 4);
    // Kept so that each case can start from, and return to, the same two-light list.
    RlGenericReference *former = lightList;
    ASSERT_EQ(LiLightListGet(), LightList());
    ASSERT_EQ(RlLightListCount(), 2u);
    LtShader colour = Made(kRlColourClass, "plain");
    LtShader bare = Made(0x50008, "point");
    const struct
    {
        const char *what;
        LtShader second;
        LtStatus status;
        LtNat32 count;
        // Whether a diagnostic is expected; in this table that goes together with the list being
        // refused.
        bool posted;
    } cases[] = {
        {"a colour shader", colour, 0x20000012, 2, true},
        {"no shader", nullptr, 0x20000012, 2, true},
        // A light shader without its record is passed over.
        {"a light without a record", bare, 0, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(former)), 0u);
        RlGenericReference *other = LiGenericReferenceCreate(sun);
        // The first entry is a good light and the second is the one under test, so a refusal must
        // also discard an entry that had already been accepted.
        other = LiGenericReferenceAppend(other, LiGenericReferenceCreate(c.second));
        // Recording starts after the former list is set, so what is found below comes from the
        // second list alone.
        RecordDiagnostics();
        EXPECT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(other)), c.status);
        auto posted = RecordedWith(990);
        ASSERT_EQ(posted.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            EXPECT_EQ(posted[0].status, 0x20000012u);
            EXPECT_EQ(posted[0].module, 5u);
            // The diagnostic's first argument is the offending shader itself, which is null in the
            // "no shader" case.
            EXPECT_EQ(posted[0].arguments.at(0).value.ptr, static_cast<void *>(c.second));
            EXPECT_EQ(LiLightListGet(), reinterpret_cast<LtShaderReference *>(former));
        } else {
            EXPECT_EQ(LiLightListGet(), reinterpret_cast<LtShaderReference *>(other));
        }
        // The count covers usable lights, not list entries: the accepted list has two entries but
        // counts 1, because the shader without a record is skipped.
        EXPECT_EQ(RlLightListCount(), c.count);
        // The groups are sorted again either way: the former list's two
        // lights, or the new list's one.
        EXPECT_EQ(RingMembers(RlLightGroupDefaultGet()->lights).size(), c.posted ? 2u : 1u);
        // The former list has to be current again before the other one is destroyed, or the light
        // list would be left pointing at freed references.
        LiLightListSet(reinterpret_cast<LtShaderReference *>(former));
        LiGenericReferenceDestroy(other, nullptr);
    }
    (void)spot;
}

TEST_F(LightListTest, AGroupEvaluatesEachKindOncePerPoint)
{
    LtShader near = Point({{0, 0, 2}, {1, 0, 0}});
    LtShader far = Point({{0, 0, 4}, {0, 1, 0}});
    // This light is of kind 1, so it takes part in the evaluated mask but adds nothing to the
    // samples: the full run below finds 2, not 3.
    LtShader ambient = Light("point", 1, 8);
    (void)ambient;
    LtLightGroup group = Group({near, far, ambient});
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    ASSERT_EQ(RlLightGroupsClearEvaluated(context), 0u);
    // Kind 1 is recorded as done but gives no sample.
    ASSERT_EQ(RlLightGroupIlluminate(context, group, 0x1), 0u);
    EXPECT_EQ(group->evaluatedMask, 0x1u);
    EXPECT_EQ(group->visibleSamples, nullptr);
    EXPECT_EQ(Events(), (std::vector<LtNat32>{7, 8}));
    Events().clear();
    // Bit 0x1 is already marked, so only the remaining kinds, 0x7FE, are left to run. The two
    // events come once for the call, not once per light, although two lights are evaluated.
    ASSERT_EQ(RlLightGroupIlluminate(context, group, 0x7FF), 0u);
    EXPECT_EQ(group->evaluatedMask, 0x7FFu);
    EXPECT_EQ(Samples(group->visibleSamples).size(), 2u);
    EXPECT_EQ(Events(), (std::vector<LtNat32>{7, 8}));
    // Only kinds already done: nothing runs, no event.
    Events().clear();
    // 0x6 lies wholly inside the evaluated 0x7FF, so nothing is left to do. The two samples must
    // survive, not be doubled or dropped.
    ASSERT_EQ(RlLightGroupIlluminate(context, group, 0x6), 0u);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Samples(group->visibleSamples).size(), 2u);
    // The next point starts afresh.
    ASSERT_EQ(RlLightGroupsClearEvaluated(context), 0u);
    EXPECT_EQ(group->visibleSamples, nullptr);
    EXPECT_EQ(group->evaluatedMask, 0u);
    EXPECT_EQ(LiShadingTerminateLights(), nullptr);
    // Starts at 7 so that the 0 below proves the count is written even though the call returns an
    // error status.
    LtNat32 count = 7;
    EXPECT_EQ(LiShadingGetVisibleSamples(&count), 0x20000102u);
    EXPECT_EQ(count, 0u);
}

// Each light of the loop starts from a footprint not yet worked out: the
// anti-aliasing state's area mark is cleared before every kind-2 light,
// and left alone when no such light runs.
TEST_F(LightListTest, EachLightStartsWithTheAreaToWorkOut)
{
    LtShader near = Point({{0, 0, 2}, {1, 0, 0}});
    LtLightGroup group = Group({near});
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    auto *state = static_cast<RlAAState *>(context->aaState);
    ASSERT_NE(state, nullptr);
    for (LtNat32 mask : {0x1u, 0x7FFu}) {
        SCOPED_TRACE(mask);
        // Clears what the previous mask marked as done, so each pass evaluates the light from the
        // same start.
        ASSERT_EQ(RlLightGroupsClearEvaluated(context), 0u);
        // Set by hand, so that a 0 afterwards can only come from the evaluation.
        state->areaValid = 1;
        ASSERT_EQ(RlLightGroupIlluminate(context, group, mask), 0u);
        EXPECT_EQ(state->areaValid, mask == 0x1u ? 1 : 0);
    }
    state->areaValid = 1;
    // A null state is accepted and must not touch the state held by the context.
    RlAAStateClearMark(nullptr);
    EXPECT_EQ(state->areaValid, 1);
}

// Irradiance is the light's colour times the group's intensity and colour, channel by channel. In
// the scaled case that is 0.8 * 0.5 * 1 = 0.4, 0.4 * 0.5 * 0.5 = 0.1 and 0.2 * 0.5 * 0 = 0.
TEST_F(LightListTest, IlluminationFollowsTheGroupOfTheLight)
{
    LtShader red = Point({{0, 0, 3}, {0.8, 0.4, 0.2}});
    LtLightGroup group = Group({red});
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    const double *P = globals->P, *N = globals->N;
    const struct
    {
        const char *what;
        double intensity;
        double colour[3];
        LtNat32 samples;
        double expected[3];
    } cases[] = {
        {"plain group", 1, {1, 1, 1}, 1, {0.8, 0.4, 0.2}},
        {"scaled group", 0.5, {1, 0.5, 0}, 1, {0.4, 0.1, 0}},
        {"inactive group", 0, {1, 1, 1}, 0, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtData intensity = RlDataReal(c.intensity, LtTypeFloat), colour{};
        colour.type = LtTypeColour;
        // Copies all three doubles; the size is that of the array in the case table, so the two
        // must keep the same element type.
        std::memcpy(colour.value.v, c.colour, sizeof c.colour);
        ASSERT_EQ(LiLightGroupSetArg(group, 0, &intensity), 0u);
        ASSERT_EQ(LiLightGroupSetArg(group, 1, &colour), 0u);
        // Any non-null start value will do: the inactive group passes only if the call itself
        // writes null.
        LtLightSample samples = reinterpret_cast<LtLightSample>(this);
        ASSERT_EQ(LiLightIlluminatePoint(red, 0, nullptr, nullptr, P, N, 0, 1, 0.1, &samples), 0u);
        ASSERT_EQ(Samples(samples).size(), c.samples);
        // Starting values that no case expects, so black and unlit must be written, not just left
        // over.
        double irradiance[3] = {9, 9, 9};
        LtNat32 lit = 7;
        ASSERT_EQ(LiLightIrradianceAtPoint(red, 0, nullptr, nullptr, P, N, 0, 1, 0.1, irradiance, &lit), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(irradiance[i], c.expected[i]) << i;
        EXPECT_EQ(lit, c.samples ? 1u : 0u);
    }
    // A shader without a light record: refused, no samples.
    LtShader bare = Made(0x50008, "sun");
    LtLightSample samples = reinterpret_cast<LtLightSample>(this);
    EXPECT_EQ(LiLightIlluminatePoint(bare, 0, nullptr, nullptr, P, N, 0, 1, 0.1, &samples), 0x20000012u);
    EXPECT_EQ(samples, nullptr);
    // A null shader and a shader without a light record are refused with the same status.
    EXPECT_EQ(LiShadingInitLightsShadingPoint(nullptr, P, N, 0), 0x20000012u);
    EXPECT_EQ(LiShadingInitLightsShadingPoint(bare, P, N, 0), 0x20000012u);
}

TEST_F(LightListTest, IrradianceWithoutSamplesIsBlack)
{
    LtShader dark = Light("sun", 2);
    // Replaces the illuminate operation on this light's record, so the light is valid and reports
    // success but yields no samples.
    ASSERT_EQ(LiLightSetMethod(records.back(), 19, reinterpret_cast<LtFunc>(NoSamples)), 0u);
    double colour[3] = {9, 9, 9};
    LtNat32 lit = 7;
    EXPECT_EQ(
        LiLightIrradianceAtPoint(dark, 1, nullptr, nullptr, globals->P, globals->N, 0, 1, 0.1, colour, &lit),
        0u);
    EXPECT_EQ(colour[0], 0.0);
    EXPECT_EQ(colour[1], 0.0);
    EXPECT_EQ(colour[2], 0.0);
    EXPECT_EQ(lit, 0u);
    // The lit flag may be left out.
    EXPECT_EQ(LiLightIrradianceAtPoint(dark, 1, nullptr, nullptr, globals->P, globals->N, 0, 1, 0.1, colour,
                                       nullptr),
              0u);
}

TEST_F(LightListTest, APointWithoutANormalIsLitWithShadowsAndUnsetMarks)
{
    LtShader red = Point({{0, 0, 3}, {0.8, 0.4, 0.2}});
    // The fixture's address serves only as a non-null value; preparing the point must reset both
    // pointers to null.
    globals->prim = this;
    globals->poly = this;
    globals->shadowRequest = 0;
    const double at[3] = {1, 2, 3}, up[3] = {0, 1, 0};
    // The normal may be null here; the point is still prepared, and shadows are switched on even
    // though the request was 0.
    ASSERT_EQ(LiShadingInitLightsShadingPoint(red, at, nullptr, 0), 0u);
    EXPECT_EQ(globals->prim, nullptr);
    EXPECT_EQ(globals->poly, nullptr);
    EXPECT_EQ(globals->unsetMarks[0], -1.0);
    EXPECT_EQ(globals->unsetMarks[1], -1.0);
    EXPECT_EQ(globals->shadowRequest, 1);
    // Initialising a point moves the globals to it.
    globals->shadowRequest = 0;
    globals->hitDistance = 12.5;
    // The one normal passed in becomes both N and Ng, and the hit distance set above is taken over
    // as the accumulated depth.
    LiShadingInitialisePoint(at, up);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(globals->P[i], at[i]);
        EXPECT_EQ(globals->N[i], up[i]);
        EXPECT_EQ(globals->Ng[i], up[i]);
    }
    EXPECT_EQ(globals->accumulatedDepth, 12.5);
    EXPECT_EQ(globals->shadowRequest, 1);
}

// The flags are the kinds of the lights present, joined bit by bit: 1, 2 and 4 give 0x7. A further
// bit is added when ray-traced shadows are wanted and possible.
TEST_F(LightListTest, ImageAndThreadPreparationReportTheKindsPresent)
{
    LtShader ambient = Light("point", 1, 8);
    LtGenericLight ambientRecord = records.back();
    ambientRecord->ambientColour[0] = 0.1;
    ambientRecord->ambientColour[1] = 0.2;
    ambientRecord->ambientColour[2] = 0.4;
    LtShader sun = Light("sun", 2);
    LtGenericLight sunRecord = records.back();
    LtShader spot = Light("spot", 4);
    LtLightGroup group = Group({ambient, sun, spot});
    LtData half = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiLightGroupSetArg(group, 0, &half), 0u);
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    // The eye point and look-at point, beside an image axis that is
    // neither.
    double eye[3] = {1, 2, 3}, target[3] = {1, 2, -7}, up[3] = {0, 1, 0}, axis[6] = {8, 0, 0, 0, 6, 0};
    context->viewEyePoint = eye;
    context->viewParam17 = target;
    context->viewParam14 = axis;
    context->viewParam14b = axis + 3;
    context->viewParam15 = up;
    // An arbitrary non-zero index, so the reset to 0 by the image step can be seen.
    context->jitterIndex = 9;
    LtNat32 flags = 0;
    ASSERT_EQ(LiLightShadingBegin(0, &flags), 0u);
    EXPECT_EQ(flags, 0x7u);
    EXPECT_EQ(context->jitterIndex, 0);
    EXPECT_EQ(globals->shadingMode, 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(globals->E[i], eye[i]);
        // The view direction is the plain difference, not normalised: here (1, 2, -7) - (1, 2, 3)
        // = (0, 0, -10).
        EXPECT_EQ(globals->I[i], target[i] - eye[i]);
        EXPECT_EQ(globals->viewVector[i], up[i]);
    }
    // The ambient sum carries the group's half intensity.
    globals->ambient[0] = 5;
    // The sum starts afresh, so the 5 is overwritten and not added to. The channels are 0.1, 0.2
    // and 0.4, each times 0.5.
    ASSERT_EQ(LiLightShadingThreadBegin(&flags), 0u);
    EXPECT_EQ(flags, 0x7u);
    EXPECT_DOUBLE_EQ(globals->ambient[0], 0.05);
    EXPECT_DOUBLE_EQ(globals->ambient[1], 0.1);
    EXPECT_DOUBLE_EQ(globals->ambient[2], 0.2);
    EXPECT_EQ(LiLightShadingThreadEnd(), 0u);
    // The single-thread form: both steps, their flags together.
    ASSERT_EQ(LiLightShadingInitialise(0, &flags), 0u);
    EXPECT_EQ(flags, 0x7u);
    EXPECT_EQ(LiLightShadingTerminate(), 0u);
    EXPECT_EQ(LiLightShadingEnd(), 0u);
    // A sun casting ray-traced shadows asks for the ray-traced service,
    // only while that is allowed and present (the image step binds the
    // services afresh, so the thread step is asked alone here).
    sunRecord->castsShadows = 1;
    sunRecord->shadowType = 2;
    // Saved because the service is replaced twice below; it is put back before the test ends.
    LtFunc core = context->rayCoreServices[0];
    // Any non-null function makes the service count as present.
    context->rayCoreServices[0] = reinterpret_cast<LtFunc>(NoSamples);
    const struct
    {
        // With the service present, this flag alone decides whether 0x10000 is added to the kinds:
        // 0x10007 when allowed, 0x7 when not.
        LtInt32 allowed;
        LtNat32 flags;
    } services[] = {{1, 0x10007}, {0, 0x7}};
    for (const auto &k : services) {
        SCOPED_TRACE(k.allowed);
        context->rayShadowsAllowed = k.allowed;
        ASSERT_EQ(LiLightShadingThreadBegin(&flags), 0u);
        EXPECT_EQ(flags, k.flags);
        EXPECT_EQ(LiLightShadingThreadEnd(), 0u);
    }
    // The opposite case: ray shadows are allowed but the service is absent, so the extra bit must
    // not appear.
    context->rayCoreServices[0] = nullptr;
    context->rayShadowsAllowed = 1;
    ASSERT_EQ(LiLightShadingThreadBegin(&flags), 0u);
    EXPECT_EQ(flags, 0x7u);
    EXPECT_EQ(LiLightShadingThreadEnd(), 0u);
    context->rayCoreServices[0] = core;
    // These pointers refer to arrays local to this test, so they must be cleared before it returns
    // and the arrays vanish.
    context->viewParam14 = context->viewParam14b = context->viewParam15 = context->viewEyePoint = nullptr;
    context->viewParam17 = nullptr;
    // No lights: no kinds.
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    // The flags still hold 0x7 from the step above, so 0 shows that they are written when there
    // are no lights.
    ASSERT_EQ(LiLightShadingBegin(0, &flags), 0u);
    EXPECT_EQ(flags, 0u);
}

TEST_F(LightListTest, PhotometricUnitsBecomeColours)
{
    const double given[3] = {1, 0.5, 0.25};
    // Watts per lumen of the given colour: 1 / (47.1 + 117.2 / 2 + 14.7 / 4).
    constexpr double f = 1.0 / 109.375, I = 3, A = 0.5;
    // A temperature low enough to leave the colour untinted, as the "white when cool" case
    // confirms, so this table tests the units alone.
    constexpr double kCool = 100;
    const struct
    {
        bool distant;
        LtNat32 units;
        LtStatus status;
        // The factor expected on each channel of the given colour. For a point light in units 4 it
        // is 3 * 1000 / 0.5 / 109.375, about 54.86. Point and distant lights accept different
        // units; only 0 is valid for both.
        double scale;
    } cases[] = {
        {false, 0, 0, I},
        {false, 1, 0, I * f},
        {false, 2, 0, I * 1000 * f},
        {false, 3, 0, I / A * f},
        {false, 4, 0, I * 1000 / A * f},
        {false, 5, 0x20000012, 0},
        {false, 6, 0x20000012, 0},
        {false, 7, 0x20000012, 0},
        {false, 8, 0x20000012, 0},
        {false, 9, 0x20000012, 0},
        {true, 0, 0, I},
        {true, 1, 0x20000012, 0},
        {true, 4, 0x20000012, 0},
        {true, 5, 0, I * f},
        {true, 6, 0, I * 1000 * f},
        {true, 7, 0x20000012, 0},
        {true, 8, 0, I * 10.76391042 * f},
        {true, 9, 0x20000012, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.distant ? "distant " : "point ") << c.units);
        // A refused unit must leave the output untouched, so -7 has to survive in those cases.
        double out[3] = {-7, -7, -7};
        LtStatus status = c.distant ? LiLightDistantEvaluateColour(given, I, kCool, c.units, out)
                                    : LiLightPointEvaluateColour(given, I, kCool, A, c.units, out);
        EXPECT_EQ(status, c.status);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(out[i], c.status ? -7 : given[i] * c.scale) << i;
    }
    // A temperature tints the colour; above the hottest it is the hottest;
    // no colour is white; a colour out of range is taken as given.
    double tint[3], hottest[3];
    // The expected tints are worked out by the helper above, apart from the evaluation being
    // tested.
    BlackBody(6500, tint);
    BlackBody(kRlPhotoHottest, hottest);
    const double bright[3] = {2, 0.5, 0.5};
    const struct
    {
        const char *what;
        const double *colour;
        double kelvin;
        double expected[3];
    } tints[] = {
        {"6500 K", given, 6500, {tint[0] * given[0] * I, tint[1] * given[1] * I, tint[2] * given[2] * I}},
        {"white at 6500 K", nullptr, 6500, {tint[0] * I, tint[1] * I, tint[2] * I}},
        {"above the hottest",
         given,
         80000,
         {hottest[0] * given[0] * I, hottest[1] * given[1] * I, hottest[2] * given[2] * I}},
        {"out of range", bright, 6500, {bright[0] * I, bright[1] * I, bright[2] * I}},
        {"white when cool", nullptr, kCool, {I, I, I}},
    };
    for (const auto &t : tints) {
        SCOPED_TRACE(t.what);
        double out[3] = {};
        // Units 0 apply no lumen conversion, so the result is tint times colour times I. The
        // out-of-range colour skips the tint: 2, 0.5 and 0.5 become 6, 1.5 and 1.5.
        ASSERT_EQ(LiLightPointEvaluateColour(t.colour, I, t.kelvin, A, 0, out), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(out[i], t.expected[i]) << i;
    }
    // Makes sure the two temperatures really differ; if they gave the same blue, the capped case
    // would prove little.
    EXPECT_NE(tint[2], hottest[2]);
    // Over a solid angle that is not positive there is no intensity.
    for (double angle : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(angle);
        // Units 3 and 4 are the ones that divide by the solid angle. NaN is tried as well because
        // it fails every ordered comparison, so a check written as "angle <= 0" would let it
        // through.
        for (LtNat32 units : {3u, 4u}) {
            double out[3] = {-7, -7, -7};
            EXPECT_EQ(LiLightPointEvaluateColour(given, I, kCool, angle, units, out), 0x20000012u);
            EXPECT_EQ(out[0], -7.0);
        }
    }
    // Every evaluation above, refused ones included, must have given back the colour handles it
    // took.
    EXPECT_EQ(RlPhotoColourHandlesLive(), 0);
}

TEST_F(LightListTest, TheIntensityOfALightComesFromItsLightContext)
{
    LtShader sun = Light("sun", 2);
    LtNat32 on = 7;
    double intensity = 9, colour[3] = {3, 3, 3};
    // Without a light context the light reads as off with intensity 0, and the colour is left as
    // the caller had it.
    LiLightGetIntensity(sun, &on, &intensity, colour);
    EXPECT_EQ(on, 0u);
    EXPECT_EQ(intensity, 0.0);
    EXPECT_EQ(colour[0], 3.0);
    _LtLightContext own{};
    own.intensity = 2.5;
    own.colour[0] = 0.25;
    own.colour[1] = 0.5;
    own.colour[2] = 1;
    // The record now points at a local object, so the pointer has to be reset before this body
    // ends.
    records.back()->lightContext = &own;
    LiLightGetIntensity(sun, &on, &intensity, colour);
    EXPECT_EQ(on, 1u);
    EXPECT_EQ(intensity, 2.5);
    EXPECT_EQ(colour[1], 0.5);
    // The on flag follows the intensity: a light that has a context but an intensity of 0 still
    // counts as off.
    own.intensity = 0;
    LiLightGetIntensity(sun, &on, &intensity, colour);
    EXPECT_EQ(on, 0u);
    // Detached before the local context goes out of scope, since TearDown still works with the
    // lights afterwards.
    records.back()->lightContext = nullptr;
}
