// The window layer's tests keep the settings store in a private folder for
// the whole run: the defaults that the viewers and the driver test write
// back never reach the user's own settings.
#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"

namespace
{

void CreateFolder()
{
    TkTestSettingsFolder::Create("zugui-tests");
}

const TkTestSetup kSettings(CreateFolder, TkTestSettingsFolder::Remove);

} // namespace
