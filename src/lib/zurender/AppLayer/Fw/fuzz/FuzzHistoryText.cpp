// Feeds random stored split-layout texts to the history reader and writes
// back what it read. The checks are HistoryTextFuzz.h's.
#include "HistoryTextFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (FwFuzzHistoryText(data, size) != 0)
        std::abort();
    return 0;
}
