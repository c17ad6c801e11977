// Start-up of the zumodel tests: the settings store points at a private
// scratch folder for the whole run, so the defaults that the drawing layer
// started by the object base writes back never reach the user's own
// settings.

#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"
#include "memory/LcUMemory.h"

namespace
{

void CreateSettingsFolder()
{
    TkTestSettingsFolder::Create("zumodel-tests");
}

const TkTestSetup kSettings(CreateSettingsFolder, TkTestSettingsFolder::Remove);

#if defined(__SANITIZE_ADDRESS__)
// Scene objects and nodes come from the sized allocator's arenas, which the
// leak checker neither reports nor scans. Taken from malloc instead (set
// before main, ahead of the first block), an object that a reader drops is
// reported as a leak.
const int kForceMalloc = (LcUMemory::SetForceMalloc(1), 1);
#endif

} // namespace
