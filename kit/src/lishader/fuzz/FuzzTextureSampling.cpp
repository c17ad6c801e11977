// Textures of random size, storage and texels (8-bit or float, one or
// three channels, bordered or not) sampled at positions and footprints of
// any value: points, areas through the active filter methods and each of
// the six filter methods directly, rectangles integrated over area tables,
// and footprints formed from screen lengths. Every call must answer a
// status; nothing may crash, overflow, read out of bounds or leak. Every
// level of a byte pyramid, bordered or plain, holds means of the finest
// level, so each pyramid sample lies between its least and greatest texel;
// a sample outside has read something that is no texel (a border, say).
#include "ShadingFuzzKit.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_filtr.h"
#include "si_tex.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr int kMaxOperations = 64;
constexpr LtInt32 kLargestEdge = 33;

// The footprint the next area sample sees, or none.
double gRange[4];
bool gHasRange = false;

LtStatus GiveRange(RlShadingContext *, double *range)
{
    if (!gHasRange)
        return 2;
    std::memcpy(range, gRange, sizeof gRange);
    return 0;
}

bool Start()
{
    if (!ShadingFuzzKitStart() || RlAAInitialise() != 0)
        return false;
    RlShadingContext *shading = RlShadingContextGet();
    if (!shading || !shading->aaState)
        return false;
    for (RlAASTRangeFunc &f : static_cast<RlAAState *>(shading->aaState)->stRange)
        f = GiveRange;
    return true;
}

using Reader = ShadingFuzzReader;

// A real from the input: raw bits (any NaN, infinity or denormal) or one
// of the values at the edges of texture space.
double Value(Reader &in)
{
    static const double kEdges[] = {0, -0.0, 1, -1, 0.5, 0.999999, 1e-9, 1e300, -1e300, 5e-324, 4096, 0.25};
    const uint8_t how = in.Byte();
    if (how % 4 != 3)
        return kEdges[(how / 4) % std::size(kEdges)];
    return in.Real();
}

// Storage flags of the texture-filter control: pyramids or area tables,
// with the anti-aliasing bits the filter table is built from.
constexpr LtNat32 kFlags[] = {0xF7E, 0xF7F, 0x0, 0x1, 0x40, 0x400, 0xFFFFFFFF};

RlTexture *Texture(Reader &in)
{
    const uint8_t shape = in.Byte();
    const LtInt32 channels = shape & 1 ? 3 : 1, pixelType = shape & 2 ? 3 : 0, bordered = shape & 4 ? 1 : 0;
    const LtInt32 width = 1 + in.Byte() % kLargestEdge, height = 1 + in.Byte() % kLargestEdge;
    const LtInt32 minimum = in.Byte() % 64;
    const LtData flags = RlDataNat32(kFlags[in.Byte() % std::size(kFlags)], LtTypeBitfield);
    LiControlSet(0x5001C, &flags);
    const size_t count = size_t(width) * size_t(height) * size_t(channels);
    std::vector<uint8_t> bytes(pixelType == 3 ? count * sizeof(float) : count);
    if (pixelType == 3) {
        // Floats mostly in range, some of any bits.
        for (size_t i = 0; i < count; ++i) {
            float f = float(in.Byte()) / 255.0f;
            if (in.Byte() % 8 == 0)
                in.Bytes(&f, sizeof f);
            std::memcpy(bytes.data() + i * sizeof f, &f, sizeof f);
        }
    } else {
        for (uint8_t &b : bytes)
            b = in.Byte();
    }
    return RlTextureBuild(bordered, 0, bytes.data(), pixelType, channels, width, height, minimum, nullptr);
}

// Per channel, the least and greatest texel of a byte pyramid's finest
// level, scaled to 0..1; empty for other storage.
struct Bounds
{
    bool known = false;
    double low[3] = {1, 1, 1}, high[3] = {0, 0, 0};
};

