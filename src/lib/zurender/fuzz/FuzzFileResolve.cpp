// Feeds arbitrary names to the module's file resolver, as documents carry
// them (URLs, "..", absolute paths, NUL, long names), for a local document,
// a document on a web server and none: nothing outside the document's
// folder and the search folders may be looked at, and only http and https
// URLs without ".." segments may be fetched. The input's layout is
// FileResolveFuzz.h's.
#include "FileResolveFuzz.h"

#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "ZurenderFuzzFolder.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace
{

std::string s_folder;

int Start()
{
    TkFuzzStartQuiet();
    const std::string folder = ZurenderFuzzSettingsFolder();
    s_folder = folder;
    std::error_code failed;
    for (const char *sub : {"docs", "share", "machine/tarnwick", "app", "plugins"})
        std::filesystem::create_directories(folder + "/" + sub, failed);
    setenv("XDG_DATA_HOME", (folder + "/share").c_str(), 1);
    setenv("TK_MACHINE_DATA", (folder + "/machine/tarnwick").c_str(), 1);
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    LcOpDB::Initialise();
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String((folder + "/plugins").c_str());
    LcOpDB::LoadPlugins(wide.GetString(), 0);
    LcUResource::SetAppName(reinterpret_cast<const unsigned short *>(u"tarnwick"));
    wide.SetFromUTF8String((folder + "/app").c_str());
    LcUResource::SetAppDir(wide.GetString());
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = Start();
    (void)started;
    const std::string failure = fileresolvefuzz::RunOne(s_folder + "/docs", data, size);
    if (!failure.empty()) {
        std::fputs(failure.c_str(), stderr);
        std::abort();
    }
    return 0;
}
