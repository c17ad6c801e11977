// The desktop program's tests keep the settings store in a private folder
// for the whole run: what the kernel and the lists they test write never
// reaches the user's own settings. The programs they start get folders of
// their own.
#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"

namespace
{

void CreateFolder()
{
    TkTestSettingsFolder::Create("tarnwick-tests");
}

const TkTestSetup kSettings(CreateFolder, TkTestSettingsFolder::Remove);

} // namespace
