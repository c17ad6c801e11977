// The bitmap reader driven by arbitrary bytes: the first two bytes split
// the input into a header block and a pixel block (header size is the
// first byte, at most the rest), and the reader turns them into a QImage.
// Nothing may crash or read outside the two blocks; an accepted bitmap's
// image has the header's size and a pixel block long enough for it.
#include "lidrvwin.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t headerSize = std::min<size_t>(data[0], size - 1);
    // Copies, so that a read past either block is a sanitizer error.
    const std::vector<uint8_t> header(data + 1, data + 1 + headerSize);
    const std::vector<uint8_t> pixels(data + 1 + headerSize, data + size);
    QImage image;
    const LtStatus status =
        LiMSDIBToQImage(header.data(), header.size(), pixels.data(), pixels.size(), &image);
    if (status == 0) {
        LtMSBitmapInfoHeader h{};
        Check(LiMSDIBReadHeader(header.data(), header.size(), &h) == 0);
        Check(image.width() == h.biWidth);
        Check(image.height() == (h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight));
        const uint64_t row = (uint64_t{h.biBitCount} / 8 * uint64_t(image.width()) + 3) / 4 * 4;
        Check(pixels.size() >= row * uint64_t(image.height()));
    } else {
        Check(status == 2 || status == 6);
    }
    return 0;
}
