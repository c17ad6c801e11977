// The explicit-conversion component starts and stops the name classes with it.
#include <gtest/gtest.h>

#include "name/LcOaName.h"
#include "object/LcOaExplicit.h"

TEST(LcOaExplicitComponent, StartsAndStopsTheNamesWithItsCount)
{
    // Other code in the process may already have started either component, so the checks are
    // relative to these counts.
    const int names_before = LcOaName::IsInitialised();
    const int before = LcOaExplicit::IsInitialised();

    EXPECT_EQ(LcOaExplicit::Initialise(), before + 1);
    EXPECT_GT(LcOaName::IsInitialised(), 0);
    EXPECT_EQ(LcOaExplicit::Initialise(), before + 2);

    EXPECT_EQ(LcOaExplicit::Terminate(), before + 1);
    // Only the Terminate that matches the first Initialise gives the names back.
    EXPECT_EQ(LcOaExplicit::Terminate(), before);
    EXPECT_EQ(LcOaName::IsInitialised(), names_before);
    EXPECT_EQ(LcOaExplicit::IsInitialised(), before);
}
