// The image codec of the object stream (type 37). An image is stored in two
// forms: a plain one (size, depth, record words and zlib-compressed pixels)
// that every reader understands, used alone for an image without pixels
// and as a 1 x 1 probe in front of the full form, which stores the pixels
// through the image codec chosen by control 0x700004.
#include "liiomgr.h"
#include "ob_vars.h"

#include <cstdlib>
#include <cstring>


namespace
{

constexpr LtNat32 kImage = 37;
// The most pixel bytes an image read from a stream may claim.
constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 30;
constexpr LtStatus kNoCodec = 0x20000100;

// The image record's words as this module numbers them (1 width, 2 height,
// 3 depth, 4 and 5 x and y offset, 6 row offset, 7 to 10 xmin, ymin, xmax,
// ymax, 11 format, 12 sampling type, 13 sample count); the stored order of
// those that follow the depth.
constexpr int kStoredWords[7] = {11, 12, 10, 6, 8, 7, 9};

LtNat32 *Word(LtImageFields &f, int number)
{
    LtNat32 *words[14] = {nullptr,    &f.width,     &f.height,       &f.bitsPerPixel, &f.xOffset,
                          &f.yOffset, &f.rowOffset, &f.xMin,         &f.yMin,         &f.xMax,
                          &f.yMax,    &f.format,    &f.samplingType, &f.sampleCount};
    return words[number];
}

uint64_t PixelBytes(const LtImageFields &f)
{
    return uint64_t{f.width} * f.height * ((uint64_t{f.bitsPerPixel} + 7) / 8);
}

bool ImageServices()
{
    return LiImageCreate && LiImageAllocateData && RlImageGetFields && RlImageSetFields &&
           RlImageGetPixelBuffer;
}

LtStatus WriteFull(LtNat32 code, LtNat32 value, RlObjectStream *s)
{
    return LiDataObjectWrite(code, &value, s);
}

LtStatus ReadFull(LtNat32 code, LtNat32 *value, RlObjectStream *s)
{
    return LiDataObjectRead(code, value, s);
}

LtStatus WriteHeaderWords(LtImageFields &f, RlObjectStream *s)
{
    LtStatus status = WriteFull(2, f.width, s) | WriteFull(2, f.height, s) | WriteFull(2, f.bitsPerPixel, s);
    for (int number : kStoredWords)
        status |= WriteFull(2, *Word(f, number), s);
    return status;
}

LtStatus ReadHeaderWords(LtImageFields &f, bool withSize, RlObjectStream *s)
{
    LtStatus status = 0;
    if (withSize)
        status |= ReadFull(2, &f.width, s) | ReadFull(2, &f.height, s);
    if (!(status & 2))
        status |= ReadFull(2, &f.bitsPerPixel, s);
    for (int number : kStoredWords)
        if (!(status & 2))
            status |= ReadFull(2, Word(f, number), s);
    return status;
}

// The plain form: width and height, and unless both are 0 the depth, the
// record words and the pixels compressed with zlib.
LtStatus WritePlain(LtImage image, RlObjectStream *s)
{
    LtImageFields f{};
    if (!image || RlImageGetFields(image, &f) != 0 || !RlImageGetPixelBuffer(image))
        f = {};
    if (f.width == 0 || f.height == 0)
        return WriteFull(2, 0, s) | WriteFull(2, 0, s);
    LtStatus status = WriteHeaderWords(f, s);
    uint64_t size = PixelBytes(f);
    unsigned char *packed = nullptr;
    LtNat32 packedLength = 0;
    if (size > 0xFFFFFFFFu || LiDataObjectCompress(RlImageGetPixelBuffer(image), static_cast<LtNat32>(size),
                                                   &packed, &packedLength) != 0) {
        std::free(packed);
        LtNat32 zero = 0;
        return status | 0x102 | RlObjectWrite(RlObjectTypeFind(kImage), 2, &zero, s);
    }
    status |= RlObjectWrite(RlObjectTypeFind(kImage), 2, &packedLength, s);
    status |= LiDataObjectWriteBytes(packed, packedLength, s);
    std::free(packed);
    return status;
}

// Gives the image the fields and a pixel buffer of their size.
LtStatus Allocate(LtImage image, const LtImageFields &f)
{
    if (PixelBytes(f) > kMaxPixelBytes || f.bitsPerPixel == 0 || f.bitsPerPixel > 128)
        return 2;
    LtImageFields set = f;
    set.samples = nullptr;
    set.sampleCount = 0;
    if (RlImageSetFields(image, &set) != 0)
        return 2;
    if (LiImageAllocateData(image) != 0)
        return 6;
    // Allocating the pixels makes the whole image its extent: the stored
    // extent is given back after.
    return RlImageSetFields(image, &set) != 0 ? 2 : 0;
}

LtStatus ReadPlain(LtImage image, LtNat32 storedVersion, bool *empty, RlObjectStream *s)
{
    LtImageFields f{};
    LtStatus status = ReadFull(2, &f.width, s);
    if (!(status & 2))
        status |= ReadFull(2, &f.height, s);
    *empty = f.width == 0 && f.height == 0;
    if ((status & 2) || *empty)
        return status;
    if ((status |= ReadHeaderWords(f, false, s)) & 2)
        return status;
    uint64_t size = PixelBytes(f);
    if (size == 0 || size > RlObjectStreamRemaining(s) * uint64_t{1032} || (status |= Allocate(image, f)) & 2)
        return status | 2;
    auto *pixels = static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
    if (storedVersion < 2) {
        if (size > RlObjectStreamRemaining(s))
            return 2;
        return status | LiDataObjectReadBytes(pixels, static_cast<LtNat32>(size), s);
    }
    LtNat32 packedLength = 0;
    if ((status |= RlObjectRead(RlObjectTypeFind(kImage), 2, &packedLength, s)) & 2)
        return status;
    if (packedLength == 0)
        return status | 0x20000000;
    if (packedLength > RlObjectStreamRemaining(s))
        return 2;
    std::vector<unsigned char> packed(packedLength);
    if ((status |= LiDataObjectReadBytes(packed.data(), packedLength, s)) & 2)
        return status;
    return status | LiDataObjectDecompress(packed.data(), packedLength, pixels, static_cast<LtNat32>(size));
}

LtStatus WriteImage(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    auto image = static_cast<LtImage>(object);
    if (!ImageServices())
        return 0x40000012;
    LtImageFields f{};
    if (!image || RlImageGetFields(image, &f) != 0 || !RlImageGetPixelBuffer(image) || f.width == 0 ||
        f.height == 0 || RlObjectTypeFind(kImage)->version < 3)
        return WritePlain(image, s);
    // The probe: one white pixel in the plain form.
    LtImage probe = LiImageCreate();
    if (!probe)
        return 0x20000006;
    LtImageFields p{};
    p.width = p.height = 1;
    p.bitsPerPixel = 24;
    p.xMin = p.xMax = p.sampleCount = 1;
    LtStatus status = Allocate(probe, p);
    if (status == 0) {
        std::memset(RlImageGetPixelBuffer(probe), 0xFF, 3);
        status |= WritePlain(probe, s);
    }
    LiImageDestroy(probe);
    if (status & 2)
        return status;
    status |= WriteHeaderWords(f, s);
    LtNat32 codec = RlObjectState().imageCodec;
    status |= WriteFull(3, codec, s);
    LtFunc encoder = nullptr, decoder = nullptr;
    RlObjectImageCodecGet(codec, &encoder, &decoder);
    auto encode = reinterpret_cast<LtImageEncodeFunc>(encoder);
    LtNat32 length = 0;
    void *bytes = nullptr;
    uint64_t size = PixelBytes(f);
    if (!encode || size > 0xFFFFFFFFu || encode(image, static_cast<LtNat32>(size), &bytes, &length) != 0 ||
        (!bytes && length)) {
        LiDeallocate(bytes);
        return status | 0x102 | WriteFull(2, 0, s);
    }
    status |= WriteFull(2, length, s) | LiDataObjectWriteBytes(bytes, length, s);
    LiDeallocate(bytes);
    return status;
}

LtStatus ReadImage(LtNat32, LtNat32, void *target, LtNat32 storedVersion, RlObjectStream *s)
{
    auto image = static_cast<LtImage>(target);
    if (!image)
        return 2;
    if (!ImageServices())
        return 2;
    bool empty = true;
    LtStatus status = ReadPlain(image, storedVersion, &empty, s);
    if ((status & 2) || empty || storedVersion < 3)
        return status;
    // What came first was the probe: the image itself follows.
    LtImageFields f{};
    if ((status |= ReadHeaderWords(f, true, s)) & 2)
        return status;
    LtNat32 codec = 0, length = 0;
    status |= ReadFull(3, &codec, s);
    if (!(status & 2))
        status |= ReadFull(2, &length, s);
    if (status & 2)
        return status;
    uint64_t size = PixelBytes(f);
    if (length > RlObjectStreamRemaining(s) || size == 0)
        return 2;
    if ((status |= Allocate(image, f)) & 2 || status == 6)
        return status;
    std::vector<unsigned char> bytes(length);
    if ((status |= LiDataObjectReadBytes(bytes.data(), length, s)) & 2)
        return status;
    LtFunc encoder = nullptr, decoder = nullptr;
    RlObjectImageCodecGet(codec, &encoder, &decoder);
    auto decode = reinterpret_cast<LtImageDecodeFunc>(decoder);
    if (!decode) {
        std::memset(RlImageGetPixelBuffer(image), 0, size);
        return status | kNoCodec;
    }
    if (length == 0)
        return status | 0x20000000;
    // The decoder must fill exactly the image's pixels.
    return status | decode(bytes.data(), length, image, static_cast<LtNat32>(size));
}

void *AllocateImage(LtNat32)
{
    return LiImageCreate ? LiImageCreate() : nullptr;
}

void FreeImage(void *image)
{
    if (image)
        LiImageDestroy(static_cast<LtImage>(image));
}

// An image the stream names again goes to its next holder as a copy:
// images carry no reference count, and every holder destroys its own, so
// handing the same image to two of them frees it twice (none when the copy
// fails).
void *CopyImage(void *image)
{
    LtImage copy = nullptr;
    return LiImageDup(static_cast<LtImage>(image), &copy) == 0 ? copy : nullptr;
}

} // namespace

void RlObjectImageCodecTypes(std::vector<RlObjectCodecType> &types)
{
    types.push_back(
        {kImage, 3, 8, 0, 0, nullptr, nullptr, WriteImage, ReadImage, AllocateImage, FreeImage, CopyImage});
}
