// Model states over the shading services' stand-in class callbacks (plain
// store and compare of each class's items): ids, the class walk, object
// keys, stores whole and selective, compares by every selector at state,
// class and object level, enquiries, updates, failures and the memory
// estimate.
#include "LightFixture.h"
#include "ModelStateFixture.h"
#include "sh_state.h"

#include <gtest/gtest.h>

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

class ModelStateTest : public ModelStateShadingTest
{
protected:
    void TearDown() override
    {
        ReleaseStates();
        EXPECT_EQ(FakeModelState().liveItems, 0);
        ShadingTest::TearDown();
    }
    static std::vector<void *> Members(const LtData &answer)
    {
        EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);
        return RingMembers(static_cast<RlGenericReference *>(answer.value.ptr));
    }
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
    FakeModelState().live[kRlClassLights] = {{1, 10}, {2, 20}};
    FakeModelState().live[kRlClassMaterials] = {{7, 70}};
    FakeModelState().live[kRlClassView] = {{0, 3}};
    LtModelState a = Stored(), b = Stored();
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
    // First: lights 1, 2, 3 with values 10, 20, 30, view 3. Second: light 2
    // changed, light 3 gone, light 4 new, view 4.
    FakeModelState().live[kRlClassLights] = {{1, 10}, {2, 20}, {3, 30}};
    FakeModelState().live[kRlClassView] = {{0, 3}};
    LtModelState first = Stored();
    FakeModelState().live[kRlClassLights] = {{1, 10}, {2, 21}, {4, 40}};
    FakeModelState().live[kRlClassView] = {{0, 4}};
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
        {"light in one only", kRlClassLights, 3, kRlSelectFull, 0x40000012, kList, {}},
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
    // store failed.
    FakeModelState().live[kRlClassLights] = {{1, 10}};
    FakeModelState().failingStores = {kRlClassLights};
    RecordDiagnostics();
    EXPECT_NE(LiModelStateStore(unstored, kRlSelectFull, nullptr), 0u);
    EXPECT_EQ(unstored->status, kRlModelStateStoreFailed);
    auto failed = RecordedWith(1167);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_STREQ(failed[0].arguments[0].value.str, "LIGHTS");
    EXPECT_EQ(LiModelStateCompare(stored, unstored, 0, 0, nullptr, &answer), 0x40000012u);
    // A later store that succeeds makes it comparable again.
    FakeModelState().failingStores.clear();
    ASSERT_EQ(LiModelStateStore(unstored, kRlSelectFull, nullptr), 0u);
    EXPECT_EQ(LiModelStateCompare(stored, unstored, 0, 0, nullptr, &answer), 0u);
    EXPECT_EQ(answer.value.n32, kRlModelStateDifferent);
}

// A full store takes the render list first; the list it answers is no
// status.
TEST_F(ModelStateTest, AFullStoreTakesTheRenderListAndAnswersItsStoresOnly)
{
    const int before = TestRenderListTaken();
    LtModelState s = Made();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
    EXPECT_EQ(TestRenderListTaken(), before + 1);
}

TEST_F(ModelStateTest, ASelectiveStoreStoresOnlyTheSelectedClasses)
{
    FakeModelState().live[kRlClassLights] = {{1, 10}, {2, 20}};
    FakeModelState().live[kRlClassToneShaders] = {{3, 30}};
    LtModelState state = Made();
    // Foreground and background bits: those classes are refreshed only by a
    // full store.
    LtData bits = RlDataNat32(0x6, LtTypeEnum);
    EXPECT_EQ(LiModelStateStore(state, 0x50001, &bits), 0u);
    EXPECT_EQ(FakeModelState().liveItems, 0);
    EXPECT_EQ(state->status, kRlModelStateStored);

    bits.value.n32 = 0x10;
    EXPECT_EQ(LiModelStateStore(state, 0x50001, &bits), 0u);
    EXPECT_EQ(FakeModelState().liveItems, 2);
    EXPECT_EQ(LiModelStateClassGetFirstObject(LiModelStateGetClass(state, kRlClassToneShaders)), nullptr);
    // Storing the lights again replaces their objects.
    FakeModelState().live[kRlClassLights] = {{2, 20}};
    EXPECT_EQ(LiModelStateStore(state, 0x50001, &bits), 0u);
    EXPECT_EQ(FakeModelState().liveItems, 1);
    EXPECT_EQ(LiModelStateClassGetObject(LiModelStateGetClass(state, kRlClassLights), 1), nullptr);
}

TEST_F(ModelStateTest, EnquiriesAnswerItemsListsOrNothing)
{
    FakeModelState().live[kRlClassLights] = {{1, 10}, {2, 20}};
    FakeModelState().live[kRlClassView] = {{0, 7}};
    LtModelState state = Stored();
    RecordDiagnostics();
    LtData answer{};

    // An object the class does not hold: nothing, no diagnostic.
    answer = RlDataNat32(1);
    EXPECT_EQ(LiModelStateEnquire(state, kRlClassLights, 99, nullptr, &answer), 0u);
    EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);
    EXPECT_EQ(answer.value.ptr, nullptr);
    EXPECT_TRUE(Recorded().empty());

    // One object: its item.
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassLights, 2, nullptr, &answer), 0u);
    ASSERT_NE(answer.value.ptr, nullptr);
    EXPECT_EQ(*static_cast<long *>(answer.value.ptr), 20);

    // A class: the items of its objects in key order, kept as the change list.
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassLights, 0, nullptr, &answer), 0u);
    auto items = Members(answer);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(*static_cast<long *>(items[0]), 10);
    EXPECT_EQ(*static_cast<long *>(items[1]), 20);
    EXPECT_EQ(state->changes, answer.value.ptr);

    // A class without objects posts 1170 with its id and answers nothing.
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassToneShaders, 0, nullptr, &answer), 0u);
    EXPECT_EQ(answer.value.ptr, nullptr);
    auto empty = RecordedWith(1170);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].status, 0x20000000u);
    EXPECT_EQ(empty[0].arguments.at(0).value.n32, kRlClassToneShaders);

    // The view's single object by its id 0.
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassView, kRlModelStateKeyOfIdZero, nullptr, &answer), 0u);
    ASSERT_NE(answer.value.ptr, nullptr);
    EXPECT_EQ(*static_cast<long *>(answer.value.ptr), 7);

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
    const LtNat32 control = 0x50006;
    FakeModelState().live[kRlClassControls] = {{control, 1}};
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

    FakeModelState().live[kRlClassControls][control] = 0;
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
    FakeModelState().live[kRlClassControls][control] = 1;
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
    FakeModelState().live[kRlClassLights] = {{1, 10}, {2, 20}};
    ASSERT_EQ(LiModelStateStore(state, kRlSelectFull, nullptr), 0u);
    EXPECT_EQ(LiModelStateMemory(state), 88u + 10 * 92 + 4 + view + 36 + 36 + 2 * 36);
    EXPECT_EQ(LiModelStateMemory(nullptr), 0u);
}

} // namespace
