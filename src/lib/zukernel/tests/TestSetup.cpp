// Start-up of the zukernel tests: the review state, watcher and element
// components, and the element classes of the tests.

#include "TestElements.h"
#include "TkTestSetup.h"
#include "state/LcOpState.h"

namespace
{

const TkTestSetup kComponents(TestElementClassesInitialise, TestElementClassesTerminate);

} // namespace
