// Entry point of the zucore test executable.
//
// An unhandled error post ends the process, so the first thing this program
// does is to start LcUError and register a global handler that accepts every
// post. It then starts the traversal core's classes, as the scene model does.

#include <gtest/gtest.h>

#include "error/LcUError.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "node/LcOcContext.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "node/LcOcVisitor.h"
#include "traversal/LcOcTraversalFIFO.h"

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
    LcOcContext::Initialise();
    LcOcTraversable::Initialise();
    LcOcShape::Initialise();
    LcOcVisitor::Initialise();
    LcOcStaticGroup::Initialise();
    LcOcTraversalFIFO::Initialise();
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int result = RUN_ALL_TESTS();
    LcOcTraversalFIFO::Terminate();
    LcOcStaticGroup::Terminate();
    LcOcVisitor::Terminate();
    LcOcShape::Terminate();
    LcOcTraversable::Terminate();
    LcOcContext::Terminate();
    LcUError::Terminate();
    return result;
}
