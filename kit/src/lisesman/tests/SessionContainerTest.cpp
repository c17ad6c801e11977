// Entities bound into a session go to the session's default container of
// their class, a directory inside "Current" made on first use; the session
// lets its own parts be taken out and nothing else.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_sess.h"

#include <string>
#include <vector>

namespace
{

struct Change
{
    LtNat32 code;
    LtEntity before, after;
};

std::vector<Change> &Changes()
{
    static std::vector<Change> changes;
    return changes;
}

int RecordChanges(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *arguments,
                  LtNat32 count)
{
    if (number == 205 && count == 4)
        Changes().push_back({arguments[0].value.n32, static_cast<LtEntity>(arguments[2].value.ptr),
                             static_cast<LtEntity>(arguments[3].value.ptr)});
    return 0;
}

class SessionContainers : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        material = FakeTestClassRegisterAs("material", 3);
        shader = FakeTestClassRegisterAs("shader", 4);
        session = LiEntityCreateSession("Work", nullptr);
        ASSERT_NE(session, nullptr);
        record = RlSessionRecordOf(session);
    }
    std::vector<LtEntity> Children(LtEntity e)
    {
        std::vector<LtEntity> out;
        LtEntityRef list = nullptr;
        RlEntityGetChildren(e, nullptr, 0x1000001, &list);
        for (LtEntityRef c = list; c; c = c->next)
            out.push_back(c->entity);
        RlEntityRefListFree(list);
        return out;
    }
    static std::string Reference(LtNat32 id) { return std::string("\x01") + std::to_string(id); }
    _LtEntityClass *material = nullptr, *shader = nullptr;
    LtEntity session = nullptr;
    RlSessionRecord *record = nullptr;
};

TEST_F(SessionContainers, AMaterialBoundIntoTheSessionLandsInItsClassDirectoryInsideCurrent)
{
    EXPECT_EQ(RlSessionGetDefaultEntity(record, 3, false), nullptr) << "made on first use only";
    LtEntity red = LiEntityCreate("Red", material, FakeData(1));
    // The session places the material itself; the binding succeeds.
    ASSERT_EQ(LiEntitySetEntity(session, red, nullptr, 0x20000), 0u);
    LtEntity directory = RlEntityGetParent(red);
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(RlEntityGetName(directory), Reference(3103));
    EXPECT_EQ(RlEntityGetParent(directory), record->current);
    EXPECT_EQ(RlSessionGetDefaultEntity(record, 3, false), directory);
    LtData out{};
    ASSERT_EQ(RlSessionGetVariable(session, 0xC08403, &out), 0u);
    EXPECT_EQ(out.value.ptr, directory);

    // A second material joins it; a shader gets a directory of its own.
    LtEntity blue = LiEntityCreate("Blue", material, FakeData(2));
    ASSERT_EQ(LiEntitySetEntity(session, blue, nullptr, 0x20000), 0u);
    EXPECT_EQ(RlEntityGetParent(blue), directory);
    EXPECT_EQ(Children(directory), (std::vector<LtEntity>{blue, red})) << "each goes first";
    LtEntity plain = LiEntityCreate("Plain", shader, FakeData(3));
    ASSERT_EQ(LiEntitySetEntity(session, plain, nullptr, 0x20000), 0u);
    LtEntity shaders = RlEntityGetParent(plain);
    EXPECT_EQ(RlEntityGetName(shaders), Reference(3104));
    EXPECT_EQ(Children(record->current), (std::vector<LtEntity>{shaders, directory}));

    // The session's operation answers 2 (placed it) for an addition and
    // refuses to give up anything but its own parts.
    auto operation = reinterpret_cast<int (*)(LtEntity, void *, LtEntity, LtEntity, LtNat32)>(
        RlEntityClassCallback(RlEntityClassFind(kRlSessionClass), RlClassChildOperation));
    ASSERT_NE(operation, nullptr);
    LtEntity green = LiEntityCreate("Green", material, FakeData(4));
    EXPECT_EQ(operation(session, record, green, nullptr, 0x20001), 2);
    EXPECT_EQ(RlEntityGetParent(green), nullptr) << "a test places nothing";
    EXPECT_EQ(operation(session, record, green, nullptr, 0x20000), 2);
    EXPECT_EQ(RlEntityGetParent(green), directory);
    EXPECT_EQ(operation(session, record, green, nullptr, 0x10001), 1);
    EXPECT_EQ(operation(session, record, record->current, nullptr, 0x10001), 0);
    EXPECT_NE(record->current, nullptr) << "a test changes nothing";

    // An entity of no class has nowhere to go.
    LtEntity loose = RlEntityCreateWithModes("loose", nullptr, nullptr, 0);
    EXPECT_EQ(LiEntitySetEntity(session, loose, nullptr, 0x20000), 0x20000012u);
    RlEntityDestroy(loose, 0x40000000);
}

