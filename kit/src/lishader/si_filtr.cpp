// Texture sampling: nearest texels, bilinear and trilinear pyramid
// lookups, the projected screen footprint, the area-table box routines and
// the eight filter methods the anti-aliasing modes choose between.
#include "si_filtr.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_tex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The current view's projection (the view module).
LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen);

namespace
{

constexpr LtStatus kBad = 0x20000012;
// A status with this bit set is a failure.
constexpr LtStatus kErrorBit = 0x2;
// A wrapped coordinate this close to 1 (scaled by |v| + 2) is taken as 0,
// so that s = 1 and values rounding up to it read the first column.
constexpr double kWrapEpsilon = 1e-6;
// Screen vectors shorter than this are degenerate.
constexpr double kDegenerateLength = 1e-20;
// Footprint half-extents stay below half the texture, so that a rectangle
// never wraps onto itself.
constexpr double kMaxHalfExtent = 0.4999;
// The decompositions the context methods ask for, and the narrowest
// rectangle the pyramid context method turns into a level.
constexpr double kDecomposeThreshold = 0.45;
constexpr LtInt32 kTableMode = 1, kMipMode = 2;
constexpr double kNarrowestWidth = 1e-5;
// Accumulated areas below this count as this, so that a context that
// answers empty rectangles gives zeros rather than a division by zero.
constexpr double kSmallestArea = 1e-6;
// Sample counts of the anti-aliasing state: rectangles of the area-table
// context method, of the pyramid context method, the box threshold.
constexpr int kTableRectangles = 0, kMipRectangles = 1, kBoxThreshold = 2;
// Fixed-point positions are in eighths of a texel.
constexpr int64_t kEighths = 8;

// Pairs of the filter table and the mode bit that selects each pair's
// context methods.
constexpr LtNat32 kPairBits[4] = {0x2, 0x4, 0x100, 0x800};
constexpr int kPairScreen = 0, kPairDefault = 1, kPairLightLoop = 2;

bool IsPyramid(const RlTexture *t)
{
    return t->storage == kRlTextureBytePyramid || t->storage == kRlTextureFloatPyramid;
}
bool IsTable(const RlTexture *t)
{
    return t->storage == kRlTextureByteTable || t->storage == kRlTextureFloatTable;
}
bool IsFloat(const RlTexture *t)
{
    return t->storage == kRlTextureFloatPyramid || t->storage == kRlTextureFloatTable;
}

// v mod 1 in [0, 1), snapped to 0 just below 1. A coordinate that is not
// finite reads the first texel, so that no index is made from it.
double Wrap(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::fmod(v, 1.0);
    if (v < 0)
        v += 1;
    if (std::fabs(v - 1) < (std::fabs(v) + 2) * kWrapEpsilon || v >= 1)
        v = 0;
    return v;
}

// Floor as truncation, minus 1 for negative values.
double Floor(double v)
{
    const double truncated = std::trunc(v);
    return v < 0 && truncated != v ? truncated - 1 : truncated;
}

void Zero(double *values, LtInt32 count)
{
    for (LtInt32 k = 0; k < count; ++k)
        values[k] = 0;
}

// Writes `count` values from the channels at texel (count 3 of a
// one-channel texture repeats its value), bytes divided by 255.
template <typename T>
void Store(const T *texel, LtInt32 channels, double divisor, double *values, LtInt32 count)
{
    for (LtInt32 k = 0; k < count; ++k)
        values[k] = double(texel[channels == 1 ? 0 : k]) / divisor;
}

void StoreTexel(const RlTexture *t, const void *level, size_t index, double *values, LtInt32 count)
{
    if (IsFloat(t))
        Store(static_cast<const float *>(level) + index * t->channels, t->channels, 1.0, values, count);
    else
        Store(static_cast<const unsigned char *>(level) + index * t->channels, t->channels, 255.0, values,
              count);
}

// One level as the sampling methods address it: w × h texels whose rows
// lie `stride` texels apart. A bordered pyramid's coarser levels keep a
// one-texel border that their owners fill; sampling reads the interior
// only, so they answer as packed levels of their real edges.
struct LevelView
{
    const void *data;
    LtNat32 w, h, stride;
};

LevelView ViewOf(const RlTexture *t, LtNat32 level)
{
    if (level >= t->levelCount)
        return {t->baseData, t->baseWidth, t->baseHeight, t->baseWidth};
    const LtNat32 w = t->levelWidths[level], h = t->levelHeights[level];
    if (!t->bordered)
        return {t->levels[level], w, h, w};
    const size_t skip = (size_t(w) + 3) * t->channels * (IsFloat(t) ? sizeof(float) : 1);
    return {static_cast<const unsigned char *>(t->levels[level]) + skip, w, h, w + 2};
}

// The texel of the 1 × 1 level (of the finest when there is no coarser).
void StoreCoarsest(const RlTexture *t, double *values, LtInt32 count)
{
    StoreTexel(t, ViewOf(t, 0).data, 0, values, count);
}

// Bilinear lookup in a level of w × h texels, wrapping by repetition,
// texel centres not offset; answers unscaled component values.
template <typename T>
void Bilinear(const T *level, LtNat32 w, LtNat32 h, LtNat32 stride, LtInt32 channels, double s, double t,
              double *out, LtInt32 count)
{
    s = Wrap(s), t = Wrap(t);
    const double fx = s * w, fy = t * h;
    LtNat32 x0 = LtNat32(fx), y0 = LtNat32(fy);
    if (x0 >= w)
        x0 = 0;
    if (y0 >= h)
        y0 = 0;
    const LtNat32 x1 = (x0 + 1) % w, y1 = (y0 + 1) % h;
    const double a = fx - x0, b = fy - y0;
    const T *r0 = level + size_t(y0) * stride * channels, *r1 = level + size_t(y1) * stride * channels;
    for (LtInt32 k = 0; k < count; ++k) {
        const LtInt32 c = channels == 1 ? 0 : k;
        const double top = (1 - a) * double(r0[x0 * channels + c]) + a * double(r0[x1 * channels + c]);
        const double bottom = (1 - a) * double(r1[x0 * channels + c]) + a * double(r1[x1 * channels + c]);
        out[k] = top * (1 - b) + b * bottom;
    }
}

void BilinearLevel(const RlTexture *t, LtNat32 level, double s, double tt, double *out, LtInt32 count)
{
    const LevelView v = ViewOf(t, level);
    if (IsFloat(t))
        Bilinear(static_cast<const float *>(v.data), v.w, v.h, v.stride, t->channels, s, tt, out, count);
    else
        Bilinear(static_cast<const unsigned char *>(v.data), v.w, v.h, v.stride, t->channels, s, tt, out,
                 count);
}

// Trilinear lookup at level number lambda (finer levels have larger
// numbers; the 1 × 1 level is 0): the two levels around it blended by its
// fraction, the finest level alone at or beyond it.
void Trilinear(const RlTexture *t, double lambda, double s, double tt, double *values, LtInt32 count)
{
    if (!(lambda > 0))
        lambda = 0;
    const double scale = IsFloat(t) ? 1.0 : 1.0 / 255;
    const double whole = std::floor(lambda);
    if (whole >= double(t->levelCount)) {
        BilinearLevel(t, t->levelCount, s, tt, values, count);
        for (LtInt32 k = 0; k < count; ++k)
            values[k] *= scale;
        return;
    }
    const LtNat32 i = LtNat32(whole);
    const double f = lambda - whole;
    double coarse[3], fine[3];
    BilinearLevel(t, i, s, tt, coarse, count);
    BilinearLevel(t, i + 1, s, tt, fine, count);
    for (LtInt32 k = 0; k < count; ++k)
        values[k] = (coarse[k] + (fine[k] - coarse[k]) * f) * scale;
}

// Reads the four table entries' channel k at (row, column).
template <typename S>
double Entry(const RlTexture *t, LtInt32 row, LtInt32 column, LtInt32 k)
{
    return double(
        static_cast<const S *>(t->table)[size_t(row) * t->tableStride + size_t(column) * t->channels + k]);
}

// The channel an output value of a box routine reads.
inline LtInt32 ChannelOf(const RlTexture *t, LtInt32 k)
{
    return t->channels == 1 ? 0 : k;
}

// Clamps a sub-rectangle into the unit square; false when nothing of it is
// left (or a bound is not a number).
bool Clip(const double *rectangle, double &s0, double &s1, double &t0, double &t1)
{
    s0 = std::max(rectangle[0], 0.0), s1 = std::min(rectangle[1], 1.0);
    t0 = std::max(rectangle[2], 0.0), t1 = std::min(rectangle[3], 1.0);
    return s0 <= s1 && t0 <= t1;
}

// Double-precision box routine over a table of entry type S; `count` is the
// number of values it writes (3 for colour, 1 for the first channel).
template <typename S>
void BoxDouble(const RlTexture *t, const double *rectangle, LtInt32 n, double *values, double *area,
               LtInt32 count)
{
    double s0, s1, t0, t1;
    if (!Clip(rectangle, s0, s1, t0, t1))
        return;
    const LtInt32 W = t->tableWidth, H = t->tableHeight;
    const double x0 = s0 * W, x1 = s1 * W, y0 = t0 * H, y1 = t1 * H;
    const LtInt32 c0 = LtInt32(x0), c1 = std::min(LtInt32(x1) + 1, W);
    const LtInt32 r0 = LtInt32(y0), r1 = std::min(LtInt32(y1) + 1, H);
    if (c1 - c0 <= n && r1 - r0 <= n) {
        // The exact integral: the table interpolated bilinearly at the
        // rectangle's corners.
        *area += (x1 - x0) * (y1 - y0);
        auto B = [t, W, H](double x, double y, LtInt32 k) {
            const LtInt32 cx = std::min(LtInt32(x), W), cy = std::min(LtInt32(y), H);
            const LtInt32 nx = std::min(cx + 1, W), ny = std::min(cy + 1, H);
            const double wx = x - cx, wy = y - cy;
            const double top = (1 - wx) * Entry<S>(t, cy, cx, k) + wx * Entry<S>(t, cy, nx, k);
            const double bottom = (1 - wx) * Entry<S>(t, ny, cx, k) + wx * Entry<S>(t, ny, nx, k);
            return (1 - wy) * top + wy * bottom;
        };
        for (LtInt32 k = 0; k < count; ++k) {
            const LtInt32 c = ChannelOf(t, k);
            values[k] += B(x1, y1, c) - B(x0, y1, c) - B(x1, y0, c) + B(x0, y0, c);
        }
        return;
    }
    *area += double(r1 - r0) * double(c1 - c0);
    for (LtInt32 k = 0; k < count; ++k) {
        const LtInt32 c = ChannelOf(t, k);
        double sum =
            Entry<S>(t, r1, c1, c) - Entry<S>(t, r1, c0, c) - Entry<S>(t, r0, c1, c) + Entry<S>(t, r0, c0, c);
        if (sizeof(S) == sizeof(double) && sum < 0)
            sum = 0;
        values[k] += sum;
    }
}

// One dimension of the fixed-point routine: two corners, each one or two
// table indexes with weights in eighths, and the span in eighths.
struct FixedSpan
{
    LtInt32 index[2][2];
    int64_t weight[2][2];
    int64_t span;
};

FixedSpan Span(double lo, double hi, LtInt32 size, LtInt32 n)
{
    FixedSpan d{};
    const int64_t X0 = int64_t(kEighths * lo * size), X1 = int64_t(kEighths * hi * size);
    if (X1 - X0 > 7 * int64_t(n)) {
        const LtInt32 c0 = LtInt32(X0 / kEighths), c1 = std::min(LtInt32(X1 / kEighths) + 1, size);
        d.index[0][0] = d.index[0][1] = c0, d.index[1][0] = d.index[1][1] = c1;
        d.weight[0][0] = d.weight[1][0] = kEighths, d.weight[0][1] = d.weight[1][1] = 0;
        d.span = int64_t(c1 - c0) * kEighths;
        return d;
    }
    const int64_t corners[2] = {X0, X1};
    for (int e = 0; e < 2; ++e) {
        const LtInt32 c = std::min(LtInt32(corners[e] / kEighths), size);
        const int64_t f = c == size ? 0 : corners[e] % kEighths;
        d.index[e][0] = c, d.index[e][1] = std::min(c + 1, size);
        d.weight[e][0] = kEighths - f, d.weight[e][1] = f;
    }
    d.span = X1 - X0;
    return d;
}

// Fixed-point box routine of byte tables whose channel totals are at most
// 2^26: sums and areas in 64ths of a texel (eighths per dimension), in
// 64-bit integers, since table entries of up to 2^26 times weights of up to
// 64 do not fit 32 bits.
void BoxFixed(const RlTexture *t, const double *rectangle, LtInt32 n, double *values, double *area,
              LtInt32 count)
{
    double s0, s1, t0, t1;
    if (!Clip(rectangle, s0, s1, t0, t1))
        return;
    const FixedSpan x = Span(s0, s1, t->tableWidth, n), y = Span(t0, t1, t->tableHeight, n);
    const auto *table = static_cast<const LtNat32 *>(t->table);
    *area += double(x.span * y.span);
    for (LtInt32 k = 0; k < count; ++k) {
        const LtInt32 c = ChannelOf(t, k);
        int64_t sum = 0;
        for (int ey = 0; ey < 2; ++ey)
            for (int ex = 0; ex < 2; ++ex) {
                const int64_t sign = ex == ey ? 1 : -1;
                for (int iy = 0; iy < 2; ++iy)
                    for (int ix = 0; ix < 2; ++ix) {
                        const int64_t w = x.weight[ex][ix] * y.weight[ey][iy];
                        if (w)
                            sum += sign * w *
                                   int64_t(table[size_t(y.index[ey][iy]) * t->tableStride +
                                                 size_t(x.index[ex][ix]) * t->channels + c]);
                    }
            }
        values[k] += double(sum);
    }
}

void BoxColourDouble(const RlTexture *t, const double *r, LtInt32 n, double *values, double *area)
{
    if (t->storage == kRlTextureFloatTable)
        BoxDouble<double>(t, r, n, values, area, 3);
    else
        BoxDouble<LtNat32>(t, r, n, values, area, 3);
}
void BoxFirstDouble(const RlTexture *t, const double *r, LtInt32 n, double *values, double *area)
{
    if (t->storage == kRlTextureFloatTable)
        BoxDouble<double>(t, r, n, values, area, 1);
    else
        BoxDouble<LtNat32>(t, r, n, values, area, 1);
}
void BoxColourFixed(const RlTexture *t, const double *r, LtInt32 n, double *values, double *area)
{
    BoxFixed(t, r, n, values, area, 3);
}
void BoxFirstFixed(const RlTexture *t, const double *r, LtInt32 n, double *values, double *area)
{
    BoxFixed(t, r, n, values, area, 1);
}

RlShaderGlobals *Globals(RlShadingContext *c)
{
    return c ? c->shaderGlobals : nullptr;
}

// Whether footprint filtering can run: a guard that is not negative,
// derivatives along s, filtering on.
bool FootprintReady(RlShadingContext *c, const RlShaderGlobals *g)
{
    return g && !(g->footprintGuard < 0) && g->ds > 0 && c->imageDefaultScale != 0;
}

bool ContextReady(RlShadingContext *c, const RlShaderGlobals *g)
{
    return g && g->ds > 0 && c->imageDefaultScale != 0;
}

RlAAState *State(RlShadingContext *c)
{
    return c ? static_cast<RlAAState *>(c->aaState) : nullptr;
}

// Sums and area to the mean, bytes scaled to 0..1.
void Mean(const RlTexture *t, const double *sums, double area, double *values, LtInt32 count)
{
    if (!(area >= kSmallestArea))
        area = kSmallestArea;
    const double scale = (IsFloat(t) ? 1.0 : 1.0 / 255) / area;
    for (LtInt32 k = 0; k < count; ++k)
        values[k] = sums[k] * scale;
}

// A failed decomposition: the nearest texel, zeros when that fails too.
LtStatus DecompositionFailed(double *values, LtInt32 count, RlTexture *t)
{
    const LtStatus status = LiTextureSamplePoint(values, count, t);
    if (status & kErrorBit)
        Zero(values, count);
    return status;
}

bool ValidRequest(const double *values, LtInt32 count)
{
    return values && (count == 1 || count == 3);
}

// The cases both public calls handle alike; true when they answered.
bool Preamble(double *values, LtInt32 count, RlTexture *t, LtStatus &status)
{
    if (!ValidRequest(values, count)) {
        status = kBad;
        return true;
    }
    if (!t) {
        Zero(values, count);
        status = 0;
        return true;
    }
    if (t->unlinked) {
        for (LtInt32 k = 0; k < count; ++k)
            values[k] = t->averageColour[t->channels == 1 ? 0 : k];
        status = kBad;
        return true;
    }
    return false;
}

} // namespace

