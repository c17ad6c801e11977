// Feeds arbitrary option vectors, as scripts give them, to the rendered
// image export: names known and unknown, values of every kind, sizes and
// format names of any length. The export must answer without a crash, a
// hang or a leak. The input's layout is ExportOptionsFuzz.h's.
#include "ExportOptionsFuzz.h"

#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace
{

std::string s_folder;

void Stop()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_folder, ignored);
}

int Start()
{
    TkFuzzStartQuiet();
    std::string folder = "/tmp/zurender-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()))
        std::abort();
    s_folder = folder;
    // The plug-in's settings live in a settings store of the target's own.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TK_MACHINE_CONFIG"})
        setenv(name, folder.c_str(), 1);
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    std::atexit(Stop);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    if (ExportOptionsFuzzRun(data, size) != 0)
        std::abort();
    return 0;
}
