// Model states over the shading module's own class callbacks and a small
// real scene (lights on the light list, tone shaders, the current view, a
// kit control, the materials of the render list): ids, the class walk,
// object keys, stores whole and selective, compares by every selector at
// state, class and object level, enquiries, updates, failures and the
// memory estimate.
#include "LightFixture.h"
#include "ModelStateFixture.h"
#include "liview.h"
#include "sh_light.h"
#include "sh_state.h"
#include "sh_tone.h"
#include "si_light.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// The geometry module's render list, as a full store takes it: the test's
// ring, counted. The program wraps the geometry state's own call, so the
// shading code reaches this one.
extern "C" LtReference *__wrap_LiRenderPrimitiveListGet(void)
{
    static RlGenericReference empty{&empty, nullptr};
    ++TestRenderListTaken();
    return reinterpret_cast<LtReference *>(TestRenderList() ? TestRenderList() : &empty);
}

// Taking the test's ring holds nothing, so handing it back has nothing to
// release.
extern "C" LtStatus __wrap_LiRenderPrimitiveListRelease(void)
{
    return 0;
}

namespace
{

// The kit control the controls class watches here: whether ray-traced
// shadows are allowed, a word of the shading module's own.
constexpr LtNat32 kWatchedControl = 0x50006;

LtStatus InterruptNow(void)
{
    return 1;
}

// The live instances of the test's light and tone prototypes (the copies
// the states hold among them), counted by the entries that make and free
// an instance's data block.
int g_live = 0;

LtStatus DataMade(void *)
{
    ++g_live;
    return 0;
}

LtStatus DataFreed(void *)
{
    --g_live;
    return 0;
}

int TestShadersLive()
{
    return g_live;
}

class ModelStateTest : public ModelStateShadingTest
{
protected:
    void SetUp() override
    {
        ModelStateShadingTest::SetUp();
        // Lights and tone shaders of the test's own prototypes, whose live
        // instances are counted.
        const std::vector<FakeShaderEntry> entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)},
                                                      {5, reinterpret_cast<LtFunc>(DataMade)},
                                                      {6, reinterpret_cast<LtFunc>(DataFreed)}};
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008,
                                       .name = "lamp",
                                       .arguments = {{"intensity", RlDataReal(1, LtTypeFloat)}},
                                       .entries = entries}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlToneClass,
                                       .name = "grade",
                                       .arguments = {{"gamma", RlDataReal(1, LtTypeFloat)}},
                                       .entries = entries}),
                  0u);
        shaders = TestShadersLive();
    }
    void TearDown() override
    {
        ReleaseStates();
        EXPECT_EQ(TestShadersLive(), shaders + static_cast<int>(lights.size() + tones.size()))
            << "the states' copies are released with them";
        LiLightListSet(nullptr);
        LiGenericReferenceDestroy(lightList, nullptr);
        lightList = nullptr;
        for (auto &[id, light] : lights) {
            LiShaderDestroy(light.shader);
            LiLightGenericLightDestroy(light.record);
        }
        lights.clear();
        LiToneListSet(nullptr);
        LiGenericReferenceDestroy(toneList, nullptr);
        toneList = nullptr;
        for (LtShader tone : tones)
            LiShaderDestroy(tone);
        tones.clear();
        TestRenderList() = nullptr;
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        materials.clear();
        ShadingTest::TearDown();
    }
    static std::vector<void *> Members(const LtData &answer)
    {
        EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);
        return RingMembers(static_cast<RlGenericReference *>(answer.value.ptr));
    }
    static LtData Float(double v) { return RlDataReal(v, LtTypeFloat); }
    static double Intensity(LtShader light)
    {
        LtData d{};
        EXPECT_EQ(LiShaderGetArg(light, "intensity", &d), 0u);
        return d.value.d;
    }
    // The live lights, by their shader ids: each a "lamp" of this
    // intensity with its light record, on the light list in id order.
    void SetLights(const std::map<LtNat32, double> &wanted)
    {
        for (auto it = lights.begin(); it != lights.end();) {
            if (wanted.count(it->first)) {
                ++it;
                continue;
            }
            LiLightListSet(nullptr);
            LiShaderDestroy(it->second.shader);
            LiLightGenericLightDestroy(it->second.record);
            it = lights.erase(it);
        }
        for (const auto &[id, intensity] : wanted) {
            Light &light = lights[id];
            if (!light.shader) {
                light.shader = LiShaderCreate(0x50008, "lamp");
                ASSERT_NE(light.shader, nullptr);
                ASSERT_EQ(LiShaderSetId(light.shader, id), 0u);
                light.record = LiLightGenericLightCreate(2, 0);
                ASSERT_EQ(RlGenericLightBind(light.shader, light.record), 0u);
            }
            const LtData value = Float(intensity);
            ASSERT_EQ(LiShaderSetArg(light.shader, "intensity", &value), 0u);
        }
        LiLightListSet(nullptr);
        lightList = LiGenericReferenceDestroy(lightList, nullptr);
        for (auto &[id, light] : lights)
            lightList = LiGenericReferenceAppend(lightList, LiGenericReferenceCreate(light.shader));
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList)), 0u);
    }
    // A tone shader of this id on the tone list.
    void AddTone(LtNat32 id)
    {
        LtShader tone = LiShaderCreate(kRlToneClass, "grade");
        ASSERT_NE(tone, nullptr);
        ASSERT_EQ(LiShaderSetId(tone, id), 0u);
        tones.push_back(tone);
        LiToneListSet(nullptr);
        toneList = LiGenericReferenceAppend(toneList, LiGenericReferenceCreate(tone));
        ASSERT_EQ(LiToneListSet(toneList), 0u);
    }
    // The current view's image width, which the view class compares.
    static void SetViewWidth(LtNat32 width)
    {
        ASSERT_NE(LiViewGet(), nullptr);
        ASSERT_EQ(LiViewSetResolution(LiViewGet(), width, 200, 1.0), 0u);
    }
    static LtNat32 ViewWidth(LtView view)
    {
        LtNat32 width = 0, height = 0;
        double aspect = 0;
        EXPECT_EQ(LiViewGetResolution(view, &width, &height, &aspect), 0u);
        return width;
    }
    struct Light
    {
        LtShader shader = nullptr;
        LtGenericLight record = nullptr;
    };
    std::map<LtNat32, Light> lights;
    RlGenericReference *lightList = nullptr;
    std::vector<LtShader> tones;
    RlGenericReference *toneList = nullptr;
    std::vector<LtMaterial> materials;
    int shaders = 0;
};

