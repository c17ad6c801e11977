// "random stipple" and "painting": the image rebuilt from random marks.
// The stipple lays single dots on a light ground, densest where the image
// is dark; the painting covers a canvas with round daubs picked up from
// the image, nearer surfaces painted over farther ones. Both seed the
// kit's generator from an argument, so equal arguments and input give
// equal pictures.
#include "np_post.h"
#include "np_state.h"

#include <algorithm>
#include <cmath>

namespace
{

// Both shaders read the rendered image into arrays, seed the generator, scatter a given number of
// marks and write the result to the output screen buffer. The stipple writes its ground first and
// then sets dots directly in the buffer, deciding each from the unchanged input image. The
// painting collects its discs in a private canvas with its own depth layer and copies that out at
// the end. Both poll for a stop request before each mark, and keep what has been drawn so far. The
// evaluators return 0 on their early exits as well.
enum : LtNat32
{
    kDotCount,
    kDotColour,
    kDotSeed,
    kThreshold,
    kCurve,
    kHighlight,
    kObjectColours,
    kBackground,
};

LtStatus StippleEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlNPRPostFrame f;
    if (!f.Read(true))
        return 0;
    std::vector<double> colour, alpha, row;
    try {
        // Sized once, four doubles per pixel, and reused for each row of the ground.
        row.resize(4 * size_t{f.W});
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (!RlNPRReadImage(f, colour, alpha, nullptr))
        return 0;
    // The ground: the NPR background at positions counted from the
    // sub-image's corner, or each pixel's alpha times the highlight.
    auto *background = static_cast<RlNPRBackground *>(RlNPRPointer(data, kBackground));
    double highlight[3];
    RlStColour(data, kHighlight, highlight);
    for (LtNat32 j = 0; j < f.H; ++j) {
        for (LtNat32 i = 0; i < f.W; ++i) {
            const size_t p = size_t{j} * f.W + i;
            double *out = row.data() + 4 * size_t{i};
            if (background)
                LiNPRBackgroundSample(background, static_cast<LtInt32>(i), static_cast<LtInt32>(j), out);
            else
                for (int k = 0; k < 3; ++k)
                    out[k] = alpha[p] * highlight[k];
            out[3] = alpha[p];
        }
        if (RlNPRWriteRow(f, j, row.data()))
            return 0;
    }
    // Up to three numbers are drawn per attempt: column, row and, only for a pixel that passes the
    // alpha and threshold tests, the decision. Adding or moving a draw changes the picture a given
    // seed produces.
    LiRandomInitialise(static_cast<uint32_t>(RlNPRInt(data, kDotSeed)));
    const LtInt32 count = RlNPRInt(data, kDotCount);
    const double threshold = RlNPRReal(data, kThreshold), curve = RlNPRReal(data, kCurve);
    const bool own = RlNPRFlag(data, kObjectColours);
    LtData ink{};
    ink.type = LtTypeColour;
    RlStColour(data, kDotColour, ink.value.v);
    for (LtInt32 v = count; v >= 1; --v) {
        if (RlNPRPostStop())
            break;
        // Progress is reported every sixteenth attempt: with count 1000, v = 992 reports 0.8
        // percent.
        if (v % 16 == 0)
            RlPostprocessProgress((1 - double(v) / count) * 100);
        // The minimum holds a product that reaches f.W to the last column; the row is treated the
        // same way.
        const LtNat32 i = std::min(f.W - 1, static_cast<LtNat32>(LiRandomFloat() * f.W));
        const LtNat32 j = std::min(f.H - 1, static_cast<LtNat32>(LiRandomFloat() * f.H));
        const size_t p = size_t{j} * f.W + i;
        // A rejected pixel still uses up one attempt, so the count is an upper limit on the dots
        // and not their number.
        if (!(alpha[p] > 0.001))
            continue;
        const double *c = colour.data() + 3 * p;
        // Brightness is the largest component, capped at 0.99 so that white can still pass a
        // threshold of 1. It then gets a dot about once in a hundred tries.
        const double I = std::min(0.99, std::max({c[0], c[1], c[2]}));
        if (!(I < threshold))
            continue;
        // K is the chance of leaving the pixel bare. For I = 0.2, threshold 0.8 and curve 1 it is
        // 0.25, so three tries in four give a dot; curve 2 lowers it to 0.0625 and makes dots
        // denser.
        const double K = std::pow(I / threshold, curve);
        if (LiRandomFloat() >= K) {
            LtData dot = ink;
            if (own)
                std::copy(c, c + 3, dot.value.v);
            LiScreenBufferSetPixel(f.out, LI_SCREEN_BUFFER_COLOUR, f.x0 + i, f.y0 + j, &dot);
        }
    }
    return 0;
}

LtStatus StippleForget(void *data)
{
    // With a null pointer here, StippleEvaluate falls back to the highlight ground.
    LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kBackground, &none);
    return 0;
}

