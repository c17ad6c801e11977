// The TIFF reader: the probe tells a TIFF by what libtiff makes of its
// first directory and answers without a word when it is none; the reader
// decodes it to RGBA rows, top row first, with libtiff's RGBA interface
// and hands the rows to the image-drawing driver.
#include "tf_state.h"
#include "tf_stream.h"

#include <algorithm>

namespace
{

// Opens the image's stream from its start and reads the first directory's
// size; none when it is no TIFF or the size is beyond the kit's limits.
TIFF *Open(LtImage image, RlTifStream *stream, uint32_t *width, uint32_t *height)
{
    if (!image || !image->file)
        return nullptr;
    std::rewind(image->file);
    stream->file = image->file;
    TIFF *tiff = RlTifOpen(stream, "r");
    if (!tiff)
        return nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, height) ||
        !RlImageSizeAllowed(*width, *height)) {
        TIFFClose(tiff);
        return nullptr;
    }
    char message[1024];
    if (!TIFFRGBAImageOK(tiff, message)) {
        TIFFClose(tiff);
        return nullptr;
    }
    return tiff;
}

} // namespace

LtStatus LiDriverTifInputTest(LtImage image)
{
    RlTifStream stream;
    uint32_t width = 0, height = 0;
    TIFF *tiff = Open(image, &stream, &width, &height);
    if (!tiff)
        return kRlImgFailed;
    TIFFClose(tiff);
    image->width = width;
    image->height = height;
    return 0;
}

LtStatus LiDriverTifInputData(LtImage image)
{
    RlTifStream stream;
    uint32_t width = 0, height = 0;
    TIFF *tiff = Open(image, &stream, &width, &height);
    if (!tiff)
        return kRlImgFailed;
    TIFFRGBAImage decoder;
    char message[1024];
    if (!TIFFRGBAImageBegin(&decoder, tiff, 0, message)) {
        TIFFClose(tiff);
        return kRlImgFailed;
    }
    decoder.req_orientation = ORIENTATION_TOPLEFT;
    // Decoded in bands of rows, so a large picture never needs more than
    // one band of RGBA words beside the image.
    constexpr uint32_t kBand = 64;
    std::vector<uint32_t> band;
    try {
        band.resize(size_t{width} * kBand);
    } catch (const std::bad_alloc &) {
        TIFFRGBAImageEnd(&decoder);
        TIFFClose(tiff);
        return kRlImgNoMemory;
    }
    uint32_t bandStart = 0, bandRows = 0;
    bool damaged = false;
    const LtStatus status = RlImageDeliver(image, width, height, [&](LtNat32 y, unsigned char *rgb) {
        if (y >= bandStart + bandRows) {
            bandStart = y;
            bandRows = std::min(kBand, height - y);
            decoder.row_offset = static_cast<int>(y);
            decoder.col_offset = 0;
            std::fill(band.begin(), band.end(), 0);
            if (!TIFFRGBAImageGet(&decoder, band.data(), width, bandRows))
                damaged = true;
        }
        const uint32_t *words = band.data() + size_t{y - bandStart} * width;
        for (uint32_t x = 0; x < width; ++x) {
            rgb[3 * x] = static_cast<unsigned char>(TIFFGetR(words[x]));
            rgb[3 * x + 1] = static_cast<unsigned char>(TIFFGetG(words[x]));
            rgb[3 * x + 2] = static_cast<unsigned char>(TIFFGetB(words[x]));
        }
        return true;
    });
    TIFFRGBAImageEnd(&decoder);
    TIFFClose(tiff);
    return status ? status : damaged ? kRlImgFailed : 0;
}
