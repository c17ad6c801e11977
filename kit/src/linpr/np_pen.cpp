// "pen": redraws the rendered image as a drawing of pen strokes. A small
// table of random S-shaped stroke masks is made, then strokes are dropped
// at random pixels, more where the image is dark, each in the pixel's
// colour or one ink, over a plain background. Depth and an intensity mask
// keep far and faint strokes from covering near and strong ones.
#include "np_post.h"
#include "np_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kStatusWordControl = 0x10007;
constexpr double kDegree = 0.017453292519943295;
// The largest sample grid and mask of one stroke, and the most segments a
// stroke is drawn with.
constexpr int64_t kLargestGrid = int64_t{1} << 26, kLargestMask = int64_t{1} << 24;
constexpr LtInt32 kMostSegments = 65536;
// The most sample writes one stroke's discs may take, the most samples the
// grids of all a pen's strokes may take together, and the most stroke
// shapes a pen keeps.
constexpr double kMostStamping = double(int64_t{1} << 28);
constexpr double kMostGridSamples = double(int64_t{1} << 28);
constexpr LtInt32 kMostStrokes = 4096;

enum : LtNat32
{
    kStrokeCount,
    kStrokeVariance,
    kAngleVariance,
    kStrokeLength,
    kLengthVariance,
    kStrokeWidth,
    kStrokeAngle,
    kQuality,
    kSubdivision,
    kContrast,
    kTransparency,
    kStrokeColour,
    kMaskModelZ,
    kCount,
    kThreshold,
    kCurve,
    kSeed,
    kBackground,
    kMaskIntensity,
    kObjectColours,
    kConstantColours,
    kConstantIntensity,
    kIgnoreAlpha,
    kIgnoreZ,
};

struct Stroke
{
    int64_t width = 0, height = 0, anchorColumn = 0, anchorRow = 0;
    std::vector<double> mask;
};

struct Point
{
    double x, y;
};

Point Bezier(const Point *p, double t)
{
    const double s = 1 - t, a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
            a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

int64_t Round(double v)
{
    return static_cast<int64_t>(std::trunc(v + 0.5));
}

// The sample grid of a stroke with filled discs stamped along it.
struct Grid
{
    int64_t width, height;
    std::vector<unsigned char> samples;

    void Span(int64_t row, int64_t from, int64_t to)
    {
        if (row < 0 || row >= height)
            return;
        from = std::max<int64_t>(from, 0);
        to = std::min(to, width - 1);
        for (int64_t x = from; x <= to; ++x)
            samples[static_cast<size_t>(row * width + x)] = 1;
    }
    void Disc(int64_t cx, int64_t cy, int64_t R)
    {
        int64_t x = 0, y = R, d = 1 - R;
        auto spans = [&] {
            Span(cy - y, cx - x, cx + x);
            Span(cy + y, cx - x, cx + x);
            Span(cy - x, cx - y, cx + y);
            Span(cy + x, cx - y, cx + y);
        };
        spans();
        while (x < y) {
            if (d < 0) {
                d += 2 * x + 3;
            } else {
                d += 2 * (x - y) + 5;
                --y;
            }
            ++x;
            spans();
        }
    }
    // Bresenham's line from a to b, a disc at every point.
    void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t R)
    {
        const int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
        const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int64_t e = dx + dy;
        for (;;) {
            Disc(x0, y0, R);
            if (x0 == x1 && y0 == y1)
                break;
            const int64_t e2 = 2 * e;
            if (e2 >= dy) {
                e += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                e += dx;
                y0 += sy;
            }
        }
    }
};

