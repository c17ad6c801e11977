// The EXR driver's calls into OpenEXR's RGBA interface: the collected
// floats written as half-float RGBA pixels in scan lines or tiles, and a
// file's data window read into a high-dynamic-range kit image.
//
// Every library error is an exception, which ends the operation with
// 0x40000002 after the objects made so far are gone. The data window a
// file declares is checked against the kit's image limits (and, when
// reading, the image's size) before any pixel array is made.
#include "ex_ifstr.h"
#include "ex_ofstr.h"
#include "ex_vars.h"
#include "if_driver.h"

#include <ImfArray.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfTestFile.h>
#include <ImfTiledRgbaFile.h>

#include <exception>
#include <memory>

namespace
{

constexpr LtNat32 kHdrBitsPerPixel = 96;

Imf::Compression CompressionOf(LtNat32 kit)
{
    switch (kit) {
    case 1:
        return Imf::RLE_COMPRESSION;
    case 3:
        return Imf::ZIP_COMPRESSION;
    case 4:
        return Imf::ZIPS_COMPRESSION;
    case 5:
        return Imf::PIZ_COMPRESSION;
    case 6:
        return Imf::PXR24_COMPRESSION;
    default:
        return Imf::NO_COMPRESSION;
    }
}

Imf::RgbaChannels ChannelsOf(LtNat32 selection)
{
    return selection == 1 ? Imf::WRITE_Y : selection == 2 ? Imf::WRITE_YC : Imf::WRITE_RGB;
}

// The data window's size when it is within the kit's limits.
bool WindowSize(const Imath::Box2i &window, int64_t *width, int64_t *height)
{
    *width = int64_t{window.max.x} - window.min.x + 1;
    *height = int64_t{window.max.y} - window.min.y + 1;
    return RlImageSizeAllowed(*width, *height);
}

} // namespace

LtStatus RlExrWrite(RlExrState *s)
{
    const int width = s->x1 - s->x0 + 1, height = s->y1 - s->y0 + 1;
    try {
        Imf::Array2D<Imf::Rgba> rgba(height, width);
        const float *in = s->pixels.data();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, in += 3)
                rgba[y][x] = Imf::Rgba(half(in[0]), half(in[1]), half(in[2]));
        Imf::Header header(width, height);
        header.compression() = CompressionOf(s->compression);
        RlExrOutputStream stream(s->file);
        {
            if (s->layout == 1) {
                Imf::TiledRgbaOutputFile out(stream, header, ChannelsOf(s->channels), int(s->tileWidth),
                                             int(s->tileHeight), Imf::ONE_LEVEL, Imf::ROUND_DOWN);
                out.setFrameBuffer(&rgba[0][0], 1, size_t(width));
                for (int dy = 0; dy < out.numYTiles(0); ++dy)
                    for (int dx = 0; dx < out.numXTiles(0); ++dx)
                        out.writeTile(dx, dy, 0);
            } else {
                Imf::RgbaOutputFile out(stream, header, ChannelsOf(s->channels));
                out.setFrameBuffer(&rgba[0][0], 1, size_t(width));
                out.writePixels(height);
            }
        }
        // The library ends by writing the offset table it left room for:
        // the stream goes back to the end of the file.
        stream.seekp(stream.End());
        return 0;
    } catch (const std::exception &) {
        return kRlExrRefused;
    }
}

LtStatus RlExrProbe(LtImage image)
{
    if (!image || !image->file)
        return kRlExrRefused;
    std::rewind(image->file);
    try {
        {
            RlExrInputStream probe(image->file);
            if (!Imf::isOpenExrFile(probe))
                return kRlExrRefused;
        }
        std::rewind(image->file);
        RlExrInputStream stream(image->file);
        Imf::RgbaInputFile in(stream);
        int64_t width, height;
        if (!WindowSize(in.dataWindow(), &width, &height))
            return kRlExrRefused;
        image->width = static_cast<LtNat32>(width);
        image->height = static_cast<LtNat32>(height);
        image->kind = kLiImageKindHDRI;
        image->depth = kHdrBitsPerPixel;
        return 0;
    } catch (const std::exception &) {
        return kRlExrRefused;
    }
}

LtStatus RlExrRead(LtImage image)
{
    if (!image || !image->file || image->kind != kLiImageKindHDRI || !image->data)
        return kRlExrRefused;
    std::rewind(image->file);
    try {
        RlExrInputStream stream(image->file);
        Imf::RgbaInputFile in(stream);
        const Imath::Box2i window = in.dataWindow();
        int64_t width, height;
        if (!WindowSize(window, &width, &height) || width != image->width || height != image->height)
            return kRlExrRefused;
        Imf::Array2D<Imf::Rgba> rgba(height, width);
        // The array's first pixel is the window's corner: the frame
        // buffer's origin lies the corner's offset before it.
        Imf::Rgba *origin = &rgba[0][0] - int64_t{window.min.x} - int64_t{window.min.y} * width;
        in.setFrameBuffer(origin, 1, size_t(width));
        in.readPixels(window.min.y, window.max.y);
        for (int64_t y = 0; y < height; ++y) {
            auto *out = reinterpret_cast<float *>(image->data + size_t(y) * image->stride);
            for (int64_t x = 0; x < width; ++x) {
                const Imf::Rgba &p = rgba[y][x];
                out[3 * x] = float(p.r);
                out[3 * x + 1] = float(p.g);
                out[3 * x + 2] = float(p.b);
            }
        }
        return 0;
    } catch (const std::exception &) {
        return kRlExrRefused;
    }
}