// "painting".
enum : LtNat32
{
    // These follow the order of the argument table in RlNPRPaintingConstruct, so a new argument
    // needs the same place in both.
    kMarkSize,
    kMarkVariation,
    kMarkCount,
    kMarkSeed,
    kMarkTransparency,
    kCanvas,
    kUseZ,
};

// Pixels are stored row by row, three doubles of colour and one of depth each. Coordinates are
// signed 64-bit values so that a disc may reach past any side and be clipped in Span.
struct Canvas
{
    LtNat32 W, H;
    std::vector<double> colour, depth;
    bool useZ;

    void Span(int64_t row, int64_t from, int64_t to, const double *c, double z)
    {
        if (row < 0 || row >= H)
            return;
        // Both ends are inclusive, hence the limit W - 1. A span wholly outside ends up with from
        // greater than to and paints nothing.
        from = std::max<int64_t>(from, 0);
        to = std::min<int64_t>(to, int64_t{W} - 1);
        for (int64_t x = from; x <= to; ++x) {
            const size_t p = static_cast<size_t>(row * W + x);
            if (useZ) {
                // Only a strictly nearer earlier mark blocks the pixel. At equal depth the later
                // mark wins.
                if (depth[p] < z)
                    continue;
                depth[p] = z;
            }
            std::copy(c, c + 3, colour.data() + 3 * p);
        }
    }
    void Spans(int64_t cx, int64_t cy, int64_t x, int64_t y, const double *c, double z)
    {
        // One point of the circle's arc gives four rows by symmetry. When x equals y the second
        // pair would be the same rows again.
        Span(cy - y, cx - x, cx + x, c, z);
        Span(cy + y, cx - x, cx + x, c, z);
        if (x != y) {
            Span(cy - x, cx - y, cx + y, c, z);
            Span(cy + x, cx - y, cx + y, c, z);
        }
    }
    // The midpoint circle of radius r about (cx, cy), filled.
    void Disc(int64_t cx, int64_t cy, int64_t r, const double *c, double z)
    {
        // For r = 2 the points are (0, 2), (1, 2) and (2, 1), which fill rows -2 and 2 three
        // pixels wide and rows -1 to 1 five wide. Radius 0 paints the single centre pixel and
        // skips the loop.
        int64_t x = 0, y = r;
        double d = 1.25 - double(r);
        Spans(cx, cy, x, y, c, z);
        while (x < y) {
            if (d >= 0) {
                // The decision value is updated from x and y as they were before this step, so it
                // must come ahead of both changes.
                d += 2.0 * double(x - y) + 5;
                --y;
            } else {
                d += 2.0 * double(x) + 3;
            }
            ++x;
            Spans(cx, cy, x, y, c, z);
        }
    }
};

