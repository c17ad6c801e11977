// Feeds arbitrary option vectors, as scripts give them, to the rendered
// image export: names known and unknown, values of every kind, sizes and
// format names of any length. The export must answer without a crash, a
// hang or a leak. The input's layout is ExportOptionsFuzz.h's.
#include "ExportOptionsFuzz.h"

#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "ZurenderFuzzFolder.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    // The plug-in's settings live in a settings store of the target's own.
    ZurenderFuzzSettingsFolder();
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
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
