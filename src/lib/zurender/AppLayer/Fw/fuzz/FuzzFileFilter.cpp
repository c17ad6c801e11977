// Feeds random filters, file names and default extensions to the choice of
// a file dialog's preselected filter. The layout is FileFilterFuzz.h's.
#include "FileFilterFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (FwFuzzFileFilter(data, size) != 0)
        std::abort();
    return 0;
}
