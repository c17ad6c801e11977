// Start and end of the framework, its metrics and its reports.
#include "FwTestSupport.h"

#include "lisesman.h"

TEST(LcApplicationStart, NoApplicationBeforeAndAfter)
{
    EXPECT_EQ(LfApp(), nullptr);
    EXPECT_EQ(LfIdle(), 0x40000082u);
    ASSERT_EQ(LfInitialise(6), 0u);
    ASSERT_NE(LfApp(), nullptr);
    EXPECT_TRUE(LfApp()->IsInitialised());
    EXPECT_EQ(LfTerminate(), 0u);
    EXPECT_EQ(LfApp(), nullptr);
    EXPECT_EQ(LfIdle(), 0x40000082u);
    EXPECT_EQ(LfTerminate(), 0x40000002u);
}

TEST_F(FwTest, SecondStartFailsWithOneNoticeAndTheFirstStays)
{
    LcApplication *first = LfApp();
    EXPECT_EQ(LfInitialise(6), 0x40000002u);
    EXPECT_EQ(LfApp(), first);
    EXPECT_EQ(m_callBack.Count(8025), 1);
    EXPECT_EQ(m_callBack.notices.back().group, 3u);
}
