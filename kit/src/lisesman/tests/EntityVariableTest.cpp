// Entity variables: the generic variables (name, flags, owner, class and
// link answers), their type and right checks, the internal bit, and class
// variables passed to the class's callbacks with change notification.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_notfy.h"
#include "sn_class.h"
#include "sn_sess.h"

#include <cstring>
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
    const LtData mark = RlDataNat32(0x40001000, 39);
    ASSERT_EQ(LiEntitySetVariable(e, 0x8009, &mark), 0u);
    EXPECT_EQ(RlEntityTestFlags(e, 0xFFFFFFFF), before | 0x1000);
    EXPECT_TRUE(Notified().empty());

    const LtData hide = RlDataNat32(0x40000800, 39);
    EXPECT_EQ(LiEntitySetVariable(e, 0x8009, &hide), 0x20000402u);
    EXPECT_EQ(RlEntityTestFlags(e, 0x800), 0u);
    EXPECT_EQ(Rights(), std::vector<LtNat32>{16});

    // The owner clears h and keeps every other bit.
    RlSessionSetCurrentUser(0);
    const LtData show = RlDataNat32(0x80000800, 39);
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
    const LtData same = RlDataText("Red");
    ASSERT_EQ(LiEntitySetVariable(e, 0x8001, &same), 0u);
    EXPECT_TRUE(Notified().empty());

    const LtData word = RlDataNat32(5, LtTypeNat32);
    const LtData blue = RlDataText("Blue"), empty = RlDataText("");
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
    const LtData word = RlDataNat32(1, LtTypeNat32);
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
    const LtData shared = RlDataNat32(41, LtTypeNat32), own = RlDataNat32(42, LtTypeNat32);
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

