// Directories with their class filter, defaults per class (a hidden typed
// sub-directory in an ordinary directory) and both stored forms; schemes
// filled from a directory tree.
#include "StoredClassFixture.h"

#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_dir.h"
#include "sn_emask.h"
#include "sn_schem.h"
#include "sn_notfy.h"
#include "sn_updat.h"

#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kDirectory = 1;

class Directories : public StoredClassTest
{
protected:
    // Two classes of plain entities to keep defaults of.
    void SetUp() override
    {
        StoredClassTest::SetUp();
        materialClass = LiEntityClassGetType(FakeTestClassRegisterAs("stand-in material", 0));
        shaderClass = LiEntityClassGetType(FakeTestClassRegisterAs("stand-in shader", 0));
    }
    LtNat32 materialClass = 0, shaderClass = 0;
    static LtStatus SetDefault(LtEntity directory, LtNat32 number, LtEntity entity)
    {
        LtData arguments[2] = {RlDataNat32(number), RlDataPointer(entity)};
        return LiEntityAction(directory, 0x800D, arguments);
    }
    static LtEntity GetDefault(LtEntity directory, LtNat32 number, LtStatus expected = 0)
    {
        LtEntity found = reinterpret_cast<LtEntity>(uintptr_t(1));
        LtData arguments[2] = {RlDataNat32(number), RlDataPointer(&found)};
        EXPECT_EQ(LiEntityAction(directory, 0x800E, arguments), expected);
        return found;
    }
    static LtEntity TypedDirectory(const char *name)
    {
        RlEntityList *list = RlEntityListCreate(kRlListTyped, kRlMaskAllEntities);
        return RlEntityCreate(name, RlEntityClassFind(1), list);
    }
    static bool Shares(LtEntity a, LtEntity b) { return RlEntityNodeOf(a)->body == RlEntityNodeOf(b)->body; }
};

TEST_F(Directories, TheDefaultsOfAnOrdinaryDirectoryLiveInOneHiddenTypedSubDirectory)
{
    LtEntity directory = LiEntityCreateDirectory("D", nullptr);
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(GetDefault(directory, materialClass), nullptr) << "no defaults yet";
    LtEntity m1 = Make("M1", materialClass), m2 = Make("M2", materialClass);
    const LtNat32 live = RlEntityLiveCount();
    ASSERT_EQ(SetDefault(directory, materialClass, m1), 0u);
    ASSERT_EQ(SetDefault(directory, materialClass, m2), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(m1)) << "the second default of a class replaces the first";
    EXPECT_EQ(RlEntityLiveCount(), live);

    EXPECT_TRUE(Children(directory).empty()) << "the sub-directory is hidden";
    const std::vector<LtEntity> all = Children(directory, 0x1000000);
    ASSERT_EQ(all.size(), 1u);
    LtEntity defaults = all[0];
    EXPECT_EQ(RlEntityGetName(defaults), std::string("\x01") + "920");
    LtData flags{};
    ASSERT_EQ(LiEntityGetVariable(defaults, 0x9, &flags), 0u);
    EXPECT_EQ(flags.value.n32 & 0xA00, 0xA00u);
    EXPECT_EQ(Children(defaults), std::vector<LtEntity>{m2});
    EXPECT_EQ(GetDefault(directory, materialClass), m2);
    EXPECT_EQ(GetDefault(directory, shaderClass), nullptr);

    // Removing the default leaves the sub-directory empty.
    ASSERT_EQ(SetDefault(directory, materialClass, nullptr), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(m2));
    EXPECT_EQ(GetDefault(directory, materialClass), nullptr);
    EXPECT_EQ(LiEntityDestroy(directory), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(defaults)) << "the sub-directory goes with its directory";
}

TEST_F(Directories, ATypedDirectoryHoldsItsDefaultsAsItsOwnChildren)
{
    LtEntity directory = TypedDirectory("T");
    ASSERT_NE(directory, nullptr);
    LtEntity m1 = Make("M1", materialClass), m2 = Make("M2", materialClass), s = Make("S", shaderClass);
    ASSERT_EQ(SetDefault(directory, materialClass, m1), 0u);
    ASSERT_EQ(SetDefault(directory, shaderClass, s), 0u);
    ASSERT_EQ(SetDefault(directory, materialClass, m2), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(m1));
    EXPECT_EQ(Children(directory, 0x1000000), (std::vector<LtEntity>{m2, s}));
    EXPECT_EQ(GetDefault(directory, materialClass), m2);
    EXPECT_EQ(GetDefault(directory, shaderClass), s);
    ASSERT_EQ(SetDefault(directory, shaderClass, nullptr), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(s));
    EXPECT_EQ(GetDefault(directory, shaderClass), nullptr);
    EXPECT_EQ(LiEntityDestroy(directory), 0u);
}