LtStatus LiTextureSamplePoint(double *values, LtInt32 count, RlTexture *texture)
{
    LtStatus status = 0;
    if (Preamble(values, count, texture, status))
        return status;
    RlShadingContext *c = RlShadingContextGet();
    if (IsPyramid(texture))
        return RlTextureSampleMipNearest(c, values, count, texture);
    if (IsTable(texture))
        return RlTextureSampleTableNearest(c, values, count, texture);
    return 0;
}

LtStatus LiTextureSampleArea(double *values, LtInt32 count, RlTexture *texture)
{
    LtStatus status = 0;
    if (Preamble(values, count, texture, status))
        return status;
    RlShadingContext *c = RlShadingContextGet();
    RlAAState *s = State(c);
    if (!s || !(IsPyramid(texture) || IsTable(texture)))
        return IsPyramid(texture) || IsTable(texture) ? LiTextureSamplePoint(values, count, texture) : 0;
    const int pair = s->activeKind == kRlAAKindScreenSample ? kPairScreen
                     : s->activeKind == kRlAAKindLightLoop  ? kPairLightLoop
                                                            : kPairDefault;
    const auto method =
        reinterpret_cast<RlTextureSampleFunc>(s->textureFilters[2 * pair + (IsTable(texture) ? 1 : 0)]);
    if (!method)
        return LiTextureSamplePoint(values, count, texture);
    return method(c, values, count, texture);
}