TEST_F(SessionContainers, ReadingTheDefaultContainerVariableMakesItAndDestroyingTheSessionFreesIt)
{
    const LtNat32 live = RlEntityLiveCount();
    LtData out{};
    ASSERT_EQ(RlSessionGetVariable(session, 0xC08404, &out), 0u);
    ASSERT_NE(out.value.ptr, nullptr);
    EXPECT_EQ(RlEntityGetParent(static_cast<LtEntity>(out.value.ptr)), record->current);
    LtData again{};
    ASSERT_EQ(RlSessionGetVariable(session, 0xC08404, &again), 0u);
    EXPECT_EQ(again.value.ptr, out.value.ptr) << "made once";
    EXPECT_EQ(RlEntityLiveCount(), live + 1);
    // "Current" is written by the session only: its write bits are back off.
    EXPECT_EQ(RlEntityTestFlags(record->current, 0x92), 0u);
    LtEntity red = LiEntityCreate("Red", material, FakeData(1));
    ASSERT_EQ(LiEntitySetEntity(session, red, nullptr, 0x20000), 0u);
    const LtNat32 before = RlEntityLiveCount();
    ASSERT_EQ(RlEntityDestroy(session, 0xC0000001), 0u);
    // The session, "Current", two containers, the material, the scene and
    // its scenery.
    EXPECT_EQ(RlEntityLiveCount(), before - 7);
}

TEST_F(SessionContainers, CurrentEntitiesMustBeOfTheirClassAndGoWhenDestroyed)
{
    RlSessionSetMessageHandler(&record->message, reinterpret_cast<LtFunc>(RecordChanges));
    LtEntity red = LiEntityCreate("Red", material, FakeData(1));
    LtEntity plain = LiEntityCreate("Plain", shader, FakeData(2));
    auto set = [&](LtNat32 code, LtEntity e) {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = e;
        return RlSessionSetVariable(session, code, &value);
    };
    auto get = [&](LtNat32 code) {
        LtData out{};
        EXPECT_EQ(RlSessionGetVariable(session, code, &out), 0u);
        return static_cast<LtEntity>(out.value.ptr);
    };
    const struct
    {
        const char *what;
        LtNat32 code;
        LtEntity entity;
        LtStatus status;
    } cases[] = {
        {"a shader is no current material", 0xC08803, plain, 0x20000012},
        {"class 0 without entity", 0xC08800, nullptr, 0x20000012},
        {"class 0 takes the entity's", 0xC08800, red, 0},
        {"the same again", 0xC08803, red, 0},
        {"the shader as its own class", 0xC08804, plain, 0},
    };
    Changes().clear();
    for (const auto &c : cases)
        EXPECT_EQ(set(c.code, c.entity), c.status) << c.what;
    EXPECT_EQ(get(0xC08803), red);
    EXPECT_EQ(get(0xC08804), plain);
    ASSERT_EQ(Changes().size(), 2u) << "one change for each entry that changed";
    EXPECT_EQ(Changes()[0].code, 0xC08803u);
    EXPECT_EQ(Changes()[0].before, nullptr);
    EXPECT_EQ(Changes()[0].after, red);

    // Destroyed, the entity is no longer current anywhere.
    Changes().clear();
    ASSERT_EQ(LiEntityDestroy(red), 0u);
    EXPECT_EQ(get(0xC08803), nullptr);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].code, 0xC08803u);
    EXPECT_EQ(Changes()[0].after, nullptr);
    EXPECT_EQ(set(0xC08804, nullptr), 0u);
    EXPECT_EQ(get(0xC08804), nullptr);
    LiEntityDestroy(plain);
}

