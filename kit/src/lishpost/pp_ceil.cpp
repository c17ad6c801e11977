// "tone linear ceiling": a tone-reproduction curve from the luminance
// histogram of the finished image, from natural-log world luminance to
// natural-log display luminance, written as a piecewise-linear table
// (start, slope, intercept per interval) into a buffer the caller owns and
// passes as "linear approximation" with "interval count" entries. Method 0
// is plain histogram adjustment, 1 trims bins to a linear ceiling (never
// steeper than linear scaling, within 2.5 %), 2 is linear scaling around
// the log-average. The image itself is not changed.
#include "lishader.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Sorts pixel luminances into counts per logarithmic interval, sums the counts into a cumulative
// curve and cuts the curve into line segments. Prepare checks the table pointer and the count, and
// Evaluate then does the whole run, handing over to Linear where a straight shift is enough. The
// table is written only in the last loop of Evaluate or Linear, so every earlier return leaves it
// as it was. SetUp stores two callbacks among the arguments, through which a caller can reach the
// table under more general names.
constexpr LtStatus kRefused = 0x20000012, kNoWork = 0x40000006, kTooNarrow = 0x40000102,
                   kUnknownMethod = 0x100, kNoPixel = 0x40000022, kUnknownName = 0x20000102;
constexpr double kDarkest = 2.3e-5, kLogDarkest = -10.680016342035124;
constexpr double kOneOverPi = 0.3183098861837907;
constexpr double kTiny = 1e-15;
constexpr LtNat32 kVersion65 = 0x06050300;

// Positions in the argument table of rls_tone_linear_ceiling_postpro. The order here must match
// its first ten entries, or Item reads the wrong argument.
enum : LtNat32
{
    kMaxWorld,
    kMinWorld,
    kMaxDisplay,
    kMinDisplay,
    kTable,
    kIntervals,
    kMethod,
    kBias,
    kGet,
    kSet
};

LtData Item(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

// Answers generic names by forwarding to this shader's own arguments. The coefficient count is a
// constant 2, the slope and the intercept of a segment; the start stored beside them is not
// counted.
LtStatus ToneGet(LtShader shader, const char *name, LtData *value)
{
    if (!name || !value)
        return kUnknownName;
    if (std::strcmp(name, "polynomial function") == 0)
        return LiShaderGetArg(shader, "linear approximation", value);
    if (std::strcmp(name, "coeff count") == 0) {
        *value = RlDataNat32(2, LtTypeNat32);
        return 0;
    }
    return kUnknownName;
}

// The interval count can be set here but is not answered by ToneGet. Table and count arrive in
// separate calls, so the caller has to keep them in step: the table needs three doubles per
// interval.
LtStatus ToneSet(LtShader shader, const char *name, const LtData *value)
{
    if (!name || !value)
        return kUnknownName;
    if (std::strcmp(name, "polynomial function") == 0)
        return LiShaderSetArg(shader, "linear approximation", value);
    if (std::strcmp(name, "interval count") == 0)
        return LiShaderSetArg(shader, "interval count", value);
    return kUnknownName;
}

// Casts the two callbacks to plain data pointers, so a caller has to cast them back to these exact
// signatures before calling.
LtStatus SetUp(void *data)
{
    LtData get = RlDataPointer(reinterpret_cast<void *>(ToneGet));
    LtData set = RlDataPointer(reinterpret_cast<void *>(ToneSet));
    RlShaderDataSetItem(data, kRlStArgument, kGet, &get);
    RlShaderDataSetItem(data, kRlStArgument, kSet, &set);
    return 0;
}

LtStatus Nothing(void *)
{
    return 0;
}

// Both checks run before returning, so a missing table and a zero count are reported together. A
// count of 1 passes here, but Evaluate then writes nothing.
LtStatus Prepare(void *data)
{
    LtStatus status = 0;
    if (!Item(data, kTable).value.ptr) {
        LiDiagnosticBegin(kRefused, 1019, kLiPostprocessModule);
        LiDiagnosticEnd();
        status = kRefused;
    }
    if (Item(data, kIntervals).value.n32 == 0) {
        LiDiagnosticBegin(kRefused, 1020, kLiPostprocessModule);
        LiDiagnosticEnd();
        status = kRefused;
    }
    return RlPostprocessSetStatus(status);
}

// The luminances of the sub-image of "Bi", in scan order.
bool Luminances(std::vector<double> &out)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    LtNat32 sub[4] = {};
    if (!in || LiScreenBufferGetSubImage(in, sub))
        return false;
    // The bounds are inclusive: columns 10 to 19 make 10. The rows below likewise run up to and
    // including the difference, counted from 0 at the start of the sub-image.
    const size_t columns = sub[1] - sub[0] + 1;
    std::vector<double> line(3 * columns);
    for (LtNat32 l = 0; l <= sub[3] - sub[2]; ++l) {
        // A failed read ends the scan with what was found.
        if (LiScreenBufferGetScanRGBFloat(in, l, line.data()))
            break;
        for (size_t x = 0; x < columns; ++x)
            out.push_back(RlPostprocessPhotometric(line.data() + 3 * x) * kOneOverPi);
    }
    return true;
}

