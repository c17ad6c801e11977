// "polynomial approximation" (tone): maps a colour's world luminance (in
// photometric units, optionally as its natural logarithm) through a
// piecewise polynomial held in a curve table, normalises the result to the
// display range, gamma-corrects it and keeps the colour's chromaticity. It
// has the inverse map and an automatic set-up that lets a set-up shader
// fill the curve table from the rendered image.
//
// The instance owns the curve table it maps with: the automatic set-up
// allocates it, and a table a C caller hands in is copied at prepare under
// the counts then in force, so that the caller keeps (and frees) its own.
// The maps use only the owned table and the counts it was made with, so a
// count changed after prepare never reads past the table.
#include "lishpro.h"

#include "licolour.h"
#include "limemman.h"
#include "lishader.h"
#include "lishaddb.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

constexpr LtNat32 kToneClass = 0x5000C, kPostProcessClass = 0x440001;
constexpr LtNat32 kVersion65 = 0x06050300;
constexpr LtNat32 kDriverGamma = 0x1A0007;
constexpr double kToPhotometric = 56.97746962689853, kFromPhotometric = 0.01755079694742901;

enum : LtNat32
{
    kIntervals,
    kCoefficients,
    kCurveTable,
    kLogarithm,
    kSetupName,
    kSetupShader,
    kOldSetupShader,
    kOldIntervals,
    kOldCoefficients,
};
enum : LtNat32
{
    kFirstStart,
    kLastStart,
    kLow,
    kLastValue,
    kHigh,
    kInverseTable,
    kGamma,
};

typedef LtStatus (*ToneParameterGet)(LtShader shader, const char *name, LtData *out);
typedef LtStatus (*ToneParameterSet)(LtShader shader, const char *name, const LtData *value);

// The tables an instance owns, with the counts each was made with.
struct Owned
{
    double *curve = nullptr;
    LtNat32 intervals = 0, coefficients = 0;
    double *inverse = nullptr;
    LtNat32 inverseIntervals = 0, inverseCoefficients = 0;
};

std::mutex gOwnedLock;
std::unordered_map<void *, Owned> gOwned;

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

void SetPointer(void *data, LtNat32 kind, LtNat32 index, void *pointer)
{
    const LtData v = RlDataPointer(pointer);
    RlShaderDataSetItem(data, kind, index, &v);
}

void SetCount(void *data, LtNat32 index, LtNat32 value)
{
    const LtData v = RlDataNat32(value, LtTypeNat32);
    RlShaderDataSetItem(data, kRlStArgument, index, &v);
}

double *Allocate(size_t doubles)
{
    return static_cast<double *>(LiAllocate(sizeof(double) * doubles));
}

// The curve of row (x, c_1 ... c_k) at v: c_1 for k = 1, c_1 v + c_2 for
// k = 2, and the Horner form with c_1 the highest power beyond; v itself
// for k = 0.
double Curve(const double *row, LtNat32 k, double v)
{
    if (k == 0)
        return v;
    double u = row[1];
    for (LtNat32 j = 2; j <= k; ++j)
        u = u * v + row[j];
    return u;
}

// The row of a table of n rows of stride doubles whose first doubles rise
// that holds v, for v between the first and the last row's start.
LtNat32 Search(const double *table, LtNat32 n, LtNat32 stride, double v)
{
    LtNat32 lo = 0, hi = n - 1;
    while (lo <= hi) {
        const LtNat32 m = lo + (hi - lo) / 2;
        if (table[size_t{m} * stride] > v) {
            if (m == 0)
                return 0;
            hi = m - 1;
        } else {
            if (m + 1 >= n || table[size_t{m + 1} * stride] > v)
                return m;
            lo = m + 1;
        }
    }
    return std::min(lo, n - 1);
}

bool Logarithmic(void *data)
{
    return Item(data, kRlStArgument, kLogarithm).value.n32 != 0;
}

// The colour's luminance and chromaticity; false when it has none (sums
// or y below the threshold, or not finite).
bool Chromaticity(const double *C, double threshold, bool absoluteSum, double *Y, double *x, double *y)
{
    const double X = 0.478 * C[0] + 0.299 * C[1] + 0.175 * C[2];
    *Y = 0.263 * C[0] + 0.655 * C[1] + 0.082 * C[2];
    const double Z = 0.02 * C[0] + 0.16 * C[1] + 0.908 * C[2];
    const double S = X + *Y + Z;
    if (absoluteSum ? !(std::fabs(S) >= threshold) : !(S > threshold))
        return false;
    *x = X / S, *y = *Y / S;
    return std::fabs(*y) >= threshold && std::isfinite(*x) && std::isfinite(*y);
}

