// The settings store of the kernel tests points at a private scratch folder
// for the whole run: the options, scene and cache tests write settings, and
// none of them may reach the user's own. The user's and the machine's data
// folders point into it too: the kernel's start-up starts the plug-in
// database, whose resource folders would otherwise be made under the user's
// home and /usr/local/share.

#include <cstdlib>
#include <string>

#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"

namespace
{

void CreateSettingsFolder()
{
    TkTestSettingsFolder::Create("zukernel-tests");
    const std::string &folder = TkTestSettingsFolder::Path();
    if (folder.empty())
        return;
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("TK_MACHINE_DATA", (folder + "/share/tarnwick").c_str(), 1);
}

const TkTestSetup kSettings(CreateSettingsFolder, TkTestSettingsFolder::Remove);

} // namespace
