// Random store, fetch, read and flush sequences on the cache's sample
// store over a kit started once with the screen-buffer module; any
// disagreement with what was stored stops the run.
#include "IIRStoreCalls.h"

#include "dr_drivr.h"
#include "limemman.h"
#include "liview.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryDriver);
        LiInstallModule(LiEntryView);
        LiInstallModule(LiEntryScreenBuffer);
        LiSystemStart();
        return true;
    }();
    (void)started;
    if (!RlRunIIRStoreCalls(data, size))
        std::abort();
    return 0;
}
