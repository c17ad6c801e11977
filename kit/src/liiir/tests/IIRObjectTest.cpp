// IIR objects: control defaults and types, the memory enquiry, the current
// object, the disk-cache path and the calls that are not supported.
#include "KitTestFixture.h"
#include "ii_object.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Drives the IIR object calls through their C interface and checks the statuses, the values read
// back and the byte count that enquiry 0 gives. Each test creates its own objects and destroys
// them at its end, but the current object is state shared through the kit and can outlive a test
// body. Memory is the common probe: the tests of a new record and of the disk-cache path both
// measure against a base of 120 bytes. Refused arguments answer 18, unsupported calls 0x20000102.
class IIRObjectTest : public KitTest
{
protected:
    void TearDown() override
    {
        // Runs before the base class ends the kit, so a test that stopped at a failed assertion
        // does not leave its object current.
        LiIIRObjectSet(nullptr);
        KitTest::TearDown();
    }
    // Checks the type before n32 is taken from the answer. A function that returns a value cannot
    // use ASSERT, so a failed enquiry is recorded and the test carries on.
    static LtNat32 Memory(LtIIRObject o)
    {
        LtData v{};
        EXPECT_EQ(LiIIRObjectQuery(o, 0, &v), 0u);
        EXPECT_EQ(v.type, LtNat32{LtTypeNat32});
        return v.value.n32;
    }
};

TEST_F(IIRObjectTest, NewObjectHasTheControlDefaultsAndCountsItsRecord)
{
    LtIIRObject o = LiIIRObjectCreate();
    ASSERT_NE(o, nullptr);
    struct Case
    {
        LtNat32 control, type, value;
    };
    // Control 4 starts as a bit field of 0xFFFF and control 2 as the number 5. Enums, booleans and
    // bit fields are all compared through n32.
    const Case cases[] = {{0, LtTypeEnum, 2},    {1, LtTypeBoolean, 0},       {2, LtTypeNat32, 5},
                          {3, LtTypeBoolean, 1}, {4, LtTypeBitfield, 0xFFFF}, {5, LtTypeNat32, 0}};
    for (const Case &c : cases) {
        LtData v{};
        ASSERT_EQ(LiIIRObjectGetControl(o, c.control, &v), 0u) << c.control;
        EXPECT_EQ(v.type, c.type) << c.control;
        EXPECT_EQ(v.value.n32, c.value) << c.control;
    }
    EXPECT_EQ(Memory(o), 120u);
    EXPECT_EQ(LiIIRObjectDestroy(o), 0u);
}

TEST_F(IIRObjectTest, SetControlTakesOnlyTheControlsOwnType)
{
    LtIIRObject o = LiIIRObjectCreate();
    ASSERT_NE(o, nullptr);
    struct Case
    {
        LtNat32 control, type, value;
        LtStatus status;
        LtNat32 after;
    };
    // The rows run in order on one object, so a refused row expects what the rows before it left.
    // Control 2 refuses 9 as an Int32 and still reads 5, then takes 9 as a Nat32 and reads 9.
    const Case cases[] = {
        {2, LtTypeInt32, 9, 18, 5},      {2, LtTypeNat32, 9, 0, 9},   {1, LtTypeNat32, 1, 18, 0},
        {1, LtTypeBoolean, 1, 0, 1},     {0, LtTypeEnum, 7, 0, 7},    {4, LtTypeNat32, 3, 18, 0xFFFF},
        {5, LtTypeNat32, 4096, 0, 4096}, {3, LtTypeBoolean, 0, 0, 0},
    };
    for (const Case &c : cases) {
        LtData v = Nat(c.value, c.type);
        EXPECT_EQ(LiIIRObjectSetControl(o, c.control, &v), c.status) << c.control << " type " << c.type;
        LtData got{};
        ASSERT_EQ(LiIIRObjectGetControl(o, c.control, &got), 0u);
        EXPECT_EQ(got.value.n32, c.after) << c.control << " type " << c.type;
    }
    // Control 6 lies just past the last control, 5. A Nat32 is the type control 2 takes, so
    // setting it on a null object is not refused for its type.
    LtData v = Nat(1);
    EXPECT_EQ(LiIIRObjectSetControl(o, 6, &v), 18u);
    EXPECT_EQ(LiIIRObjectGetControl(o, 6, &v), 18u);
    EXPECT_EQ(LiIIRObjectSetControl(o, 2, nullptr), 18u);
    EXPECT_EQ(LiIIRObjectGetControl(o, 2, nullptr), 18u);
    EXPECT_EQ(LiIIRObjectSetControl(nullptr, 2, &v), 18u);
    EXPECT_EQ(LiIIRObjectGetControl(nullptr, 2, &v), 18u);
    LiIIRObjectDestroy(o);
}

