// Random NPR backgrounds: placement modes (the table's and any other),
// output sizes (0, 1, 65535, 65536 and random), images of 8, 16, 24 and
// 32 bits and sizes up to 64 x 64, then samples anywhere in and around the
// picture. A refused background answers none; a made one samples inside
// its picture or gives the fill, and nothing reads past the image.
#include "linpr.h"

#include "dr_drivr.h"
#include "limemman.h"

#include <cstdint>
#include <cstring>

namespace
{

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Half() { return uint32_t(Byte()) << 8 | Byte(); }
};

LtNat32 Size(Reader &r)
{
    const LtNat32 table[] = {0, 1, 2, 3, 65535, 65536, 65537, 4096};
    const uint8_t code = r.Byte();
    return code < 8 ? table[code] : code % 97;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryDriver);
        LiSystemStart();
        return true;
    }();
    (void)started;
    Reader r{data, size};
    const LtInt32 modes[] = {0x4003, 0x4004, 0x6006, 0x4005, 0x6007, 2, 0x8001, 0x8000};
    const uint8_t m = r.Byte();
    const LtInt32 mode = m < 8 ? modes[m] : LtInt32(r.Half() << 1 | (m & 1));
    const LtNat32 depths[] = {8, 16, 24, 32};
    LtImage image = LiImageCreate();
    if (!image)
        return 0;
    image->width = 1 + r.Byte() % 64;
    image->height = 1 + r.Byte() % 64;
    image->depth = depths[r.Byte() % 4];
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return 0;
    }
    for (LtNat32 i = 0; i < image->stride * image->height; ++i)
        image->data[i] = r.Byte();
    const LtNat32 width = Size(r), height = Size(r);
    const double fill[3] = {0.25, 0.5, 0.75};
    RlNPRBackground *b = LiNPRBackgroundCreate(image, width, height, mode, fill);
    for (int i = 0; b && i < 32; ++i) {
        const LtInt32 x = LtInt32(r.Half()) - 32768, y = LtInt32(r.Half()) - 32768;
        double c[3];
        if (LiNPRBackgroundSample(b, x, y, c) == 0 && std::memcmp(c, fill, sizeof c) != 0)
            __builtin_trap();
    }
    LiNPRBackgroundDestroy(b);
    LiImageDestroy(image);
    return 0;
}
