// Start-up of the zuxml tests: the XML component runs for the whole test run
// (the reader posts a warning for every refused document, which the test
// main's global handler accepts).

#include "TkTestSetup.h"
#include "document/LcXLibrary.h"

namespace
{

const TkTestSetup kComponents([] { LcXLibrary::Initialise(); }, [] { LcXLibrary::Terminate(); });

} // namespace