TEST_F(ModelStateTest, IdsCountFromOneAndCreationFailsOnceTheCounterWraps)
{
    LtModelState first = Made(), second = Made();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LiModelStateGetId(first), 1u);
    EXPECT_EQ(LiModelStateGetId(second), 2u);
    EXPECT_EQ(LiModelStateGetId(nullptr), 0u);
    EXPECT_EQ(LiModelStateSetId(first, 0), 0x40000012u);
    EXPECT_EQ(LiModelStateGetId(first), 1u);

    *RlModelStateIdCounter() = 0xFFFFFFFF;
    LtModelState last = Made();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(LiModelStateGetId(last), 0xFFFFFFFFu);
    EXPECT_EQ(Made(), nullptr);
}

TEST_F(ModelStateTest, AFreshStateWalksItsTenClassesFromLightGroupsAndWraps)
{
    LtModelState state = Made();
    ASSERT_NE(state, nullptr);
    const std::vector<LtNat32> order = {kRlClassLightGroups, kRlClassView,       kRlClassForeground,
                                        kRlClassBackground,  kRlClassMaterials,  kRlClassTextureSpaces,
                                        kRlClassGeometry,    kRlClassLights,     kRlClassToneShaders,
                                        kRlClassControls,    kRlClassLightGroups};
    LtModelStateClass c = LiModelStateGetFirstClass(state);
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(LiModelStateClassGetId(c), order[i]) << i;
        EXPECT_EQ(LiModelStateClassGetInstanceId(c), 1u) << i;
        c = LiModelStateGetNextClass(state, c);
    }
    // The view, foreground and background hold one object of id 0, filed
    // under 2000000000.
    for (LtNat32 id : {kRlClassView, kRlClassForeground, kRlClassBackground}) {
        LtModelStateClass held = LiModelStateGetClass(state, id);
        LtModelStateObject only = LiModelStateClassGetFirstObject(held);
        ASSERT_NE(only, nullptr);
        EXPECT_EQ(LiModelStateObjectGetId(only), 0u);
        EXPECT_EQ(LiModelStateClassGetObject(held, kRlModelStateKeyOfIdZero), only);
        EXPECT_EQ(LiModelStateClassGetNextObject(held, only), nullptr);
    }
    // A second state's instances count on.
    LtModelState other = Made();
    EXPECT_EQ(LiModelStateClassGetInstanceId(LiModelStateGetClass(other, kRlClassLights)), 2u);
    EXPECT_EQ(LiModelStateGetNextClass(state, LiModelStateGetClass(other, kRlClassLights)), nullptr);
}

