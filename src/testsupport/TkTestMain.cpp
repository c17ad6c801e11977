// Entry point of the library test executables.
//
// An unhandled error post ends the process, so the first thing this program
// does is to start LcUError and register a global handler that accepts every
// post; tests that check a post register their own handler on top, and tests
// that need the fatal path remove it inside their own child process
// (EXPECT_EXIT), which is re-executed from here. A library's own components
// start and stop through TkTestSetup.

#include <gtest/gtest.h>

#include "TkTestSetup.h"
#include "error/LcUError.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    TkTestSetup::SetUpAll();
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-execute the binary instead of forking a process that
    // may already run other tests' threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int result = RUN_ALL_TESTS();
    TkTestSetup::TearDownAll();
    LcUError::Terminate();
    return result;
}
