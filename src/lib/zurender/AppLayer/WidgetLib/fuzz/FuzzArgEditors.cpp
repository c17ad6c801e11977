// Builds the argument editors over shader records as documents hand them
// over: unknown value types, long lists and strings, NaN bounds and values,
// deep and looping sub-shaders. The layout is ArgEditorFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "ArgEditorFuzz.h"
#include "FuzzStart.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    WlFuzzStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (WlFuzzArgEditors(data, size) != 0)
        std::abort();
    return 0;
}
