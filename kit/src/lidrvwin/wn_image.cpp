// Kit images as bitmaps: the device-independent bitmap in memory (header
// block and pixel block, little-endian, written field by field), the
// display-kind bitmap kept behind a key of a small handle table, and the
// reader that turns a bitmap's two blocks back into a QImage, which
// checks every size against what the blocks hold.
#include "wn_state.h"

#include "limemman.h"

#include <QImage>

#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace
{

constexpr LtStatus kOtherKind = 0x102;
constexpr LtStatus kNoHeader = 2;
constexpr LtStatus kNoPixels = 6;
constexpr LtStatus kNoImage = 0x2;
constexpr LtStatus kBadBitmap = 2;
constexpr LtNat32 kDepth24 = 24, kDepth8 = 8;
// Bitmaps larger than this on a side are refused by the reader, so a
// forged header cannot ask for an unbounded allocation.
constexpr int64_t kMostSide = 1 << 15;

void Put16(unsigned char *p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint16_t Get16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Get32(const unsigned char *p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void WriteHeader(unsigned char *block, const LtMSBitmapInfoHeader &h)
{
    Put32(block + 0, h.biSize);
    Put32(block + 4, static_cast<uint32_t>(h.biWidth));
    Put32(block + 8, static_cast<uint32_t>(h.biHeight));
    Put16(block + 12, h.biPlanes);
    Put16(block + 14, h.biBitCount);
    Put32(block + 16, h.biCompression);
    Put32(block + 20, h.biSizeImage);
    Put32(block + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
    Put32(block + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
    Put32(block + 32, h.biClrUsed);
    Put32(block + 36, h.biClrImportant);
}

// The bytes of one bitmap row: pixels padded to a 4-byte boundary.
uint64_t RowBytes(uint64_t bytesPerPixel, uint64_t width)
{
    return (bytesPerPixel * width + 3) / 4 * 4;
}

// Builds both blocks from a display-format image.
LtStatus Build(LtImage image, bool rowOrder, void **headerOut, void **pixelsOut)
{
    // The display never uses a palette here, so every bitmap is 24-bit.
    const LtNat32 bits = kDepth24;
    const uint64_t row = RowBytes(3, image->width);
    const uint64_t total = row * image->height;
    if (image->width > uint32_t(std::numeric_limits<int32_t>::max()) ||
        image->height > uint32_t(std::numeric_limits<int32_t>::max()) ||
        total > std::numeric_limits<uint32_t>::max() || RlImagePixelBytes(image->depth) < 3 || !image->data)
        return kNoPixels;
    auto *header = static_cast<unsigned char *>(LiAllocate(kRlWnHeaderBlock24));
    if (!header)
        return kNoHeader;
    std::memset(header, 0, kRlWnHeaderBlock24);
    LtMSBitmapInfoHeader h{};
    h.biSize = kRlWnInfoHeaderBytes;
    h.biWidth = static_cast<int32_t>(image->width);
    const auto height = static_cast<int32_t>(image->height);
    h.biHeight = rowOrder ? height : -height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bits);
    h.biSizeImage = static_cast<uint32_t>(total);
    WriteHeader(header, h);
    auto *pixels = static_cast<unsigned char *>(LiAllocate(total ? total : 1));
    if (!pixels) {
        LiDeallocate(header);
        return kNoPixels;
    }
    std::memset(pixels, 0, total);
    const LtNat32 step = RlImagePixelBytes(image->depth);
    for (LtNat32 y = 0; y < image->height; ++y) {
        const unsigned char *from = image->data + size_t{y} * image->stride;
        const LtNat32 to = rowOrder ? image->height - 1 - y : y;
        unsigned char *out = pixels + row * to;
        for (LtNat32 x = 0; x < image->width; ++x) {
            out[3 * x + 0] = from[size_t{x} * step + 2];
            out[3 * x + 1] = from[size_t{x} * step + 1];
            out[3 * x + 2] = from[size_t{x} * step + 0];
        }
    }
    *headerOut = header;
    *pixelsOut = pixels;
    return 0;
}

// The display-format image of a kit image: itself for a display image, a
// converted copy for an RGB one. `status` takes the conversion's status.
LtImage DisplayImage(LtImage image, LtImage *temporary, LtStatus *status)
{
    *temporary = nullptr;
    *status = 0;
    if (image->kind == kLiImageKindDisplay)
        return image;
    LtImage converted = nullptr;
    *status = LiImageToDisplayFmt(image, &converted);
    *temporary = converted;
    return converted;
}

// The display bitmaps handed out, by key. Keys start above the small
// numbers so that an index is never taken for one, and are never reused.
struct BitmapTable
{
    std::map<LtNat32, std::unique_ptr<QImage>> bitmaps;
    LtNat32 next = 0x1000;
};

BitmapTable &Bitmaps()
{
    static BitmapTable table;
    return table;
}

} // namespace

LtStatus LiImageToMSDIB(LtImage image, void **header, void **pixels)
{
    if (!image || !header || !pixels)
        return kOtherKind;
    *header = nullptr;
    *pixels = nullptr;
    if (image->kind != kLiImageKindRGB && image->kind != kLiImageKindDisplay)
        return kOtherKind;
    LtImage temporary = nullptr;
    LtStatus status = 0;
    LtImage display = DisplayImage(image, &temporary, &status);
    if (!display)
        return status | kNoImage;
    RlWnState *s = RlWnStateGet();
    status |= Build(display, s && s->rowOrder, header, pixels);
    if (temporary)
        LiImageDestroy(temporary);
    return status;
}

LtStatus LiMSDIBReadHeader(const void *block, size_t size, LtMSBitmapInfoHeader *out)
{
    if (!block || !out || size < kRlWnInfoHeaderBytes)
        return kBadBitmap;
    const auto *p = static_cast<const unsigned char *>(block);
    LtMSBitmapInfoHeader h{};
    h.biSize = Get32(p);
    h.biWidth = static_cast<int32_t>(Get32(p + 4));
    h.biHeight = static_cast<int32_t>(Get32(p + 8));
    h.biPlanes = Get16(p + 12);
    h.biBitCount = Get16(p + 14);
    h.biCompression = Get32(p + 16);
    h.biSizeImage = Get32(p + 20);
    h.biXPelsPerMeter = static_cast<int32_t>(Get32(p + 24));
    h.biYPelsPerMeter = static_cast<int32_t>(Get32(p + 28));
    h.biClrUsed = Get32(p + 32);
    h.biClrImportant = Get32(p + 36);
    if (h.biSize != kRlWnInfoHeaderBytes)
        return kBadBitmap;
    *out = h;
    return 0;
}

LtStatus LiMSDIBToQImage(const void *header, size_t headerSize, const void *pixels, size_t pixelSize,
                         QImage *out)
{
    LtMSBitmapInfoHeader h{};
    if (!out || LiMSDIBReadHeader(header, headerSize, &h) != 0)
        return kBadBitmap;
    const int64_t width = h.biWidth;
    const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : int64_t{h.biHeight};
    if (h.biPlanes != 1 || h.biCompression != 0 || (h.biBitCount != kDepth24 && h.biBitCount != kDepth8) ||
        width <= 0 || height <= 0 || width > kMostSide || height > kMostSide)
        return kBadBitmap;
    const uint64_t bytesPerPixel = h.biBitCount / 8;
    const uint64_t row = RowBytes(bytesPerPixel, static_cast<uint64_t>(width));
    if (!pixels || pixelSize < row * static_cast<uint64_t>(height))
        return kNoPixels;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return kNoPixels;
    const auto *p = static_cast<const unsigned char *>(pixels);
    for (int64_t y = 0; y < height; ++y) {
        // A positive height stores the bottom row first.
        const int64_t from = h.biHeight > 0 ? height - 1 - y : y;
        const unsigned char *in = p + row * static_cast<uint64_t>(from);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(static_cast<int>(y)));
        for (int64_t x = 0; x < width; ++x) {
            if (bytesPerPixel == 3)
                line[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            else
                line[x] = qRgb(in[x], in[x], in[x]);
        }
    }
    *out = image;
    return 0;
}

LtNat32 LiImageToMSBitmap(LtImage image)
{
    void *header = nullptr, *pixels = nullptr;
    if (!image || LiImageToMSDIB(image, &header, &pixels) != 0)
        return 0;
    LtMSBitmapInfoHeader h{};
    auto bitmap = std::make_unique<QImage>();
    const LtStatus status =
        LiMSDIBReadHeader(header, kRlWnHeaderBlock24, &h) == 0
            ? LiMSDIBToQImage(header, kRlWnHeaderBlock24, pixels, h.biSizeImage, bitmap.get())
            : kBadBitmap;
    LiDeallocate(header);
    LiDeallocate(pixels);
    if (status != 0)
        return 0;
    BitmapTable &table = Bitmaps();
    const LtNat32 key = table.next++;
    table.bitmaps.emplace(key, std::move(bitmap));
    return key;
}

const QImage *LiMSBitmapGet(LtNat32 bitmap)
{
    auto &table = Bitmaps().bitmaps;
    const auto found = table.find(bitmap);
    return found == table.end() ? nullptr : found->second.get();
}

LtStatus LiMSBitmapDelete(LtNat32 bitmap)
{
    return Bitmaps().bitmaps.erase(bitmap) ? 0 : 16;
}
