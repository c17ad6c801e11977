// Start-up of the module's tests: a private settings store, the base
// library's texts and settings, and the plug-in database, whose plug-in
// folder each test that needs one names in a child process.
#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"

namespace
{

void StartComponents()
{
    TkTestSettingsFolder::Create("zurender-tests");
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    LcOpDB::Initialise();
}

void StopComponents()
{
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    TkTestSettingsFolder::Remove();
}

const TkTestSetup kComponents(StartComponents, StopComponents);

} // namespace