TEST_F(ModelStateTest, ASecondInstanceOfAHeldClassIsIgnoredAndRemovalIsRefused)
{
    LtModelState state = Made();
    LtModelStateClass first = LiModelStateGetClass(state, kRlClassLights);
    LtModelStateClass second = LiModelStateClassCreateInstance(state, kRlClassLights);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LiModelStateAddClass(state, second), 0u);
    EXPECT_EQ(LiModelStateGetClass(state, kRlClassLights), first);
    EXPECT_EQ(LiModelStateRemoveClass(state, first), 256u);
    EXPECT_EQ(LiModelStateGetClass(state, kRlClassLights), first);
    EXPECT_EQ(LiModelStateClassDestroyInstance(second), 0u);
    EXPECT_EQ(LiModelStateClassCreateInstance(state, 0x5FFFF), nullptr);
}

TEST_F(ModelStateTest, ObjectsWalkInKeyOrderAndIdZeroTakesKey2000000000)
{
    LtModelState state = Made();
    LtModelStateClass lights = LiModelStateGetClass(state, kRlClassLights);
    std::vector<LtModelStateObject> objects;
    for (LtNat32 id : {9u, 0u, 5u}) {
        objects.push_back(LiModelStateObjectCreateInstance(lights, id));
        ASSERT_EQ(LiModelStateClassAddObject(lights, objects.back()), 0u);
    }
    LtModelStateObject clash = LiModelStateObjectCreateInstance(lights, kRlModelStateKeyOfIdZero);
    EXPECT_EQ(LiModelStateClassAddObject(lights, clash), 0u);
    EXPECT_EQ(LiModelStateClassGetObject(lights, kRlModelStateKeyOfIdZero), objects[1]);

    LtModelStateObject o = LiModelStateClassGetFirstObject(lights);
    EXPECT_EQ(LiModelStateObjectGetId(o), 5u);
    o = LiModelStateClassGetNextObject(lights, o);
    EXPECT_EQ(LiModelStateObjectGetId(o), 9u);
    o = LiModelStateClassGetNextObject(lights, o);
    EXPECT_EQ(o, objects[1]);
    EXPECT_EQ(LiModelStateClassGetNextObject(lights, o), nullptr);

    // Removing takes the object out; removing it again posts 1172.
    RecordDiagnostics();
    EXPECT_EQ(LiModelStateClassRemoveObject(lights, objects[2]), 0u);
    EXPECT_EQ(LiModelStateClassGetObject(lights, 5), nullptr);
    EXPECT_EQ(LiModelStateClassRemoveObject(lights, objects[2]), 0x28000000u);
    auto posted = RecordedWith(1172);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x40000000u);
    ASSERT_EQ(posted[0].arguments.size(), 3u);
    EXPECT_STREQ(posted[0].arguments[0].value.str, "LiModelStateClassRemoveObject");
    EXPECT_EQ(posted[0].arguments[1].value.n32, kRlClassLights);
    EXPECT_EQ(posted[0].arguments[2].value.n32, 5u);
    LiModelStateObjectDestroyInstance(objects[2]);
    LiModelStateObjectDestroyInstance(clash);
}

