// Files read through the lidrvbmp driver's probe and reader (see
// FuzzImageFile.h); the seeds are files of the driver's own writer and of
// other writers.
#include "../../liimgfil/fuzz/FuzzImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzImageFile("lidrvbmp", data, size);
    return 0;
}
