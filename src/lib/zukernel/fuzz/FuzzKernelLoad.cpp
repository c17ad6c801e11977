// Feeds arbitrary files to a review kernel as published documents held by
// the caller: the built-in plug-in's scene reads them, the kernel makes the
// review of them, and a review that was made is paged in and saved again.
// Each input must load or be refused with a load status, without a crash,
// a hang or a leak. The road is TkKernelLoadFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkKernelFuzzStart.h"
#include "TkKernelLoadFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = TkKernelFuzzStart();
    (void)started;
    TkKernelLoadFuzz(data, size);
    return 0;
}
