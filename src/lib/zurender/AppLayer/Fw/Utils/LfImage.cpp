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
    // Asked at another size, the bitmap holds the 3 x 3 block means, taken
    // straight from the image (no kit image is made for them: the kit
    // looks its images up one by one, so a temporary one per item would
    // cost more with every image there is).
    // An image too small to shrink is taken at its own size.
    const bool shrink = (width != image->width || height != image->height) && image->width >= kBlock &&
                        image->height >= kBlock;
    const unsigned block = shrink ? kBlock : 1;
    QImage out(static_cast<int>(image->width / block), static_cast<int>(image->height / block),
               QImage::Format_RGB32);
    if (out.isNull())
        return kNoBitmap;
    if (block == 1) {
        for (unsigned y = 0; y < image->height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(static_cast<int>(y)));
            const unsigned char *p = Pixel(image, 0, y);
            for (unsigned x = 0; x < image->width; ++x, p += 3)
                line[x] = qRgb(p[0], p[1], p[2]);
        }
        *bitmap = out;
        return 0;
    }
    for (unsigned y = 0; y < image->height / block; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(static_cast<int>(y)));
        for (unsigned x = 0; x < image->width / block; ++x) {
            unsigned sum[3] = {};
            for (unsigned dy = 0; dy < block; ++dy)
                for (unsigned dx = 0; dx < block; ++dx) {
                    const unsigned char *p = Pixel(image, x * block + dx, y * block + dy);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            const unsigned n = block * block;
            line[x] = qRgb(static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                           static_cast<int>(sum[2] / n));
        }
    }
    *bitmap = out;
    return 0;
}
