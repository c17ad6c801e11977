// The TIFF writer: one image file directory of 8-bit RGB, chunky samples,
// top row first, uncompressed strips of about 8 KB.
#include "tf_state.h"
#include "tf_stream.h"

namespace
{

constexpr uint16_t kSamples = 3;
constexpr uint16_t kBits = 8;

} // namespace

LtStatus RlTifWrite(FILE *file, const RlImageRows &rows, const char *title)
{
    if (!file || !rows.rgb)
        return kRlImgRefused;
    RlTifStream stream;
    stream.file = file;
    TIFF *tiff = RlTifOpen(&stream, "w");
    if (!tiff)
        return kRlImgFailed;
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t{rows.width}) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t{rows.height}) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, kBits) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kSamples) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
              TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (ok && title[0])
        ok = TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, title);
    const size_t rowBytes = size_t{rows.width} * kSamples;
    for (uint32_t y = 0; ok && y < rows.height; ++y)
        ok = TIFFWriteScanline(tiff, const_cast<unsigned char *>(rows.rgb + y * rowBytes), y, 0) == 1;
    if (ok)
        ok = TIFFWriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    // libtiff ends by rewriting the header's directory offset: the stream
    // goes back to the end of the picture, where what follows belongs.
    if (fseeko(file, stream.end, SEEK_SET) != 0)
        ok = false;
    return ok && !stream.failed && !std::ferror(file) ? 0 : kRlImgFailed;
}
