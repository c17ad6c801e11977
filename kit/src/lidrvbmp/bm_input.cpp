// The bitmap reader. Every field of the headers is checked before it is
// used: the sizes against the kit's image limits, the palette and the
// pixel offset against the file, so no count from the file allocates or
// reads anything unchecked.
#include "bm_state.h"

#include "if_bytes.h"

#include <sys/stat.h>

namespace
{

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kLargestHeaderBytes = 124;
constexpr uint32_t kNoCompression = 0;
constexpr uint32_t kBitFields = 3;

// One channel of a 16- or 32-bit pixel: its mask, the mask's lowest bit
// and its width in bits.
struct Channel
{
    uint32_t mask = 0, shift = 0, bits = 0;
    unsigned char Of(uint32_t pixel) const
    {
        // A zero mask has no bits, and returning here also keeps the division below from dividing
        // by zero.
        if (!bits)
            return 0;
        // Scales the channel to 0..255 with rounding: a 5-bit value of 16 gives (16 * 255 + 15) /
        // 31 = 132, and the largest value, 31, gives 255.
        const uint32_t v = (pixel & mask) >> shift, most = (uint32_t{1} << bits) - 1;
        return static_cast<unsigned char>((uint64_t{v} * 255 + most / 2) / most);
    }
};

// A channel of the mask: false for a mask whose bits do not follow one
// another.
bool ChannelOf(uint32_t mask, Channel *c)
{
    c->mask = mask;
    c->shift = c->bits = 0;
    // A zero mask is accepted as a channel that reads as 0. Without this return the loop below
    // would never find a set bit to stop at.
    if (!mask)
        return true;
    while (!(mask & 1)) {
        mask >>= 1;
        ++c->shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++c->bits;
    }
    // Bits left over after the first run mean a gap: 0x07E0 gives shift 5 and 6 bits with nothing
    // left, while 0x0505 is refused. The limit of 16 bits keeps the shift in Of within 32 bits.
    return mask == 0 && c->bits <= 16;
}

struct Header
{
    uint32_t width = 0, height = 0;
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t offset = 0;
    uint32_t rowBytes = 0;
    // Red, green, blue of 16- and 32-bit pixels.
    Channel channels[3];
    // Blue, green, red of each palette entry.
    std::vector<unsigned char> palette;
};

// Seeks from the start each time, so callers need not care where the last read left the file. A
// short read counts as failure.
bool ReadAt(FILE *file, long at, void *data, size_t size)
{
    return std::fseek(file, at, SEEK_SET) == 0 && std::fread(data, 1, size, file) == size;
}

// Takes the size of a regular file from fstat and of other streams from their end. The -1 of a
// failure falls below the smallest size ReadHeader accepts.
int64_t FileSize(FILE *file)
{
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_size;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(file);
}

// The headers of the image's file, or false when it is no bitmap this
// reader takes.
bool ReadHeader(LtImage image, Header *h)
{
    if (!image || !image->file)
        return false;
    FILE *file = image->file;
    const int64_t size = FileSize(file);
    unsigned char head[kFileHeaderBytes + kLargestHeaderBytes] = {};
    // Reads only 18 bytes at first, the file header and the information header's own size, because
    // that size decides how much more to read.
    if (size < int64_t(kFileHeaderBytes + kCoreHeaderBytes) || !ReadAt(file, 0, head, kFileHeaderBytes + 4))
        return false;
    if (head[0] != 'B' || head[1] != 'M')
        return false;
    h->offset = RlImageGetLE32(head + 10);
    const uint32_t infoBytes = RlImageGetLE32(head + 14);
    // The upper limit also keeps the second read inside head, which holds 14 + 124 bytes.
    if (infoBytes != kCoreHeaderBytes && (infoBytes < kInfoHeaderBytes || infoBytes > kLargestHeaderBytes))
        return false;
    if (int64_t(kFileHeaderBytes) + infoBytes > size || !ReadAt(file, 0, head, kFileHeaderBytes + infoBytes))
        return false;
    const unsigned char *info = head + kFileHeaderBytes;
    // Signed 64-bit values let the height be negated below even when the field holds 0x80000000,
    // whose negative does not fit in 32 bits.
    int64_t width, height;
    uint32_t planes, compression = kNoCompression, colours = 0;
    if (infoBytes == kCoreHeaderBytes) {
        width = RlImageGetLE16(info + 4);
        height = RlImageGetLE16(info + 6);
        planes = RlImageGetLE16(info + 8);
        h->bits = RlImageGetLE16(info + 10);
    } else {
        width = static_cast<int32_t>(RlImageGetLE32(info + 4));
        height = static_cast<int32_t>(RlImageGetLE32(info + 8));
        planes = RlImageGetLE16(info + 12);
        h->bits = RlImageGetLE16(info + 14);
        compression = RlImageGetLE32(info + 16);
        colours = RlImageGetLE32(info + 32);
    }
    // A negative height marks rows stored top first. The 12-byte header's height is read as
    // unsigned 16 bits, so such files are bottom-up.
    h->topDown = height < 0;
    if (height < 0)
        height = -height;
    if (planes != 1 || !RlImageSizeAllowed(width, height))
        return false;
    if (h->bits != 1 && h->bits != 4 && h->bits != 8 && h->bits != 16 && h->bits != 24 && h->bits != 32)
        return false;
    // Bit fields count only for 16 and 32 bits a pixel; with another depth the compression value
    // is refused below.
    const bool fields = compression == kBitFields && (h->bits == 16 || h->bits == 32);
    if (compression != kNoCompression && !fields)
        return false;
    if (h->bits == 16 || h->bits == 32) {
        // Masks: after a 40-byte header as 12 bytes of their own, inside
        // the larger headers; without bit fields 5-5-5 or 8-8-8.
        uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
        if (h->bits == 32) {
            masks[0] = 0xFF0000;
            masks[1] = 0xFF00;
            masks[2] = 0xFF;
        }
        if (fields) {
            unsigned char raw[12];
            // A header of 52 bytes or more already holds the three masks at its byte 40; a shorter
            // one has them read from the file right behind it.
            if (infoBytes >= kInfoHeaderBytes + 12)
                std::memcpy(raw, info + kInfoHeaderBytes, 12);
            else if (!ReadAt(file, static_cast<long>(kFileHeaderBytes + infoBytes), raw, 12))
                return false;
            for (int c = 0; c < 3; ++c)
                masks[c] = RlImageGetLE32(raw + 4 * c);
        }
        for (int c = 0; c < 3; ++c)
            if (!ChannelOf(masks[c], &h->channels[c]))
                return false;
    }
    h->width = static_cast<uint32_t>(width);
    h->height = static_cast<uint32_t>(height);
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, rounded up to 3
    // words or 12 bytes.
    h->rowBytes = static_cast<uint32_t>(((uint64_t{h->width} * h->bits + 31) / 32) * 4);
    if (h->bits <= 8) {
        const uint32_t most = 1u << h->bits;
        // A count of 0 stands for the full palette, and a larger count is cut to what the pixel
        // bits can index.
        if (colours == 0 || colours > most)
            colours = most;
        const uint32_t entryBytes = infoBytes == kCoreHeaderBytes ? 3 : 4;
        const int64_t at = int64_t(kFileHeaderBytes) + infoBytes;
        // Tested before the buffer is allocated, so the palette read never asks for more than the
        // file holds.
        if (at + int64_t{colours} * entryBytes > size)
            return false;
        std::vector<unsigned char> raw(size_t{colours} * entryBytes);
        if (!ReadAt(file, static_cast<long>(at), raw.data(), raw.size()))
            return false;
        // Sized for every index the pixel bits can form, not just the entries present. With 12
        // colours at 4 bits, indexes 12 to 15 read as black instead of running past the vector.
        h->palette.assign(size_t{most} * 3, 0);
        for (uint32_t i = 0; i < colours; ++i)
            std::memcpy(&h->palette[size_t{i} * 3], &raw[size_t{i} * entryBytes], 3);
    }
    // The pixels must start behind the header and not past the end of the file. Whether all rows
    // are there is not tested here, so a file with its rows cut short still passes the probe.
    return h->offset >= kFileHeaderBytes + infoBytes && int64_t{h->offset} <= size;
}

// Row y of the file's rows (in file order) converted to RGB.
void ToRgb(const Header &h, const unsigned char *in, unsigned char *rgb)
{
    for (uint32_t x = 0; x < h.width; ++x) {
        const unsigned char *bgr;
        if (h.bits == 16 || h.bits == 32) {
            const unsigned char *p = in + size_t{x} * (h.bits / 8);
            const uint32_t pixel = h.bits == 16 ? RlImageGetLE16(p) : RlImageGetLE32(p);
            for (int c = 0; c < 3; ++c)
                rgb[3 * x + c] = h.channels[c].Of(pixel);
            // The channels were already stored in red, green, blue order, so the swap at the end
            // of the loop is skipped.
            continue;
        }
        if (h.bits == 24) {
            bgr = in + size_t{x} * 3;
        } else {
            const uint32_t bit = x * h.bits;
            // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 starts at bit 12:
            // byte 1, shifted by 8 - 4 - 4 = 0, the low half.
            const uint32_t index = (in[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
            bgr = &h.palette[size_t{index} * 3];
        }
        rgb[3 * x] = bgr[2];
        rgb[3 * x + 1] = bgr[1];
        rgb[3 * x + 2] = bgr[0];
    }
}

} // namespace

LtStatus RlBmpInputTest(LtImage image)
{
    Header h;
    if (!ReadHeader(image, &h))
        return kRlImgFailed;
    // The image is touched only after the whole header has passed, so a refused file leaves its
    // size as it was.
    image->width = h.width;
    image->height = h.height;
    return 0;
}

LtStatus RlBmpInputData(LtImage image)
{
    // Parses the headers again instead of relying on an earlier probe, since the probe keeps only
    // width and height.
    Header h;
    if (!ReadHeader(image, &h))
        return kRlImgFailed;
    std::vector<unsigned char> row(h.rowBytes);
    bool complete = true;
    const LtStatus status = RlImageDeliver(image, h.width, h.height, [&](LtNat32 y, unsigned char *rgb) {
        // y counts from the top of the picture. In a bottom-up file of 5 rows, row 0 is stored as
        // row 4.
        const uint32_t stored = h.topDown ? y : h.height - 1 - y;
        const long at = static_cast<long>(h.offset + uint64_t{stored} * h.rowBytes);
        if (!ReadAt(image->file, at, row.data(), row.size())) {
            // Carries the short read out of the callback; a status of RlImageDeliver itself takes
            // precedence in the result.
            complete = false;
            return false;
        }
        ToRgb(h, row.data(), rgb);
        return true;
    });
    return status ? status : complete ? 0 : kRlImgFailed;
}