LtStatus RlTextureFiltersInstall(void)
{
    RlShadingContext *c = RlShadingContextGet();
    RlAAState *s = State(c);
    if (!s)
        return kBad;
    for (int pair = 0; pair < 4; ++pair) {
        const bool context = (c->aaModeFlags & kPairBits[pair]) != 0;
        const bool nearest = pair == kPairDefault;
        RlTextureSampleFunc mip = context   ? RlTextureSampleMipContext
                                  : nearest ? RlTextureSampleMipNearest
                                            : RlTextureSampleMipFootprint;
        RlTextureSampleFunc table = context   ? RlTextureSampleTableContext
                                    : nearest ? RlTextureSampleTableNearest
                                              : RlTextureSampleTableFootprint;
        s->textureFilters[2 * pair] = reinterpret_cast<LtFunc>(mip);
        s->textureFilters[2 * pair + 1] = reinterpret_cast<LtFunc>(table);
    }
    return 0;
}

void RlTextureFootprint(double a, double b, double *footprintS, double *footprintT, double size)
{
    *footprintS = *footprintT = 1.0;
    RlShadingContext *c = RlShadingContextGet();
    const RlShaderGlobals *g = Globals(c);
    if (!g || !g->P || !g->dPds || !g->dPdt || !c->imageWidth || !c->imageHeight || !(size > 0))
        return;
    const double width = *c->imageWidth, height = *c->imageHeight;
    double p[4] = {}, ps[4] = {}, pt[4] = {};
    double moved[3];
    for (int i = 0; i < 3; ++i)
        moved[i] = g->P[i] + (a / size) * g->dPds[i];
    if (LiViewProjectWorldToScreen(moved, ps) != 0 || ps[3] == 0)
        return;
    if (LiViewProjectWorldToScreen(g->P, p) != 0)
        return;
    const double vs[2] = {(ps[0] / ps[3] - p[0] / p[3]) * width * size,
                          (ps[1] / ps[3] - p[1] / p[3]) * height * size};
    for (int i = 0; i < 3; ++i)
        moved[i] = g->P[i] + (b / size) * g->dPdt[i];
    if (LiViewProjectWorldToScreen(moved, pt) != 0 || pt[3] == 0)
        return;
    const double vt[2] = {(pt[0] / pt[3] - p[0] / p[3]) * width * size,
                          (pt[1] / pt[3] - p[1] / p[3]) * height * size};
    const double A = std::fabs(vs[0] * vt[1] - vs[1] * vt[0]);
    const double ls = std::hypot(vs[0], vs[1]), lt = std::hypot(vt[0], vt[1]);
    if (!(lt > kDegenerateLength && ls > kDegenerateLength))
        return;
    const double outS = std::min(ls, A / lt), outT = std::min(lt, A / ls);
    // Overflowing or undefined screen vectors are degenerate too.
    if (!std::isfinite(outS) || !std::isfinite(outT))
        return;
    *footprintS = outS, *footprintT = outT;
}

