// Start-up of the zugl tests: the settings store points at a private
// scratch folder for the whole run, so the defaults that the drawing layer
// writes back never reach the user's own settings.

#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"

namespace
{

void CreateSettingsFolder()
{
    TkTestSettingsFolder::Create("zugl-tests");
}

const TkTestSetup kSettings(CreateSettingsFolder, TkTestSettingsFolder::Remove);

} // namespace
