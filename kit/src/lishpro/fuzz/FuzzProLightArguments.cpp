// Light arguments from documents on sky render data and anisotropic terms
// (see FuzzProLightArguments.h); a broken answer aborts the run.
#include "FuzzProLightArguments.h"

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
    if (FuzzProLightArguments(data, size))
        std::abort();
    return 0;
}