void RlTextureBoxRoutinesInstall(RlTexture *texture, LtInt32 fixedPoint)
{
    if (!texture)
        return;
    const bool fixed = fixedPoint && texture->storage == kRlTextureByteTable;
    texture->boxIntegralColour = fixed ? BoxColourFixed : BoxColourDouble;
    texture->boxIntegralFirst = fixed ? BoxFirstFixed : BoxFirstDouble;
}

void RlTextureBoxColourDouble(const RlTexture *texture, const double *rectangle, LtInt32 n, double *values,
                              double *area)
{
    if (texture && (texture->storage == kRlTextureByteTable || texture->storage == kRlTextureFloatTable))
        BoxColourDouble(texture, rectangle, n, values, area);
}

void RlTextureRectangleIntegrate(RlTexture *texture, const double *rectangle, LtInt32 n, LtInt32 count,
                                 double *values, double *area)
{
    RlTextureBoxFunc box = count == 3 ? texture->boxIntegralColour : texture->boxIntegralFirst;
    if (!box)
        return;
    double s0 = rectangle[0], s1 = rectangle[1], t0 = rectangle[2], t1 = rectangle[3];
    if (!std::isfinite(s0) || !std::isfinite(s1) || !std::isfinite(t0) || !std::isfinite(t1))
        return;
    const double fs = Floor(s0), ft = Floor(t0);
    s0 -= fs, s1 -= fs, t0 -= ft, t1 -= ft;
    // Split at 1 in each direction; a rectangle wider than the texture is
    // clipped to one turn, as it covers all of it.
    double sParts[2][2] = {{s0, std::min(s1, 1.0)}, {0, std::min(s1 - 1, 1.0)}};
    double tParts[2][2] = {{t0, std::min(t1, 1.0)}, {0, std::min(t1 - 1, 1.0)}};
    const int sCount = s1 > 1 ? 2 : 1, tCount = t1 > 1 ? 2 : 1;
    for (int j = 0; j < tCount; ++j)
        for (int i = 0; i < sCount; ++i) {
            const double part[4] = {sParts[i][0], sParts[i][1], tParts[j][0], tParts[j][1]};
            box(texture, part, n, values, area);
        }
}