namespace
{

// A class whose entities have bounds, an icon of their own and an answer
// to variable 0x19, each chosen by the test; it records what it is asked
// to set.
struct Shaped
{
    double low[3] = {0, 0, 0}, high[3] = {2, 4, 6};
    void *icon = nullptr;
    LtStatus iconStatus = 0;
    LtStatus maskStatus = 2;
    void *mask = nullptr;
    std::vector<LtNat32> sets;
};

LtStatus ShapedFree(LtEntity, void *data, LtNat32)
{
    delete static_cast<Shaped *>(data);
    return 0;
}

LtStatus ShapedGet(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *s = static_cast<Shaped *>(data);
    switch (code & ~LtNat32(0xF0000)) {
    case 0x8040:
        *out = RlDataPointer(s->icon);
        return s->iconStatus;
    case 0x19:
        *out = RlDataPointer(s->mask);
        return s->maskStatus;
    case 0x8048:
    case 0x8049:
        out->type = 42;
        std::memcpy(out->value.v, (code & 0xFFF) == 0x48 ? s->low : s->high, sizeof s->low);
        return 0;
    default:
        return 2;
    }
}

LtStatus ShapedSet(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    auto *s = static_cast<Shaped *>(data);
    s->sets.push_back(code);
    if (!value)
        return 0;
    std::memcpy((code & 0xFFF) == 0x48 ? s->low : s->high, value->value.v, sizeof s->low);
    return 0;
}

class EntityVariablesOfShapes : public EntityVariables
{
protected:
    void SetUp() override
    {
        EntityVariables::SetUp();
        shaped = LiEntityClassCreate("shaped");
        ASSERT_NE(shaped, nullptr);
        LiEntityClassSetCallBack(shaped, RlClassFree, reinterpret_cast<LtFunc>(ShapedFree));
        LiEntityClassSetCallBack(shaped, RlClassGetVariable, reinterpret_cast<LtFunc>(ShapedGet));
        LiEntityClassSetCallBack(shaped, RlClassSetVariable, reinterpret_cast<LtFunc>(ShapedSet));
        shaped->icon = reinterpret_cast<LtImage>(&classIcon);
        LtData mask = RlDataPointer(&childMask);
        ASSERT_EQ(RlEntityClassSetAttribute(shaped, 2, &mask), 0u);
    }
    void TearDown() override
    {
        shaped->icon = nullptr;
        const LtData none = RlDataPointer(nullptr);
        RlEntityClassSetAttribute(shaped, 2, &none);
        EntityVariables::TearDown();
    }
    LtEntity MakeShaped(const char *name, Shaped **data, LtNat32 modes = 0x1FF)
    {
        *data = new Shaped;
        made.push_back(RlEntityCreateWithModes(name, shaped, *data, modes));
        return made.back();
    }
    static LtData Point(double x, double y, double z)
    {
        LtData d{};
        d.type = 42;
        d.value.v[0] = x;
        d.value.v[1] = y;
        d.value.v[2] = z;
        return d;
    }
    _LtEntityClass *shaped = nullptr;
    int classIcon = 0, childMask = 0, ownIcon = 0, ownMask = 0;
};

// 0x18 is the entity's own icon when its class gives one, else the class
// icon; 0x19 is the class's own answer unless it has none (2), else the
// classes the class takes as children.
TEST_F(EntityVariablesOfShapes, IconAndChildClassesComeFromTheClassAnswerOrItsAttributes)
{
    Shaped *data = nullptr;
    LtEntity e = MakeShaped("e", &data);
    const struct
    {
        const char *what;
        LtNat32 code;
        void *icon;
        LtStatus iconStatus, maskStatus;
        void *mask;
        LtStatus status;
        void *answer;
    } cases[] = {
        {"an icon of its own", 0x18, &ownIcon, 0, 2, nullptr, 0, &ownIcon},
        {"no icon of its own", 0x18, nullptr, 0, 2, nullptr, 0, &classIcon},
        {"the class does not answer the icon", 0x18, &ownIcon, 2, 2, nullptr, 0, &classIcon},
        {"the class's own child classes", 0x19, nullptr, 0, 0, &ownMask, 0, &ownMask},
        {"the class does not answer 0x19", 0x19, nullptr, 0, 2, &ownMask, 0, &childMask},
        {"the class's failure is passed on", 0x19, nullptr, 0, 0x20000012, &ownMask, 0x20000012, nullptr},
    };
    for (const auto &c : cases) {
        data->icon = c.icon;
        data->iconStatus = c.iconStatus;
        data->maskStatus = c.maskStatus;
        data->mask = c.mask;
        LtData got{};
        EXPECT_EQ(LiEntityGetVariable(e, c.code, &got), c.status) << c.what;
        EXPECT_EQ(got.value.ptr, c.answer) << c.what;
    }
    // A link answers for the entity it stands for, unless asked for itself.
    LtEntity link = LiEntityLink(e, "link");
    ASSERT_NE(link, nullptr);
    made.push_back(link);
    data->icon = &ownIcon;
    data->iconStatus = 0;
    LtData got{};
    ASSERT_EQ(LiEntityGetVariable(link, 0x18, &got), 0u);
    EXPECT_EQ(got.value.ptr, &ownIcon);
}

// 0x801D reads the message a name refers to (0 unless the name is exactly
// a reference) and renames by message; 0 turns a reference into its text.
TEST_F(EntityVariablesOfShapes, NamesByMessageIdAreReadAndSet)
{
    const struct
    {
        const char *what;
        const char *name;
        LtNat32 id;
    } reads[] = {{"a plain name", "Red", 0},
                 {"a reference",
                  "\x01"
                  "3103",
                  3103},
                 {"a reference with text after it",
                  "\x01"
                  "3103 copy",
                  0},
                 {"a reference of the high range",
                  "\x01"
                  "u5",
                  0x5005},
                 {"the marker alone", "\x01", 0}};
    for (const auto &r : reads) {
        Shaped *data = nullptr;
        LtEntity e = MakeShaped(r.name, &data);
        LtData got{};
        ASSERT_EQ(LiEntityGetVariable(e, 0x801D, &got), 0u) << r.what;
        EXPECT_EQ(got.type, LtTypeNat32) << r.what;
        EXPECT_EQ(got.value.n32, r.id) << r.what;
    }
    const LtData word = RlDataNat32(3103, LtTypeNat32), zero = RlDataNat32(0, LtTypeNat32),
                 text = RlDataText("x");
    const struct
    {
        const char *what;
        const char *name;
        const LtData *value;
        LtStatus status;
        const char *after;
        std::vector<LtNat32> notified;
    } sets[] = {
        {"a message id names the entity by reference",
         "Red",
         &word,
         0,
         "\x01"
         "3103",
         {116, 114}},
        {"the same reference again changes nothing",
         "\x01"
         "3103",
         &word,
         0,
         "\x01"
         "3103",
         {}},
        {"0 turns a reference into its text",
         "\x01"
         "3103",
         &zero,
         0,
         "Unknown entity name-ID (3103)",
         {116, 114}},
        {"0 keeps the text after the reference",
         "\x01"
         "3103 copy",
         &zero,
         0,
         "Unknown entity name-ID (3103) copy",
         {116, 114}},
        {"0 leaves a plain name", "Red", &zero, 0, "Red", {}},
        {"a text is the wrong type", "Red", &text, 0x20000012, "Red", {}},
    };
    for (const auto &c : sets) {
        Shaped *data = nullptr;
        LtEntity e = MakeShaped(c.name, &data);
        Notified().clear();
        EXPECT_EQ(LiEntitySetVariable(e, 0x801D, c.value), c.status) << c.what;
        EXPECT_STREQ(RlEntityGetName(e), c.after) << c.what;
        EXPECT_EQ(Notified(), c.notified) << c.what;
    }
    // Renaming needs the write right.
    Shaped *data = nullptr;
    LtEntity closed = MakeShaped("closed", &data, 0x007);
    RlSessionSetCurrentUser((1u << 22) | 7);
    EXPECT_EQ(LiEntitySetVariable(closed, 0x801D, &word), 0x20000402u);
    EXPECT_STREQ(RlEntityGetName(closed), "closed");
    EXPECT_EQ(Rights(), std::vector<LtNat32>{2});
}

// 0x8020 is the centre of the bounds; setting it moves both corners by the
// same step, low corner first.
TEST_F(EntityVariablesOfShapes, ThePositionIsTheCentreOfTheBoundsAndMovesThem)
{
    Shaped *data = nullptr;
    LtEntity e = MakeShaped("e", &data);
    LtData got{};
    ASSERT_EQ(LiEntityGetVariable(e, 0x8020, &got), 0u);
    EXPECT_EQ(got.type, 42u);
    EXPECT_EQ(std::vector<double>(got.value.v, got.value.v + 3), (std::vector<double>{1, 2, 3}));
    const LtData to = Point(5, 5, 5);
    ASSERT_EQ(LiEntitySetVariable(e, 0x8020, &to), 0u);
    EXPECT_EQ(data->sets, (std::vector<LtNat32>{0x8048, 0x8049}));
    EXPECT_EQ(std::vector<double>(data->low, data->low + 3), (std::vector<double>{4, 3, 2}));
    EXPECT_EQ(std::vector<double>(data->high, data->high + 3), (std::vector<double>{6, 7, 8}));
    EXPECT_EQ(Notified(), std::vector<LtNat32>{114});
    // The internal bit tells the class of both corners without a value.
    data->sets.clear();
    Notified().clear();
    ASSERT_EQ(LiEntitySetVariable(e, 0x18020, &to), 0u);
    EXPECT_EQ(data->sets, (std::vector<LtNat32>{0x18048, 0x18049}));
    EXPECT_EQ(data->low[0], 4.0);
    EXPECT_TRUE(Notified().empty());

    const LtData word = RlDataNat32(5, LtTypeNat32);
    _LtEntityClass *bare = LiEntityClassCreate("bare");
    ASSERT_NE(bare, nullptr);
    LtEntity plain = RlEntityCreate("plain", bare, nullptr);
    made.push_back(plain);
    LtEntity closed = MakeShaped("closed", &data, 0x007);
    const struct
    {
        const char *what;
        LtEntity entity;
        const LtData *value;
        LtStatus status;
    } refusals[] = {
        {"the wrong type", e, &word, 0x20000012},
        {"a class without variables", plain, &to, 0x20000012},
        {"no write right", closed, &to, 0x20000402},
    };
    RlSessionSetCurrentUser((1u << 22) | 7);
    for (const auto &r : refusals)
        EXPECT_EQ(LiEntitySetVariable(r.entity, 0x8020, r.value), r.status) << r.what;
    EXPECT_TRUE(data->sets.empty()) << "the closed entity's corners are not touched";
    RlSessionSetCurrentUser(0);
    EXPECT_EQ(LiEntityGetVariable(plain, 0x8020, &got), 0x20000012u) << "no bounds to read";
}

} // namespace
