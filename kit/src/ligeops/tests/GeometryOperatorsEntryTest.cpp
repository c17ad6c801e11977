// The geometry operators module's entry: its identity, its controls with
// their clamping and warnings, its actions, its process name and its
// callback lookup.
#include "PrimitiveKitFixture.h"
#include "ligeops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// Starts the memory, geometry and geometry operators modules and tests the last of them by two
// routes. LiControlSet, LiControlGet and LiExecute go through the toolkit's general calls, while
// LiEntryGeometryOperators answers a numbered query by filling one LtData record. Some of those
// answers are function pointers, which the tests cast to their real type and call directly.
class GeometryOperatorsEntry : public PrimitiveKitTest
{
protected:
    GeometryOperatorsEntry() : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryGeometryOperators}) {}

    // The type tag says float but the number goes into the double member d, and the tests read it
    // back from d in the same way.
    static LtData Double(double d)
    {
        LtData v{};
        v.type = LtTypeFloat;
        v.value.d = d;
        return v;
    }
    // A failed read is reported with its code in hex but does not end the test, and the zeroed
    // record keeps the caller from comparing garbage.
    static LtData Get(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
        return v;
    }
};

TEST_F(GeometryOperatorsEntry, Identity)
{
    LtData a{};
    ASSERT_EQ(LiEntryGeometryOperators(6, &a), 0u);
    EXPECT_STREQ(a.value.str, "ligeops");
    ASSERT_EQ(LiEntryGeometryOperators(4, &a), 0u);
    // 22 is 0x16, the upper part of the 0x16xxxx control codes below and the number given to
    // LiProgressGetProcessString in the last test.
    EXPECT_EQ(a.type, LtTypeNat32);
    EXPECT_EQ(a.value.n32, 22u);
    ASSERT_EQ(LiEntryGeometryOperators(3, &a), 0u);
    EXPECT_EQ(a.type, LtTypeInt32);
    EXPECT_EQ(a.value.i32, 8);
    ASSERT_EQ(LiEntryGeometryOperators(13, &a), 0u);
    EXPECT_EQ(a.value.n32, 0x07048326u);
    ASSERT_EQ(LiEntryGeometryOperators(15, &a), 0u);
    EXPECT_EQ(a.value.n32, 0x4164DE66u);
    ASSERT_EQ(LiEntryGeometryOperators(11, &a), 0u);
    EXPECT_STREQ(a.value.str, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60");
    // An unknown query still returns 0, so a caller has to look at the type, here LtTypeNull, to
    // learn that there was no answer.
    ASSERT_EQ(LiEntryGeometryOperators(99, &a), 0u);
    EXPECT_EQ(a.type, LtTypeNull);
}

TEST_F(GeometryOperatorsEntry, ControlsClampAndWarn)
{
    struct Case
    {
        LtNat32 code;
        LtData set;
        double expected;
        size_t warnings;
    };
    // For 0x160005, -0.5 loses its sign and is then cut to 0.01, two warnings, while -0.001 only
    // loses its sign, one warning. 0x160011 behaves as an angle folded into 0 to pi without
    // warning: 4 gives 2 pi - 4, about 2.283. For 20 the expected 4 pi - 10, about 2.566, is the
    // fold of 10, not of 20, which would be about 1.150.
    const Case cases[] = {
        {0x160001, Nat(0), 1, 0},
        {0x160001, Nat(7), 7, 0},
        {0x160005, Double(-0.5), 0.01, 2},
        {0x160005, Double(-0.001), 0.001, 1},
        {0x160006, Double(0.5), 0.1, 1},
        {0x160007, Double(5), 5, 0},
        {0x160007, Double(12), 10, 1},
        {0x160011, Double(0), 0.0001, 0},
        {0x160011, Double(4), 2 * M_PI - 4, 0},
        {0x160011, Double(20), 4 * M_PI - 10, 0},
        {0x16000B, Nat(0), 0, 0},
        {0x16000C, Double(-3), -3, 0},
    };
    for (const Case &c : cases) {
        // The warnings are counted per row, so those of the row before must go first.
        Recorded().clear();
        EXPECT_EQ(LiControlSet(c.code, &c.set), 0u) << std::hex << c.code;
        const LtData got = Get(c.code);
        // Integer controls answer in n32 and float ones in d; bringing both to double lets one
        // tolerance check serve the whole table.
        const double value = got.type == LtTypeFloat ? got.value.d : double(got.value.n32);
        EXPECT_NEAR(value, c.expected, 1e-9) << std::hex << c.code;
        EXPECT_EQ(RecordedWith(546).size(), c.warnings) << std::hex << c.code;
    }
}

// Nothing is set here, so the values are those the controls hold once the fixture has started the
// modules.
TEST_F(GeometryOperatorsEntry, Defaults)
{
    EXPECT_EQ(Get(0x160001).value.n32, 20u);
    EXPECT_DOUBLE_EQ(Get(0x160005).value.d, 1e-05);
    EXPECT_NEAR(Get(0x160007).value.d, 0.5, 1e-12);
    EXPECT_EQ(Get(0x16000B).value.n32, 150u);
    EXPECT_EQ(Get(0x16000E).type, LtTypeBitfield);
    EXPECT_EQ(Get(0x16000E).value.n32, 13u);
    EXPECT_EQ(Get(0x160009).value.n32, 1u);
    EXPECT_NEAR(Get(0x160011).value.d, 0.1, 1e-12);
    EXPECT_EQ(Get(0x16000F).value.ptr, nullptr);
}

TEST_F(GeometryOperatorsEntry, RefusedControls)
{
    LtData v = Nat(5);
    EXPECT_EQ(LiControlSet(0x160004, &v), 2u);
    // The refinement control takes only a pointer record; the previous
    // handle stays.
    _LtMeshingRefinement *handle = LiMeshingRefinementCreate();
    ASSERT_NE(handle, nullptr);
    LtData ptr{};
    ptr.type = LtTypeGenericPtr;
    ptr.value.ptr = handle;
    ASSERT_EQ(LiControlSet(0x16000F, &ptr), 0u);
    LtData a{};
    // Query 1 hands out the module's own set function, so the statuses below come straight from
    // it, without LiControlSet in between.
    ASSERT_EQ(LiEntryGeometryOperators(1, &a), 0u);
    auto set = reinterpret_cast<LtControlSetFunc>(a.value.func);
    EXPECT_EQ(set(0x16000F, &v), 0x40000012u);
    EXPECT_EQ(set(0x160004, &v), 2u);
    // A code outside the 0x16xxxx range gets the same status 2 as the refused 0x160004.
    EXPECT_EQ(set(0x170001, &v), 2u);
    EXPECT_EQ(Get(0x16000F).value.ptr, handle);
    // The control holds a reference of its own: the caller's destroy
    // leaves the record to it, and setting none lets it go.
    EXPECT_EQ(handle->references, 2u);
    ASSERT_EQ(LiMeshingRefinementDestroy(handle), 0u);
    // Reading the record after the destroy is valid only because the control's reference keeps it
    // alive; once the control is set to null, handle must not be used again.
    EXPECT_EQ(handle->references, 1u);
    ptr.value.ptr = nullptr;
    EXPECT_EQ(LiControlSet(0x16000F, &ptr), 0u);
}

TEST_F(GeometryOperatorsEntry, StartResetsProgressInterval)
{
    LtData v = Nat(5);
    // A value other than 100 is set first, since otherwise the last check could not tell a reset
    // from a control that was never touched.
    ASSERT_EQ(LiControlSet(0x160010, &v), 0u);
    EXPECT_EQ(Get(0x160010).value.n32, 5u);
    LtData a{};
    ASSERT_EQ(LiEntryGeometryOperators(10, &a), 0u);
    ASSERT_EQ(a.type, LtTypeFunc);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(a.value.func)(), 0u);
    EXPECT_EQ(Get(0x160010).value.n32, 100u);
}

