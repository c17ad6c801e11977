// Light arguments from documents on sky render data and anisotropic terms
// (see FuzzProLightArguments.h), and on area lights and their emitters (see
// FuzzAreaLightArguments.h), and on line lights; a broken answer aborts
// the run.
#include "FuzzAreaLightArguments.h"
#include "FuzzProLightArguments.h"
#include "ligeops.h"
#include "lipoly.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryGeometry);
        LiInstallModule(LiEntryPolygons);
        LiInstallModule(LiEntryGeometryOperators);
        LiInstallModule(LiEntryProShaders);
        LiSystemStart();
        return true;
    }();
    (void)started;
    if (FuzzProLightArguments(data, size) || FuzzAreaLightArguments(data, size) ||
        FuzzLineLightArguments(data, size))
        std::abort();
    return 0;
}