TEST_F(IIRObjectTest, QueryRefusesNullsAndModelStateEnquiriesWithoutAReferenceState)
{
    LtIIRObject o = LiIIRObjectCreate();
    ASSERT_NE(o, nullptr);
    LtData v{};
    EXPECT_EQ(LiIIRObjectQuery(nullptr, 0, &v), 18u);
    EXPECT_EQ(LiIIRObjectQuery(o, 0, nullptr), 18u);
    // A new object has no reference state to compare the model with, so this enquiry is refused
    // although both pointers are good.
    EXPECT_EQ(LiIIRObjectQuery(o, 3, &v), 18u);
    LiIIRObjectDestroy(o);
}

TEST_F(IIRObjectTest, DiskCachePathIsCountedAndReplaced)
{
    LtIIRObject o = LiIIRObjectCreate();
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(LiIIRObjectDiskCache(o, "/tmp/view.iir"), 0u);
    // The path counts its characters and a terminating byte: 120 + 13 + 1 = 134.
    EXPECT_EQ(Memory(o), 120u + std::strlen("/tmp/view.iir") + 1);
    ASSERT_EQ(LiIIRObjectDiskCache(o, "ab"), 0u);
    // The second path takes the place of the first in the count, 120 + 2 + 1, instead of adding 3
    // to 134.
    EXPECT_EQ(Memory(o), 123u);
    EXPECT_EQ(o->diskCachePath, "ab");
    EXPECT_EQ(LiIIRObjectDiskCache(nullptr, "ab"), 18u);
    // Nothing is written or read from it.
    EXPECT_EQ(LiIIRObjectSave(o, "/tmp/view.iir"), 0x20000102u);
    EXPECT_EQ(LiIIRObjectLoad(o), 0u);
    EXPECT_EQ(LiPrimitiveSetIIRObject(nullptr, o), 0x20000102u);
    LiIIRObjectDestroy(o);
}

TEST_F(IIRObjectTest, CurrentObjectIsSetGotAndRestoredAfterRegenerate)
{
    LtIIRObject a = LiIIRObjectCreate(), b = LiIIRObjectCreate();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(LiIIRObjectGet(), nullptr);
    ASSERT_EQ(LiIIRObjectSet(a), 0u);
    EXPECT_EQ(LiIIRObjectGet(), a);
    // No renderer module answers the cache-rendering pass in this kit, so
    // the pass fails; the current object is put back all the same.
    const LtStatus status = LiIIRObjectRegenerate(b);
    EXPECT_NE(status, 0u);
    // The pass was asked for b, so finding a here shows that the failure did not leave b current.
    EXPECT_EQ(LiIIRObjectGet(), a);
    // Destroying the current object leaves no dangling current object.
    LiIIRObjectDestroy(a);
    EXPECT_EQ(LiIIRObjectGet(), nullptr);
    LiIIRObjectDestroy(b);
    // A null object is accepted here with status 0, while the control, enquiry and disk-cache
    // calls answer 18 for one.
    EXPECT_EQ(LiIIRObjectDestroy(nullptr), 0u);
}

} // namespace
