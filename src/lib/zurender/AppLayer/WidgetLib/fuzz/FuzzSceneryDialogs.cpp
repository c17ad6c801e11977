// Shows random scenery records in the scenery editors and reads random
// image files into the background preview. The layout is SceneryDialogFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "SceneryDialogFuzz.h"

#include "Api/LcApplication.h"
#include "FuzzStart.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    WlFuzzStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (WlFuzzSceneryDialogs(data, size) != 0)
        std::abort();
    return 0;
}
