// Entities bound into a session go to the session's default container of
// their class, a directory inside "Current" made on first use; the session
// lets its own parts be taken out and nothing else.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_sess.h"

#include <string>
#include <vector>

namespace
{

class SessionContainers : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        ASSERT_NE(FakeDirectoryClass(), nullptr);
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
    EXPECT_EQ(Children(directory), (std::vector<LtEntity>{red, blue}));
    LtEntity plain = LiEntityCreate("Plain", shader, FakeData(3));
    ASSERT_EQ(LiEntitySetEntity(session, plain, nullptr, 0x20000), 0u);
    LtEntity shaders = RlEntityGetParent(plain);
    EXPECT_EQ(RlEntityGetName(shaders), Reference(3104));
    EXPECT_EQ(Children(record->current), (std::vector<LtEntity>{directory, shaders}));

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
    // The session, "Current", two containers and the material.
    EXPECT_EQ(RlEntityLiveCount(), before - 5);
}

} // namespace
