// Entities bound into a session go to the session's default container of
// their class, a directory inside "Current" made on first use; the session
// lets its own parts be taken out and nothing else.
#include "FakeEntityClasses.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "SessionManagerFixture.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_sess.h"
#include "sn_vars.h"

#include <array>
#include <cstring>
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

// The session's primitive lists, over real rings of the primitive model:
// every primitive made is counted, so a list freed twice (ASan)
// or left behind (the count) shows.
class SessionPrimitives : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        m_live = LivePrimitiveCount();
        SessionManagerTest::SetUp();
        session = LiEntityCreateSession("Model", nullptr);
        ASSERT_NE(session, nullptr);
        record = RlSessionRecordOf(session);
    }
    void TearDown() override
    {
        // The test's own primitives go while the kit that bound them is up.
        for (LtReference *ring : m_rings)
            LiPrimitiveReferenceDestroy(ring, 1);
        SessionManagerTest::TearDown();
        EXPECT_EQ(LivePrimitiveCount(), m_live) << "every primitive made is freed once";
    }
    // A triangle lifted to z, spanning x and y from 0 to size.
    static LtPrimitive Triangle(double z, double size = 1)
    {
        return TestMeshCreate({{0, 0, z}, {size, 0, z}, {0, size, z}}, {{0, 1, 2}});
    }
    static LtReference *Ring(const std::vector<LtPrimitive> &primitives)
    {
        LtReference *ring = nullptr;
        for (LtPrimitive p : primitives)
            ring = LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(p));
        return ring;
    }
    // A ring the test keeps and frees with its primitives at the end.
    LtReference *Kept(const std::vector<LtPrimitive> &primitives)
    {
        m_rings.push_back(Ring(primitives));
        return m_rings.back();
    }
    static std::vector<LtPrimitive> Members(const void *ring)
    {
        std::vector<LtPrimitive> out;
        // The members run from the node after the ring's handle.
        auto *handle = static_cast<const LtReference *>(ring);
        for (const LtReference *n = handle ? handle->next : nullptr; n; n = n->next) {
            out.push_back(static_cast<LtPrimitive>(n->object));
            if (n == handle)
                break;
        }
        return out;
    }
    LtStatus Set(LtNat32 flags, LtNat32 id, void *list)
    {
        LtData arguments[3] = {};
        arguments[0].value.n32 = flags;
        arguments[1].value.n32 = id;
        arguments[2].value.ptr = list;
        return RlSessionAction(session, 0xC08007, arguments);
    }
    LtStatus Bind(LtNat32 entityClass, LtEntity entity, LtNat32 flags)
    {
        LtData arguments[3] = {};
        arguments[0].value.n32 = entityClass;
        arguments[1].value.ptr = entity;
        arguments[2].value.n32 = flags;
        return RlSessionAction(session, 0xC08008, arguments);
    }
    LtData Read(LtNat32 code)
    {
        LtData out{};
        EXPECT_EQ(RlSessionGetVariable(session, code, &out), 0u) << std::hex << code;
        return out;
    }
    LtEntity session = nullptr;
    RlSessionRecord *record = nullptr;
    std::vector<LtReference *> m_rings;
    int m_live = 0;
};