void RGBOf(double W, double x, double y, double *C)
{
    const double X = W * x / y, Z = W * (1 - x - y) / y;
    C[0] = 2.739 * X - 1.145 * W - 0.424 * Z;
    C[1] = -1.119 * X + 2.029 * W + 0.033 * Z;
    C[2] = 0.138 * X - 0.333 * W + 1.105 * Z;
}

double Gamma()
{
    LtData v{};
    if (LiControlGet(kDriverGamma, &v) != 0 || !std::isfinite(v.value.d))
        return 1.0;
    return std::max(v.value.d, 0.01);
}

void FreeInverse(Owned &owned)
{
    if (owned.inverse)
        LiDeallocate(owned.inverse);
    owned.inverse = nullptr;
    owned.inverseIntervals = owned.inverseCoefficients = 0;
}

void FreeCurve(Owned &owned)
{
    if (owned.curve)
        LiDeallocate(owned.curve);
    owned.curve = nullptr;
    owned.intervals = owned.coefficients = 0;
}

// Takes a copy of a table of n rows of k + 1 doubles as the instance's
// own, the counts capped first; false when memory runs out.
bool Adopt(void *data, Owned &owned, const double *table, LtNat32 n, LtNat32 k)
{
    RlPolynomialApproximationCapCounts(&n, &k);
    const size_t doubles = size_t{n} * (size_t{k} + 1);
    double *copy = Allocate(doubles);
    if (copy)
        std::memcpy(copy, table, sizeof(double) * doubles);
    FreeCurve(owned);
    SetPointer(data, kRlStArgument, kCurveTable, copy);
    if (!copy)
        return false;
    owned.curve = copy, owned.intervals = n, owned.coefficients = k;
    SetCount(data, kIntervals, n);
    SetCount(data, kCoefficients, k);
    return true;
}

LtStatus Prepare(void *data)
{
    const std::lock_guard<std::mutex> hold(gOwnedLock);
    Owned &owned = gOwned[data];
    const auto *given = static_cast<const double *>(Item(data, kRlStArgument, kCurveTable).value.ptr);
    const LtNat32 count = Item(data, kRlStArgument, kIntervals).value.n32;
    if (count == 0 || !given)
        return 0;
    // A table that is not the instance's own is copied: another
    // instance's (this one was copied from it) under the counts it was
    // made with, a caller's under the counts in force now.
    if (given != owned.curve) {
        LtNat32 n = count, k = Item(data, kRlStArgument, kCoefficients).value.n32;
        for (const auto &[other, theirs] : gOwned)
            if (other != data && theirs.curve == given)
                n = theirs.intervals, k = theirs.coefficients;
        if (!Adopt(data, owned, given, n, k))
            return 0;
    }
    const double *P = owned.curve;
    const LtNat32 n = owned.intervals, k = owned.coefficients, stride = k + 1;
    const double *last = P + size_t{n - 1} * stride;
    const double x0 = P[0], xl = last[0];
    const double xEnd = n > 1 ? xl + (xl - x0) / (n - 1) : xl;
    RlStSetReal(data, kRlStUniform, kFirstStart, x0);
    RlStSetReal(data, kRlStUniform, kLastStart, xl);
    RlStSetReal(data, kRlStUniform, kLow, Curve(P, k, x0));
    RlStSetReal(data, kRlStUniform, kLastValue, Curve(last, k, xl));
    RlStSetReal(data, kRlStUniform, kHigh, Curve(last, k, xEnd));
    FreeInverse(owned);
    double *inverse = k == 1 || k == 2 ? Allocate(size_t{n} * stride) : nullptr;
    if (inverse) {
        for (LtNat32 i = 0; i < n; ++i) {
            const double *row = P + size_t{i} * stride;
            double *out = inverse + size_t{i} * stride;
            if (k == 1) {
                out[0] = row[1], out[1] = row[0];
            } else {
                const double y = row[1] * row[0] + row[2];
                const double r = std::fabs(row[1]) < 1e-15 ? 1e20 : 1 / row[1];
                out[0] = y, out[1] = r, out[2] = row[0] - y * r;
            }
        }
        owned.inverse = inverse, owned.inverseIntervals = n, owned.inverseCoefficients = k;
    }
    SetPointer(data, kRlStUniform, kInverseTable, inverse);
    RlStSetReal(data, kRlStUniform, kGamma, Gamma());
    return 0;
}