Bounds BoundsOf(const RlTexture *t)
{
    Bounds b;
    if (!t || t->storage != kRlTextureBytePyramid || !t->baseData)
        return b;
    const auto *texels = static_cast<const unsigned char *>(t->baseData);
    const size_t n = size_t(t->baseWidth) * t->baseHeight;
    for (size_t i = 0; i < n; ++i)
        for (LtInt32 k = 0; k < t->channels; ++k) {
            const double v = texels[i * size_t(t->channels) + size_t(k)] / 255.0;
            b.low[k] = v < b.low[k] ? v : b.low[k];
            b.high[k] = v > b.high[k] ? v : b.high[k];
        }
    b.known = true;
    return b;
}

void ExpectWithin(const Bounds &b, const RlTexture *t, const double *values, LtInt32 count)
{
    if (!b.known)
        return;
    for (LtInt32 k = 0; k < count && k < 3; ++k) {
        const LtInt32 c = t->channels == 1 ? 0 : k;
        // Trilinear blends round in the last bits.
        if (!(values[k] >= b.low[c] - 1e-12 && values[k] <= b.high[c] + 1e-12)) {
            std::fprintf(stderr, "pyramid sample %d = %.17g outside [%.17g, %.17g] (bordered %d)\n", int(k),
                         values[k], b.low[c], b.high[c], int(t->bordered));
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    RlShaderGlobals *g = LiShaderGetGlobals();
    RlShadingContext *context = RlShadingContextGet();
    if (!g || !context)
        return 0;
    Reader in{data, size};
    RlTexture *texture = Texture(in);
    const Bounds bounds = BoundsOf(texture);
    RlTextureFiltersInstall();
    static const RlTextureSampleFunc kMethods[] = {RlTextureSampleMipNearest,   RlTextureSampleTableNearest,
                                                   RlTextureSampleMipFootprint, RlTextureSampleTableFootprint,
                                                   RlTextureSampleMipContext,   RlTextureSampleTableContext};
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        double values[3] = {0, 0, 0};
        const LtInt32 count = in.Byte() % 4;
        switch (in.Byte() % 6) {
        case 0:
            g->s = Value(in), g->t = Value(in);
            g->ds = Value(in), g->dt = Value(in);
            if (LiTextureSamplePoint(values, count, texture) == 0)
                ExpectWithin(bounds, texture, values, count);
            break;
        case 1:
            g->s = Value(in), g->t = Value(in);
            g->ds = Value(in), g->dt = Value(in);
            gHasRange = in.Byte() % 4 != 0;
            for (double &r : gRange)
                r = Value(in);
            if (LiTextureSampleArea(values, count, texture) == 0)
                ExpectWithin(bounds, texture, values, count);
            break;
        case 2: {
            g->s = Value(in), g->t = Value(in);
            g->ds = Value(in), g->dt = Value(in);
            // Each method reads the storage it is installed for: pyramids
            // take the even ones, area tables the odd ones.
            const uint8_t pick = in.Byte() % 3;
            if (texture) {
                const bool table =
                    texture->storage == kRlTextureByteTable || texture->storage == kRlTextureFloatTable;
                const LtInt32 asked = count == 0 ? 1 : count == 2 ? 3 : count;
                if (kMethods[2 * pick + (table ? 1 : 0)](context, values, asked, texture) == 0)
                    ExpectWithin(bounds, texture, values, asked);
            }
            break;
        }
        case 3: {
            double rectangle[4];
            for (double &r : rectangle)
                r = Value(in);
            double area = 0;
            if (texture)
                RlTextureRectangleIntegrate(texture, rectangle, LtInt32(int8_t(in.Byte())),
                                            count == 0   ? 1
                                            : count == 2 ? 3
                                                         : count,
                                            values, &area);
            break;
        }
        case 4: {
            double s = 0, t = 0;
            const double a = Value(in), b = Value(in), edge = Value(in);
            RlTextureFootprint(a, b, &s, &t, edge);
            break;
        }
        default: {
            const LtData flags = RlDataNat32(kFlags[in.Byte() % std::size(kFlags)], LtTypeBitfield);
            LiControlSet(0x5001C, &flags);
            RlTextureFiltersInstall();
            break;
        }
        }
    }
    if (texture)
        RlTextureRelease(texture, 0);
    return 0;
}