// Primitive lists set with id 0 draw serial ids from the session manager:
// the first two are 0x80000000 and 0x80000001 and the counter wraps from
// 0xFFFFFFFF to 0x80000000; a given id is kept; an unchanged list keeps its
// id; ids 1 to 254 and a request for neither list are refused.
TEST_F(SessionPrimitives, ListsGetSerialIdsFromTheManager)
{
    LtReference *first = Kept({Triangle(0)}), *second = Kept({Triangle(1)});
    const struct
    {
        const char *what;
        LtNat32 flags, id;
        LtReference *list;
        LtStatus status;
        LtNat32 modelId;
    } cases[] = {
        {"neither list", 0x1, 0, first, 0x20000012, 0},
        {"the lowest reserved id", 0x4, 1, first, 0x20000012, 0},
        {"the highest reserved id", 0x4, 254, first, 0x20000012, 0},
        {"the first serial id", 0x4, 0, first, 0, 0x80000000u},
        {"adding what the list holds changes nothing", 0x5, 0, first, 0, 0x80000000u},
        {"the same list again changes nothing", 0x4, 0, first, 0, 0x80000000u},
        {"the next serial id", 0x4, 0, second, 0, 0x80000001u},
        {"a given id", 0x4, 300, first, 0, 300},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Set(c.flags, c.id, c.list), c.status) << c.what;
        EXPECT_EQ(Read(0xC0000E).value.n32, c.modelId) << c.what;
        EXPECT_EQ(Read(0xC0000A).value.ptr, c.modelId ? c.list : nullptr) << c.what;
    }
    // Extra primitives draw from the same counter; new model primitives set
    // with mode 0 let them go.
    ASSERT_EQ(Set(0x18, 0, first), 0u);
    EXPECT_EQ(record->extraPrimitivesId, 0x80000002u);
    EXPECT_EQ(Members(Read(0xC0000F).value.ptr), Members(first)) << "a copy of the list";
    EXPECT_NE(Read(0xC0000F).value.ptr, first);
    ASSERT_EQ(Set(0x4, 0, second), 0u);
    EXPECT_EQ(record->modelPrimitivesId, 0x80000003u);
    EXPECT_EQ(Read(0xC0000F).value.ptr, nullptr);
    EXPECT_EQ(record->extraPrimitivesId, 0u);
    // The counter wraps from 0xFFFFFFFF to 0x80000000.
    g_snState->primitiveListSerial = 0xFFFFFFFFu;
    ASSERT_EQ(Set(0x4, 0, first), 0u);
    EXPECT_EQ(record->modelPrimitivesId, 0xFFFFFFFFu);
    ASSERT_EQ(Set(0x4, 0, second), 0u);
    EXPECT_EQ(record->modelPrimitivesId, 0x80000000u);
    EXPECT_EQ(g_snState->primitiveListSerial, 0x80000001u);
}

// Id 255: the argument is a primitive entity; the list is a reference to
// its primitive (a copy of it with flag 0x20, which the session owns) and
// the id is the entity's geometry id.
TEST_F(SessionPrimitives, APrimitiveEntityGivesItsPrimitiveAndGeometryId)
{
    LtEntity marker = LiEntityCreatePrimitive("marker", 1, reinterpret_cast<LtPrimitiveCell *>(uintptr_t{3}));
    ASSERT_NE(marker, nullptr);
    LtData kit{};
    ASSERT_EQ(LiEntityGetVariable(marker, 0xA00002, &kit), 0u);
    ASSERT_NE(kit.value.ptr, nullptr);
    const struct
    {
        const char *what;
        LtNat32 flags;
        bool copy;
        LtNat32 owned;
    } cases[] = {{"a reference to the entity's own primitive", 0x4, false, 0},
                 {"a copy the session owns", 0x24, true, 0x10000000}};
    for (const auto &c : cases) {
        const int before = LivePrimitiveCount();
        ASSERT_EQ(Set(c.flags, 255, marker), 0u) << c.what;
        const std::vector<LtPrimitive> model = Members(Read(0xC0000A).value.ptr);
        ASSERT_EQ(model.size(), 1u) << c.what;
        EXPECT_EQ(model[0] == kit.value.ptr, !c.copy) << c.what;
        EXPECT_EQ(LivePrimitiveCount(), before + (c.copy ? 1 : 0)) << c.what;
        EXPECT_EQ(Read(0xC0000E).value.n32, 3u) << c.what;
        EXPECT_EQ(record->flags & 0x10000000u, c.owned) << c.what;
        // Emptying the model gives back what the session made.
        ASSERT_EQ(Set(0x4, 0, nullptr), 0u) << c.what;
        EXPECT_EQ(LivePrimitiveCount(), before) << c.what;
    }
    // Anything but a primitive entity is refused, and so is none.
    LtEntity directory = LiEntityCreateDirectory("plain", nullptr);
    EXPECT_EQ(Set(0x4, 255, directory), 0x20000012u);
    EXPECT_EQ(Set(0x4, 255, nullptr), 0x20000012u);
    EXPECT_EQ(Read(0xC0000A).value.ptr, nullptr);
    LiEntityDestroy(directory);
    LiEntityDestroy(marker);
}