LtStatus ToneMap(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const auto *table = static_cast<const double *>(Item(data, kRlStArgument, kCurveTable).value.ptr);
    if (!table || Item(data, kRlStArgument, kIntervals).value.n32 == 0)
        return 0;
    LtNat32 n, k;
    {
        const std::lock_guard<std::mutex> hold(gOwnedLock);
        const auto found = gOwned.find(data);
        // Only a table prepare made the instance's own is read.
        if (found == gOwned.end() || found->second.curve != table)
            return 0;
        n = found->second.intervals, k = found->second.coefficients;
    }
    double *C = g->Co, Y, x, y;
    if (!Chromaticity(C, 1e-15, false, &Y, &x, &y))
        return 0;
    const bool logarithm = Logarithmic(data);
    double v = Y * kToPhotometric;
    if (logarithm)
        v = std::log(v);
    const double first = RlStUniformReal(data, kFirstStart), lastStart = RlStUniformReal(data, kLastStart);
    const LtNat32 i = v < first ? 0 : !(v < lastStart) ? n - 1 : Search(table, n, k + 1, v);
    const double u = Curve(table + size_t{i} * (k + 1), k, v);
    double lo = RlStUniformReal(data, kLow), hi = RlStUniformReal(data, kHigh), w = u;
    if (logarithm)
        w = std::exp(u), lo = std::exp(lo), hi = std::exp(hi);
    const double D = std::pow(RlPolynomialApproximationDisplay(w, lo, hi), 1 / RlStUniformReal(data, kGamma));
    RGBOf(D, x, y, C);
    if (!(C[0] >= 0 && C[0] <= 1 && C[1] >= 0 && C[1] <= 1 && C[2] >= 0 && C[2] <= 1))
        LiColourClip(C);
    return 0;
}

LtStatus ToneInverse(void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g || !data)
        return 0;
    const auto *inverse = static_cast<const double *>(Item(data, kRlStUniform, kInverseTable).value.ptr);
    if (!inverse || Item(data, kRlStArgument, kIntervals).value.n32 == 0)
        return 0;
    LtNat32 n, k;
    {
        const std::lock_guard<std::mutex> hold(gOwnedLock);
        const auto found = gOwned.find(data);
        if (found == gOwned.end() || found->second.inverse != inverse)
            return 0;
        n = found->second.inverseIntervals, k = found->second.inverseCoefficients;
    }
    double *C = g->Co, Y, x, y;
    if (!Chromaticity(C, 0.0001, true, &Y, &x, &y))
        return 0;
    const double a = std::pow(std::clamp(Y, 0.0, 1.0), RlStUniformReal(data, kGamma));
    const bool logarithm = Logarithmic(data);
    const double lo = RlStUniformReal(data, kLow), hi = RlStUniformReal(data, kHigh);
    const double t =
        logarithm ? std::log(std::exp(lo) + a * (std::exp(hi) - std::exp(lo))) : lo + a * (hi - lo);
    const LtNat32 i = t < lo                                     ? 0
                      : !(t < RlStUniformReal(data, kLastValue)) ? n - 1
                                                                 : Search(inverse, n, k + 1, t);
    const double *row = inverse + size_t{i} * (k + 1);
    const double u = k == 1 ? row[1] : row[1] * t + row[2];
    const double W = (logarithm ? std::exp(u) : u) * kFromPhotometric;
    // A table whose values are not numbers gives no world luminance.
    if (!std::isfinite(W))
        return 0;
    RGBOf(W, x, y, C);
    if (C[0] < 0 || C[1] < 0 || C[2] < 0)
        LiColourClipNonNegative(C);
    return 0;
}

LtStatus AutoSetup(void *data)
{
    RlShaderAutoSetup *buffer = LiShaderAutoSetupGet();
    auto setup = static_cast<LtShader>(Item(data, kRlStArgument, kSetupShader).value.ptr);
    bool made = false;
    if (!setup) {
        const LtData name = Item(data, kRlStArgument, kSetupName);
        if (name.type == LtTypeString && name.value.str)
            setup = LiShaderCreate(kPostProcessClass, name.value.str);
        if (!setup)
            return 0;
        made = true;
        LiShaderAutoSetup(setup, buffer);
    }
    if (buffer && LiShaderAutoSetupSetBuffer(buffer) == 0) {
        if (Item(data, kRlStArgument, kIntervals).value.n32 == 0)
            SetCount(data, kIntervals, 100);
        LtData set{}, get{};
        int hasSet = 0, hasGet = 0;
        if (LiShaderGetPredefinedArg(setup, "tone parameter set", &set, &hasSet) == 0 && hasSet &&
            set.value.func) {
            if (LiShaderGetPredefinedArg(setup, "tone parameter get", &get, &hasGet) == 0 && hasGet &&
                get.value.func) {
                LtData v{};
                if (reinterpret_cast<ToneParameterGet>(get.value.func)(setup, "coeff count", &v) == 0)
                    SetCount(data, kCoefficients,
                             v.type == LtTypeInt32 ? static_cast<LtNat32>(std::max(v.value.i32, 0))
                                                   : v.value.n32);
            }
            LtNat32 n = Item(data, kRlStArgument, kIntervals).value.n32;
            LtNat32 k = Item(data, kRlStArgument, kCoefficients).value.n32;
            RlPolynomialApproximationCapCounts(&n, &k);
            SetCount(data, kIntervals, n);
            SetCount(data, kCoefficients, k);
            double *table = nullptr;
            {
                const std::lock_guard<std::mutex> hold(gOwnedLock);
                Owned &owned = gOwned[data];
                // Only the instance's own table is freed; a caller's stays
                // the caller's.
                FreeCurve(owned);
                table = Allocate(size_t{n} * (size_t{k} + 1));
                if (table) {
                    std::fill_n(table, size_t{n} * (size_t{k} + 1), 0.0);
                    owned.curve = table, owned.intervals = n, owned.coefficients = k;
                }
                SetPointer(data, kRlStArgument, kCurveTable, table);
            }
            const auto give = reinterpret_cast<ToneParameterSet>(set.value.func);
            const LtData pointer = RlDataPointer(table), count = RlDataNat32(n, LtTypeNat32);
            give(setup, "polynomial function", &pointer);
            give(setup, "interval count", &count);
        }
        LiShaderAutoSetupPostProcess(setup);
    }
    if (buffer)
        LiShaderAutoSetupResetBuffer(buffer);
    if (made)
        LiShaderDestroy(setup);
    return 0;
}

