// Builds and drives the scenery editors over scenery records as archives
// and documents hand them over: unknown kinds, NaN, negative and huge
// sizes, no parts and ten thousand. The layout is SceneryEditorFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "SceneryEditorFuzz.h"
#include "FuzzStart.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    WlFuzzStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (WlFuzzSceneryEditors(data, size) != 0)
        std::abort();
    return 0;
}
