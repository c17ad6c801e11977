// The in-memory JPEG decompression driven by arbitrary bytes: the first
// two bytes give the target image's width and height (1 to 256 each), the
// rest is the stream. Nothing may crash, leak or write outside the image,
// whatever size the stream declares; the pixels beyond the image's rows
// (a guard block after them) stay as they were.
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "limemman.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr unsigned char kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryDriver);
        LiInstallModule(LiEntryDriverJPG);
        LiSystemStart();
        return 1;
    }();
    (void)started;
    if (size < 2)
        return 0;
    LtImage image = LiImageCreate();
    image->width = LtNat32{data[0]} + 1;
    image->height = LtNat32{data[1]} + 1;
    // The image's pixels in a block of the test's own with a guard after
    // them, so a write past the last row shows.
    const size_t bytes = size_t{image->width} * 3 * image->height;
    std::vector<unsigned char> block(bytes + kGuardBytes, kGuard);
    image->data = block.data();
    image->stride = image->width * 3;
    const LtStatus status = LiDriverJPGDecompress(data + 2, LtNat32(size - 2), image);
    Check(status == 0 || status == 2);
    for (size_t i = bytes; i < block.size(); ++i)
        Check(block[i] == kGuard);
    image->data = nullptr;
    LiImageDestroy(image);
    return 0;
}
