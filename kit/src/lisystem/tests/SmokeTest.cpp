/*
 * Checks that under the KitTest fixture module 17 counts as initialised.
 */
#include "KitTestFixture.h"

TEST_F(KitTest, StartsAndStops)
{
    EXPECT_EQ(LiModuleIsInitialised(17, 0), 0u);
}