TEST_F(ModelStateTest, AStateComparedWithItselfOrAnEqualSceneIsSame)
{
    SetLights({{1, 10}, {2, 20}});
    SetViewWidth(300);
    // A primitive of the render list on a material of id 7.
    LtMaterial m = LiMaterialCreate();
    ASSERT_NE(m, nullptr);
    materials.push_back(m);
    ASSERT_EQ(LiMaterialSetId(m, 7), 0u);
    TestPrimitive primitive(7, nullptr, m);
    RlGenericReference ring{&ring, primitive.Primitive()};
    TestRenderList() = &ring;
    LtModelState a = Stored(), b = Stored();
    TestRenderList() = nullptr;
    EXPECT_NE(LiModelStateClassGetFirstObject(LiModelStateGetClass(a, kRlClassMaterials)), nullptr);
    for (LtModelState second : {a, b}) {
        LtData answer{};
        ASSERT_EQ(LiModelStateCompare(a, second, 0, 0, nullptr, &answer), 0u);
        EXPECT_EQ(answer.type, (LtNat32)LtTypeEnum);
        EXPECT_EQ(answer.value.n32, kRlModelStateSame);
    }
}

// One compare after a change of the live scene between two stores.
struct CompareCase
{
    const char *what;
    LtNat32 classId, objectId, selector;
    LtStatus status;
    LtNat32 answer;                 // for the enumerated answers
    std::vector<LtNat32> listedIds; // for the list answers: object ids, in order
};

TEST_F(ModelStateTest, ComparesAnswerBySelector)
{
    // First: lights 1, 2, 3 of intensities 10, 20, 30, a view 300 wide.
    // Second: light 2 changed, light 3 gone, light 4 new, the view 400 wide.
    SetLights({{1, 10}, {2, 20}, {3, 30}});
    SetViewWidth(300);
    LtModelState first = Stored();
    SetLights({{1, 10}, {2, 21}, {4, 40}});
    SetViewWidth(400);
    LtModelState second = Stored();

    const LtNat32 kList = 0;
    const CompareCase cases[] = {
        {"whole states", 0, 0, kRlSelectFull, 0, kRlModelStateDifferent, {}},
        {"state membership", 0, 0, kRlSelectMembership, 0, kRlModelStateSame, {}},
        {"lights full", kRlClassLights, 0, kRlSelectFull, 0, kRlModelStateDifferent, {}},
        {"lights membership", kRlClassLights, 0, kRlSelectMembership, 0, kRlModelStateDifferent, {}},
        {"lights in both", kRlClassLights, 0, kRlSelectCommon, 0, kRlModelStateDifferent, {}},
        {"lights new in second", kRlClassLights, 0, kRlSelectSecondOnly, 0, kList, {4}},
        {"lights gone from first", kRlClassLights, 0, kRlSelectFirstOnly, 0, kList, {3}},
        {"lights changed", kRlClassLights, 0, kRlSelectChanged, 0, kList, {2}},
        {"unchanged light", kRlClassLights, 1, kRlSelectFull, 0, kRlModelStateSame, {}},
        {"changed light", kRlClassLights, 2, kRlSelectFull, 0, kRlModelStateDifferent, {}},
        // The lights' object compare answers an object one state lacks as
        // different.
        {"light in one only", kRlClassLights, 3, kRlSelectFull, 0, kRlModelStateDifferent, {}},
        {"view object", kRlClassView, 0, kRlSelectFull, 0, kRlModelStateDifferent, {}},
        {"tone shaders, both empty", kRlClassToneShaders, 0, kRlSelectFull, 0, kRlModelStateSame, {}},
        {"unknown selector", 0, 0, 0x50006, 256, kList, {}},
        {"unknown selector on a class", kRlClassLights, 0, 0x50006, 256, kList, {}},
        {"object without a class", 0, 5, kRlSelectFull, 0x28000000, kList, {}},
    };
    for (const CompareCase &c : cases) {
        SCOPED_TRACE(c.what);
        RecordDiagnostics();
        LtData selector = RlDataNat32(c.selector, LtTypeEnum);
        LtData answer{};
        ASSERT_EQ(LiModelStateCompare(first, second, c.classId, c.objectId, &selector, &answer), c.status);
        if (c.status) {
            EXPECT_EQ(RecordedWith(1173).size(), 1u);
            EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);
            EXPECT_EQ(answer.value.ptr, nullptr);
            continue;
        }
        EXPECT_TRUE(RecordedWith(1173).empty());
        if (c.answer != kList) {
            EXPECT_EQ(answer.type, (LtNat32)LtTypeEnum);
            EXPECT_EQ(answer.value.n32, c.answer);
            continue;
        }
        std::vector<LtNat32> ids;
        for (void *m : Members(answer))
            ids.push_back(LiModelStateObjectGetId(static_cast<LtModelStateObject>(m)));
        EXPECT_EQ(ids, c.listedIds);
    }
}

