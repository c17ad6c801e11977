// The resource folder: registered once, current inside every scope and
// restored after it, on each thread by itself.
#include "Utils/LcResourceScope.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

// Registration belongs to the whole process while the current folder belongs to a thread, and the
// first check needs a process in which nothing has registered a folder yet.
TEST(LcResourceScope, RegisteredOnceAndScopedPerThread)
{
    EXPECT_STREQ(LcResourceScope::Current(), "");
    EXPECT_EQ(LfSetResourceHandle("/opt/tarnwick/resources"), 0u);
    // The first registration wins: a second one answers 16 and leaves the stored path alone.
    EXPECT_EQ(LfSetResourceHandle("/elsewhere"), 16u);
    EXPECT_STREQ(LfGetResourceHandle(), "/opt/tarnwick/resources");
    {
        LcResourceScope outer;
        EXPECT_STREQ(LcResourceScope::Current(), "/opt/tarnwick/resources");
        std::string other = "unset";
        // The new thread has opened no scope, so it sees "" although outer is alive here.
        std::thread([&] { other = LcResourceScope::Current(); }).join();
        EXPECT_EQ(other, "");
        {
            LcResourceScope inner;
            EXPECT_STREQ(LcResourceScope::Current(), "/opt/tarnwick/resources");
        }
        EXPECT_STREQ(LcResourceScope::Current(), "/opt/tarnwick/resources");
    }
    EXPECT_STREQ(LcResourceScope::Current(), "");
}