LtStatus PaintingEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlNPRPostFrame f;
    if (!f.Read(true))
        return 0;
    Canvas canvas{f.W, f.H, {}, {}, RlNPRFlag(data, kUseZ)};
    std::vector<double> colour, alpha, depth;
    try {
        canvas.colour.resize(3 * size_t{f.W} * f.H);
        // Starts far beyond ordinary depths, so the first mark on a pixel is not blocked.
        canvas.depth.assign(size_t{f.W} * f.H, 1e20);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (!RlNPRReadImage(f, colour, alpha, canvas.useZ ? &depth : nullptr))
        return 0;
    double ground[3];
    RlStColour(data, kCanvas, ground);
    for (size_t p = 0; p < size_t{f.W} * f.H; ++p)
        std::copy(ground, ground + 3, canvas.colour.data() + 3 * p);
    // Radii run from rmin up to size. For size 10 and variation 0.5, rmin and range are both 5,
    // and a draw of 0.9 gives 9.5, cut to 9. Variation 0 makes the radii equal.
    const double size = RlNPRReal(data, kMarkSize), rmin = (1 - RlNPRReal(data, kMarkVariation)) * size,
                 range = size - rmin, t = RlNPRReal(data, kMarkTransparency);
    // A disc wider than the canvas's sides paints what a disc of that
    // width paints: every pixel of the canvas.
    const double widest = double(f.W) + double(f.H);
    LiRandomInitialise(static_cast<uint32_t>(RlNPRInt(data, kMarkSeed)));
    for (LtInt32 i = RlNPRInt(data, kMarkCount); i >= 1; --i) {
        if (RlNPRPostStop())
            break;
        // Each mark draws three numbers, column, row and radius, whatever the image holds.
        // Positions and sizes therefore depend on the seed, the arguments and the canvas size, not
        // on the colours.
        const LtNat32 cx = std::min(f.W - 1, static_cast<LtNat32>(LiRandomFloat() * f.W));
        const LtNat32 cy = std::min(f.H - 1, static_cast<LtNat32>(LiRandomFloat() * f.H));
        const size_t p = size_t{cy} * f.W + cx;
        double c[3];
        std::copy(colour.data() + 3 * p, colour.data() + 3 * p + 3, c);
        // The canvas is sampled at the centre only, so the disc stays one flat colour. With t =
        // 0.25 that is a quarter canvas and three quarters image.
        if (t > 0)
            for (int k = 0; k < 3; ++k)
                c[k] = t * canvas.colour[3 * p + k] + (1 - t) * c[k];
        // Without a depth layer every mark lies at depth 0.
        const double z = canvas.useZ && !depth.empty() ? depth[p] : 0.0;
        const double r = std::trunc(LiRandomFloat() * range + rmin);
        // A radius below 0 or not a number paints nothing.
        if (!(r >= 0))
            continue;
        // Limiting the radius before the cast keeps the conversion in range and bounds the loop in
        // Disc.
        canvas.Disc(cx, cy, static_cast<int64_t>(std::min(r, widest)), c, z);
    }
    // This copy also runs after a stop, so the marks made by then are shown.
    for (LtNat32 y = 0; y < f.H; ++y)
        for (LtNat32 x = 0; x < f.W; ++x) {
            LtData v{};
            v.type = LtTypeColour;
            std::copy(&canvas.colour[3 * (size_t{y} * f.W + x)],
                      &canvas.colour[3 * (size_t{y} * f.W + x)] + 3, v.value.v);
            LiScreenBufferSetPixel(f.out, LI_SCREEN_BUFFER_COLOUR, f.x0 + x, f.y0 + y, &v);
        }
    return 0;
}

} // namespace

LtStatus RlNPRRandomStippleConstruct()
{
    // The rows stand in the order of the enumerators that StippleEvaluate reads them by; moving a
    // row means moving its enumerator.
    const RlStArgument arguments[] = {
        RlNPRIntArgument(23, "dot count", 1000),
        RlNPRTripleArgument(24, "dot colour", LtTypeColour, 0, 0, 0),
        RlNPRIntArgument(25, "dot seed", 0),
        RlNPRRealArgument(26, "threshold", 0.8),
        RlNPRRealArgument(27, "curve", 1.0),
        RlNPRTripleArgument(28, "highlight", LtTypeColour, 1, 1, 1, 0x40),
        RlNPRFlagArgument(29, "object colours", false),
        RlNPRPointerArgument(30, "background"),
    };
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kRlNPRPostClass,
        .name = "random stipple",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .defaultMode = 0x440023,
        .evaluate = StippleEvaluate,
        .prepare = RlStNothing,
        .setFlags = StippleForget,
        .release = RlStNothing,
    });
}

LtStatus RlNPRPaintingConstruct()
{
    // The row named "background" is a plain colour, read through kCanvas, unlike the stipple's
    // pointer argument of that name.
    const RlStArgument arguments[] = {
        RlNPRRealArgument(23, "mark size", 4.0),
        RlNPRRealArgument(24, "mark variation", 0.0),
        RlNPRIntArgument(25, "mark count", 1000),
        RlNPRIntArgument(26, "mark seed", 0),
        RlNPRRealArgument(27, "mark transparency", 0.0),
        RlNPRTripleArgument(28, "background", LtTypeColour, 1, 1, 1),
        RlNPRFlagArgument(29, "use z", true),
    };
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kRlNPRPostClass,
        .name = "painting",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .defaultMode = 0x440023,
        .evaluate = PaintingEvaluate,
        .prepare = RlStNothing,
    });
}
