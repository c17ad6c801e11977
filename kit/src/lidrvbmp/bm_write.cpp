// The bitmap writer: BITMAPFILEHEADER (14 bytes), BITMAPINFOHEADER (40
// bytes, no compression, no palette), then the rows bottom-up in
// blue-green-red order, each padded with zeros to a multiple of 4 bytes.
#include "bm_state.h"

#include "if_bytes.h"

namespace
{

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kBitsPerPixel = 24;
// 72 dots an inch in pixels a metre, rounded.
constexpr uint32_t kPixelsPerMetre = 2835;

} // namespace

// Expects rows.rgb to hold width * height * 3 bytes, top row first and without padding between
// rows.
std::string RlBmpEncode(const RlImageRows &rows)
{
    // Rounds up to a multiple of 4: 3 pixels are 9 bytes and take 12, while 4 pixels are 12 bytes
    // and stay 12.
    const uint32_t rowBytes = (rows.width * 3 + 3) & ~uint32_t{3};
    const uint32_t pixelBytes = rowBytes * rows.height;
    const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes;
    std::string out;
    out.reserve(offset + pixelBytes);
    out += "BM";
    RlImagePutLE32(&out, offset + pixelBytes);
    RlImagePutLE32(&out, 0);
    RlImagePutLE32(&out, offset);
    RlImagePutLE32(&out, kInfoHeaderBytes);
    RlImagePutLE32(&out, rows.width);
    // The height is written positive, which tells readers that the bottom row comes first, as the
    // loop below stores it.
    RlImagePutLE32(&out, rows.height);
    RlImagePutLE16(&out, 1);
    RlImagePutLE16(&out, kBitsPerPixel);
    RlImagePutLE32(&out, 0);
    RlImagePutLE32(&out, pixelBytes);
    RlImagePutLE32(&out, kPixelsPerMetre);
    RlImagePutLE32(&out, kPixelsPerMetre);
    RlImagePutLE32(&out, 0);
    RlImagePutLE32(&out, 0);
    const size_t start = out.size();
    // Filling with zeros first supplies the padding, as the loop writes only the pixel bytes of
    // each row.
    out.resize(start + pixelBytes, '\0');
    for (uint32_t y = 0; y < rows.height; ++y) {
        // File row y comes from the picture's row height - 1 - y, so the last row is written
        // first.
        const unsigned char *in = rows.rgb + size_t{rows.height - 1 - y} * rows.width * 3;
        char *to = &out[start + size_t{y} * rowBytes];
        for (uint32_t x = 0; x < rows.width; ++x) {
            to[3 * x] = static_cast<char>(in[3 * x + 2]);
            to[3 * x + 1] = static_cast<char>(in[3 * x + 1]);
            to[3 * x + 2] = static_cast<char>(in[3 * x]);
        }
    }
    return out;
}

LtStatus RlBmpWrite(FILE *file, const RlImageRows &rows, const char *)
{
    // Checked before encoding, so a picture without pixels writes nothing to the file.
    if (!rows.rgb)
        return kRlImgRefused;
    const std::string bytes = RlBmpEncode(rows);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 0 : kRlImgFailed;
}
