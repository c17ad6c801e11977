// Light arguments from documents on sky render data and anisotropic terms
// (see FuzzLightArguments.h); a broken answer aborts the run.
#include "FuzzLightArguments.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryProShaders);
        LiSystemStart();
        return true;
    }();
    (void)started;
    if (FuzzLightArguments(data, size))
        std::abort();
    return 0;
}