TEST_F(Directories, DefaultActionsRefuseWhatTheyCannotUse)
{
    LtEntity directory = LiEntityCreateDirectory("D", nullptr);
    LtEntity shader = Make("S", shaderClass);
    const struct
    {
        const char *what;
        LtData arguments[2];
        LtNat32 action;
        LtStatus status;
    } cases[] = {
        {"set: an entity of another class",
         {RlDataNat32(materialClass), RlDataPointer(shader)},
         0x800D,
         0x20000012},
        {"set: neither class nor entity", {RlDataNat32(0), RlDataPointer(nullptr)}, 0x800D, 0x20000012},
        {"get: no class", {RlDataNat32(0), RlDataPointer(&shader)}, 0x800E, 0x20000012},
        {"get: no place", {RlDataNat32(materialClass), RlDataPointer(nullptr)}, 0x800E, 0x20000012},
        {"an unknown action", {RlDataNat32(materialClass), RlDataPointer(shader)}, 0x8010, 2},
    };
    for (const auto &c : cases) {
        LtData arguments[2] = {c.arguments[0], c.arguments[1]};
        EXPECT_EQ(LiEntityAction(directory, c.action, arguments), c.status) << c.what;
    }
    EXPECT_EQ(RlEntityGetParent(shader), nullptr) << "nothing was bound";
    EXPECT_TRUE(Children(directory, 0x1000000).empty()) << "and no sub-directory made";
    LiEntityDestroy(shader);
    LiEntityDestroy(directory);
}

TEST_F(Directories, BindingPastTheFilterWidensItOnlyForTheBinding)
{
    _LtEntityMask *shaders = RlEntityMaskForFlag(shaderClass);
    LtEntity directory = LiEntityCreateDirectory("D", shaders);
    LtEntity material = Make("M", materialClass);
    EXPECT_NE(LiEntitySetEntity(directory, material, nullptr, 0x20000), 0u) << "the filter refuses it";
    ASSERT_EQ(RlDirectoryBindWithFilter(directory, material), 0u);
    EXPECT_EQ(RlEntityGetParent(material), directory);
    LtData filter{};
    ASSERT_EQ(LiEntityGetVariable(directory, 0x108001, &filter), 0u);
    EXPECT_EQ(filter.value.ptr, shaders);
    // The filter variable takes only a pointer.
    const LtData word = RlDataNat32(5);
    EXPECT_EQ(LiEntitySetVariable(directory, 0x108001, &word), 0x20000012u);
    LiEntityDestroy(directory);
}

TEST_F(Directories, BothStoredFormsKeepTheOrderAndLeaveTheDefaultsOut)
{
    for (LtNat32 version : {kArchive, kStream}) {
        SCOPED_TRACE(version);
        // Directories all the way down: a class with stored forms in both.
        LtEntity top = LiEntityCreateDirectory("top", nullptr);
        LtEntity sub = LiEntityCreateDirectory("sub", RlEntityMaskForFlag(kDirectory));
        for (const char *name : {"c", "a", "b"})
            ASSERT_EQ(LiEntitySetEntity(top, LiEntityCreateDirectory(name, nullptr), nullptr, 0x20000), 0u);
        ASSERT_EQ(LiEntitySetEntity(top, sub, nullptr, 0x20000), 0u);
        ASSERT_EQ(LiEntitySetEntity(sub, LiEntityCreateDirectory("inner", nullptr), nullptr, 0x20000), 0u);
        ASSERT_EQ(SetDefault(top, kDirectory, LiEntityCreateDirectory("default", nullptr)), 0u);
        // Each insertion without a position goes first.
        ASSERT_EQ(Names(top), (std::vector<std::string>{"sub", "b", "a", "c"}));
        const Bytes bytes = Write(top, version);
        ASSERT_FALSE(bytes.empty());
        LtEntity back = Read(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Names(back), (std::vector<std::string>{"sub", "b", "a", "c"}));
        // "Directory" leaves the side entity out, and so does the object
        // stream of kit 7.0.
        EXPECT_EQ(GetDefault(back, kDirectory), nullptr) << "the defaults are not stored";
        LtEntity readSub = Children(back)[0];
        EXPECT_EQ(Names(readSub), std::vector<std::string>{"inner"});
        LtData filter{};
        ASSERT_EQ(LiEntityGetVariable(readSub, 0x108001, &filter), 0u);
        EXPECT_EQ(filter.value.ptr, RlEntityMaskForFlag(kDirectory)) << "the filter is stored";
        // Written again, the tree read gives the same bytes in the archive.
        if (version == kArchive) {
            EXPECT_EQ(Write(back, version), bytes);
        }
        LiEntityDestroy(back);
        LiEntityDestroy(top);
    }
}

TEST_F(Directories, TruncatedStoredTreesFailAndLeaveNothing)
{
    for (LtNat32 version : {kArchive, kStream}) {
        SCOPED_TRACE(version);
        LtEntity top = LiEntityCreateDirectory("top", nullptr);
        for (const char *name : {"a", "b"})
            LiEntitySetEntity(top, LiEntityCreateDirectory(name, nullptr), nullptr, 0x20000);
        SetDefault(top, kDirectory, LiEntityCreateDirectory("default", nullptr));
        LtEntity scheme = LiEntityCreateScheme("s", top, kRlMaskAllEntities);
        ASSERT_NE(scheme, nullptr);
        LiEntitySetEntity(top, scheme, nullptr, 0x20000);
        const Bytes bytes = Write(top, version);
        LiEntityDestroy(top);
        const LtNat32 live = RlEntityLiveCount();
        for (size_t n = 0; n < bytes.size(); ++n) {
            Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
            EXPECT_EQ(Read(cut), nullptr) << n;
            ASSERT_EQ(RlEntityLiveCount(), live) << n;
        }
    }
}