LtStatus RlTextureSampleMipNearest(RlShadingContext *context, double *values, LtInt32 count, RlTexture *t)
{
    const RlShaderGlobals *g = Globals(context);
    const double s = Wrap(g ? g->s : 0), tt = Wrap(g ? g->t : 0);
    LtNat32 x = LtNat32(s * t->baseWidthReal), y = LtNat32(tt * t->baseHeightReal);
    if (x >= t->baseWidth)
        x = 0;
    if (y >= t->baseHeight)
        y = 0;
    StoreTexel(t, t->baseData, size_t(y) * t->baseWidth + x, values, count);
    return 0;
}

LtStatus RlTextureSampleTableNearest(RlShadingContext *context, double *values, LtInt32 count, RlTexture *t)
{
    const RlShaderGlobals *g = Globals(context);
    const double s = Wrap(g ? g->s : 0), tt = Wrap(g ? g->t : 0);
    LtInt32 c = LtInt32(s * t->tableWidth) + 1, r = LtInt32(tt * t->tableHeight) + 1;
    if (c >= t->tableColumns)
        c = 1;
    if (r >= t->tableRows)
        r = 1;
    const bool isFloat = IsFloat(t);
    for (LtInt32 k = 0; k < count; ++k) {
        const LtInt32 ch = ChannelOf(t, k);
        if (isFloat) {
            values[k] = Entry<double>(t, r, c, ch) - Entry<double>(t, r - 1, c, ch) -
                        Entry<double>(t, r, c - 1, ch) + Entry<double>(t, r - 1, c - 1, ch);
        } else {
            // Unsigned differences give the texel exactly, whatever the
            // sums' wrap.
            const auto *table = static_cast<const LtNat32 *>(t->table);
            auto at = [t, table, ch](LtInt32 row, LtInt32 column) {
                return table[size_t(row) * t->tableStride + size_t(column) * t->channels + ch];
            };
            const LtNat32 texel = at(r, c) - at(r - 1, c) - at(r, c - 1) + at(r - 1, c - 1);
            values[k] = texel / 255.0;
        }
    }
    return 0;
}

