// Start-up of the zulinear tests: the matrix component runs for the whole
// test run. Tests that look at the posts of the matrix code register their
// own handler for the LcLMatrix component, which is asked before the global
// one of the test main.

#include "TkTestSetup.h"
#include "matrix/LcLMatrix.h"

namespace
{

const TkTestSetup kComponents([] { LcLMatrix::Initialise(); }, [] { LcLMatrix::Terminate(); });

} // namespace
