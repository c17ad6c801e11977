// Hands the argument controls random argument values, ranges, link flags,
// drags and typed texts. The layout is ArgControlFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "ArgControlFuzz.h"
#include "FuzzStart.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    WlFuzzStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (WlFuzzArgControls(data, size) != 0)
        std::abort();
    return 0;
}
