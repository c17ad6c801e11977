// Entry point of the zuxml test executable.
//
// An unhandled error post ends the process, so the first thing this program
// does is to start LcUError and register a global handler that accepts every
// post (the reader posts a warning for every refused document); then the
// XML component starts.

#include <gtest/gtest.h>

#include "document/LcXLibrary.h"
#include "error/LcUError.h"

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
    LcXLibrary::Initialise();
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int result = RUN_ALL_TESTS();
    LcXLibrary::Terminate();
    LcUError::Terminate();
    return result;
}
