// The entity class registry: class numbers as the tables grow and slots are
// reused, built-in numbers, callbacks by slot, attributes and their flag
// rule, icons and listing by flags.
#include "TestImage.h"
#include "SessionManagerFixture.h"
#include "sn_class.h"
#include "sn_strng.h"

#include <vector>

namespace
{

using EntityClasses = SessionManagerTest;

TEST_F(EntityClasses, RegisteredNumbersGrowBySixteenAndReuseSlots)
{
    std::vector<_LtEntityClass *> made;
    for (int i = 0; i < 17; ++i) {
        made.push_back(LiEntityClassCreate("mine"));
        ASSERT_NE(made.back(), nullptr);
    }
    EXPECT_EQ(LiEntityClassGetType(made[0]), 512u);
    EXPECT_EQ(LiEntityClassGetType(made[15]), 527u);
    EXPECT_EQ(RlEntityClassRegisteredSlots(), 32u) << "grown once more for the seventeenth";
    EXPECT_EQ(LiEntityClassGetType(made[16]), 528u);
    ASSERT_EQ(LiEntityClassDestroy(made[1]), 0u);
    EXPECT_EQ(RlEntityClassFind(513), nullptr);
    _LtEntityClass *again = LiEntityClassCreate("again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(LiEntityClassGetType(again), 513u);
    EXPECT_EQ(RlEntityClassFind(513), again);
    EXPECT_EQ(RlEntityClassFind(544), nullptr);
    EXPECT_EQ(RlEntityClassFind(100), nullptr);
    EXPECT_EQ(LiEntityClassCreate(""), nullptr);
    EXPECT_EQ(LiEntityClassCreate(nullptr), nullptr);
}

TEST_F(EntityClasses, BuiltInClassesKeepTheirNumbersAndComeFirstByName)
{
    _LtEntityClass *material = RlEntityClassCreate("material", 3);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(LiEntityClassGetType(material), 3u);
    _LtEntityClass *shadow = LiEntityClassCreate("material");
    EXPECT_EQ(RlEntityClassFindByName("material"), material);
    EXPECT_STREQ(RlEntityClassGetName(3), "material");
    // The session manager registers its own built-in classes.
    EXPECT_STREQ(RlEntityClassGetName(4), "shader");
    EXPECT_EQ(RlEntityClassGetName(0), nullptr);
    EXPECT_EQ(RlEntityClassCreate("too far", 25), nullptr);
    LiEntityClassDestroy(shadow);
}

LtStatus FreeNothing(void *, void *, LtNat32)
{
    return 0;
}

TEST_F(EntityClasses, CallbacksBySlotAndAttributes)
{
    _LtEntityClass *c = LiEntityClassCreate("tool");
    ASSERT_NE(c, nullptr);
    for (LtNat32 slot = 0; slot < 15; ++slot) {
        EXPECT_EQ(LiEntityClassSetCallBack(c, slot, reinterpret_cast<LtFunc>(FreeNothing)), 0u) << slot;
        EXPECT_EQ(RlEntityClassCallback(c, slot), reinterpret_cast<LtFunc>(FreeNothing)) << slot;
        LiEntityClassSetCallBack(c, slot, nullptr);
    }
    EXPECT_EQ(LiEntityClassSetCallBack(c, 15, nullptr), 0x20000012u);
    // The link-target callback sits fourth in the record.
    ASSERT_EQ(LiEntityClassSetCallBack(c, 6, reinterpret_cast<LtFunc>(FreeNothing)), 0u);
    EXPECT_EQ(c->callbacks[3], reinterpret_cast<LtFunc>(FreeNothing));

    const struct
    {
        LtNat32 value, flags;
    } flags[] = {{0x8, 0x8}, {0x40000002, 0xA}, {0x80000008, 0x2}, {2, 2}, {0x5, 0x5}};
    for (const auto &f : flags) {
        LtData v = Nat(f.value, LtTypeBitfield), out{};
        ASSERT_EQ(LiEntityClassSetAttribute(c, 3, &v), 0u);
        ASSERT_EQ(LiEntityClassGetAttribute(c, 3, &out), 0u);
        EXPECT_EQ(out.type, unsigned(LtTypeBitfield));
        EXPECT_EQ(out.value.n32, f.flags) << std::hex << f.value;
    }
    LtData stamp = Nat(9), out{};
    ASSERT_EQ(LiEntityClassSetAttribute(c, 4, &stamp), 0u);
    for (LtNat32 attribute : {4u, 6u}) {
        ASSERT_EQ(LiEntityClassGetAttribute(c, attribute, &out), 0u);
        EXPECT_EQ(out.value.n32, 9u) << attribute;
    }
    ASSERT_EQ(LiEntityClassGetAttribute(c, 5, &out), 0u);
    EXPECT_EQ(out.value.n32, 3u);
    ASSERT_EQ(LiEntityClassGetAttribute(c, 2, &out), 0u);
    EXPECT_EQ(out.value.ptr, reinterpret_cast<void *>(1));
    EXPECT_EQ(LiEntityClassGetAttribute(c, 32, &out), 0x20000012u);
    EXPECT_EQ(LiEntityClassSetAttribute(c, 5, &stamp), 0x20000012u);
    EXPECT_EQ(LiEntityClassSetAttribute(c, 0, &stamp), 0x20000012u);
    ASSERT_EQ(LiEntityClassGetAttribute(c, 0, &out), 0u);
    EXPECT_STREQ(out.value.str, "tool");
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingWide), 0u);
    ASSERT_EQ(LiEntityClassGetAttribute(c, 0, &out), 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(out.value.str)), u"tool");
}

