// Environment maps from random images: the first byte chooses the layout
// (1 to 5, or an unknown one), the pixel kind (8, 24 or 32 bits of bytes,
// or three floats) and the storage kind; the next two give the width and
// height (1 to 64 pixels; a cube's faces shrink by one pixel each); the
// rest fills the pixels, repeated. The layout is detected, the map built,
// its face images made and the map destroyed; every step must answer and
// nothing may leak.
#include "TestImage.h"
#include "liview.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "si_env.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

LtStatus Quiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
{
    return 0;
}

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet));
    return true;
}

LtImage Image(LtNat32 width, LtNat32 height, uint8_t kind, const uint8_t *data, size_t size)
{
    static constexpr LtNat32 kBits[4] = {8, 24, 32, 96};
    LtImage image = TestImageCreate(width, height, kBits[kind]);
    if (!image)
        return nullptr;
    image->kind = kind == 3 ? kLiImageKindHDRI : kind == 0 ? kLiImageKindLirt : kLiImageKindDisplay;
    for (size_t i = 0; i < TestImageBytes(image); ++i)
        image->data[i] = size ? data[i % size] : 0;
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started || size < 3)
        return 0;
    const uint8_t options = data[0];
    const LtNat32 width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    data += 3, size -= 3;
    const LtInt32 layout = options & 7;
    const uint8_t kind = (options >> 3) & 3;
    const LtData flags = RlDataNat32((options & 0x20) ? 0xF7F : 0xF7E, LtTypeBitfield);
    LiControlSet(0x5001C, &flags);
    LtImage images[6];
    for (int f = 0; f < 6; ++f) {
        const LtNat32 shrink = layout == 1 ? LtNat32(f) : 0;
        images[f] = Image(width > shrink ? width - shrink : 1, height > shrink ? height - shrink : 1, kind,
                          data, size);
    }
    LiEnvironmentDetectMapType(images[0]);
    if (RlEnvironmentMap *m = LiEnvironmentCreate(images, layout)) {
        LtImage out[6] = {};
        if (RlEnvironmentGetImages(m, 3, 2, out) == 0)
            for (LtImage image : out)
                if (image)
                    LiImageDestroy(image);
        LiEnvironmentDestroy(m);
    }
    for (LtImage image : images)
        if (image)
            LiImageDestroy(image);
    return 0;
}
