#include "Utils/LfImage.h"

#include "lidriver.h"

#include <QImage>

namespace
{
constexpr unsigned kNoImage = 0x40000012, kNoBitmap = 0x40000022;
constexpr unsigned kBlock = 3;

const unsigned char *Pixel(const _LtImage *image, unsigned x, unsigned y)
{
    const unsigned stride = image->stride ? image->stride : image->width * 3;
    return image->data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
}
} // namespace

_LtImage *LfImageShrink(const _LtImage *image)
{
    if (!image || !image->data || image->width < kBlock || image->height < kBlock)
        return nullptr;
    _LtImage *small = LiImageCreate();
    if (!small)
        return nullptr;
    small->width = image->width / kBlock;
    small->height = image->height / kBlock;
    if (LiImageAllocateData(small) & 2) {
        LiImageDestroy(small);
        return nullptr;
    }
    for (unsigned y = 0; y < small->height; ++y) {
        for (unsigned x = 0; x < small->width; ++x) {
            unsigned sum[3] = {};
            for (unsigned dy = 0; dy < kBlock; ++dy)
                for (unsigned dx = 0; dx < kBlock; ++dx) {
                    const unsigned char *p = Pixel(image, x * kBlock + dx, y * kBlock + dy);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            auto *out = const_cast<unsigned char *>(Pixel(small, x, y));
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>(sum[c] / (kBlock * kBlock));
        }
    }
    return small;
}

unsigned LfImageToBitmap(const _LtImage *image, unsigned width, unsigned height, QImage *bitmap)
{
    if (!image || !image->data)
        return kNoImage;
    if (!bitmap || width == 0 || height == 0)
        return kNoBitmap;
    _LtImage *shrunk = nullptr;
    if (width != image->width || height != image->height)
        shrunk = LfImageShrink(image);
    const _LtImage *source = shrunk ? shrunk : image;
    QImage out(static_cast<int>(source->width), static_cast<int>(source->height), QImage::Format_RGB32);
    if (out.isNull()) {
        if (shrunk)
            LiImageDestroy(shrunk);
        return kNoBitmap;
    }
    for (unsigned y = 0; y < source->height; ++y)
        for (unsigned x = 0; x < source->width; ++x) {
            const unsigned char *p = Pixel(source, x, y);
            out.setPixel(static_cast<int>(x), static_cast<int>(y), qRgb(p[0], p[1], p[2]));
        }
    *bitmap = out;
    if (shrunk)
        LiImageDestroy(shrunk);
    return 0;
}