TEST_F(ModelStateTest, StateListsNameTheClassesOneStateLacks)
{
    ASSERT_EQ(LiModelStateClassCreate(0x5F001), 0u);
    LtModelState first = Stored();
    LtModelState second = Made();
    ASSERT_EQ(LiModelStateAddClass(second, LiModelStateClassCreateInstance(second, 0x5F001)), 0u);
    ASSERT_EQ(LiModelStateStore(second, kRlSelectFull, nullptr), 0u);

    LtData selector = RlDataNat32(kRlSelectSecondOnly, LtTypeEnum), answer{};
    ASSERT_EQ(LiModelStateCompare(first, second, 0, 0, &selector, &answer), 0u);
    auto members = Members(answer);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0], LiModelStateGetClass(second, 0x5F001));
    // The list is the first state's change list now.
    EXPECT_EQ(first->changes, answer.value.ptr);

    // Same classes: the list of the first's own is empty, and so is the
    // change list it replaces.
    selector.value.n32 = kRlSelectFirstOnly;
    ASSERT_EQ(LiModelStateCompare(first, first, 0, 0, &selector, &answer), 0u);
    EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);
    EXPECT_EQ(answer.value.ptr, nullptr);
    EXPECT_EQ(first->changes, nullptr);

    selector.value.n32 = kRlSelectFull;
    ASSERT_EQ(LiModelStateCompare(first, second, 0, 0, &selector, &answer), 0u);
    EXPECT_EQ(answer.value.n32, kRlModelStateDifferent);
    selector.value.n32 = kRlSelectCommon;
    ASSERT_EQ(LiModelStateCompare(first, second, 0, 0, &selector, &answer), 0u);
    EXPECT_EQ(answer.value.n32, kRlModelStateSame);
    // The registration goes after the state that holds an instance of it.
    EXPECT_EQ(LiModelStateDestroy(second), 0u);
    states.pop_back();
    EXPECT_EQ(LiModelStateClassDestroy(0x5F001), 0u);
}

TEST_F(ModelStateTest, AnUnstoredOrFailedStateCannotBeCompared)
{
    LtModelState stored = Stored();
    LtModelState unstored = Made();
    RecordDiagnostics();
    LtData answer = RlDataNat32(kRlModelStateSame, LtTypeEnum);
    EXPECT_EQ(LiModelStateCompare(stored, unstored, 0, 0, nullptr, &answer), 0x40000012u);
    auto posted = RecordedWith(1173);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000000u);
    EXPECT_STREQ(posted[0].arguments[0].value.str, "LiModelStateCompare");
    EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);
    EXPECT_EQ(answer.value.ptr, nullptr);

    // A class store that fails posts its label and leaves the state marked
    // store failed: the interrupt check stops the first class that polls it
    // (the materials' walk of the render list), and the store ends there.
    SetLights({{1, 10}});
    RecordDiagnostics();
    RlShadingContextGet()->driverInterruptPoll = reinterpret_cast<LtFunc>(InterruptNow);
    const LtStatus interrupted = LiModelStateStore(unstored, kRlSelectFull, nullptr);
    RlShadingContextGet()->driverInterruptPoll = nullptr;
    EXPECT_EQ(interrupted, 0x40u);
    EXPECT_EQ(unstored->status, kRlModelStateStoreFailed);
    auto failed = RecordedWith(1167);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_STREQ(failed[0].arguments.at(0).value.str, "MATERIALS");
    EXPECT_EQ(LiModelStateClassGetFirstObject(LiModelStateGetClass(unstored, kRlClassLights)), nullptr)
        << "the classes after it were not stored";
    EXPECT_EQ(LiModelStateCompare(stored, unstored, 0, 0, nullptr, &answer), 0x40000012u);
    // A later store that succeeds makes it comparable again.
    ASSERT_EQ(LiModelStateStore(unstored, kRlSelectFull, nullptr), 0u);
    EXPECT_EQ(LiModelStateCompare(stored, unstored, 0, 0, nullptr, &answer), 0u);
    EXPECT_EQ(answer.value.n32, kRlModelStateDifferent);
}