TEST_F(GeometryOperatorsEntry, ActionsProcessAndCallbacks)
{
    EXPECT_EQ(LiExecute(0x160004), 0x40000012u);
    // Emptying the current list leaves action 0x160001 nothing to work on, and it must then report
    // an error rather than succeed.
    ASSERT_EQ(LiPrimitiveListSet(nullptr), 0u);
    EXPECT_EQ(LiExecute(0x160001), 0x40000012u);
    LtData a{};
    ASSERT_EQ(LiEntryGeometryOperators(20, &a), 0u);
    ASSERT_EQ(a.type, LtTypeFunc);
    auto name = reinterpret_cast<LtProcessStringFunc>(a.value.func);
    // The process handle is a small number carried in a pointer, not an address; 1 has a name and
    // 2 gives null.
    EXPECT_STREQ(name(reinterpret_cast<void *>(uintptr_t(1))), "Interpenetration");
    EXPECT_EQ(name(reinterpret_cast<void *>(uintptr_t(2))), nullptr);
    EXPECT_STREQ(LiProgressGetProcessString(22, reinterpret_cast<void *>(uintptr_t(1))), "Interpenetration");

    ASSERT_EQ(LiEntryGeometryOperators(12, &a), 0u);
    auto callBacks = reinterpret_cast<LtCallBackFunc>(a.value.func);
    LtFunc f = nullptr;
    EXPECT_EQ(callBacks(1, 0x160425, &f), 0x20000012u);
    EXPECT_EQ(callBacks(0, 0x160425, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(LiPrimitiveTriangulate));
    EXPECT_EQ(callBacks(0, 0x16042A, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(LiSegmentCreate));
    // f still holds LiSegmentCreate from the lookup before, so the null check proves that a failed
    // lookup clears the output instead of leaving the old function in it.
    EXPECT_EQ(callBacks(0, 0x16042B, &f), 0x20000012u);
    EXPECT_EQ(f, nullptr);
}

} // namespace
