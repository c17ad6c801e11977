// Entity updates: a pass updates what changed and the way down to it,
// children first, once; unchanged trees answer the same stamp without
// calling their classes; a class asking for another update gets it.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_updat.h"

#include <string>
#include <vector>

namespace
{

std::vector<std::string> &Updated()
{
    static std::vector<std::string> names;
    return names;
}

LtNat32 g_answer = 4;

LtStatus Update(LtEntity entity, void *, LtNat32, LtNat32 *status)
{
    Updated().push_back(RlEntityGetName(entity));
    *status = g_answer;
    return 0;
}

int g_purged = 0;

int Silent(void *, LtNat32, LtNat32, const char *, LtData *, const LtData *, LtNat32)
{
    return 0;
}

LtStatus Purge(LtEntity, void *, LtNat32 flags)
{
    g_purged += static_cast<int>(flags);
    return 0;
}

class EntityUpdates : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        Updated().clear();
        g_answer = 4;
        g_purged = 0;
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Silent)), 0u);
        test = FakeTestClassRegister();
        ASSERT_NE(test, nullptr);
        LiEntityClassSetCallBack(test, RlClassUpdate, reinterpret_cast<LtFunc>(Update));
        LiEntityClassSetCallBack(test, RlClassPurge, reinterpret_cast<LtFunc>(Purge));
        top = Make("top", nullptr);
        a = Make("a", top);
        b = Make("b", top);
        deep = Make("deep", a);
    }
    void TearDown() override
    {
        for (LtEntity e : made)
            RlEntityDestroy(e, 0x80000000);
        SessionManagerTest::TearDown();
    }
    LtEntity Make(const char *name, LtEntity parent)
    {
        LtEntity e = RlEntityCreate(name, test, FakeData(0));
        made.push_back(e);
        if (parent) {
            void *data = nullptr;
            RlEntityGetData(parent, &data);
            static_cast<FakeEntityData *>(data)->children.push_back(e);
            RlEntitySetParent(e, parent);
        }
        return e;
    }
    _LtEntityClass *test = nullptr;
    LtEntity top = nullptr, a = nullptr, b = nullptr, deep = nullptr;
    std::vector<LtEntity> made;
};

using Names = std::vector<std::string>;

TEST_F(EntityUpdates, AnUnchangedTreeAnswersTheSameStampWithoutItsClasses)
{
    const LtNat32 before = RlEntityTreeChangeStamp();
    const LtNat32 first = LiEntityUpdate(top, 0);
    EXPECT_EQ(first, before + 1);
    EXPECT_EQ(Updated(), (Names{"deep", "a", "b", "top"}));
    Updated().clear();
    EXPECT_EQ(LiEntityUpdate(top, 0), first);
    EXPECT_TRUE(Updated().empty());
    EXPECT_EQ(RlEntityTreeChangeStamp(), first);
    // Flag 0x80000000 updates all the same.
    EXPECT_EQ(LiEntityUpdate(top, 0x80000000), first + 1);
    EXPECT_EQ(Updated().size(), 4u);
}

TEST_F(EntityUpdates, AChangeIsReachedFromTheTopAndUpdatedOnce)
{
    const LtNat32 first = LiEntityUpdate(top, 0);
    Updated().clear();
    ASSERT_EQ(RlEntityMarkChanged(deep), 0u);
    EXPECT_EQ(RlEntityTestFlags(a, 0x10000), 0x10000u);
    LtNat32 status = 0;
    EXPECT_EQ(RlEntityUpdate(top, 0, &status), first + 1);
    EXPECT_EQ(Updated(), (Names{"deep", "a", "top"}));
    EXPECT_EQ(status & 4, 4u);
    EXPECT_EQ(RlEntityTestFlags(a, 0x10400), 0u);
}