// A full store takes the render list first (and each class that walks it,
// the materials, texture spaces and geometry, takes it again); the list it
// answers is no status. A store of the lights alone takes none.
TEST_F(ModelStateTest, AFullStoreTakesTheRenderListAndAnswersItsStoresOnly)
{
    int before = TestRenderListTaken();
    LtModelState s = Made();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
    EXPECT_EQ(TestRenderListTaken(), before + 1 + 3);
    before = TestRenderListTaken();
    const LtData lights = RlDataNat32(0x10, LtTypeEnum);
    EXPECT_EQ(LiModelStateStore(s, 0x50001, &lights), 0u);
    EXPECT_EQ(TestRenderListTaken(), before);
}

TEST_F(ModelStateTest, ASelectiveStoreStoresOnlyTheSelectedClasses)
{
    SetLights({{1, 10}, {2, 20}});
    AddTone(3);
    const int live = TestShadersLive();
    LtModelState state = Made();
    LtModelStateClass held = LiModelStateGetClass(state, kRlClassLights);
    // Foreground and background bits: those classes are refreshed only by a
    // full store.
    LtData bits = RlDataNat32(0x6, LtTypeEnum);
    EXPECT_EQ(LiModelStateStore(state, 0x50001, &bits), 0u);
    EXPECT_EQ(TestShadersLive(), live) << "no copy made";
    EXPECT_EQ(LiModelStateClassGetFirstObject(held), nullptr);
    EXPECT_EQ(state->status, kRlModelStateStored);

    bits.value.n32 = 0x10;
    EXPECT_EQ(LiModelStateStore(state, 0x50001, &bits), 0u);
    EXPECT_EQ(TestShadersLive(), live + 2) << "a copy of each light";
    EXPECT_NE(LiModelStateClassGetObject(held, 1), nullptr);
    EXPECT_NE(LiModelStateClassGetObject(held, 2), nullptr);
    EXPECT_EQ(LiModelStateClassGetFirstObject(LiModelStateGetClass(state, kRlClassToneShaders)), nullptr);
    // Storing the lights again replaces their objects.
    SetLights({{2, 20}});
    EXPECT_EQ(LiModelStateStore(state, 0x50001, &bits), 0u);
    EXPECT_EQ(TestShadersLive(), live - 1 + 1) << "light 1 gone, one copy of light 2";
    EXPECT_EQ(LiModelStateClassGetObject(held, 1), nullptr);
    EXPECT_NE(LiModelStateClassGetObject(held, 2), nullptr);
}