// Makes one stroke shape from the generator and rasterises its mask; false
// when the mask cannot be made (the stroke is then never placed).
bool MakeStroke(void *data, Stroke &stroke, double &gridSamplesLeft)
{
    double angle = LiRandomFloat() * RlNPRReal(data, kAngleVariance) + RlNPRReal(data, kStrokeAngle);
    // A non-finite angle would never come into range: it is taken as 0.
    if (!std::isfinite(angle))
        angle = 0;
    if (angle > 180) {
        angle = std::fmod(angle, 180.0);
        if (angle == 0)
            angle = 180;
    }
    if (angle < 0) {
        angle = std::fmod(angle, 180.0);
        if (angle < 0)
            angle += 180;
    }
    double L =
        ((2 * LiRandomFloat() - 1) * RlNPRReal(data, kLengthVariance) + 1) * RlNPRReal(data, kStrokeLength);
    if (!(L >= 1))
        L = 1;
    const double X = L * std::cos(angle * kDegree), Y = L * std::sin(angle * kDegree), S = X > Y ? X : Y;
    const double variance = RlNPRReal(data, kStrokeVariance);
    const double r1 = LiRandomFloat() * variance, r2 = LiRandomFloat() * variance;
    const Point control[4] = {{(S - X) / 2, (S - Y) / 2},
                              {(S + r1 * Y) / 2, (S - r1 * X) / 2},
                              {(S - r2 * Y) / 2, (S + r2 * X) / 2},
                              {(S + X) / 2, (S + Y) / 2}};
    // A quality below 1 would divide by zero: it is taken as 1.
    const LtInt32 quality = std::max<LtInt32>(1, RlNPRInt(data, kQuality));
    const double q = quality, w = RlNPRReal(data, kStrokeWidth);
    const LtInt32 n = std::min(RlNPRInt(data, kSubdivision), kMostSegments);
    // The grid's size must fit in its limit before anything is rounded.
    for (const Point &p : control)
        if (!std::isfinite(p.x * q) || !std::isfinite(p.y * q) || std::fabs(p.x * q) > 1e7 ||
            std::fabs(p.y * q) > 1e7)
            return false;
    const double width = std::isfinite(q * w) ? std::min(std::max(q * w, 0.0), 1e7) : 0.0;
    const int64_t R = static_cast<int64_t>(width) / 2;
    int64_t rounded[4][2], xmin = INT64_MAX, xmax = INT64_MIN, ymin = INT64_MAX, ymax = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
        rounded[i][0] = Round(control[i].x * q);
        rounded[i][1] = Round(control[i].y * q);
        xmin = std::min(xmin, rounded[i][0]);
        xmax = std::max(xmax, rounded[i][0]);
        ymin = std::min(ymin, rounded[i][1]);
        ymax = std::max(ymax, rounded[i][1]);
    }
    Grid grid{xmax - xmin + 2 * R, ymax - ymin + 2 * R, {}};
    if (grid.width * std::max<int64_t>(grid.height, 1) > kLargestGrid)
        return false;
    const int64_t mw = grid.width / quality + 1, mh = grid.height / quality + 1;
    if (mw * mh > kLargestMask)
        return false;
    // Each sample of the grid is written and read once more for the mask:
    // once the pen's strokes have taken their share, later ones are not made.
    const double samples = double(grid.width) * double(std::max<int64_t>(grid.height, 1));
    if (samples > gridSamplesLeft)
        return false;
    gridSamplesLeft -= samples;
    try {
        grid.samples.assign(static_cast<size_t>(grid.width * grid.height), 0);
        stroke.mask.assign(static_cast<size_t>(mw * mh), 0.0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    Point relative[4];
    for (int i = 0; i < 4; ++i)
        relative[i] = {double(rounded[i][0] - (xmin - R)) - 0.5, double(rounded[i][1] - (ymin - R)) - 0.5};
    // A stroke whose discs would take too long to stamp is not made.
    double points = 0;
    for (LtInt32 i = 1; i <= n; ++i) {
        const Point a = Bezier(relative, double(i - 1) / n), b = Bezier(relative, double(i) / n);
        points +=
            double(std::max(std::llabs(Round(b.x) - Round(a.x)), std::llabs(Round(b.y) - Round(a.y)))) + 1;
    }
    const double disc = std::min(double(2 * R + 1) * double(2 * R + 1), double(grid.width * grid.height) + 1);
    if (points * disc > kMostStamping)
        return false;
    for (LtInt32 i = 1; i <= n; ++i) {
        const Point a = Bezier(relative, double(i - 1) / n), b = Bezier(relative, double(i) / n);
        grid.Line(Round(a.x), Round(a.y), Round(b.x), Round(b.y), R);
    }
    for (int64_t y = 0; y < mh; ++y)
        for (int64_t x = 0; x < mw; ++x) {
            int64_t set = 0;
            for (int64_t sy = y * quality; sy < std::min(grid.height, (y + 1) * quality); ++sy)
                for (int64_t sx = x * quality; sx < std::min(grid.width, (x + 1) * quality); ++sx)
                    set += grid.samples[static_cast<size_t>(sy * grid.width + sx)];
            stroke.mask[static_cast<size_t>(y * mw + x)] = double(set) / (q * q);
        }
    stroke.width = mw;
    stroke.height = mh;
    const Point middle = Bezier(relative, 0.5);
    stroke.anchorColumn = static_cast<int64_t>(std::trunc((middle.x + 0.5) / q));
    stroke.anchorRow = static_cast<int64_t>(std::trunc((middle.y + 0.5) / q));
    return true;
}

LtStatus PenEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    LtData word{};
    LtNat32 *status = nullptr;
    if (LiControlGet(kStatusWordControl, &word) == 0 && word.type == LtTypeGenericPtr)
        status = static_cast<LtNat32 *>(word.value.ptr);
    if (status && *status)
        return 0;
    auto fail = [&] {
        if (status)
            *status |= kNoMemory;
    };
    RlNPRPostFrame f;
    if (!f.Read(false))
        return 0;
    const bool ignoreZ = RlNPRFlag(data, kIgnoreZ), modelZ = RlNPRFlag(data, kMaskModelZ),
               maskIntensity = RlNPRFlag(data, kMaskIntensity);
    const size_t n = size_t{f.W} * f.H;
    std::vector<double> colour, alpha, depth, strokeDepth, intensity, output, row;
    try {
        output.resize(4 * n);
        row.resize(4 * size_t{f.W});
    } catch (const std::bad_alloc &) {
        fail();
        return 0;
    }
    if (!RlNPRReadImage(f, colour, alpha, ignoreZ ? nullptr : &depth)) {
        fail();
        return 0;
    }
    const bool withAlpha = f.InAlpha();
    try {
        if (!depth.empty() && !modelZ)
            strokeDepth.assign(n, 1e20);
    } catch (const std::bad_alloc &) {
        fail();
    }
    try {
        if (maskIntensity)
            intensity.assign(n, 0.0);
    } catch (const std::bad_alloc &) {
        fail();
    }
    double background[3];
    RlStColour(data, kBackground, background);
    for (size_t p = 0; p < n; ++p) {
        std::copy(background, background + 3, output.data() + 4 * p);
        output[4 * p + 3] = 0;
    }
    LiRandomInitialise(static_cast<uint32_t>(RlNPRInt(data, kSeed)));
    const LtInt32 strokeCount = RlNPRInt(data, kStrokeCount);
    std::vector<Stroke> strokes;
    std::vector<bool> made;
    try {
        if (strokeCount >= 1) {
            strokes.resize(static_cast<size_t>(std::min(strokeCount, kMostStrokes)));
            made.resize(strokes.size());
        }
    } catch (const std::bad_alloc &) {
        strokes.clear();
        fail();
    }
    double gridSamplesLeft = kMostGridSamples;
    for (size_t i = 0; i < strokes.size(); ++i)
        made[i] = MakeStroke(data, strokes[i], gridSamplesLeft);
    std::vector<double> *mask = !strokeDepth.empty() ? &strokeDepth : !depth.empty() ? &depth : nullptr;
    const LtInt32 count = RlNPRInt(data, kCount);
    const double threshold = RlNPRReal(data, kThreshold), curve = RlNPRReal(data, kCurve),
                 contrast = RlNPRReal(data, kContrast), transparency = RlNPRReal(data, kTransparency),
                 constant = RlNPRReal(data, kConstantIntensity);
    const bool objectColours = RlNPRFlag(data, kObjectColours),
               constantColours = RlNPRFlag(data, kConstantColours);
    double strokeColour[3];
    RlStColour(data, kStrokeColour, strokeColour);
    bool finished = true;
    for (LtInt32 v = count; v >= 1 && !strokes.empty(); --v) {
        if (RlNPRPostStop()) {
            finished = false;
            break;
        }
        if (v % 16 == 0)
            RlPostprocessProgress((1 - double(v) / count) * 100);
        const LtNat32 x = std::min(f.W - 1, static_cast<LtNat32>(LiRandomFloat() * f.W));
        const LtNat32 y = std::min(f.H - 1, static_cast<LtNat32>(LiRandomFloat() * f.H));
        const size_t seed = size_t{y} * f.W + x;
        const double a = withAlpha ? alpha[seed] : 1.0, z = depth.empty() ? 1.0 : depth[seed];
        if (!(a > 0.001))
            continue;
        const double *c = colour.data() + 3 * seed;
        const double I = std::max({c[0], c[1], c[2]});
        if (!(I < threshold))
            continue;
        const double K = std::pow(I / threshold, curve);
        if (!(LiRandomFloat() >= K))
            continue;
        double ink[3];
        if (objectColours) {
            const double scale = constantColours && K > 0.001 && I > 0 ? constant / I : 1.0;
            for (int k = 0; k < 3; ++k)
                ink[k] = c[k] * scale;
        } else {
            std::copy(strokeColour, strokeColour + 3, ink);
        }
        const size_t index = std::min(strokes.size() - 1,
                                      static_cast<size_t>(LiRandomFloat() * 0.999 * double(strokes.size())));
        if (!made[index])
            continue;
        const Stroke &s = strokes[index];
        const double o = (1 - K * contrast) * (1 - transparency);
        const int64_t left = int64_t{x} - s.anchorColumn, top = int64_t{y} - s.anchorRow;
        for (int64_t my = std::max<int64_t>(0, -top); my < s.height && top + my < int64_t{f.H}; ++my)
            for (int64_t mx = std::max<int64_t>(0, -left); mx < s.width && left + mx < int64_t{f.W}; ++mx) {
                const double cover = s.mask[static_cast<size_t>(my * s.width + mx)];
                if (!(cover > 0.001))
                    continue;
                const size_t p = static_cast<size_t>((top + my) * f.W + left + mx);
                if (mask && !((*mask)[p] > z))
                    continue;
                const double Y = cover * o;
                if (!(Y > (intensity.empty() ? 0.0 : intensity[p])))
                    continue;
                if (mask)
                    (*mask)[p] = z / cover * 1.001;
                if (!intensity.empty())
                    intensity[p] = Y;
                double *out = output.data() + 4 * p;
                for (int k = 0; k < 3; ++k)
                    out[k] = Y * ink[k] + (1 - Y) * out[k];
                out[3] = (1 - Y) * out[3] + a * Y;
            }
    }
    if (!finished)
        return 0;
    for (LtNat32 l = 0; l < f.H; ++l) {
        std::copy(output.data() + 4 * size_t{f.W} * l, output.data() + 4 * size_t{f.W} * (l + 1), row.data());
        if (RlNPRWriteRow(f, l, row.data()))
            break;
    }
    return 0;
}

} // namespace