TEST_F(EntityUpdates, AClassAskingForMoreIsUpdatedAgainAndFailuresRetry)
{
    g_answer = 2;
    LiEntityUpdate(deep, 0);
    g_answer = 4;
    Updated().clear();
    LiEntityUpdate(deep, 0);
    EXPECT_EQ(Updated(), Names{"deep"});
    g_answer = 1;
    Updated().clear();
    ASSERT_EQ(RlEntityMarkChanged(deep), 0u);
    LiEntityUpdate(deep, 0);
    LtNat32 status = 0;
    RlEntityUpdate(deep, 0, &status);
    EXPECT_EQ(Updated(), (Names{"deep", "deep"}));
    EXPECT_EQ(status, 1u);
}

TEST_F(EntityUpdates, DestroyedEntitiesAnswerZeroAndPurgeReachesTheClass)
{
    LtEntity gone = RlEntityCreate("gone", test, FakeData(0));
    RlEntityDestroy(gone, 0x80000000);
    EXPECT_EQ(LiEntityUpdate(gone, 0), 0u);
    EXPECT_EQ(LiEntityPurge(gone, 0), 0x20000012u);
    EXPECT_EQ(LiEntityPurge(a, 5), 0u);
    EXPECT_EQ(g_purged, 5);
}

} // namespace

namespace
{

TEST_F(EntityUpdates, ActionsSetFlagsVariablesAndActivity)
{
    const int classCalls = FakeClassCalls().calls[11];
    LtData borrow[2] = {RlDataPointer(nullptr), RlDataNat32(1)};
    ASSERT_EQ(RlEntityAction(a, 0x800C, borrow), 0u);
    EXPECT_EQ(RlEntityTestFlags(a, 0x80000), 0x80000u);
    EXPECT_EQ(FakeClassCalls().calls[11], classCalls);

    LtData set[2] = {RlDataNat32(0x800C), RlDataNat32(9)};
    ASSERT_EQ(RlEntityAction(b, 0x8003, set), 0u);
    LtNat32 id = 0;
    LtData read[2] = {RlDataNat32(0xC), RlDataPointer(&id)};
    ASSERT_EQ(RlEntityAction(b, 6, read), 0u);
    EXPECT_EQ(id, 9u);
    LtData noPointer[2] = {RlDataNat32(0xC), RlDataPointer(nullptr)};
    EXPECT_EQ(RlEntityAction(b, 6, noPointer), 0x20000012u);

    // Activity: the class is asked, then the inactive flag follows.
    LtData inactive[1] = {RlDataNat32(0)};
    ASSERT_EQ(RlEntityAction(deep, 0x8010, inactive), 0u);
    EXPECT_EQ(RlEntityTestFlags(deep, 0x100000), 0x100000u);
    EXPECT_EQ(FakeClassCalls().calls[11], classCalls + 1);
    LtData active[1] = {RlDataNat32(1)};
    ASSERT_EQ(RlEntityAction(deep, 0x8010, active), 0u);
    EXPECT_EQ(RlEntityTestFlags(deep, 0x100000), 0u);

    // A class's own changing action marks the entity changed; a caller
    // without the write right is refused.
    LiEntityUpdate(top, 0);
    const LtNat32 own = LiEntityClassGetType(test) << 20;
    ASSERT_EQ(RlEntityAction(b, own | 0x8001, nullptr), 0u);
    EXPECT_EQ(RlEntityTestFlags(b, 0x400), 0x400u);
    EXPECT_EQ(RlEntityAction(b, (own + (1u << 20)) | 0x8001, nullptr), 0x20000012u);
    LtEntity closed = RlEntityCreateWithModes("closed", test, FakeData(0), 0x1C7 & ~LtNat32(0x92));
    made.push_back(closed);
    RlSessionSetCurrentUser((1u << 22) | 7);
    EXPECT_EQ(RlEntityAction(closed, own | 0x8001, nullptr), 0x20000402u);
    EXPECT_EQ(RlEntityAction(closed, own | 0x0001, nullptr), 0u);
    RlSessionSetCurrentUser(0);
}

} // namespace
