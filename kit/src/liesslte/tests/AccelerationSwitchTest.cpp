// The acceleration switch over the kit's core: its answers, the switch that
// this platform never turns on, the read-only control, and the actions
// that run its sequences again with a fresh table of random numbers.
#include "KitTestFixture.h"
#include "liesslte.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

class AccelerationSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryEsSlte})); }
    void TearDown() override { EndKit(); }
};

TEST_F(AccelerationSwitchTest, AnswersTheModuleQueries)
{
    struct Case
    {
        LtNat32 query, type, value;
    };
    const Case cases[] = {{3, LtTypeInt32, 8},           {4, LtTypeNat32, 124},
                          {13, LtTypeNat32, 0x07048326}, {15, LtTypeNat32, 0x41669AE8},
                          {16, LtTypeBoolean, 0},        {12, LtTypeNull, 0}};
    for (const Case &c : cases) {
        LtData d{};
        ASSERT_EQ(LiEntryEsSlte(c.query, &d), 0u);
        EXPECT_EQ(d.type, c.type) << c.query;
        if (c.type != LtTypeNull) {
            EXPECT_EQ(d.value.n32, c.value) << c.query;
        }
    }
    LtData d{};
    ASSERT_EQ(LiEntryEsSlte(6, &d), 0u);
    EXPECT_STREQ(d.value.str, "liesslte");
    ASSERT_EQ(LiEntryEsSlte(14, &d), 0u);
    EXPECT_STREQ(d.value.str, "dud_");
}

TEST_F(AccelerationSwitchTest, TheSwitchStaysOff)
{
    LtData v{};
    ASSERT_EQ(LiControlGet(LI_CONTROL_ES_SLTE_ENABLED, &v), 0u);
    EXPECT_EQ(v.type, LtTypeBoolean);
    EXPECT_EQ(v.value.n32, 0u);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    EXPECT_EQ(LiControlSet(LI_CONTROL_ES_SLTE_ENABLED, &on), 0x20000102u);
    ASSERT_EQ(LiControlGet(LI_CONTROL_ES_SLTE_ENABLED, &v), 0u);
    EXPECT_EQ(v.value.n32, 0u);
    EXPECT_NE(LiControlSet(LI_CONTROL_ES_SLTE_READ_ONLY, &on), 0u);
    ASSERT_EQ(LiControlGet(LI_CONTROL_ES_SLTE_READ_ONLY, &v), 0u);
    EXPECT_EQ(v.value.n32, 0u);
    // The entry's own routines, without the kit's control dispatch.
    LtData set{};
    ASSERT_EQ(LiEntryEsSlte(1, &set), 0u);
    EXPECT_EQ(reinterpret_cast<LtControlSetFunc>(set.value.func)(LI_CONTROL_ES_SLTE_READ_ONLY, &on),
              0x20000012u);
    EXPECT_EQ(reinterpret_cast<LtControlSetFunc>(set.value.func)(LI_CONTROL_ES_SLTE_ENABLED, &on),
              0x20000102u);
    LtData get{};
    ASSERT_EQ(LiEntryEsSlte(2, &get), 0u);
    EXPECT_EQ(reinterpret_cast<LtControlGetFunc>(get.value.func)(0x7C0003, &v), 0x20000012u);
}

TEST_F(AccelerationSwitchTest, ActionsRunTheSequencesAgain)
{
    LtData d{};
    ASSERT_EQ(LiEntryEsSlte(8, &d), 0u);
    auto execute = reinterpret_cast<LtExecuteFunc>(d.value.func);
    EXPECT_EQ(execute(0x7C0003), 0x100u);
    // The table takes successive draws of the kit's simple generator: with
    // a table of two tables' size, drawing all of it comes back to where
    // it began.
    ASSERT_EQ(LiSimpleRandomFloatInitialise(2 * kRlEsSlteTableSize), 0u);
    std::vector<double> draws;
    for (LtNat32 i = 0; i < 2 * kRlEsSlteTableSize; ++i)
        draws.push_back(LiSimpleRandomFloat());
    EXPECT_EQ(execute(LI_ACTION_ES_SLTE_TERMINATE), 0u);
    EXPECT_EQ(RlEsSlteStateGet(), nullptr);
    EXPECT_EQ(execute(LI_ACTION_ES_SLTE_INITIALISE), 0u);
    const RlEsSlteState *s = RlEsSlteStateGet();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->available, 0);
    EXPECT_EQ(s->enabled, 0);
    EXPECT_EQ(std::vector<double>(s->table, s->table + kRlEsSlteTableSize),
              std::vector<double>(draws.begin(), draws.begin() + kRlEsSlteTableSize));
    // Initialising again over a live state replaces it with a fresh table.
    EXPECT_EQ(execute(LI_ACTION_ES_SLTE_INITIALISE), 0u);
    s = RlEsSlteStateGet();
    EXPECT_EQ(std::vector<double>(s->table, s->table + kRlEsSlteTableSize),
              std::vector<double>(draws.begin() + kRlEsSlteTableSize, draws.end()));
}

} // namespace
