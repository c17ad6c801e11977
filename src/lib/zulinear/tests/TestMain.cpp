// Entry point of the zulinear test executable.
//
// An unhandled error post ends the process, so the first thing this program
// does is to start LcUError and register a global handler that accepts every
// post. Tests that look at the posts of the matrix code register their own
// handler for the LcLMatrix component, which is asked before the global one.

#include <gtest/gtest.h>

#include "error/LcUError.h"
#include "matrix/LcLMatrix.h"

namespace {

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcLMatrix::Initialise();
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int result = RUN_ALL_TESTS();
    LcLMatrix::Terminate();
    LcUError::Terminate();
    return result;
}
