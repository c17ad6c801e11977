// Start-up of the viewer's tests: a private settings folder for the whole
// run (the programs the tests start get folders of their own) and the
// review components the documents are written with.
#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"
#include "kernel/LcOpReviewComponents.h"
#include "resource/LcUResource.h"

namespace
{
void Start()
{
    TkTestSettingsFolder::Create("amberly-tests");
    LcUResource::Initialise();
    LcOpReviewComponents::Initialise();
}
void Stop()
{
    LcOpReviewComponents::Terminate();
    LcUResource::Terminate();
    TkTestSettingsFolder::Remove();
}
const TkTestSetup kComponents(Start, Stop);
} // namespace
