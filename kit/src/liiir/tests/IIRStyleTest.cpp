// The render style "IIR" over the real kit (shader database, shading,
// geometry, standard renderer, interfaces and the IIR module): the pass its
// pre-render chooses for the object it finds, the renderers' and the
// object's controls it sets for one render, and the post-render that puts
// every one of them back.
#include "KitTestFixture.h"
#include "liiir.h"
#include "lishaddb.h"
#include "liitface.h"
#include "limultit.h"
#include "st_rstyl.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// Starts a kit from the real module entries, creates the style "IIR" in it and takes a render
// apart into its steps. Arguments go in through Set, Prerender resets the style, runs its
// pre-render and returns the chosen pass, and LiShaderPostrender ends the render. Between those
// two the kit's and the object's controls hold the values of this render. Tests take snapshots
// with Controls before and after and compare them with ExpectSame. The current object is shared
// through the kit, so TearDown clears it for the next test.
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryView(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryGeometry(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryPolygons(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);

namespace
{

// Index of the state word in which the style's data keeps the pass its pre-render chose.
constexpr LtNat32 kPassUniform = 0;
// The kit controls the style sets for a render.
const std::vector<LtNat32> kControls = {0xC0014,  0xC0015,  0xC0016,  0xC0017,  0xC0018,
                                        0xC0019,  0xC001A,  0x2000A,  0x2000B,  0x50007,
                                        0x720001, 0x720002, 0x720003, 0x720004, 0x720064};

class IIRStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The wrapper ends SetUp if the kit did not start, so no style is asked for without the
        // module that defines it.
        ASSERT_NO_FATAL_FAILURE(
            StartKitWith({LiEntryMemory, LiEntryMultiThread, LiEntryRLAIO, LiEntryShaderDatabase, LiEntryView,
                          LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, LiEntryShader,
                          LiEntryStandardRenderer, LiEntryIIR, LiEntryInterfaces}));
        style_ = LiShaderCreate(0x8C0001, "IIR");
        ASSERT_NE(style_, nullptr) << "the interfaces module defines the style";
    }
    // Objects and style are destroyed while the kit still runs, and the current object is cleared
    // before the objects go. The style is still null if SetUp ended early, which is why it is
    // tested.
    void TearDown() override
    {
        LiIIRObjectSet(nullptr);
        for (LtIIRObject o : objects_)
            LiIIRObjectDestroy(o);
        if (style_)
            LiShaderDestroy(style_);
        EndKit();
    }
    // The object belongs to the fixture from here on. It lives until TearDown, even after another
    // one has become current, and a test must not destroy it.
    LtIIRObject NewObject()
    {
        LtIIRObject o = LiIIRObjectCreate();
        EXPECT_NE(o, nullptr);
        objects_.push_back(o);
        return o;
    }
    // Reads every control of kControls into a map by code. A control that is not in that list is
    // not compared, so one that the style starts to set has to be added there.
    static std::map<LtNat32, LtData> Controls()
    {
        std::map<LtNat32, LtData> held;
        for (LtNat32 code : kControls) {
            LtData v{};
            EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
            held[code] = v;
        }
        return held;
    }
    // Reads n32 whatever the type, which suits numbers, booleans, enums and bit fields. Real
    // controls go through RealControl.
    static LtNat32 Control(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
        return v.value.n32;
    }
    static double RealControl(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
        return v.value.d;
    }
    static LtNat32 ObjectControl(LtIIRObject o, LtNat32 control)
    {
        LtData v{};
        EXPECT_EQ(LiIIRObjectGetControl(o, control, &v), 0u) << control;
        return v.value.n32;
    }
    void Set(const char *name, LtData value) { ASSERT_EQ(LiShaderSetArg(style_, name, &value), 0u) << name; }
    // Runs the pre-render (after the reset that prepares changed
    // arguments); the pass it chose.
    LtNat32 Prerender()
    {
        EXPECT_EQ(LiShaderReset(style_), 0u);
        EXPECT_EQ(LiShaderPrerender(style_), 0u);
        // The pass is only read here, not run, so a test can look at the controls before the
        // post-render puts them back.
        return RlStStateWord(LiShaderGetData(style_), kPassUniform);
    }
    // The type held in the first map picks the member to compare: d for reals, n32 for the rest.
    // Both maps must come from Controls, because a code absent from the second one makes at()
    // throw.
    static void ExpectSame(const std::map<LtNat32, LtData> &a, const std::map<LtNat32, LtData> &b)
    {
        for (const auto &[code, v] : a) {
            const LtData &w = b.at(code);
            if (v.type == LtTypeFloat)
                EXPECT_DOUBLE_EQ(v.value.d, w.value.d) << std::hex << code;
            else
                EXPECT_EQ(v.value.n32, w.value.n32) << std::hex << code;
        }
    }

    LtShader style_ = nullptr;
    std::vector<LtIIRObject> objects_;
};

TEST_F(IIRStyleTest, WithoutACurrentObjectNothingIsRenderedOrChanged)
{
    const auto before = Controls();
    // With no current object the render still answers 0. The comparison after it shows that no
    // control was left changed on the way.
    EXPECT_EQ(LiRenderStyleExecute(style_), 0u);
    ExpectSame(before, Controls());
    LtData capabilities{};
    ASSERT_EQ(LiShaderGetArg(style_, "capabilities", &capabilities), 0u);
    EXPECT_EQ(capabilities.value.n32, 0x48u) << "the session views take 0x40 as the IIR style";
}

TEST_F(IIRStyleTest, TheRenderersAndTheObjectTakeTheArgumentsForOneRenderOnly)
{
    LtIIRObject o = NewObject();
    ASSERT_EQ(LiIIRObjectSet(o), 0u);
    // The shadow flags start at 5 so that both their clearing during the render and their return
    // afterwards can be seen.
    const LtData shadows = RlDataNat32(5, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(0x50007, &shadows), 0u);
    const auto before = Controls();
    // The object's own controls are not kit controls, so Controls does not cover them and they are
    // kept separately.
    const LtNat32 objectBefore[4] = {ObjectControl(o, 1), ObjectControl(o, 2), ObjectControl(o, 3),
                                     ObjectControl(o, 5)};
    // The bounces of 7, the memory limit of 4096 and the contraction turned off differ from a new
    // object's 5, 0 and 1, so an argument that was not handed on would show.
    Set("transparency", RlDataNat32(0, LtTypeBoolean));
    Set("max ray bounces", RlDataNat32(7));
    Set("min ray contribution", RlDataReal(12.5, LtTypeFloat));
    Set("progress frequency", RlDataNat32(30));
    Set("initial progress", RlDataNat32(2));
    Set("interrupt frequency", RlDataNat32(9));
    Set("initial interrupt", RlDataNat32(4));
    Set("IIR ray tracing", RlDataNat32(0, LtTypeBoolean));
    Set("use light groups", RlDataNat32(0, LtTypeBoolean));
    Set("IIR memory limit", RlDataNat32(4096));
    Set("contract geometry", RlDataNat32(0, LtTypeBoolean));
    EXPECT_EQ(Prerender(), 0x720001u) << "without transparency: the preview regeneration";
    // Transparency off: one refraction level each and no shadow flags.
    EXPECT_EQ(Control(0xC0016), 1u);
    EXPECT_EQ(Control(0xC0017), 1u);
    EXPECT_EQ(Control(0x50007), 0u);
    EXPECT_EQ(Control(0xC0015), 7u) << "reflections follow the bounces";
    // The contribution is given in percent and handed on as a fraction, 12.5 / 100 = 0.125, to
    // four controls alike.
    EXPECT_DOUBLE_EQ(RealControl(0xC0014), 0.125);
    EXPECT_DOUBLE_EQ(RealControl(0xC0018), 0.125);
    EXPECT_DOUBLE_EQ(RealControl(0xC0019), 0.125);
    EXPECT_DOUBLE_EQ(RealControl(0xC001A), 0.125);
    // The four counts are all different, so a mix-up between the progress and interrupt controls
    // would show.
    EXPECT_EQ(Control(0x720004), 30u);
    EXPECT_EQ(Control(0x720003), 2u);
    EXPECT_EQ(Control(0x720002), 9u);
    EXPECT_EQ(Control(0x720001), 4u);
    EXPECT_EQ(Control(0x2000B), 0u);
    // The sense is turned round: the argument 0 sets the object's control 1 to 1.
    EXPECT_EQ(ObjectControl(o, 1), 1u) << "no IIR ray tracing";
    EXPECT_EQ(ObjectControl(o, 2), 7u);
    EXPECT_EQ(ObjectControl(o, 3), 0u);
    EXPECT_EQ(ObjectControl(o, 5), 4096u);
    // Up to this call the values of the render stay in force. Afterwards each control is back at
    // what it held before the pre-render, the shadow flags at 5, and not at some default.
    EXPECT_EQ(LiShaderPostrender(style_), 0u);
    ExpectSame(before, Controls());
    EXPECT_EQ(ObjectControl(o, 1), objectBefore[0]);
    EXPECT_EQ(ObjectControl(o, 2), objectBefore[1]);
    EXPECT_EQ(ObjectControl(o, 3), objectBefore[2]);
    EXPECT_EQ(ObjectControl(o, 5), objectBefore[3]);
}

TEST_F(IIRStyleTest, RayDepthsFollowTheBouncesOrTheirOwnCountsWhenTheyOverride)
{
    ASSERT_EQ(LiIIRObjectSet(NewObject()), 0u);
    Set("max ray bounces", RlDataNat32(4));
    Set("max reflections", RlDataNat32(2));
    Set("max refractions", RlDataNat32(8));
    struct Case
    {
        bool transparency, reflections, override;
        // 0xC0015 (reflections), 0xC0016 and 0xC0017 (refractions).
        LtNat32 reflection, refraction;
    };
    // The global count is 4, and the style's own counts are 2 reflections and 8 refractions.
    // Without the override both depths are 4, with it they are 2 and 8. Switching reflections or
    // transparency off brings that depth down to 1, not 0, even with the override on.
    const Case cases[] = {{true, true, false, 4, 4},
                          {true, true, true, 2, 8},
                          {true, false, true, 1, 8},
                          {false, true, true, 2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.transparency << c.reflections << c.override);
        Set("transparency", RlDataNat32(c.transparency, LtTypeBoolean));
        Set("reflections", RlDataNat32(c.reflections, LtTypeBoolean));
        Set("override global bounces", RlDataNat32(c.override, LtTypeBoolean));
        // Taken anew in each case, so every render is shown to put back the values it started
        // from.
        const auto before = Controls();
        Prerender();
        EXPECT_EQ(Control(0xC0015), c.reflection);
        EXPECT_EQ(Control(0xC0016), c.refraction);
        EXPECT_EQ(Control(0xC0017), c.refraction);
        EXPECT_EQ(LiShaderPostrender(style_), 0u);
        ExpectSame(before, Controls());
    }
}

// The style has to remember the object of its last render. With the value 2, a repeat with the
// same object chooses 0x720004, and a change of object brings 0x720005 back.
TEST_F(IIRStyleTest, TheCacheIsRenderedOnlyForTheObjectRenderedLastAsRegenerateCacheAllows)
{
    struct Case
    {
        LtNat32 regenerate;
        // The passes of three renders: the first two with one object, the
        // third after another object became current.
        LtNat32 passes[3];
    };
    // 1 regenerates every time; 2 only for a new object; 0 also when the
    // scene or view changed (a cache with no reference state has).
    const Case cases[] = {{1, {0x720005, 0x720005, 0x720005}},
                          {2, {0x720005, 0x720004, 0x720005}},
                          {0, {0x720005, 0x720005, 0x720005}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.regenerate);
        Set("regenerate cache", RlDataNat32(c.regenerate, LtTypeEnum));
        // One style serves all the cases, so each starts with a new object. The first render then
        // regenerates even with the value 2.
        ASSERT_EQ(LiIIRObjectSet(NewObject()), 0u);
        for (int i = 0; i < 3; ++i) {
            if (i == 2) {
                ASSERT_EQ(LiIIRObjectSet(NewObject()), 0u);
            }
            // The chosen pass is not run here, so the object never gains a reference state. That
            // is why the second render with the value 0 regenerates as well.
            EXPECT_EQ(Prerender(), c.passes[i]) << i;
            EXPECT_EQ(LiShaderPostrender(style_), 0u);
        }
    }
}

// A render with an object runs the chosen pass and hands its status back
// as the render's; the settings come back afterwards all the same.
TEST_F(IIRStyleTest, ARenderAnswersItsPassesStatusAndPutsTheSettingsBack)
{
    ASSERT_EQ(LiIIRObjectSet(NewObject()), 0u);
    Set("transparency", RlDataNat32(0, LtTypeBoolean));
    const auto before = Controls();
    // Without transparency the style chooses this pass, so it is run directly first to learn the
    // status it gives in this kit. The test does not assume that the pass succeeds.
    const LtStatus pass = LiExecute(0x720001);
    EXPECT_EQ(LiRenderStyleExecute(style_), pass);
    // The snapshot was taken before both runs, so the controls must come back whether or not the
    // pass succeeded.
    ExpectSame(before, Controls());
}

} // namespace