LtStatus RlNPRPenConstruct()
{
    const RlStArgument arguments[] = {
        RlNPRIntArgument(23, "stroke count", 1),
        RlNPRRealArgument(24, "stroke variance", 1.0),
        RlNPRRealArgument(25, "stroke angle variance", 20.0),
        RlNPRRealArgument(26, "stroke length", 10.0),
        RlNPRRealArgument(27, "stroke length variance", 0.2),
        RlNPRRealArgument(28, "stroke width", 1.0),
        RlNPRRealArgument(29, "stroke angle", 45.0),
        RlNPRIntArgument(30, "stroke quality", 4),
        RlNPRIntArgument(31, "stroke subdivision", 20),
        RlNPRRealArgument(32, "stroke contrast", 1.0),
        RlNPRRealArgument(33, "stroke transparency", 0.0),
        RlNPRTripleArgument(34, "stroke colour", LtTypeColour, 0, 0, 0),
        RlNPRFlagArgument(35, "mask modelz", true),
        RlNPRIntArgument(36, "count", 1000),
        RlNPRRealArgument(37, "threshold", 1.0),
        RlNPRRealArgument(38, "curve", 1.0),
        RlNPRIntArgument(39, "seed", 1),
        RlNPRTripleArgument(40, "background colour", LtTypeColour, 1, 1, 1),
        RlNPRFlagArgument(41, "mask intensity", true),
        RlNPRFlagArgument(42, "use object colours", true),
        RlNPRFlagArgument(43, "constant colours", true),
        RlNPRRealArgument(44, "constant intensity", 0.5),
        RlNPRFlagArgument(45, "ignore alpha", false),
        RlNPRFlagArgument(46, "ignore z", false),
    };
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kRlNPRPostClass,
        .name = "pen",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .defaultMode = 0x440023,
        .evaluate = PenEvaluate,
        .prepare = RlStNothing,
    });
}