TEST_F(ModelStateTest, EnquiriesAnswerItemsListsOrNothing)
{
    SetLights({{1, 10}, {2, 20}});
    SetViewWidth(700);
    LtModelState state = Stored();
    RecordDiagnostics();
    LtData answer{};

    // An object the class does not hold: nothing, no diagnostic.
    answer = RlDataNat32(1);
    EXPECT_EQ(LiModelStateEnquire(state, kRlClassLights, 99, nullptr, &answer), 0u);
    EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);
    EXPECT_EQ(answer.value.ptr, nullptr);
    EXPECT_TRUE(Recorded().empty());

    // One object: its item, a copy of the light.
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassLights, 2, nullptr, &answer), 0u);
    ASSERT_NE(answer.value.ptr, nullptr);
    EXPECT_NE(answer.value.ptr, lights[2].shader);
    EXPECT_EQ(LiShaderGetId(static_cast<LtShader>(answer.value.ptr)), 2u);
    EXPECT_EQ(Intensity(static_cast<LtShader>(answer.value.ptr)), 20.0);

    // A class: the items of its objects in key order, kept as the change list.
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassLights, 0, nullptr, &answer), 0u);
    auto items = Members(answer);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(Intensity(static_cast<LtShader>(items[0])), 10.0);
    EXPECT_EQ(Intensity(static_cast<LtShader>(items[1])), 20.0);
    EXPECT_EQ(state->changes, answer.value.ptr);

    // A class without objects posts 1170 with its id and answers nothing.
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassToneShaders, 0, nullptr, &answer), 0u);
    EXPECT_EQ(answer.value.ptr, nullptr);
    auto empty = RecordedWith(1170);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].status, 0x20000000u);
    EXPECT_EQ(empty[0].arguments.at(0).value.n32, kRlClassToneShaders);

    // The view's single object by its id 0: a copy of the current view.
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassView, kRlModelStateKeyOfIdZero, nullptr, &answer), 0u);
    ASSERT_NE(answer.value.ptr, nullptr);
    EXPECT_NE(answer.value.ptr, LiViewGet());
    EXPECT_EQ(ViewWidth(static_cast<LtView>(answer.value.ptr)), 700u);

    // Refusals: the state itself (1169), an object without a class (1168),
    // a class the state lacks (1171); each also posts 1173.
    struct
    {
        LtNat32 classId, objectId;
        LtStatus status;
        LtNat32 message;
    } const refusals[] = {{0, 0, 0x28000000, 1169}, {0, 4, 0x40000012, 1168}, {0x5FFFF, 0, 0x28000000, 1171}};
    for (const auto &r : refusals) {
        RecordDiagnostics();
        answer = RlDataNat32(1);
        EXPECT_EQ(LiModelStateEnquire(state, r.classId, r.objectId, nullptr, &answer), r.status) << r.message;
        EXPECT_EQ(RecordedWith(r.message).size(), 1u) << r.message;
        EXPECT_EQ(RecordedWith(1173).size(), 1u) << r.message;
        EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);
        EXPECT_EQ(answer.value.ptr, nullptr);
    }
}

TEST_F(ModelStateTest, UpdatesRefreshOneObjectFromTheLiveScene)
{
    const LtNat32 control = kWatchedControl;
    const LtData allowed = RlDataNat32(1, LtTypeBoolean), refused = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(control, &allowed), 0u);
    // Controls are watched by adding them before the first store.
    auto watched = [&](LtModelState s) {
        LtModelStateClass controls = LiModelStateGetClass(s, kRlClassControls);
        ASSERT_EQ(LiModelStateClassAddObject(controls, LiModelStateObjectCreateInstance(controls, control)),
                  0u);
        ASSERT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
    };
    LtModelState before = Made(), after = Made();
    watched(before);
    watched(after);
    LtData answer{};
    ASSERT_EQ(LiModelStateCompare(before, after, kRlClassControls, 0, nullptr, &answer), 0u);
    EXPECT_EQ(answer.value.n32, kRlModelStateSame);

    ASSERT_EQ(LiControlSet(control, &refused), 0u);
    ASSERT_EQ(LiModelStateUpdate(after, kRlClassControls, control, nullptr), 0u);
    ASSERT_EQ(LiModelStateCompare(before, after, kRlClassControls, control, nullptr, &answer), 0u);
    EXPECT_EQ(answer.value.n32, kRlModelStateDifferent);

    RecordDiagnostics();
    EXPECT_EQ(LiModelStateUpdate(after, kRlClassControls, 77, nullptr), 0x40000012u);
    EXPECT_EQ(LiModelStateUpdate(after, 0, 5, nullptr), 0x28000000u);
    EXPECT_EQ(RecordedWith(1168).size(), 1u);
    EXPECT_EQ(LiModelStateUpdate(after, 0x5FFFF, 0, nullptr), 0x28000000u);
    auto notHeld = RecordedWith(1171);
    ASSERT_EQ(notHeld.size(), 1u);
    EXPECT_STREQ(notHeld[0].arguments.at(0).value.str, "LiModelStateUpdate");
    EXPECT_EQ(notHeld[0].arguments.at(1).value.n32, 0x5FFFFu);
    // The whole state: every class's update over its objects.
    ASSERT_EQ(LiControlSet(control, &allowed), 0u);
    ASSERT_EQ(LiModelStateUpdate(after, 0, 0, nullptr), 0u);
    ASSERT_EQ(LiModelStateCompare(before, after, 0, 0, nullptr, &answer), 0u);
    EXPECT_EQ(answer.value.n32, kRlModelStateSame);
}

