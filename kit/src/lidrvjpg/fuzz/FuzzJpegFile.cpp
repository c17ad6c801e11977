// JPEG files read through the kit's image reader: arbitrary bytes in a
// file are probed and, when the JPEG driver takes them, decoded into a kit
// image through the image-drawing driver. Nothing may crash, leak or read
// past the file; a file that is read gives an image of the header's size.
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "limemman.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

// Headers that declare more pixels than this are left alone: decoding
// them only costs time (a truncated stream still yields every row), which
// is not what this target looks for.
constexpr uint64_t kMaxPixels = uint64_t{1} << 20;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static _LtDriver *const driver = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryDriver);
        LiInstallModule(LiEntryDriverJPG);
        LiSystemStart();
        return LiDriverFindFromName("lidrvjpg");
    }();
    Check(driver != nullptr);
    FILE *file = tmpfile();
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fflush(file);
    LtImage image = LiImageCreate();
    image->file = file;
    if (LiDriverInputTest(driver, image) == 0 && image->width && image->height &&
        uint64_t{image->width} * image->height <= kMaxPixels) {
        const LtNat32 width = image->width, height = image->height;
        if (LiImageAllocateData(image) == 0 && LiDriverInputData(driver, image) == 0)
            Check(image->width == width && image->height == height);
    }
    image->file = nullptr;
    LiImageDestroy(image);
    std::fclose(file);
    return 0;
}
