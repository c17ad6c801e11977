// The filter shader's arguments from documents: random values set,
// prepared and run over random pixels (FilterFuzzBody.h).
#include "FilterFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = SetFuzzKitStart({LiEntryFilter});
    if (!started)
        return 0;
    filterfuzz::RunOne(data, size);
    return 0;
}
