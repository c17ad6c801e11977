// The module's controls and callback slots.
#include "RlIIRModuleControls.h"
#include "liiir.h"

#include <gtest/gtest.h>

namespace
{

// Checks the module's controls, read and set by code, and its callback slots, which RlIIRCallBacks
// reads with a first argument of 0 and sets with 1. Both are shared by the whole module, so a test
// that changes one puts it back before it ends.
TEST(IIRModuleControlsTest, DefaultsAnswerTheirTypes)
{
    struct Case
    {
        LtNat32 code, type, value;
    };
    const Case cases[] = {
        {0x720001, LtTypeNat32, 1},    {0x720002, LtTypeNat32, 5}, {0x720003, LtTypeNat32, 1},
        {0x720004, LtTypeNat32, 20},   {0x720005, LtTypeEnum, 1},  {0x720006, LtTypeEnum, 0},
        {0x720064, LtTypeBitfield, 0},
    };
    for (const Case &c : cases) {
        LtData v{};
        ASSERT_EQ(RlIIRControlGet(c.code, &v), 0u) << std::hex << c.code;
        EXPECT_EQ(v.type, c.type) << std::hex << c.code;
        EXPECT_EQ(v.value.n32, c.value) << std::hex << c.code;
    }
    LtData v{};
    // Checked outside the table because a float control answers in value.d, while the cases above
    // compare value.n32. The pointer control follows for the same reason.
    ASSERT_EQ(RlIIRControlGet(0x720008, &v), 0u);
    EXPECT_EQ(v.type, LtNat32{LtTypeFloat});
    EXPECT_DOUBLE_EQ(v.value.d, 0.05);
    ASSERT_EQ(RlIIRControlGet(0x720007, &v), 0u);
    EXPECT_EQ(v.type, LtNat32{LtTypeGenericPtr});
    EXPECT_EQ(v.value.ptr, nullptr);
    // The codes just above and just below the controls are refused with 0x20000012, for reading
    // and for setting.
    EXPECT_EQ(RlIIRControlGet(0x720009, &v), 0x20000012u);
    EXPECT_EQ(RlIIRControlSet(0x720000, &v), 0x20000012u);
}

TEST(IIRModuleControlsTest, SetTakesTheValueWhateverItsType)
{
    RlIIRModuleControls saved = *RlIIRModuleControlsGet();
    LtData v{};
    // An Int32 goes into an enum control and reads back as an enum of 3: the setter ignores the
    // incoming type and the control keeps its own. Even LtTypeNull carries a pointer in below.
    v.type = LtTypeInt32;
    v.value.n32 = 3;
    ASSERT_EQ(RlIIRControlSet(0x720005, &v), 0u);
    LtData got{};
    ASSERT_EQ(RlIIRControlGet(0x720005, &got), 0u);
    EXPECT_EQ(got.type, LtNat32{LtTypeEnum});
    EXPECT_EQ(got.value.n32, 3u);
    int material = 0;
    v.type = LtTypeNull;
    v.value.ptr = &material;
    ASSERT_EQ(RlIIRControlSet(0x720007, &v), 0u);
    EXPECT_EQ(RlIIRModuleControlsGet()->editedMaterial, &material);
    *RlIIRModuleControlsGet() = saved;
}

TEST(IIRModuleControlsTest, CallBackSlotsHandOutTheObjectFunctionsAndOnlyCacheFullIsSettable)
{
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    };
    const Case cases[] = {
        {0x720002, reinterpret_cast<LtFunc>(LiIIRObjectCreate)},
        {0x720006, reinterpret_cast<LtFunc>(LiPrimitiveSetIIRObject)},
        {0x720007, reinterpret_cast<LtFunc>(LiIIRObjectSet)},
        {0x72000A, reinterpret_cast<LtFunc>(LiIIRObjectQuery)},
        {0x72000D, reinterpret_cast<LtFunc>(LiIIRObjectLoad)},
        {0x72000E, reinterpret_cast<LtFunc>(RlIIRDefaultCacheFull)},
    };
    for (const Case &c : cases) {
        LtFunc f = nullptr;
        ASSERT_EQ(RlIIRCallBacks(0, c.code, &f), 0u) << std::hex << c.code;
        EXPECT_EQ(f, c.function) << std::hex << c.code;
    }
    LtFunc f = reinterpret_cast<LtFunc>(LiIIRObjectCreate);
    // Setting a slot other than the cache-full one is refused even with the very function it
    // already holds.
    EXPECT_EQ(RlIIRCallBacks(1, 0x720002, &f), 18u);
    EXPECT_EQ(RlIIRCallBacks(0, 0x72000F, &f), 18u);
    EXPECT_EQ(RlIIRCallBacks(0, 0x720002, nullptr), 18u);
    // The settable slot still refuses a null function.
    f = nullptr;
    EXPECT_EQ(RlIIRCallBacks(1, 0x72000E, &f), 18u);
    auto keep = [](LtIIRObject, LtNat32 *, LtNat32 *decision, const LtData *) -> LtStatus {
        *decision = 3;
        return 0;
    };
    // A lambda object cannot be reinterpret_cast, so it is first converted to the plain function
    // pointer type, which works only because it captures nothing.
    f = reinterpret_cast<LtFunc>(static_cast<LtIIRCacheFullFunc>(keep));
    ASSERT_EQ(RlIIRCallBacks(1, 0x72000E, &f), 0u);
    EXPECT_EQ(reinterpret_cast<LtFunc>(RlIIRCacheFullGet()), f);
    ASSERT_EQ(RlIIRCacheFullSet(RlIIRDefaultCacheFull), 0u);
}

} // namespace