// Primitive lists set with id 0 draw serial ids from the session manager:
// the first two are 0x80000000 and 0x80000001; a given id is kept; ids 1
// to 254 and a request for neither list are refused.
TEST_F(SessionContainers, PrimitiveListsGetSerialIdsFromTheManager)
{
    int model1 = 0, model2 = 0, extra = 0;
    auto set = [&](LtNat32 flags, LtNat32 id, void *list) {
        LtData arguments[3] = {};
        arguments[0].value.n32 = flags;
        arguments[1].value.n32 = id;
        arguments[2].value.ptr = list;
        return RlSessionAction(session, 0xC08007, arguments);
    };
    auto word = [&](LtNat32 code) {
        LtData out{};
        EXPECT_EQ(RlSessionGetVariable(session, code, &out), 0u);
        return out;
    };
    const struct
    {
        const char *what;
        LtNat32 flags, id;
        void *list;
        LtStatus status;
        LtNat32 modelId;
    } cases[] = {
        {"neither list", 0x1, 0, &model1, 0x20000012, 0},
        {"a reserved id", 0x4, 7, &model1, 0x20000012, 0},
        {"the first serial id", 0x4, 0, &model1, 0, 0x80000000u},
        {"the same list keeps its id", 0x5, 0, &model1, 0, 0x80000000u},
        {"the next serial id", 0x4, 0, &model2, 0, 0x80000001u},
        {"a given id", 0x4, 300, &model1, 0, 300},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(set(c.flags, c.id, c.list), c.status) << c.what;
        EXPECT_EQ(word(0xC0000E).value.n32, c.modelId) << c.what;
    }
    EXPECT_EQ(word(0xC0000A).value.ptr, &model1);
    // Extra primitives draw from the same counter, and new model
    // primitives set with mode 0 let them go.
    ASSERT_EQ(set(0x8, 0, &extra), 0u);
    EXPECT_EQ(record->extraPrimitivesId, 0x80000002u);
    EXPECT_EQ(word(0xC0000F).value.ptr, &extra);
    ASSERT_EQ(set(0x24, 0, &model2), 0u);
    EXPECT_EQ(record->modelPrimitivesId, 0x80000003u);
    EXPECT_EQ(word(0xC0000F).value.ptr, nullptr);
    EXPECT_EQ(record->flags & 0x10000000u, 0x10000000u) << "flag 0x20: the session owns them";
    // The counter wraps from 0xFFFFFFFF to 0x80000000.
    g_snState->primitiveListSerial = 0xFFFFFFFFu;
    ASSERT_EQ(set(0x4, 0, &model1), 0u);
    EXPECT_EQ(record->modelPrimitivesId, 0xFFFFFFFFu);
    ASSERT_EQ(set(0x4, 0, &model2), 0u);
    EXPECT_EQ(record->modelPrimitivesId, 0x80000000u);
}

// The current scene's children are the current entities of the classes a
// scene holds, and follow as children come and go.
TEST_F(SessionContainers, TheCurrentSceneGivesTheCurrentEntitiesOfItsClasses)
{
    // The session's own scene gives way to this one; it goes at the end.
    LtEntity own = record->scene;
    LtEntity scene = LiEntityCreateScene("Scene");
    ASSERT_NE(scene, nullptr);
    LtEntity studio = LiEntityCreate("Studio", FakeTestClassRegisterAs("light studio", 6), FakeData(1));
    LtEntity scenery = LiEntityCreateScenery("Scenery", nullptr);
    ASSERT_EQ(LiEntitySetEntity(scene, studio, nullptr, 0x20000), 0u);
    auto current = [&](LtNat32 n) {
        LtData out{};
        EXPECT_EQ(RlSessionGetVariable(session, 0xC08800 + n, &out), 0u);
        return static_cast<LtEntity>(out.value.ptr);
    };
    auto set = [&](LtNat32 n, LtEntity e) {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = e;
        return RlSessionSetVariable(session, 0xC08800 + n, &value);
    };
    ASSERT_EQ(set(8, scene), 0u);
    EXPECT_EQ(current(8), scene);
    EXPECT_EQ(current(6), studio);
    EXPECT_EQ(current(9), nullptr);
    ASSERT_EQ(LiEntitySetEntity(scene, scenery, nullptr, 0x20000), 0u);
    EXPECT_EQ(current(9), scenery) << "a child put into the scene";
    ASSERT_EQ(LiEntitySetEntity(nullptr, studio, nullptr, 0x10000), 0u);
    EXPECT_EQ(current(6), nullptr) << "a child taken out of the scene";
    EXPECT_EQ(current(9), scenery);
    ASSERT_EQ(set(8, nullptr), 0u);
    EXPECT_EQ(current(8), nullptr);
    // Without a current scene, a scene's children come and go unfollowed.
    ASSERT_EQ(LiEntitySetEntity(scene, studio, nullptr, 0x20000), 0u);
    EXPECT_EQ(current(6), nullptr);
    RlEntityDestroy(scene, 0xC0000001);
    EXPECT_EQ(current(9), nullptr) << "destroyed with the scene";
    // The session no longer holds it, so it is freed as a loose entity.
    RlEntitySetParent(own, nullptr);
    EXPECT_EQ(RlEntityDestroy(own, 0xC0000001), 0u);
}

} // namespace
