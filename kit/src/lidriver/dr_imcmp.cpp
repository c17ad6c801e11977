// Comparing kit images pixel by pixel, and resampling an axis-sampled HDRI
// image onto a regular grid by bilinear interpolation.
#include "dr_image.h"

#include "limemman.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;

// Two HDRI values are equal when they differ by less than this fraction of
// their size (plus one, so that values near zero compare absolutely).
constexpr double kHdriTolerance = 1e-6;

bool Near(double p, double q)
{
    return std::fabs(p - q) < (std::fabs(p) + std::fabs(q) + 1) * kHdriTolerance;
}

// An integer pixel of 1, 3 or 4 bytes, least significant byte first.
LtNat32 ReadPixel(const unsigned char *p, LtNat32 bytes)
{
    LtNat32 v = 0;
    for (LtNat32 k = 0; k < bytes; ++k)
        v |= LtNat32{p[k]} << (8 * k);
    return v;
}

// Whether the image's pixels can be read over its full width and height.
bool Readable(LtImage image)
{
    return image->data && uint64_t{image->stride} >= uint64_t{image->width} * RlImagePixelBytes(image->depth);
}

bool RowsEqual(LtImage a, LtImage b, LtNat32 row)
{
    const unsigned char *pa = a->data + size_t{row} * a->stride;
    const unsigned char *pb = b->data + size_t{row} * b->stride;
    if (a->kind == kLiImageKindHDRI) {
        for (size_t k = 0; k < size_t{a->width} * 3; ++k) {
            float x, y;
            std::memcpy(&x, pa + 4 * k, 4);
            std::memcpy(&y, pb + 4 * k, 4);
            if (!Near(x, y))
                return false;
        }
        return true;
    }
    LtNat32 na = RlImagePixelBytes(a->depth), nb = RlImagePixelBytes(b->depth);
    for (LtNat32 x = 0; x < a->width; ++x)
        if (ReadPixel(pa + size_t{x} * na, na) != ReadPixel(pb + size_t{x} * nb, nb))
            return false;
    return true;
}

bool DepthReadable(LtImage image)
{
    if (image->kind == kLiImageKindHDRI)
        return image->depth == 96;
    return image->depth == 8 || image->depth == 24 || image->depth == 32;
}

// The pair of samples that bracket q on one axis of `count` increasing
// values, with the weight of the upper one. Outside the sampled range the
// pair wraps: the last sample and the first, the last placed at 0 when it
// lies on the axis maximum and otherwise at last - maximum (rows, an
// azimuth that goes round) or 0 (columns); a position past the last sample
// is taken round by the maximum for rows, and the weight is kept in 0..1.
struct Pair
{
    LtNat32 lower, upper;
    double weight;
};

Pair Bracket(const float *values, LtNat32 count, double q, double maximum, bool rows)
{
    LtNat32 upper = 0;
    while (upper < count && !(values[upper] > q))
        ++upper;
    double lo, hi;
    Pair pair{};
    if (upper == count || upper == 0) {
        pair.lower = count - 1;
        pair.upper = 0;
        double last = values[count - 1];
        if (Near(last, maximum))
            lo = 0;
        else
            lo = rows ? last - maximum : 0;
        hi = values[0];
        if (upper == count && rows)
            q -= maximum;
    } else {
        pair.lower = upper - 1;
        pair.upper = upper;
        lo = values[upper - 1];
        hi = values[upper];
    }
    if (Near(lo, hi))
        return pair;
    double t = (q - lo) / (hi - lo);
    pair.weight = t < 0 ? 0 : t > 1 ? 1 : t;
    return pair;
}

const float *Pixel(LtImage image, LtNat32 row, LtNat32 column)
{
    return reinterpret_cast<const float *>(image->data + size_t{row} * image->stride + size_t{column} * 12);
}

} // namespace

LtStatus LiImageCompare(LtImage a, LtImage b, LtBoolean *equal)
{
    if (!equal)
        return kBadArgument;
    *equal = 0;
    if (!a || !b)
        return kBadArgument;
    if (a->kind != b->kind || a->width != b->width || a->height != b->height)
        return 0;
    if (a->kind > kLiImageKindHDRI)
        return 0x40000000;
    if (a->width && a->height && (!Readable(a) || !Readable(b) || !DepthReadable(a) || !DepthReadable(b)))
        return kBadArgument;
    bool same = true;
    for (LtNat32 row = 0; row < a->height; ++row)
        if (!RowsEqual(a, b, row))
            same = false;
    *equal = same ? 1 : 0;
    return 0;
}

LtStatus LiImageResample(LtImage image, LtNat32 method, double, LtInt32, LtImage *out)
{
    if (out)
        *out = nullptr;
    if (!image)
        return kBadArgument;
    if (image->sampling == kLiImageSamplingRegular)
        return 0;
    if (image->kind != kLiImageKindHDRI || image->sampling != kLiImageSamplingAxes)
        return 0x20000102;
    if (method != 0)
        return 0x40000102;
    LtNat32 w = image->width, h = image->height;
    if (!image->axes || uint64_t{image->axis_count} < 4 + uint64_t{w} + h)
        return 2;
    if (!out || !w || !h || image->depth != 96 || !Readable(image))
        return kBadArgument;
    LtImage made = LiHDRIImageCreate();
    if (!made)
        return 0x40000006;
    made->width = w;
    made->height = h;
    size_t count = 4 + size_t{w} + h;
    if (LiImageAllocateData(made) ||
        !(made->axes = static_cast<float *>(LiAllocate(count * sizeof(float))))) {
        LiImageDestroy(made);
        return 0x40000006;
    }
    made->axis_count = static_cast<LtNat32>(count);
    float *axes = made->axes;
    axes[0] = 0;
    axes[1] = 360;
    axes[2] = 0;
    axes[3] = 180;
    for (LtNat32 j = 0; j < w; ++j)
        axes[4 + j] = w == 1 ? 0.0f : static_cast<float>(j * 180.0 / (w - 1));
    for (LtNat32 i = 0; i < h; ++i)
        axes[4 + w + i] = h == 1 ? 0.0f : static_cast<float>(i * 360.0 / (h - 1));
    const float *xs = image->axes + 4, *ys = image->axes + 4 + w;
    double ymax = image->axes[1], xmax = image->axes[3];
    // Every row takes the same column pairs: found once.
    auto *columns = static_cast<Pair *>(LiAllocate(sizeof(Pair) * w));
    if (!columns) {
        LiImageDestroy(made);
        return 0x40000006;
    }
    for (LtNat32 j = 0; j < w; ++j)
        columns[j] = Bracket(xs, w, axes[4 + j], xmax, false);
    for (LtNat32 i = 0; i < h; ++i) {
        Pair r = Bracket(ys, h, axes[4 + w + i], ymax, true);
        for (LtNat32 j = 0; j < w; ++j) {
            const Pair &c = columns[j];
            auto *to = reinterpret_cast<float *>(made->data + size_t{i} * made->stride + size_t{j} * 12);
            for (int k = 0; k < 3; ++k) {
                double top = (1 - c.weight) * Pixel(image, r.lower, c.lower)[k] +
                             c.weight * Pixel(image, r.lower, c.upper)[k];
                double bottom = (1 - c.weight) * Pixel(image, r.upper, c.lower)[k] +
                                c.weight * Pixel(image, r.upper, c.upper)[k];
                to[k] = static_cast<float>((1 - r.weight) * top + r.weight * bottom);
            }
        }
    }
    LiDeallocate(columns);
    *out = made;
    return 0;
}