// A new instance starts without an inverse table.
LtStatus Flags(void *data)
{
    SetPointer(data, kRlStUniform, kInverseTable, nullptr);
    return 0;
}

LtStatus End(void *data)
{
    {
        const std::lock_guard<std::mutex> hold(gOwnedLock);
        const auto found = gOwned.find(data);
        if (found != gOwned.end()) {
            FreeCurve(found->second);
            FreeInverse(found->second);
            gOwned.erase(found);
        }
    }
    SetPointer(data, kRlStArgument, kCurveTable, nullptr);
    SetPointer(data, kRlStUniform, kInverseTable, nullptr);
    return 0;
}

} // namespace

void RlPolynomialApproximationCapCounts(LtNat32 *intervals, LtNat32 *coefficients)
{
    constexpr uint64_t kMostDoubles = (uint64_t{1} << 31) / sizeof(double) - 1;
    *coefficients = static_cast<LtNat32>(std::min<uint64_t>(*coefficients, kMostDoubles - 1));
    *intervals =
        static_cast<LtNat32>(std::min<uint64_t>(*intervals, kMostDoubles / (uint64_t{*coefficients} + 1)));
}

double RlPolynomialApproximationDisplay(double w, double lo, double hi)
{
    if (w <= lo)
        w = lo;
    if (w >= hi)
        w = hi;
    // A curve whose two ends meet, or whose values are not numbers, still
    // gives a display value.
    const double d = hi > lo ? (w - lo) / (hi - lo) : hi;
    return d >= 0 ? std::min(d, 1.0) : 0.0;
}

LtStatus rls_polynomial_approximation_to(void)
{
    static constexpr RlStRange kCount{1, 10000000, true, false}, kSuggested = RlStBetween(16, 256);
    static constexpr LtNat32 kPostProcess[] = {kPostProcessClass};
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "interval count",
         .fallback = RlDataNat32(100, LtTypeNat32),
         .version = kVersion65,
         .limits = &kCount,
         .second = &kSuggested},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "coefficient count",
         .fallback = RlDataNat32(2, LtTypeNat32),
         .version = kVersion65,
         .limits = &kCount},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "polynomial function",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "logarithm",
         .fallback = RlDataNat32(1, LtTypeBoolean),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "auto setup shader name",
         .fallback = RlDataText("tone linear ceiling"),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "auto setup shader",
         .type = LtTypeShader,
         .version = kRlVersion60,
         .limitValues = kPostProcess},
        {.kind = RlStKind::Own,
         .id = 31,
         .name = "auto setup shader",
         .type = LtTypeShader,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "interval count",
         .fallback = {.type = LtTypeInt32, .value = {.i32 = 0}},
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "coefficient count",
         .fallback = {.type = LtTypeInt32, .value = {.i32 = 0}},
         .version = kRlVersion56},
    };
    static const RlStHistory kHistories[] = {{0, 7}, {1, 8}, {5, 6}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeDouble, 0x100}, {"Unnamed", LtTypeDouble, 0x100},
        {"Unnamed", LtTypeDouble, 0x100}, {"Unnamed", LtTypeDouble, 0x100},
        {"Unnamed", LtTypeDouble, 0x100}, {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
    };
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = kToneClass,
        .name = "polynomial approximation",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 16, 0, 0, 0},
        .evaluate = ToneMap,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
        .inverse = ToneInverse,
        .autoSetup = AutoSetup,
    });
}