TEST_F(ModelStateTest, RegistryAndCallbackTablesRefuseBadIdsAndKinds)
{
    LtFunc f = reinterpret_cast<LtFunc>(&LiModelStateCreate);
    LtModelState state = Made();
    struct
    {
        const char *what;
        LtStatus got, expected;
    } const cases[] = {
        {"register id 0", LiModelStateClassCreate(0), 0x40000012},
        {"register a built-in id again", LiModelStateClassCreate(kRlClassLights), 0x40000012},
        {"unregister an unknown id", LiModelStateClassDestroy(0x5FFFF), 0x40000012},
        {"class table, unknown kind", LiModelStateClassGetCallBack(kRlClassLights, 0x50005, &f), 256},
        {"class table, unregistered", LiModelStateClassSetCallBack(0x5FFFF, kRlModelStateStore, f),
         0x40000012},
        {"object table, unknown kind", LiModelStateObjectSetCallBack(kRlClassLights, 0x4FFFF, f), 256},
        {"object table, id 0", LiModelStateObjectGetCallBack(0, kRlModelStateStore, &f), 0x40000012},
        {"state table, unknown kind", LiModelStateGetCallBack(state, 0x50006, &f), 256},
        {"state table, null state", LiModelStateSetCallBack(nullptr, kRlModelStateStore, f), 0x40000012},
        {"class id 0", LiModelStateClassSetId(LiModelStateGetClass(state, kRlClassLights), 0), 0x40000012},
        {"object id 0", LiModelStateObjectSetId(nullptr, 3), 0x40000012},
        {"item out pointer", LiModelStateObjectGetItem(nullptr, nullptr), 0x40000012},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(LiModelStateClassGetObjectSize(kRlClassMaterials), 360u);
    EXPECT_EQ(LiModelStateClassGetObjectSize(kRlClassLightGroups), 128u);
    EXPECT_EQ(LiModelStateClassGetObjectSize(0x5FFFF), 0u);
    // An object of an unregistered class (or of no class) cannot be made.
    EXPECT_EQ(LiModelStateObjectCreateInstance(nullptr, 4), nullptr);
}

TEST_F(ModelStateTest, TheMemoryEstimateCountsClassesObjectsAndTheirSizes)
{
    LtModelState state = Made();
    // 88 for the state, 92 for each of ten classes, and the three single
    // objects: the view (the view module's view size), foreground and
    // background (32 each), each 4 more for its record.
    const LtNat32 view = LiViewSize();
    ASSERT_GT(view, 0u);
    EXPECT_EQ(LiModelStateMemory(state), 88u + 10 * 92 + 4 + view + 36 + 36);
    // Each light object: its record and its size (4 + 32).
    SetLights({{1, 10}, {2, 20}});
    ASSERT_EQ(LiModelStateStore(state, kRlSelectFull, nullptr), 0u);
    EXPECT_EQ(LiModelStateMemory(state), 88u + 10 * 92 + 4 + view + 36 + 36 + 2 * 36);
    EXPECT_EQ(LiModelStateMemory(nullptr), 0u);
}

} // namespace