LtStatus RlTextureSampleMipFootprint(RlShadingContext *context, double *values, LtInt32 count, RlTexture *t)
{
    const RlShaderGlobals *g = Globals(context);
    if (!context || !FootprintReady(context, g))
        return LiTextureSamplePoint(values, count, t);
    double fs = 1, ft = 1;
    RlTextureFootprint(g->ds * context->imageDefaultScale, g->dt * context->imageDefaultScale, &fs, &ft,
                       t->sizeReal);
    const double d = std::min(fs, ft);
    if (!(d > 1)) {
        StoreCoarsest(t, values, count);
        return 0;
    }
    Trilinear(t, std::log2(d) + t->levelBias, Wrap(g->s), Wrap(g->t), values, count);
    return 0;
}

LtStatus RlTextureSampleTableFootprint(RlShadingContext *context, double *values, LtInt32 count, RlTexture *t)
{
    const RlShaderGlobals *g = Globals(context);
    if (!context || !FootprintReady(context, g))
        return LiTextureSamplePoint(values, count, t);
    double fs = 1, ft = 1;
    RlTextureFootprint(g->ds * context->imageDefaultScale, g->dt * context->imageDefaultScale, &fs, &ft,
                       t->sizeReal);
    const double hs = std::clamp(0.5 / fs, t->halfTexelS, kMaxHalfExtent);
    const double ht = std::clamp(0.5 / ft, t->halfTexelT, kMaxHalfExtent);
    const double s = std::isfinite(g->s) ? g->s : 0, tt = std::isfinite(g->t) ? g->t : 0;
    const double rectangle[4] = {s - hs, s + hs, tt - ht, tt + ht};
    RlAAState *state = State(context);
    const LtInt32 n = state ? state->sampleCounts[kBoxThreshold] : 1;
    double sums[3] = {}, area = 0;
    RlTextureRectangleIntegrate(t, rectangle, n, count, sums, &area);
    Mean(t, sums, area, values, count);
    return 0;
}

