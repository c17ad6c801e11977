// The Targa writer: the 18-byte header of an uncompressed true-colour
// image (type 2, no colour map, origin at the top left: descriptor bit 5),
// the identification field, then the rows top first in blue-green-red
// order. A top-left origin reads the same in every reader; some take a
// bottom-left file's rows as stored and only mark it bottom-up.
#include "tg_state.h"

#include "if_bytes.h"
#include "if_text.h"

namespace
{

constexpr uint32_t kTrueColour = 2;
constexpr uint32_t kBitsPerPixel = 24;
constexpr size_t kMaxIdentification = 255;
constexpr char kTopLeftOrigin = 0x20;

} // namespace

std::string RlTgaEncode(const RlImageRows &rows, const char *title)
{
    const std::string id = RlImageCutUtf8(title, kMaxIdentification);
    std::string out;
    out.reserve(18 + id.size() + size_t{rows.width} * rows.height * 3);
    out.push_back(static_cast<char>(id.size()));
    out.push_back(0);
    out.push_back(static_cast<char>(kTrueColour));
    out.append(5, '\0');
    RlImagePutLE16(&out, 0);
    RlImagePutLE16(&out, 0);
    RlImagePutLE16(&out, rows.width);
    RlImagePutLE16(&out, rows.height);
    out.push_back(static_cast<char>(kBitsPerPixel));
    out.push_back(kTopLeftOrigin);
    out += id;
    const size_t start = out.size(), rowBytes = size_t{rows.width} * 3;
    out.resize(start + rowBytes * rows.height);
    for (uint32_t y = 0; y < rows.height; ++y) {
        const unsigned char *in = rows.rgb + size_t{y} * rowBytes;
        char *to = &out[start + y * rowBytes];
        for (uint32_t x = 0; x < rows.width; ++x) {
            to[3 * x] = static_cast<char>(in[3 * x + 2]);
            to[3 * x + 1] = static_cast<char>(in[3 * x + 1]);
            to[3 * x + 2] = static_cast<char>(in[3 * x]);
        }
    }
    return out;
}

LtStatus RlTgaWrite(FILE *file, const RlImageRows &rows, const char *title)
{
    if (!rows.rgb)
        return kRlImgRefused;
    const std::string bytes = RlTgaEncode(rows, title);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 0 : kRlImgFailed;
}