// Flag 0x40: an entity list. Entities under the session's default
// container of primitives are destroyed with flag 0x2; the others are
// bound into the session (and so land in that container) with flag 0x1.
// The primitive lists stay as they were.
TEST_F(SessionPrimitives, AnEntityListBindsSomeAndDestroysOthers)
{
    LtReference *model = Kept({Triangle(0)});
    ASSERT_EQ(Set(0x4, 0, model), 0u);
    const LtNat32 id = record->modelPrimitivesId;
    auto marker = [](const char *name) {
        return LiEntityCreatePrimitive(name, 1, reinterpret_cast<LtPrimitiveCell *>(uintptr_t{2}));
    };
    LtEntity placed = marker("placed"), joined = marker("joined"), left = marker("left");
    ASSERT_EQ(LiEntitySetEntity(session, placed, nullptr, 0x20000), 0u);
    LtEntity container = RlSessionGetDefaultEntity(record, 10, false);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(RlEntityGetParent(placed), container);
    auto names = [&] {
        std::string out;
        LtEntityRef under = nullptr;
        RlEntityGetChildren(container, nullptr, 0x1000001, &under);
        for (LtEntityRef c = under; c; c = c->next)
            out += std::string(RlEntityGetName(c->entity)) + " ";
        RlEntityRefListFree(under);
        return out;
    };
    const struct
    {
        const char *what;
        LtNat32 flags;
        LtEntity first, second;
        std::string children;
    } cases[] = {
        {"binding only: the placed entity stays", 0x45, placed, joined, "joined placed "},
        {"destroying only: the loose entity is not bound", 0x46, placed, left, "joined "},
    };
    for (const auto &c : cases) {
        _LtEntityRef second{c.second, nullptr}, first{c.first, &second};
        EXPECT_EQ(Set(c.flags, 0, &first), 0u) << c.what;
        EXPECT_EQ(names(), c.children) << c.what;
        EXPECT_EQ(Read(0xC0000A).value.ptr, model) << c.what;
        EXPECT_EQ(record->modelPrimitivesId, id) << c.what;
    }
    EXPECT_EQ(RlEntityGetParent(left), nullptr);
    LiEntityDestroy(left);
}

// The model bounds are computed from the model primitives on the first
// read after they change, and kept until they change again.
TEST_F(SessionPrimitives, ReadingTheBoundsAfterANewModelRecomputesThem)
{
    LtData out{};
    EXPECT_EQ(RlSessionGetVariable(session, 0xC0800C, &out), 0x20000012u) << "no model yet";
    auto bounds = [&] {
        std::array<double, 6> b{};
        LtData d = Read(0xC0800C);
        EXPECT_EQ(d.type, 44u);
        std::memcpy(b.data(), d.value.v, sizeof b);
        return b;
    };
    ASSERT_EQ(Set(0x4, 0, Kept({Triangle(0), Triangle(2)})), 0u);
    EXPECT_EQ(bounds(), (std::array<double, 6>{0, 1, 0, 1, 0, 2}));
    // Bounds written stay until the model changes.
    LtData written{};
    written.type = 44;
    const double box[6] = {-5, 5, -5, 5, -5, 5};
    std::memcpy(written.value.v, box, sizeof box);
    ASSERT_EQ(RlSessionSetVariable(session, 0xC0800C, &written), 0u);
    EXPECT_EQ(bounds(), (std::array<double, 6>{-5, 5, -5, 5, -5, 5}));
    ASSERT_EQ(Set(0x4, 0, Kept({Triangle(-1, 3)})), 0u);
    EXPECT_EQ(bounds(), (std::array<double, 6>{0, 3, 0, 3, -1, -1}));
}