LtStatus RlTextureSampleMipContext(RlShadingContext *context, double *values, LtInt32 count, RlTexture *t)
{
    const RlShaderGlobals *g = Globals(context);
    if (!context || !ContextReady(context, g))
        return LiTextureSamplePoint(values, count, t);
    LiAAContext *aa = RlAAContextGetActive(context);
    RlAAState *state = State(context);
    if (!aa || !state)
        return LiTextureSamplePoint(values, count, t);
    LtInt32 k = state->sampleCounts[kMipRectangles];
    double *boxes = nullptr;
    const LtStatus status = LiAAContextGetDecomposedSTArea(aa, kMipMode, kDecomposeThreshold, 0, &k, &boxes);
    if ((status & kErrorBit) || k < 1 || !boxes)
        return DecompositionFailed(values, count, t);
    double w = boxes[1] - boxes[0];
    if (w >= 1) {
        StoreCoarsest(t, values, count);
        return 0;
    }
    if (!(w >= kNarrowestWidth))
        w = kNarrowestWidth;
    const double lambda = -std::log2(w) + t->levelBias;
    double total[3] = {}, weights = 0;
    for (LtInt32 j = 0; j < k; ++j) {
        const double *box = boxes + 6 * size_t(j);
        double sample[3];
        Trilinear(t, lambda, (box[0] + box[1]) / 2, (box[2] + box[3]) / 2, sample, count);
        if (k == 1) {
            for (LtInt32 c = 0; c < count; ++c)
                values[c] = sample[c];
            return 0;
        }
        const double weight = k / 4.0 + std::min(j, k - 1 - j);
        for (LtInt32 c = 0; c < count; ++c)
            total[c] += weight * sample[c];
        weights += weight;
    }
    for (LtInt32 c = 0; c < count; ++c)
        values[c] = total[c] / weights;
    return 0;
}

LtStatus RlTextureSampleTableContext(RlShadingContext *context, double *values, LtInt32 count, RlTexture *t)
{
    const RlShaderGlobals *g = Globals(context);
    if (!context || !ContextReady(context, g))
        return LiTextureSamplePoint(values, count, t);
    LiAAContext *aa = RlAAContextGetActive(context);
    RlAAState *state = State(context);
    if (!aa || !state)
        return LiTextureSamplePoint(values, count, t);
    state->minHalfS = t->halfTexelS;
    state->minHalfT = t->halfTexelT;
    LtInt32 k = state->sampleCounts[kTableRectangles];
    double *boxes = nullptr;
    const LtStatus status =
        LiAAContextGetDecomposedSTArea(aa, kTableMode, kDecomposeThreshold, 1, &k, &boxes);
    if ((status & kErrorBit) || k < 1 || !boxes)
        return DecompositionFailed(values, count, t);
    const LtInt32 n = state->sampleCounts[kBoxThreshold] / k;
    double sums[3] = {}, area = 0;
    for (LtInt32 j = 0; j < k; ++j)
        RlTextureRectangleIntegrate(t, boxes + 6 * size_t(j), n, count, sums, &area);
    Mean(t, sums, area, values, count);
    return 0;
}
