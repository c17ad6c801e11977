// NPR backgrounds: an image placed in the output picture, optionally
// rescaled by covered area or tiled, with a fill colour outside it.
#include "np_state.h"

#include "limemman.h"

#include <cstring>
#include <vector>

struct RlNPRBackground
{
    LtImage image;
    // The image's pixels as colours, own copy: width x height, row by row.
    // Rescaled backgrounds hold the rescaled colours, the others the
    // image's own, so a caller that frees or changes its image afterwards
    // changes nothing here.
    double (*colours)[3];
    LtInt32 width, height;
    LtInt32 xOffset, yOffset;
    LtInt32 mode;
    double fill[3];
};

namespace
{

constexpr double kByteScale = 0.003921568627451;
constexpr LtInt32 kRescale = 0x4000, kCentre = 0x2000, kTile = 0x8000;
// The largest side a background accepts, and the most pixels a rescaled
// one (or its working copy) may have: a larger request is refused rather
// than left to exhaust memory.
constexpr LtNat32 kMaxSide = 65536;
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;

// The image's pixel (x, y) as a colour, or false for a depth the
// backgrounds do not read.
bool ImagePixel(const _LtImage *image, LtNat32 x, LtNat32 y, double *out)
{
    const unsigned char *p = image->data + size_t(y) * image->stride;
    switch (image->depth) {
    case 8:
        out[0] = out[1] = out[2] = p[x] * kByteScale;
        return true;
    case 24:
        p += size_t(x) * 3;
        break;
    case 32:
        p += size_t(x) * 4;
        break;
    default:
        return false;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = p[k] * kByteScale;
    return true;
}

bool Readable(const _LtImage *image)
{
    if (!image || !image->data || image->width == 0 || image->height == 0)
        return false;
    if (image->depth != 8 && image->depth != 24 && image->depth != 32)
        return false;
    return uint64_t(image->stride) >= uint64_t(image->width) * (image->depth / 8);
}

// Resamples a line of n source colours (stride apart) into m target
// colours (stride apart) by covered area.
void Resample(const double (*src)[3], size_t srcStride, LtNat32 n, double (*dst)[3], size_t dstStride,
              LtNat32 m)
{
    if (n == 0 || m == 0)
        return;
    const double r = double(n) / double(m);
    auto at = [&](LtNat32 i) { return src[size_t(i) * srcStride]; };
    LtNat32 written = 0;
    auto put = [&](const double *v) {
        if (written < m) {
            std::memcpy(dst[size_t(written) * dstStride], v, sizeof(double) * 3);
            ++written;
        }
    };
    if (r > 1) {
        double sum[3] = {0, 0, 0};
        double c = r;
        bool completed = false;
        for (LtNat32 i = 0; i < n; ++i) {
            const double *v = at(i);
            if (c > 1) {
                for (int k = 0; k < 3; ++k)
                    sum[k] += v[k];
                c -= 1;
                completed = false;
            } else {
                double out[3];
                for (int k = 0; k < 3; ++k) {
                    out[k] = (sum[k] + c * v[k]) / r;
                    sum[k] = (1 - c) * v[k];
                }
                put(out);
                c = r - (1 - c);
                completed = true;
            }
        }
        if (!completed) {
            double out[3];
            for (int k = 0; k < 3; ++k)
                out[k] = sum[k] / r;
            put(out);
        }
        return;
    }
    double c = 1 / r;
    LtNat32 current = 0;
    for (LtNat32 j = 0; j < m; ++j) {
        const double *v = at(current);
        const double *next = at(current + 1 < n ? current + 1 : n - 1);
        if (c > 1) {
            put(v);
            c -= 1;
        } else {
            double out[3];
            for (int k = 0; k < 3; ++k)
                out[k] = c * v[k] + (1 - c) * next[k];
            put(out);
            if (current + 1 < n)
                ++current;
            c = 1 / r - (1 - c);
        }
    }
}

} // namespace

RlNPRBackground *LiNPRBackgroundCreate(LtImage image, LtNat32 width, LtNat32 height, LtInt32 mode,
                                       const double *fill)
{
    if (!Readable(image))
        return nullptr;
    const LtInt32 w = LtInt32(image->width), h = LtInt32(image->height);
    if (image->width > kMaxSide || image->height > kMaxSide || width > kMaxSide || height > kMaxSide ||
        uint64_t(image->width) * image->height > kMaxPixels)
        return nullptr;
    LtInt32 tw = 0, th = 0;
    if (mode & kRescale) {
        switch (mode) {
        case 0x4003:
            tw = LtInt32(width);
            th = LtInt32(height);
            break;
        case 0x4004:
        case 0x6006:
            tw = LtInt32(width);
            th = LtInt32(double(width) / w * h);
            break;
        case 0x4005:
        case 0x6007:
            tw = LtInt32(double(height) / h * w);
            th = LtInt32(height);
            break;
        default:
            // A rescaling mode outside the table would have no target size
            // (and divide by it): refused.
            return nullptr;
        }
        if (tw <= 0 || th <= 0 || tw > LtInt32(kMaxSide) || th > LtInt32(kMaxSide) ||
            uint64_t(tw) * uint64_t(th) > kMaxPixels || uint64_t(tw) * uint64_t(h) > kMaxPixels)
            return nullptr;
    } else if (mode != 2 && mode != 0x8001 && mode != 0x8000) {
        return nullptr;
    }
    auto *b = static_cast<RlNPRBackground *>(LiAllocate(sizeof(RlNPRBackground)));
    if (!b)
        return nullptr;
    std::memset(b, 0, sizeof *b);
    if (fill)
        std::memcpy(b->fill, fill, sizeof b->fill);
    b->image = image;
    b->mode = mode;
    // The image's colours, read once.
    const size_t sourceCount = size_t(w) * size_t(h);
    auto *source = static_cast<double(*)[3]>(LiAllocate(sourceCount * sizeof(double[3])));
    if (!source) {
        LiDeallocate(b);
        return nullptr;
    }
    for (LtInt32 y = 0; y < h; ++y)
        for (LtInt32 x = 0; x < w; ++x)
            ImagePixel(image, LtNat32(x), LtNat32(y), source[size_t(y) * w + x]);
    if (!(mode & kRescale)) {
        b->colours = source;
        b->width = w;
        b->height = h;
        if (mode == 2 || mode == 0x8001) {
            b->xOffset = (LtInt32(width) - w) / 2;
            b->yOffset = (LtInt32(height) - h) / 2;
        }
        return b;
    }
    auto *target = static_cast<double(*)[3]>(LiAllocate(size_t(tw) * size_t(th) * sizeof(double[3])));
    auto *temporary = static_cast<double(*)[3]>(LiAllocate(size_t(tw) * size_t(h) * sizeof(double[3])));
    if (!target || !temporary) {
        if (target)
            LiDeallocate(target);
        if (temporary)
            LiDeallocate(temporary);
        LiDeallocate(source);
        LiDeallocate(b);
        return nullptr;
    }
    for (LtInt32 y = 0; y < h; ++y)
        Resample(source + size_t(y) * w, 1, LtNat32(w), temporary + size_t(y) * tw, 1, LtNat32(tw));
    for (LtInt32 x = 0; x < tw; ++x)
        Resample(temporary + x, size_t(tw), LtNat32(h), target + x, size_t(tw), LtNat32(th));
    LiDeallocate(temporary);
    LiDeallocate(source);
    b->colours = target;
    b->width = tw;
    b->height = th;
    if (mode & kCentre) {
        b->xOffset = (LtInt32(width) - tw) / 2;
        b->yOffset = (LtInt32(height) - th) / 2;
    }
    return b;
}

LtInt32 LiNPRBackgroundSample(RlNPRBackground *b, LtInt32 x, LtInt32 y, double *colour)
{
    if (!b || !colour)
        return 0;
    const int64_t px = int64_t(x) - b->xOffset, py = int64_t(y) - b->yOffset;
    if (b->mode & kTile) {
        int64_t tx = px % b->width, ty = py % b->height;
        if (tx < 0)
            tx += b->width;
        if (ty < 0)
            ty += b->height;
        std::memcpy(colour, b->colours[ty * b->width + tx], sizeof(double) * 3);
        return 1;
    }
    if (px >= 0 && px < b->width && py >= 0 && py < b->height) {
        std::memcpy(colour, b->colours[py * b->width + px], sizeof(double) * 3);
        return 1;
    }
    std::memcpy(colour, b->fill, sizeof(double) * 3);
    return 0;
}

void LiNPRBackgroundDestroy(RlNPRBackground *b)
{
    if (!b)
        return;
    if (b->colours)
        LiDeallocate(b->colours);
    LiDeallocate(b);
}