// Flag 0x20 makes the session the owner of the model: it frees the list
// and its primitives once, when it goes or when it lets them go; without
// it the list is the caller's. Taking primitives out with 0x2 destroys
// owned ones unless the caller takes them back with 0x20.
TEST_F(SessionPrimitives, OwnedModelsAreFreedOnceByTheSession)
{
    LtPrimitive a = Triangle(0), b = Triangle(1), c = Triangle(2);
    ASSERT_EQ(Set(0x24, 0, Ring({a, b})), 0u);
    // A new owned list that shares b: a goes, b stays for the new list.
    const int live = LivePrimitiveCount();
    ASSERT_EQ(Set(0x24, 0, Ring({b, c})), 0u);
    EXPECT_EQ(LivePrimitiveCount(), live - 1) << "a goes, b stays";
    EXPECT_EQ(Members(Read(0xC0000A).value.ptr), (std::vector<LtPrimitive>{b, c}));
    const struct
    {
        const char *what;
        LtNat32 flags;
        bool destroyed;
    } removals[] = {{"taken out and destroyed", 0x6, true}, {"taken out and handed back", 0x26, false}};
    for (const auto &r : removals) {
        LtPrimitive extra = Triangle(5);
        ASSERT_EQ(Set(0x5, 0, Kept({extra})), 0u) << r.what;
        EXPECT_EQ(Members(Read(0xC0000A).value.ptr), (std::vector<LtPrimitive>{b, c, extra})) << r.what;
        LtReference *out = Ring({extra});
        const int held = LivePrimitiveCount();
        ASSERT_EQ(Set(r.flags, 0, out), 0u) << r.what;
        EXPECT_EQ(Members(Read(0xC0000A).value.ptr), (std::vector<LtPrimitive>{b, c})) << r.what;
        EXPECT_EQ(LivePrimitiveCount(), held - (r.destroyed ? 1 : 0)) << r.what;
        LiPrimitiveReferenceDestroy(out, 0);
        // The test's ring frees a primitive handed back; a destroyed one
        // must not be freed again.
        if (r.destroyed)
            m_rings.back()->object = nullptr;
        EXPECT_EQ(record->flags & 0x10000000u, 0x10000000u) << r.what;
    }
    const int before = LivePrimitiveCount();
    ASSERT_EQ(LiEntityDestroy(session), 0u);
    EXPECT_EQ(LivePrimitiveCount(), before - 2) << "b and c, once";

    // Without 0x20 the caller keeps its list and primitives.
    LtEntity other = LiEntityCreateSession("Borrowed", nullptr);
    LtReference *borrowed = Kept({Triangle(0)});
    LtData arguments[3] = {};
    arguments[0].value.n32 = 0x4;
    arguments[2].value.ptr = borrowed;
    ASSERT_EQ(RlSessionAction(other, 0xC08007, arguments), 0u);
    EXPECT_EQ(RlSessionRecordOf(other)->flags & 0x10000000u, 0u);
    const int held = LivePrimitiveCount();
    ASSERT_EQ(LiEntityDestroy(other), 0u);
    EXPECT_EQ(LivePrimitiveCount(), held);
    EXPECT_EQ(LiPrimitiveGetFlags(static_cast<LtPrimitive>(borrowed->object)) & 0xF, 3u)
        << "still the caller's";
}

// Action 0xC08008 attaches an entity to every primitive of a list: the
// given one, or the session's current entity of the class.
TEST_F(SessionPrimitives, BindingPrimitivesAttachesTheEntityToEachOne)
{
    LtEntity red = LiEntityCreateMaterial("red", nullptr), blue = LiEntityCreateMaterial("blue", nullptr);
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(Bind(3, nullptr, 0x4), 0x20000012u) << "no current material";
    EXPECT_EQ(Bind(3, red, 0x4), 0u) << "an empty list";
    LtPrimitive a = Triangle(0), b = Triangle(1), c = Triangle(2);
    Kept({a, b, c});
    // The session copies the model list and takes the extra one.
    LtReference *model = Ring({a, b});
    ASSERT_EQ(Set(0x14, 0, model), 0u);
    LiPrimitiveReferenceDestroy(model, 0);
    ASSERT_EQ(Set(0x8, 0, Ring({c})), 0u);
    ASSERT_EQ(Bind(3, red, 0x4), 0u);
    LtData current{};
    current.type = LtTypeGenericPtr;
    current.value.ptr = blue;
    ASSERT_EQ(RlSessionSetVariable(session, 0xC08803, &current), 0u);
    ASSERT_EQ(Bind(3, nullptr, 0), 0u) << "the current material, on the extra list";
    const struct
    {
        LtPrimitive primitive;
        LtEntity entity;
    } held[] = {{a, red}, {b, red}, {c, blue}};
    for (const auto &h : held)
        EXPECT_EQ(LiPrimitiveGetEntity(h.primitive, 3), h.entity) << RlEntityGetName(h.entity);
    // A caller that may not read the entity is refused, and nothing moves.
    current.type = LtTypeBitfield;
    current.value.n32 = 0x800001F8u;
    ASSERT_EQ(LiEntitySetVariable(blue, 0x8009, &current), 0u);
    RlSessionSetCurrentUser((1u << 22) | 7);
    EXPECT_EQ(Bind(3, blue, 0x4), 0x20000402u);
    RlSessionSetCurrentUser(0);
    EXPECT_EQ(LiPrimitiveGetEntity(a, 3), red);
    ASSERT_EQ(LiEntityDestroy(session), 0u);
    LiEntityDestroy(red);
    LiEntityDestroy(blue);
}

} // namespace