TEST_F(EntityClasses, IconsAreDuplicatedAndListingFollowsFlags)
{
    _LtEntityClass *primitive = RlEntityClassCreate("primitive", 10);
    _LtEntityClass *rpc = RlEntityClassCreate("rpc-object", 22);
    RlEntityClassCreate("light", 7);
    _LtEntityClass *mine = LiEntityClassCreate("mine");
    LtData eight = Nat(0x8, LtTypeBitfield);
    for (_LtEntityClass *c : {mine, rpc, primitive})
        ASSERT_EQ(LiEntityClassSetAttribute(c, 3, &eight), 0u);
    LtNat32 *numbers = nullptr;
    ASSERT_EQ(RlEntityClassListByFlags(0x8, &numbers), 3u);
    EXPECT_EQ(std::vector<LtNat32>(numbers, numbers + 3), (std::vector<LtNat32>{10, 22, 512}));

    LtImage image = TestImageCreate(4, 2, 24);
    LtData icon{};
    icon.type = LtTypeGenericPtr;
    icon.value.ptr = image;
    ASSERT_EQ(LiEntityClassSetAttribute(mine, 1, &icon), 0u);
    LtData out{};
    ASSERT_EQ(LiEntityClassGetAttribute(mine, 1, &out), 0u);
    ASSERT_NE(out.value.ptr, nullptr);
    EXPECT_NE(out.value.ptr, image) << "the class keeps a duplicate";
    EXPECT_EQ(static_cast<LtImage>(out.value.ptr)->width, 4u);
    LiImageDestroy(image);
    EXPECT_EQ(RlEntityClassSetIconByName("light", TestImageCreate(1, 1, 8)), 0u);
    EXPECT_EQ(RlEntityClassSetIconByName("nothing", nullptr), 0x20000012u);
    icon.value.ptr = nullptr;
    ASSERT_EQ(LiEntityClassSetAttribute(mine, 1, &icon), 0u);
    ASSERT_EQ(LiEntityClassGetAttribute(mine, 1, &out), 0u);
    EXPECT_EQ(out.value.ptr, nullptr);
}

} // namespace
