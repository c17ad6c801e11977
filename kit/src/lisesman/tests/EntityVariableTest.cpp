// Entity variables: the generic variables (name, flags, owner, class and
// link answers), their type and right checks, the internal bit, and class
// variables passed to the class's callbacks with change notification.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_notfy.h"
#include "sn_sess.h"

#include <vector>

namespace
{

std::vector<LtNat32> &Notified()
{
    static std::vector<LtNat32> numbers;
    return numbers;
}

std::vector<LtNat32> &Rights()
{
    static std::vector<LtNat32> rights;
    return rights;
}

int Recorder(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *arguments, LtNat32 count)
{
    Notified().push_back(number);
    if (number == 100 && count >= 2)
        Rights().push_back(arguments[1].value.n32);
    return 0;
}

LtEntity ReferenceTarget(LtEntity, void *data)
{
    return static_cast<FakeEntityData *>(data)->target;
}

LtStatus ReferenceFree(LtEntity, void *data, LtNat32)
{
    delete static_cast<FakeEntityData *>(data);
    return 0;
}

LtData Value(LtNat32 type, LtNat32 n)
{
    LtData d{};
    d.type = type;
    d.value.n32 = n;
    return d;
}

LtData TextValue(const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return d;
}

class EntityVariables : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        FakeClassCalls() = FakeClassRecord{};
        Notified().clear();
        Rights().clear();
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder)), 0u);
        test = FakeTestClassRegister();
        ASSERT_NE(test, nullptr);
    }
    void TearDown() override
    {
        RlSessionSetCurrentUser(0);
        for (LtEntity e : made)
            RlEntityDestroy(e, 0x80000000);
        SessionManagerTest::TearDown();
    }
    LtEntity Make(const char *name, LtNat32 modes = 0x1FF)
    {
        made.push_back(RlEntityCreateWithModes(name, test, FakeData(0), modes));
        return made.back();
    }
    _LtEntityClass *test = nullptr;
    std::vector<LtEntity> made;
};

TEST_F(EntityVariables, FlagsFollowTheOwnerRightAndTheMarkIsSilent)
{
    LtEntity e = Make("e");
    const LtNat32 before = RlEntityTestFlags(e, 0xFFFFFFFF);
    RlSessionSetCurrentUser((1u << 22) | 7);
    const LtData mark = Value(39, 0x40001000);
    ASSERT_EQ(LiEntitySetVariable(e, 0x8009, &mark), 0u);
    EXPECT_EQ(RlEntityTestFlags(e, 0xFFFFFFFF), before | 0x1000);
    EXPECT_TRUE(Notified().empty());

    const LtData hide = Value(39, 0x40000800);
    EXPECT_EQ(LiEntitySetVariable(e, 0x8009, &hide), 0x20000402u);
    EXPECT_EQ(RlEntityTestFlags(e, 0x800), 0u);
    EXPECT_EQ(Rights(), std::vector<LtNat32>{16});

    // The owner clears h and keeps every other bit.
    RlSessionSetCurrentUser(0);
    const LtData show = Value(39, 0x80000800);
    ASSERT_EQ(LiEntitySetVariable(e, 0x8009, &hide), 0u);
    ASSERT_EQ(RlEntityTestFlags(e, 0x800), 0x800u);
    Notified().clear();
    ASSERT_EQ(LiEntitySetVariable(e, 0x8009, &show), 0u);
    EXPECT_EQ(RlEntityTestFlags(e, 0xFFFFFFFF) & ~LtNat32(0x400 | 0x10000),
              (before | 0x1000) & ~LtNat32(0x400));
    EXPECT_EQ(Notified(), std::vector<LtNat32>{114});
}

TEST_F(EntityVariables, GenericSetsCheckTheirValues)
{
    LtEntity box = RlEntityCreate("box", test, FakeData(0));
    made.push_back(box);
    LtEntity e = Make("Red");
    const LtData same = TextValue("Red");
    ASSERT_EQ(LiEntitySetVariable(e, 0x8001, &same), 0u);
    EXPECT_TRUE(Notified().empty());

    const LtData word = Value(LtTypeNat32, 5);
    const LtData blue = TextValue("Blue"), empty = TextValue("");
    const struct
    {
        const char *what;
        LtNat32 code;
        const LtData *value;
        LtStatus status;
    } cases[] = {
        {"not writable", 0x0001, &blue, 0x20000012}, {"wrong type", 0x8001, &word, 0x20000012},
        {"empty name", 0x8001, &empty, 0x20000012},  {"internal", 0x18001, &blue, 0},
        {"unknown", 0x803F, &word, 0x20000012},      {"no value", 0x8001, nullptr, 0x20000012},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LiEntitySetVariable(e, c.code, c.value), c.status) << c.what;
    EXPECT_STREQ(RlEntityGetName(e), "Red");
    EXPECT_TRUE(Notified().empty());

    ASSERT_EQ(LiEntitySetVariable(e, 0x8001, &blue), 0u);
    EXPECT_STREQ(RlEntityGetName(e), "Blue");
    EXPECT_EQ(Notified(), std::vector<LtNat32>{116});

    ASSERT_EQ(LiEntitySetVariable(e, 0x800C, &word), 0u);
    LtData got{};
    ASSERT_EQ(LiEntityGetVariable(e, 0x800C, &got), 0u);
    EXPECT_EQ(got.value.n32, 5u);
    ASSERT_EQ(LiEntityGetVariable(e, 0x8001, &got), 0u);
    EXPECT_STREQ(got.value.str, "Blue");
    ASSERT_EQ(LiEntityGetVariable(e, 0xB, &got), 0u);
    EXPECT_EQ(got.value.n32, 1u);
    // A group id needs the owner right.
    RlSessionSetCurrentUser((1u << 22) | 7);
    EXPECT_EQ(LiEntitySetVariable(e, 0x800E, &word), 0x20000402u);
    EXPECT_EQ(LiEntitySetVariable(e, 0x800D, &word), 0x20000402u);
    EXPECT_EQ(Rights(), (std::vector<LtNat32>{16, 0x20}));
}

