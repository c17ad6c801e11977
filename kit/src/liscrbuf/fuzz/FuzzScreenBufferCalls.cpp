// Random call sequences on screen buffers, regions and planes
// (ScreenBufferCalls.h) over a kit started once with the screen-buffer
// module: statuses only, never a crash.
#include "ScreenBufferCalls.h"

#include "dr_drivr.h"
#include "limemman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryDriver);
        LiInstallModule(LiEntryScreenBuffer);
        LiSystemStart();
        return true;
    }();
    (void)started;
    RlRunScreenBufferCalls(data, size);
    return 0;
}
