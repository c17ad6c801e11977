// The three built-in image codecs: 1 stores the pixels as they are, 2
// through zlib, 3 as JPEG through the image drivers.
#include "io_vars.h"
#include "limemman.h"

#include <cstring>
#include <zlib.h>

namespace
{

unsigned char *Pixels(LtImage image)
{
    return RlImageGetPixelBuffer && image ? static_cast<unsigned char *>(RlImageGetPixelBuffer(image))
                                          : nullptr;
}

} // namespace

LtStatus RlImageCodecCopyEncode(LtImage image, LtNat32 pixelBytes, void **buffer, LtNat32 *length)
{
    unsigned char *pixels = Pixels(image);
    if (!pixels || !buffer || !length)
        return 2;
    void *copy = LiAllocate(pixelBytes ? pixelBytes : 1);
    if (!copy)
        return 6;
    std::memcpy(copy, pixels, pixelBytes);
    *buffer = copy;
    *length = pixelBytes;
    return 0;
}

LtStatus RlImageCodecCopyDecode(const void *bytes, LtNat32 length, LtImage image, LtNat32 pixelBytes)
{
    unsigned char *pixels = Pixels(image);
    // Never more than the pixel buffer holds, whatever the stored length.
    if (!pixels || !bytes || length != pixelBytes)
        return 2;
    std::memcpy(pixels, bytes, length);
    return 0;
}

LtStatus RlImageCodecZlibEncode(LtImage image, LtNat32 pixelBytes, void **buffer, LtNat32 *length)
{
    unsigned char *pixels = Pixels(image);
    if (!pixels || !buffer || !length)
        return 2;
    // The stored room is 12 + 1.02 times the pixels, taken in single
    // precision; zlib's own bound decides when that falls short.
    uLongf room = static_cast<uLongf>(12.0f + static_cast<float>(pixelBytes) * 1.02f);
    if (room < compressBound(pixelBytes))
        room = compressBound(pixelBytes);
    auto *out = static_cast<Bytef *>(LiAllocate(room));
    if (!out)
        return 6;
    if (compress(out, &room, pixels, pixelBytes) != Z_OK || room > 0xFFFFFFFFu) {
        LiDeallocate(out);
        return 2;
    }
    *buffer = out;
    *length = static_cast<LtNat32>(room);
    return 0;
}

LtStatus RlImageCodecZlibDecode(const void *bytes, LtNat32 length, LtImage image, LtNat32 pixelBytes)
{
    unsigned char *pixels = Pixels(image);
    if (!pixels || !bytes)
        return 2;
    uLongf size = pixelBytes;
    if (uncompress(pixels, &size, static_cast<const Bytef *>(bytes), length) != Z_OK || size != pixelBytes)
        return 2;
    return 0;
}

LtStatus RlImageCodecJpegEncode(LtImage image, LtNat32, void **buffer, LtNat32 *length)
{
    return LiDriverJPGCompress(image, buffer, length);
}

LtStatus RlImageCodecJpegDecode(const void *bytes, LtNat32 length, LtImage image, LtNat32)
{
    return LiDriverJPGDecompress(bytes, length, image);
}
