// Feeds random texts to the tool-bar file reader and writes back what it
// took. The checks are ToolBarResourceFuzz.h's.
#include "ToolBarResourceFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (FwFuzzToolBarResources(data, size) != 0)
        std::abort();
    return 0;
}