class Schemes : public Directories
{
protected:
    // D holds sub-directory S (holding material M2) and material M.
    void SetUp() override
    {
        Directories::SetUp();
        d = LiEntityCreateDirectory("D", nullptr);
        s = LiEntityCreateDirectory("S", nullptr);
        m = Make("M", materialClass);
        m2 = Make("M2", materialClass);
        ASSERT_EQ(LiEntitySetEntity(d, s, nullptr, 0x20000), 0u);
        ASSERT_EQ(LiEntitySetEntity(d, m, nullptr, 0x20000), 0u);
        ASSERT_EQ(LiEntitySetEntity(s, m2, nullptr, 0x20000), 0u);
    }
    void TearDown() override
    {
        LiEntityDestroy(d);
        Directories::TearDown();
    }
    LtEntity d = nullptr, s = nullptr, m = nullptr, m2 = nullptr;
};

TEST_F(Schemes, ASchemeHoldsCopiesOfDirectoriesFilledTheSameWayAndLinksToTheRest)
{
    const LtNat32 both[2] = {1, materialClass};
    _LtEntityMask *filter = RlEntityMaskApply(kRlMaskAll, kRlMaskIntersection, 2, both);
    LtEntity scheme = LiEntityCreateScheme("Selection", d, filter);
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(LiEntityIsType(scheme, 21), 1);
    const std::vector<LtEntity> held = Children(scheme);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(LiEntityIsType(held[0], 1), 1);
    EXPECT_NE(held[0], s) << "a copy of the sub-directory";
    EXPECT_EQ(RlEntityGetName(held[0]), std::string("S"));
    const std::vector<LtEntity> inner = Children(held[0]);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_TRUE(Shares(inner[0], m2)) << "filled the same way";
    EXPECT_TRUE(Shares(held[1], m)) << "a link to the material";
    EXPECT_EQ(RlEntityGetParent(m), d) << "which stays where it is";
    EXPECT_EQ(Children(s), std::vector<LtEntity>{m2});
    LtData stored{};
    ASSERT_EQ(LiEntityGetVariable(scheme, 0x150C001, &stored), 0u);
    EXPECT_EQ(stored.value.ptr, filter);

    LtEntity materials = LiEntityCreateScheme("Materials", d, RlEntityMaskForFlag(materialClass));
    const std::vector<LtEntity> only = Children(materials);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_TRUE(Shares(only[0], m));
    LiEntityDestroy(materials);
    LiEntityDestroy(scheme);
    EXPECT_FALSE(RlEntityIsDestroyed(m)) << "destroying the scheme drops only its links";
}

TEST_F(Schemes, OtherSourcesGiveACopyOrNothing)
{
    LtEntity copyOf = LiEntityCreateScheme("one", m, nullptr);
    ASSERT_NE(copyOf, nullptr);
    const std::vector<LtEntity> held = Children(copyOf);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(Shares(held[0], m)) << "a copy of a plain entity";
    LtEntity empty = LiEntityCreateScheme("none", nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(Children(empty).empty());
    LtEntity gone = LiEntityCreateDirectory("gone", nullptr);
    LiEntityDestroy(gone);
    const LtNat32 live = RlEntityLiveCount();
    EXPECT_EQ(LiEntityCreateScheme("late", gone, nullptr), nullptr) << "a destroyed source";
    EXPECT_EQ(RlEntityLiveCount(), live);
    EXPECT_EQ(RlSchemeFill(empty, gone, nullptr, 1), 0x20000022u);
    LiEntityDestroy(copyOf);
    LiEntityDestroy(empty);
}

TEST_F(Schemes, BothStoredFormsKeepASchemesChildren)
{
    // Classes with stored forms in both: directories, the material taken out.
    LiEntityDestroy(m);
    LiEntityDestroy(m2);
    ASSERT_EQ(LiEntitySetEntity(d, LiEntityCreateDirectory("M", nullptr), nullptr, 0x20000), 0u);
    for (LtNat32 version : {kArchive, kStream}) {
        SCOPED_TRACE(version);
        LtEntity scheme = LiEntityCreateScheme("Selection", d, nullptr);
        ASSERT_NE(scheme, nullptr);
        LtEntity back = Read(Write(scheme, version));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(LiEntityIsType(back, 21), 1);
        EXPECT_EQ(Names(back), Names(scheme));
        EXPECT_EQ(Names(back).size(), 2u);
        LiEntityDestroy(back);
        LiEntityDestroy(scheme);
    }
}

} // namespace
