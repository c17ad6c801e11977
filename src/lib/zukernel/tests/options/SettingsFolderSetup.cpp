// The settings store of the kernel tests points at a private scratch folder
// for the whole run: the options, scene and cache tests write settings, and
// none of them may reach the user's own.

#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"

namespace
{

void CreateSettingsFolder()
{
    TkTestSettingsFolder::Create("zukernel-tests");
}

const TkTestSetup kSettings(CreateSettingsFolder, TkTestSettingsFolder::Remove);

} // namespace
