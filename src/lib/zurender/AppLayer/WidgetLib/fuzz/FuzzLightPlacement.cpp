// Hands the light placement views and the numeric locator lights as
// archives and documents give them: positions that are NaN, infinite or
// 1e300, a light on its target, zero and negative intensities, and the
// mouse anywhere. The layout is LightPlaceFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "LightPlaceFuzz.h"
#include "FuzzStart.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    WlFuzzStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (WlFuzzLightPlacement(data, size) != 0)
        std::abort();
    return 0;
}
