// Controls a pass changes come back on every way out.
#include "KitTestFixture.h"
#include "RlIIRSavedControls.h"
#include "limultit.h"

#include <gtest/gtest.h>

namespace
{

class IIRSavedControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryMultiThread})); }
    void TearDown() override { EndKit(); }
    static LtInt32 Threads()
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(kRlIIRThreadsControl, &v), 0u);
        EXPECT_EQ(v.type, LtNat32{LtTypeInt32});
        return v.value.i32;
    }
    static LtData Int(LtInt32 v)
    {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = v;
        return d;
    }
    static LtData NatValue(LtNat32 v) { return Nat(v); }
    static void SetThreads(LtInt32 n)
    {
        const LtData v = Int(n);
        ASSERT_EQ(LiControlSet(kRlIIRThreadsControl, &v), 0u);
    }
};

TEST_F(IIRSavedControlsTest, EveryWayOutPutsTheValuesBack)
{
    SetThreads(4);
    const LtData height = NatValue(7);
    ASSERT_EQ(LiControlSet(0x520003, &height), 0u);
    // A pass that leaves early (its scope ends) and one that finishes
    // (explicit restore) both put the values back.
    for (bool early : {true, false}) {
        {
            RlIIRSavedControls saved;
            ASSERT_EQ(saved.Change(kRlIIRThreadsControl, Int(kRlIIROneThread)), 0u);
            ASSERT_EQ(saved.Change(0x520003, NatValue(64)), 0u);
            // A second change keeps the first value.
            ASSERT_EQ(saved.Change(kRlIIRThreadsControl, Int(9)), 0u);
            EXPECT_EQ(Threads(), 9);
            if (!early) {
                EXPECT_EQ(saved.Restore(), 0u);
                EXPECT_EQ(Threads(), 4);
                SetThreads(2);
            }
        }
        // A restored record writes nothing more when it goes.
        EXPECT_EQ(Threads(), early ? 4 : 2);
        SetThreads(4);
        LtData v{};
        ASSERT_EQ(LiControlGet(0x520003, &v), 0u);
        EXPECT_EQ(v.value.n32, 7u);
    }
}

TEST_F(IIRSavedControlsTest, AControlThatCannotBeReadIsLeftAlone)
{
    RlIIRSavedControls saved{0x720001, kRlIIRThreadsControl};
    EXPECT_FALSE(saved.Holds(0x720001));
    EXPECT_TRUE(saved.Holds(kRlIIRThreadsControl));
    EXPECT_NE(saved.Change(0x720001, NatValue(3)), 0u);
    EXPECT_FALSE(saved.Holds(0x720001));
    EXPECT_EQ(saved.Restore(), 0u);
}

} // namespace
