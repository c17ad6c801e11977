// TkTestSettingsFolder: a private scratch folder for the settings store
// during a whole test run. The store's user and machine copies point into
// it, so the defaults that components write back never reach the user's
// own settings. A library's tests create it from their TkTestSetup set-up
// and remove it from their tear-down:
//     void SetUp() { TkTestSettingsFolder::Create("zugl-tests"); }
//     void TearDown() { TkTestSettingsFolder::Remove(); }
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TkTestSettingsFolder
{

// The folder created, empty when there is none.
inline std::string &Path()
{
    static std::string path;
    return path;
}

// Creates <TMPDIR or /tmp>/<prefix>-XXXXXX with a machine folder inside and
// points XDG_CONFIG_HOME and TK_MACHINE_CONFIG into it. Without the folder
// the environment is left as it is.
inline void Create(const char *prefix)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(folder.data()))
        return;
    Path() = folder;
    std::string machine = folder + "/machine";
    mkdir(machine.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("TK_MACHINE_CONFIG", machine.c_str(), 1);
}

// Removes the folder and all in it. Clean-up never follows a symbolic link
// (FTW_PHYS).
inline void Remove()
{
    if (Path().empty())
        return;
    nftw(
        Path().c_str(),
        [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
    Path().clear();
}

} // namespace TkTestSettingsFolder