double Biased(double p, double b)
{
    return b != 0.5 ? std::pow(p, -std::log2(b)) : p;
}

// Maps log world luminance to log display luminance through the cumulative shares in P. P needs n
// + 1 entries and is only pointed to, so it must outlive the curve.
struct Curve
{
    double lmin, lmax, dmin, dmax, b;
    LtNat32 n;
    const std::vector<double> *P;

    double operator()(double x) const
    {
        // The ends are answered directly, with a small tolerance, so that an x built up by
        // repeated addition still lands exactly on the display limits.
        if (x <= kLogDarkest || x <= lmin + kTiny)
            return dmin;
        if (x >= lmax - kTiny)
            return dmax;
        const double t = (x - lmin) * n / (lmax - lmin);
        // The limit keeps i + 1 inside P should rounding bring t up to n. With n = 4 over the
        // range 0 to 8, x = 5 gives t = 2.5, halfway between P[2] and P[3].
        const size_t i = std::min(static_cast<size_t>(std::floor(t)), static_cast<size_t>(n - 1));
        const double u = t - static_cast<double>(i);
        const double p = (1 - u) * (*P)[i] + u * (*P)[i + 1];
        return dmin + Biased(p, b) * (dmax - dmin);
    }
};

// Shifts the log range so that the average log luminance lands on the middle of the display range.
// With a bias of 0.5 each segment has slope 1 and intercept o, which is plain scaling of the
// luminances.
LtStatus Linear(const std::vector<double> &Y, double lmin, double lmax, double dmin, double dmax, double b,
                LtNat32 n, double *table)
{
    const double mid = (dmin + dmax) / 2;
    double A = lmax;
    if (lmax > lmin) {
        double sum = 0;
        size_t count = 0;
        for (double y : Y) {
            // Skipping the darkest pixels also keeps zero away from the logarithm.
            if (y < kDarkest)
                continue;
            const double l = std::log(y);
            if (l >= lmin && l <= lmax) {
                sum += l;
                ++count;
            }
        }
        // Limits given by the user can exclude every pixel; this return also avoids dividing by
        // zero.
        if (!count)
            return kNoPixel;
        A = sum / count;
    }
    const double o = mid - A;
    double lo = lmin + o, hi = lmax + o;
    double s = (hi - lo) / n;
    // A range of no width would make the divisions in the loop 0 / 0, so it gets a tiny one.
    if (s < kTiny) {
        s = kTiny / n;
        hi = lo + kTiny;
    }
    double x = lmin, prev = lo;
    for (LtNat32 j = 0; j < n; ++j) {
        const double next = x + s;
        const double t = Biased((next + o - lo) / (hi - lo), b);
        const double v = lo + t * (hi - lo);
        const double slope = (v - prev) / s;
        table[3 * j] = x;
        table[3 * j + 1] = slope;
        // The intercept makes the segment pass through its right end, where the next one begins,
        // so neighbouring segments join.
        table[3 * j + 2] = v - slope * next;
        prev = v;
        x = next;
    }
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    auto *table = static_cast<double *>(Item(data, kTable).value.ptr);
    const LtNat32 n = Item(data, kIntervals).value.n32;
    // One interval is not enough because n - 1 is a divisor further down.
    if (!table || n <= 1)
        return RlPostprocessSetStatus(0);
    // Keeps the exponent in Biased finite and above zero. A bias that is not a number becomes
    // 0.01, since fmax returns its other operand.
    const double b = std::fmin(std::fmax(Item(data, kBias).value.d, 0.01), 0.99);
    std::vector<double> Y;
    std::vector<LtNat32> counts;
    std::vector<double> P;
    try {
        counts.assign(n, 0);
        // One entry per interval edge, one more than there are intervals. Widening n first keeps
        // the sum from wrapping.
        P.assign(size_t{n} + 1, 0.0);
        // Inside the try block because the pixel list grows there and can run out of memory.
        if (!Luminances(Y))
            return RlPostprocessSetStatus(kRefused);
    } catch (const std::bad_alloc &) {
        return RlPostprocessSetStatus(kNoWork);
    }
    double wmax = 0, wmin = 1e20;
    for (double y : Y)
        if (y >= kDarkest) {
            wmax = std::fmax(wmax, y);
            wmin = std::fmin(wmin, y);
        }
    // An image with nothing above the darkest level ends here with status 0. This comes before the
    // user's limits are read, so they cannot stand in for missing pixels.
    if (wmax <= kDarkest)
        return RlPostprocessSetStatus(0);
    // Only a positive limit replaces the one found in the image; zero or a negative value leaves
    // it.
    const double userMax = Item(data, kMaxWorld).value.d, userMin = Item(data, kMinWorld).value.d;
    if (userMax > 0)
        wmax = userMax > kDarkest ? userMax : kDarkest;
    if (userMin > 0)
        wmin = userMin > kDarkest ? userMin : kDarkest;
    // A single user limit can cross the one from the image: a maximum of 1 with an image minimum
    // of 2 gives the range 1 to 2.
    if (wmin > wmax)
        std::swap(wmin, wmax);
    double lmax = std::log(wmax), lmin = std::log(wmin);
    // Moves the lower end down by one interval, so the true minimum falls on the first inner edge.
    // With n = 5 and a range of 0 to 4 the start becomes -1 and each interval is 1 wide. wmin
    // itself keeps its value, which the counting below relies on.
    if (wmin > kDarkest)
        lmin = lmax - (double(n) / (n - 1)) * (lmax - lmin);
    const double W = lmax - lmin;
    double Dmax = Item(data, kMaxDisplay).value.d, Dmin = Item(data, kMinDisplay).value.d;
    // Written as a negated comparison so that a value that is not a number also becomes the
    // darkest level.
    if (!(Dmax > kDarkest))
        Dmax = kDarkest;
    if (!(Dmin > kDarkest))
        Dmin = kDarkest;
    if (Dmin > Dmax)
        std::swap(Dmin, Dmax);
    const double dmin = std::log(Dmin), dmax = std::log(Dmax), D = dmax - dmin;
    // Intervals per unit of log luminance. The large substitute avoids dividing by a zero range.
    const double k = lmax > lmin + kTiny ? n / W : n * 1000000.0;
    // Pixels exactly at the minimum are left out, so they add nothing to the curve's rise.
    for (double y : Y)
        if (y >= kDarkest && y > wmin) {
            double bin = std::floor((std::log(y) - lmin) * k);
            // Pixels beyond a user maximum are counted in the last interval instead of being
            // dropped.
            counts[bin >= n - 1 ? n - 1 : bin < 0 ? 0 : static_cast<size_t>(bin)] += 1;
        }
    // Summed in a double, so the total cannot wrap as a 32-bit sum could.
    auto total = [&] {
        double t = 0;
        for (LtNat32 c : counts)
            t += c;
        return t;
    };
    const LtNat32 method = Item(data, kMethod).value.n32;
    bool linear = false;
    if (method == 1 || method == 2) {
        // The display range covers the whole world range, so no compression is needed and the
        // straight shift serves both methods.
        if (D >= W)
            linear = true;
        else if (method == 2)
            return RlPostprocessSetStatus(kTooNarrow);
        else {
            // The share of pixels at which an interval gets as much display range as it spans in
            // the world, which is slope 1. With 100 intervals, W = 10 and D = 5 it is 0.1 / 5 =
            // 0.02, so 1000 pixels allow 20 per interval.
            const double f = (W / n) / D;
            double T = total();
            double c = std::floor(T * f);
            // Trimming lowers the total and with it the ceiling, so it has to be repeated. Cutting
            // 100 of 1000 pixels at f = 0.02 drops the ceiling from 20 to 18, and since 100 is
            // more than the tolerance of 25 another pass follows.
            for (;;) {
                const double tolerance = 0.025 * T;
                double trimmed = 0;
                for (LtNat32 &count : counts)
                    if (count > c) {
                        trimmed += count - c;
                        // The ceiling has been rounded down to a whole number, so the cast loses
                        // nothing.
                        count = static_cast<LtNat32>(c);
                    }
                T = total();
                c = std::floor(T * f);
                // With a ceiling this low the histogram has no shape left to follow, so the
                // straight shift takes over.
                if (c <= 1) {
                    linear = true;
                    break;
                }
                if (trimmed <= tolerance)
                    break;
            }
        }
    } else if (method != 0) {
        return RlPostprocessSetStatus(kUnknownMethod);
    }
    if (linear)
        return RlPostprocessSetStatus(Linear(Y, lmin, lmax, dmin, dmax, b, n, table));
    const double T = total();
    // No pixel in any bin leaves no curve to draw: the table stays.
    if (!(T > 0))
        return RlPostprocessSetStatus(kNoPixel);
    double running = 0;
    for (LtNat32 i = 0; i < n; ++i) {
        // Stored before adding, so each entry is the share of pixels below that edge: counts 1, 3
        // and 4 give 0, 0.125 and 0.5.
        P[i] = running / T;
        running += counts[i];
    }
    // The last edge is set outright, so it is exactly 1.
    P[n] = 1.0;
    const Curve C{lmin, lmax, dmin, dmax, b, n, &P};
    const double s = W / n;
    double x = lmin, prev = C(lmin);
    for (LtNat32 j = 0; j < n; ++j) {
        const double next = x + s;
        const double v = C(next);
        const double slope = (v - prev) / s;
        table[3 * j] = x;
        table[3 * j + 1] = slope;
        table[3 * j + 2] = v - slope * next;
        x = next;
        prev = v;
    }
    return RlPostprocessSetStatus(0);
}

