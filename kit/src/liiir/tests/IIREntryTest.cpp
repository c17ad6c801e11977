// The module's entry in a running kit: its answers, its controls and
// callback slots through the kit, its passes' codes and the multithread
// control they put back.
#include "KitTestFixture.h"
#include "liiir.h"
#include "limultit.h"
#include "livm.h"
#include "ss_vmstb.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Starts a kit for each test with the entries the tests lean on: the multithread entry for the
// thread control and the virtual machine entry for the name lookup.
class IIREntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside StartKitWith would only leave that function; the wrapper ends the
        // set-up as well.
        ASSERT_NO_FATAL_FAILURE(
            StartKitWith({LiEntryMemory, LiEntryMultiThread, LiEntryVirtualMachine, LiEntryIIR}));
    }
    void TearDown() override { EndKit(); }
    static LtData Query(LtNat32 q)
    {
        // Zeroed first, so a query that writes nothing reads back as type 0. The check is an
        // EXPECT because a fatal assertion cannot be used in a function that returns a value.
        LtData d{};
        EXPECT_EQ(LiEntryIIR(q, &d), 0u);
        return d;
    }
    static LtInt32 Threads()
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(0x520001, &v), 0u);
        return v.value.i32;
    }
};

TEST_F(IIREntryTest, EntryAnswersItsQueries)
{
    EXPECT_EQ(Query(3).value.i32, 8);
    EXPECT_EQ(Query(4).value.n32, 114u);
    // The type is asserted before the string is read, since another type would make the pointer
    // meaningless.
    ASSERT_EQ(Query(6).type, LtNat32{LtTypeString});
    EXPECT_STREQ(Query(6).value.str, "liiir");
    EXPECT_EQ(Query(13).value.n32, 0x7048326u);
    EXPECT_EQ(Query(15).value.n32, 0x4164E161u);
    EXPECT_EQ(Query(16).type, LtNat32{LtTypeBoolean});
    EXPECT_EQ(Query(16).value.n32, 0u);
    for (LtNat32 none : {0u, 7u, 17u, 18u, 19u, 21u})
        EXPECT_EQ(Query(none).type, 0u) << none;
    // The name function takes a small pass number in the form of a pointer; 3 is past the last
    // pass and gives null.
    auto names = reinterpret_cast<const char *(*)(void *)>(Query(20).value.func);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names(reinterpret_cast<void *>(1)), "IIR - regeneration");
    EXPECT_STREQ(names(reinterpret_cast<void *>(2)), "IIR - cache rendering");
    EXPECT_EQ(names(reinterpret_cast<void *>(3)), nullptr);
}

TEST_F(IIREntryTest, ControlsAndCallBackSlotsGoThroughTheKit)
{
    const LtData seven = Nat(7);
    ASSERT_EQ(LiControlSet(0x720004, &seven), 0u);
    LtData v{};
    ASSERT_EQ(LiControlGet(0x720004, &v), 0u);
    EXPECT_EQ(v.value.n32, 7u);
    EXPECT_EQ(LiControlGet(0x720010, &v), 0x20000012u);
    EXPECT_EQ(LiCallBackGet(0x720002), reinterpret_cast<LtFunc>(LiIIRObjectCreate));
    EXPECT_EQ(LiCallBackGet(0x72000E), reinterpret_cast<LtFunc>(RlIIRDefaultCacheFull));
    // Started once: the interpreter knows the names.
    auto lookUp = reinterpret_cast<RlVmStub (*)(const char *)>(LiCallBackGet(0x9A0016));
    ASSERT_NE(lookUp, nullptr);
    // The module's table lists this name without a function, yet the lookup must still find a stub
    // for it.
    EXPECT_NE(lookUp("LiIIRObjectQuery"), nullptr);
}

TEST_F(IIREntryTest, PassesRunOnOneThreadAndPutTheControlBack)
{
    LtData four{};
    four.type = LtTypeInt32;
    // The value 4 makes a pass that left the control at 1 show up in the check after each
    // execution, including those that fail.
    four.value.i32 = 4;
    ASSERT_EQ(LiControlSet(0x520001, &four), 0u);
    struct Case
    {
        LtNat32 code;
        bool object;
        LtStatus status;
    };
    // Without a current object the passes answer 18; with one, this kit
    // has no view for a regeneration to render, and a new object has no
    // cache to render.
    const Case cases[] = {{0x720000, true, 18},  {0x720001, false, 18}, {0x720001, true, 18},
                          {0x720004, false, 18}, {0x720004, true, 18},  {0x720005, true, 18},
                          {0x720006, true, 18},  {0x720007, true, 18}};
    for (const Case &c : cases) {
        LtIIRObject o = c.object ? LiIIRObjectCreate() : nullptr;
        ASSERT_EQ(LiIIRObjectSet(o), 0u);
        EXPECT_EQ(LiExecute(c.code), c.status) << std::hex << c.code;
        EXPECT_EQ(Threads(), 4) << std::hex << c.code;
        // The object is taken out of the current slot before it is destroyed, so the next case
        // starts without it.
        LiIIRObjectSet(nullptr);
        LiIIRObjectDestroy(o);
    }
    LtIIRObject a = LiIIRObjectCreate(), b = LiIIRObjectCreate();
    ASSERT_EQ(LiIIRObjectSet(a), 0u);
    // Regenerating b while a is current must fail for want of a cache and still leave a as the
    // current object.
    EXPECT_EQ(LiIIRObjectRegenerate(b), 18u) << "b has no cache yet";
    EXPECT_EQ(LiIIRObjectGet(), a);
    LiIIRObjectDestroy(a);
    LiIIRObjectDestroy(b);
}

} // namespace