TEST_F(EntityVariables, AReferenceAnswersForItsTargetUnlessAskedForItself)
{
    _LtEntityClass *reference = RlEntityClassCreate("reference", 2);
    ASSERT_NE(reference, nullptr);
    LiEntityClassSetCallBack(reference, RlClassFree, reinterpret_cast<LtFunc>(ReferenceFree));
    LiEntityClassSetCallBack(reference, RlClassLinkTarget, reinterpret_cast<LtFunc>(ReferenceTarget));
    LtEntity target = Make("target");
    FakeEntityData *data = FakeData(0);
    data->target = target;
    LtEntity ref = RlEntityCreate("ref", reference, data);
    made.push_back(ref);
    LtData got{};
    ASSERT_EQ(LiEntityGetVariable(ref, 0x11, &got), 0u);
    EXPECT_EQ(got.value.n32, LiEntityClassGetType(test));
    ASSERT_EQ(LiEntityGetVariable(ref, 0x80011, &got), 0u);
    EXPECT_EQ(got.value.n32, 2u);
    ASSERT_EQ(LiEntityGetVariable(ref, 0x6, &got), 0u);
    EXPECT_EQ(got.value.ptr, target);
}

TEST_F(EntityVariables, ClassVariablesGoToTheClassAfterTheRightChecks)
{
    LtEntity e = Make("e");
    const LtNat32 own = LiEntityClassGetType(test) << 20;
    const LtData word = Value(LtTypeNat32, 1);
    ASSERT_EQ(LiEntitySetVariable(e, own | 0x8005, &word), 0u);
    EXPECT_EQ(FakeClassCalls().calls[7], 1);
    EXPECT_EQ(Notified(), std::vector<LtNat32>{114});
    EXPECT_EQ(RlEntityTestFlags(e, 0x400), 0x400u);
    LtData got{};
    ASSERT_EQ(LiEntityGetVariable(e, own | 0x5, &got), 0u);
    EXPECT_EQ(FakeClassCalls().calls[8], 1);
    // Another class's number, and no right to read or write.
    EXPECT_EQ(LiEntitySetVariable(e, (own + (1u << 20)) | 0x8005, &word), 0x20000012u);
    LtEntity closed = Make("closed", 0x007);
    RlSessionSetCurrentUser((1u << 22) | 7);
    EXPECT_EQ(LiEntitySetVariable(closed, own | 0x8005, &word), 0x20000402u);
    EXPECT_EQ(LiEntityGetVariable(closed, own | 0x5, &got), 0x20000402u);
    EXPECT_EQ(Rights(), (std::vector<LtNat32>{2, 1}));
    EXPECT_EQ(FakeClassCalls().calls[7], 1);
}

} // namespace

namespace
{

TEST_F(EntityVariables, InheritableUserDataIsFoundOnAnAncestor)
{
    LtEntity grandparent = Make("grandparent"), parent = Make("parent"), child = Make("child");
    ASSERT_EQ(RlEntitySetParent(parent, grandparent), 0u);
    ASSERT_EQ(RlEntitySetParent(child, parent), 0u);
    const LtData shared = Value(LtTypeNat32, 41), own = Value(LtTypeNat32, 42);
    ASSERT_EQ(LiEntitySetUserData(grandparent, "shared", 1, &shared), 0u);
    ASSERT_EQ(LiEntitySetUserData(grandparent, "private", 0, &own), 0u);
    LtData got{};
    ASSERT_EQ(LiEntityGetUserData(child, "shared", 1, &got), 0u);
    EXPECT_EQ(got.value.n32, 41u);
    EXPECT_EQ(LiEntityGetUserData(child, "shared", 0, &got), 2u);
    EXPECT_EQ(LiEntityGetUserData(child, "private", 1, &got), 2u);
    ASSERT_EQ(LiEntityGetUserData(grandparent, "private", 0, &got), 0u);
    EXPECT_EQ(got.value.n32, 42u);
    // The nearest value wins; key 2 cannot be set; a reader without the
    // read right is refused.
    ASSERT_EQ(LiEntitySetUserData(parent, "shared", 1, &own), 0u);
    ASSERT_EQ(LiEntityGetUserData(child, "shared", 1, &got), 0u);
    EXPECT_EQ(got.value.n32, 42u);
    EXPECT_EQ(LiEntitySetUserData(child, reinterpret_cast<const char *>(2), 0, &own), 0x20000012u);
    LtEntity closed = Make("closed", 0x007);
    RlSessionSetCurrentUser((1u << 22) | 7);
    EXPECT_EQ(LiEntityGetUserData(closed, "shared", 0, &got), 0x20000402u);
    EXPECT_EQ(LiEntitySetUserData(closed, "shared", 0, &own), 0x20000402u);
}

} // namespace
