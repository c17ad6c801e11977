// A folder of the fuzz target's own for the settings, state and cache the
// module writes while a target runs, removed when the target exits.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zurenderfuzz
{

inline std::string &FolderOfTheTarget()
{
    static std::string folder;
    return folder;
}

inline void RemoveFolderOfTheTarget()
{
    std::error_code ignored;
    std::filesystem::remove_all(FolderOfTheTarget(), ignored);
}

} // namespace zurenderfuzz

// Makes the folder under /tmp, points the settings store, state and cache at
// it and removes it at exit (handlers registered later run before that);
// aborts when no folder can be made.
inline std::string ZurenderFuzzSettingsFolder()
{
    std::string folder = "/tmp/zurender-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()))
        std::abort();
    zurenderfuzz::FolderOfTheTarget() = folder;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TK_MACHINE_CONFIG"})
        setenv(name, folder.c_str(), 1);
    std::atexit(zurenderfuzz::RemoveFolderOfTheTarget);
    return folder;
}