RlStArgument Real(LtNat32 id, const char *name, double fallback, LtNat32 version,
                  const RlStRange *limits = nullptr)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .version = version,
            .limits = limits};
}

// Serves only the older definitions, which use a signed integer; the current interval count and
// method have types of their own.
RlStArgument Whole(LtNat32 id, const char *name, LtNat32 fallback, LtNat32 version,
                   const RlStRange *limits = nullptr)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(fallback, LtTypeInt32),
            .version = version,
            .limits = limits};
}

} // namespace

LtStatus rls_tone_linear_ceiling_postpro(void)
{
    static constexpr RlStRange kAtLeastOne = RlStAtLeast(1), kSuggestedCount = RlStBetween(16, 256),
                               kBiasRange = RlStBetween(0.01, 0.99), kOldMethod = RlStBetween(0, 1),
                               kAtLeastZero = RlStAtLeast(0);
    static constexpr LtNat32 kMethods[] = {0, 1, 2};
    // The first ten entries are the current arguments in enum order. Later ones are reached by
    // position through the histories, so an entry added in the middle shifts the indices there
    // too.
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10013, .version = kRlVersion60},
        {.kind = RlStKind::Dictionary, .id = 10014, .version = kRlVersion60},
        {.kind = RlStKind::Dictionary, .id = 10015, .version = kRlVersion60},
        {.kind = RlStKind::Clone,
         .id = 10016,
         .newId = 26,
         .fallback = RlDataReal(3.0, LtTypeFloat),
         .version = kVersion65},
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "linear approximation",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "interval count",
         .fallback = RlDataNat32(100, LtTypeNat32),
         .version = kVersion65,
         .limits = &kAtLeastOne,
         .second = &kSuggestedCount},
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "method",
         .fallback = RlDataNat32(1, LtTypeEnum),
         .version = kVersion65,
         .limitValues = kMethods},
        Real(30, "bias", 0.5, kVersion65, &kBiasRange),
        {.kind = RlStKind::Own,
         .id = 14,
         .name = "tone parameter get",
         .type = LtTypeGenericPtr,
         .flags = 5,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 15,
         .name = "tone parameter set",
         .type = LtTypeGenericPtr,
         .flags = 5,
         .version = kRlVersion56},
        // Older definitions.
        Whole(31, "method", 1, kRlVersion60, &kOldMethod),                   // 10
        Real(32, "bias", 0.75, kRlVersion60, &kBiasRange),                   // 11
        Whole(33, "interval count", 0, kRlVersion60, &kAtLeastZero),         // 12
        Real(34, "min display luminance", 1.0, kRlVersion60, &kAtLeastZero), // 13
        Real(35, "max world luminance", -1.0, kRlVersion56),                 // 14
        Real(36, "min world luminance", -1.0, kRlVersion56),                 // 15
        Real(37, "max display luminance", 100.0, kRlVersion56),              // 16
        Real(38, "min display luminance", 1.0, kRlVersion56),                // 17
        Whole(39, "interval count", 0, kRlVersion56),                        // 18
        Whole(40, "method", 1, kRlVersion56),                                // 19
        Real(41, "bias", 0.75, kRlVersion56),                                // 20
    };
    // Each row starts with a current argument and then lists its older definitions, newest first:
    // argument 3 was entry 13 and, before that, entry 17. Defaults differ between them, such as a
    // bias of 0.75 in the older ones and 0.5 now.
    static const RlStHistory kHistories[] = {{0, 14},     {1, 15},     {2, 16},    {3, 13, 17},
                                             {5, 12, 18}, {6, 10, 19}, {7, 11, 20}};
    static const char *const kGlobals[] = {"Bi"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "tone linear ceiling",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = SetUp,
        .release = Nothing,
    });
}
