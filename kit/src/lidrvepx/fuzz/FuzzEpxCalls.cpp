// Random call sequences on the extended-pixel driver (EpxCalls.h) over a
// kit started once with the driver module: statuses only, never a crash.
#include "EpxCalls.h"

#include "limemman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static _LtDriver *const driver = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryDriver);
        LiInstallModule(LiEntryDriverEpx);
        LiSystemStart();
        return LiDriverFindFromName("lidrvepx");
    }();
    if (driver)
        RlRunEpxCalls(driver, data, size);
    return 0;
}
