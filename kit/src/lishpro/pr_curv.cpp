// The curvature analysis colours. "mean curvature", "gaussian curvature"
// and "absolute curvature" spread one of the kit's curvature globals over
// a hue ramp from red at the lower limit to magenta at the upper one;
// "geometric curvature" shows the curvature of a chosen kind either as a
// linear blend between two cut-off colours or on bands of a colour table.
#include "lishpro.h"

#include "licolour.h"
#include "limemman.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Colours a point by its surface curvature, with limits and scale factors worked out beforehand in
// a prepare step. The three hue ramp shaders share one prepare function, one evaluation template
// and one constructor helper, and differ in the curvature global and the argument table. The
// geometric shader keeps more state: a colour table held through a uniform pointer. GeometricFlags
// must clear that pointer before the first GeometricPrepare, which frees the old table and builds
// a new one; GeometricEvaluate only reads it, and GeometricEnd frees it.
constexpr LtNat32 kColourClass = 0x50001;
constexpr LtNat32 kDivisionCappedMessage = 1125;

// Hue ramp arguments and uniform.
enum : LtNat32
{
    // These two positions hold the current limits in all three hue ramp tables. The mean and
    // absolute tables list an older pair behind them, maximum before minimum.
    kMinCurvature,
    kMaxCurvature,
};
constexpr LtNat32 kReciprocalRange = 0;

// Geometric arguments and uniforms.
enum : LtNat32
{
    kCurvatureType,
    kMinCutOff,
    kMaxCutOff,
    kMinColour,
    kMaxColour,
    kDivision,
    kColourArray,
    kOldDivision,
    kOldCurvatureType,
};
enum : LtNat32
{
    kLower,
    kUpper,
    // Has two meanings: the width of one band when there are divisions, and the reciprocal of the
    // whole range when there are none.
    kStep,
    kDivisions,
    // Either null or a block from LiAllocate that belongs to this instance. ReleaseTable relies on
    // that, so a borrowed pointer must not be stored here.
    kTable,
    kTableCount,
};

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

void SetInt(void *data, LtNat32 index, LtInt32 value)
{
    const LtData v{.type = LtTypeInt32, .value = {.i32 = value}};
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

LtStatus HueRampPrepare(void *data)
{
    const double r = std::fabs(RlStReal(data, kMaxCurvature) - RlStReal(data, kMinCurvature));
    // Equal limits would divide by 0. The 1.0 stored instead is not used for a colour, since every
    // curvature is then caught by one of the end tests in RlCurvatureHue.
    RlStSetReal(data, kRlStUniform, kReciprocalRange, r == 0 ? 1.0 : 1 / r);
    return 0;
}

// The member pointer is a template argument, so each shader gets its own evaluation function with
// its curvature global fixed at compile time.
template <double RlShaderGlobals::*Curvature>
LtStatus HueRampEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlCurvatureHue(g->*Curvature, RlStReal(data, kMinCurvature), RlStReal(data, kMaxCurvature),
                   RlStUniformReal(data, kReciprocalRange), g->Co);
    return 0;
}

double *TableOf(void *data)
{
    return static_cast<double *>(Item(data, kRlStUniform, kTable).value.ptr);
}

// Frees the table and resets pointer and count together, so a second call finds null and frees
// nothing.
void ReleaseTable(void *data)
{
    if (double *table = TableOf(data))
        LiDeallocate(table);
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kTable, &none);
    SetInt(data, kTableCount, 0);
}

// Overwrites the pointer without freeing it, so it suits only an instance that holds no table yet.
// Without it, the first ReleaseTable could free an unset pointer.
LtStatus GeometricFlags(void *data)
{
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kTable, &none);
    SetInt(data, kTableCount, 0);
    return 0;
}

LtStatus GeometricEnd(void *data)
{
    ReleaseTable(data);
    return 0;
}

// Can run repeatedly on one instance: the table of the previous run is released before a new one
// is made. The colours are baked into the table here, so a colour change reaches the bands only
// through another run.
LtStatus GeometricPrepare(void *data)
{
    const double lo = RlStReal(data, kMinCutOff), hi = RlStReal(data, kMaxCutOff);
    RlStSetReal(data, kRlStUniform, kLower, lo);
    RlStSetReal(data, kRlStUniform, kUpper, hi);
    const double r = std::fabs(hi - lo);
    LtInt32 n = Item(data, kRlStArgument, kDivision).value.i32;
    // The division sizes the table: past the cap it is cut to it.
    if (n > kRlCurvatureMostDivisions) {
        LiDiagnosticBegin(kRlProBadArgument, kDivisionCappedMessage, kRlProModule);
        LiDiagnosticString("curvature division");
        LiDiagnosticInt32(n);
        LiDiagnosticInt32(kRlCurvatureMostDivisions);
        LiDiagnosticEnd();
        n = kRlCurvatureMostDivisions;
    }
    // The capped number is what gets stored, so band width, table size and evaluation agree. A
    // negative number is kept as it is and acts like 0, giving the linear blend.
    SetInt(data, kDivisions, n);
    // With cut-offs -0.0001 and 0.0001 the range is 0.0002: four divisions give a band width of
    // 0.00005, and none gives the factor 5000. Equal cut-offs without divisions store 1.0 and
    // avoid dividing by 0.
    const double step = n > 0 ? r / n : r != 0 ? 1 / r : 1.0;
    RlStSetReal(data, kRlStUniform, kStep, step);
    ReleaseTable(data);
    if (n > 0) {
        auto *table = static_cast<double *>(LiAllocate(sizeof(double) * 3 * static_cast<size_t>(n)));
        // If the allocation fails, pointer and count stay null and 0 from ReleaseTable, and
        // GeometricEvaluate falls back to the two cut-off colours.
        if (table) {
            // An array given by the user replaces the computed colours. It carries no length, so
            // it must hold at least 3 * n doubles.
            const auto *array =
                static_cast<const double *>(Item(data, kRlStArgument, kColourArray).value.ptr);
            double low[3], high[3];
            RlStColour(data, kMinColour, low);
            RlStColour(data, kMaxColour, high);
            // A single band takes the average of the two colours. Otherwise entry i lies (i + 1) /
            // n of the way up: black to white in four divisions gives 0.25, 0.5, 0.75 and 1, so
            // the last entry is the upper colour itself.
            for (LtInt32 i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c)
                    table[3 * i + c] = array    ? array[3 * i + c]
                                       : n == 1 ? (low[c] + high[c]) / 2
                                                : low[c] + (i + 1.0) / n * (high[c] - low[c]);
            const LtData v = RlDataPointer(table);
            RlShaderDataSetItem(data, kRlStUniform, kTable, &v);
            SetInt(data, kTableCount, n);
        }
    }
    return 0;
}

LtStatus GeometricEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const LtNat32 type = Item(data, kRlStArgument, kCurvatureType).value.n32;
    // The numbers match kNames in RlGeometricCurvatureColourUpgrade: 1 is absolute and 2 is mean,
    // and any other value selects gaussian.
    const double k = type == 1 ? g->kabs : type == 2 ? g->kmean : g->kgauss;
    const double lo = RlStUniformReal(data, kLower), hi = RlStUniformReal(data, kUpper);
    const double step = RlStUniformReal(data, kStep);
    double low[3], high[3];
    RlStColour(data, kMinColour, low);
    RlStColour(data, kMaxColour, high);
    const LtInt32 n = Item(data, kRlStUniform, kDivisions).value.i32;
    const LtInt32 count = Item(data, kRlStUniform, kTableCount).value.i32;
    const double *table = TableOf(data);
    // Values on a cut-off take that cut-off's colour, and NaN takes the lower one because the test
    // is negated. Past both tests k lies strictly between the cut-offs, so equal or reversed
    // cut-offs never reach the branches below.
    if (!(k > lo)) {
        std::copy_n(low, 3, g->Co);
    } else if (k >= hi) {
        std::copy_n(high, 3, g->Co);
    } else if (n > 0) {
        if (!table || count <= 0) {
            // No table to band with: the nearer cut-off colour.
            std::copy_n(k - lo < hi - k ? low : high, 3, g->Co);
            return 0;
        }
        double b = lo + 2 * step;
        LtInt32 i = 0;
        // The bound on i keeps the index inside the table, however the repeated additions of step
        // round.
        while (i < count - 1 && k > b)
            b += step, ++i;
        std::copy_n(table + 3 * i, 3, g->Co);
    } else {
        // Without divisions step is the reciprocal of the range, so t runs from 0 to 1.
        const double t = (k - lo) * step;
        for (int c = 0; c < 3; ++c)
            g->Co[c] = low[c] + t * (high[c] - low[c]);
    }
    return 0;
}

RlStArgument Limit(LtNat32 id, const char *name, double fallback, const RlStRange *limits,
                   const RlStRange *second, LtNat32 version)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .version = version,
            .limits = limits,
            .second = second};
}

constexpr RlStRange kSuggested = RlStBetween(-10, 10), kAtLeast0 = RlStAtLeast(0), kTen = RlStBetween(0, 10),
                    kUnit = RlStBetween(0, 1), kDivisionSuggested = RlStBetween(0, 20);

// Holds what the three hue ramp shaders have in common. The evaluation function must read the same
// curvature that is named in global, since that name is what the shader declares as its input.
LtStatus HueRampConstruct(const char *name, const char *global, RlStEvaluateFunc evaluate,
                          std::span<const RlStArgument> arguments, std::span<const RlStHistory> histories)
{
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, 0x100}};
    const char *const globals[] = {"Co", global};
    return RlStConstruct({
        .shaderClass = kColourClass,
        .name = name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = histories,
        .uniforms = kUniforms,
        .globals = globals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = evaluate,
        .prepare = HueRampPrepare,
    });
}

} // namespace

// The end colours are the hues 0 and 300, so the ramp joins them without a jump. Between limits 0
// and 0.01 the reciprocal is 100, and a curvature of 0.005 gets hue 150. NaN fails the first
// comparison and comes out red.
void RlCurvatureHue(double k, double lo, double hi, double reciprocalRange, double *out)
{
    if (!(k > lo)) {
        out[0] = 1, out[1] = 0, out[2] = 0;
    } else if (k >= hi) {
        out[0] = 1, out[1] = 0, out[2] = 1;
    } else {
        const double hls[3] = {(k - lo) * reciprocalRange * 300, 0.5, 1};
        LiColourHLSToRGBFloat(hls, out);
    }
}

// The text type of instances written before the enumeration.
LtStatus RlGeometricCurvatureColourUpgrade(void *data)
{
    // The type is checked before the value is read as a string; an instance without the old text
    // keeps its enumeration value.
    const LtData text = Item(data, kRlStArgument, kOldCurvatureType);
    if (text.type != LtTypeString || !text.value.str)
        return 0;
    // The position in this list becomes the enumeration value, so the order must stay in step with
    // GeometricEvaluate. The match is exact, and an unknown text changes nothing.
    static constexpr const char *kNames[] = {"gaussian", "absolute", "mean"};
    for (LtNat32 i = 0; i < 3; ++i)
        if (std::strcmp(text.value.str, kNames[i]) == 0) {
            const LtData v = RlDataNat32(i, LtTypeEnum);
            RlShaderDataSetItem(data, kRlStArgument, kCurvatureType, &v);
        }
    return 0;
}

LtStatus rls_mean_curvature_colour(void)
{
    const RlStArgument arguments[] = {
        Limit(23, "min curvature", -0.0015, &kRlStOpen, &kSuggested, kRlVersion60),
        Limit(24, "max curvature", 3.0, &kRlStOpen, &kSuggested, kRlVersion60),
        Limit(26, "max curvature", 3.0, &kAtLeast0, &kTen, kRlVersion56),
        Limit(25, "min curvature", -0.0015, &kAtLeast0, &kTen, kRlVersion56),
    };
    // Joins each current limit to its older namesake. The old pair stands in reverse order, so
    // minimum 0 goes with 3 and maximum 1 with 2.
    static const RlStHistory kHistories[] = {{0, 3}, {1, 2}};
    return HueRampConstruct("mean curvature", "kmean", HueRampEvaluate<&RlShaderGlobals::kmean>, arguments,
                            kHistories);
}

LtStatus rls_gaussian_curvature_colour(void)
{
    const RlStArgument arguments[] = {
        Limit(23, "min curvature", -0.0001, &kRlStOpen, &kSuggested, kRlVersion56),
        Limit(24, "max curvature", 0.01, &kRlStOpen, &kSuggested, kRlVersion56),
    };
    return HueRampConstruct("gaussian curvature", "kgauss", HueRampEvaluate<&RlShaderGlobals::kgauss>,
                            arguments, {});
}

LtStatus rls_absolute_curvature_colour(void)
{
    const RlStArgument arguments[] = {
        Limit(23, "min curvature", 0.0, &kAtLeast0, &kTen, kRlVersion60),
        Limit(24, "max curvature", 0.01, &kAtLeast0, &kTen, kRlVersion60),
        Limit(26, "max curvature", 0.01, &kAtLeast0, nullptr, kRlVersion56),
        Limit(25, "min curvature", -0.0001, &kAtLeast0, nullptr, kRlVersion56),
    };
    // The same crossed pairing as in the mean curvature table: 0 with 3 for the minimum, 1 with 2
    // for the maximum.
    static const RlStHistory kHistories[] = {{0, 3}, {1, 2}};
    return HueRampConstruct("absolute curvature", "kabs", HueRampEvaluate<&RlShaderGlobals::kabs>, arguments,
                            kHistories);
}

LtStatus rls_geometric_curvature_colour(void)
{
    static constexpr LtNat32 kTypes[] = {0, 1, 2};
    // The older "curvature type" was a text, so its default is the word that the upgrade function
    // translates to 0, the default of the enumeration.
    LtData black{}, white{}, gaussian = RlDataText("gaussian");
    black.type = white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "curvature type",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = 0x07000300,
         .limitValues = kTypes},
        Limit(24, "min cut off", -0.0001, &kRlStOpen, &kSuggested, kRlVersion56),
        Limit(25, "max cut off", 0.0001, &kRlStOpen, &kSuggested, kRlVersion56),
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "min cut off colour",
         .fallback = black,
         .version = kRlVersion56,
         .limits = &kAtLeast0,
         .second = &kUnit},
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "max cut off colour",
         .fallback = white,
         .version = kRlVersion56,
         .limits = &kAtLeast0,
         .second = &kUnit},
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "curvature division",
         .fallback = {.type = LtTypeInt32, .value = {.i32 = 0}},
         .version = kRlVersion60,
         .limits = &kRlStOpen,
         .second = &kDivisionSuggested},
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "colour array",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 31,
         .name = "curvature division",
         .fallback = {.type = LtTypeInt32, .value = {.i32 = 0}},
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "curvature type",
         .fallback = gaussian,
         .version = kRlVersion56},
    };
    // Position 8 is the text form of the curvature type at 0, and position 7 the earlier
    // "curvature division" of 5.
    static const RlStHistory kHistories[] = {{0, 8}, {5, 7}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100, 0, RlDataReal(1e-05, LtTypeFloat)},
        {"Unnamed", LtTypeInt32, 0x100, 0, {.type = LtTypeInt32, .value = {.i32 = 1}}},
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeInt32, 0x100},
    };
    static const char *const kGlobals[] = {"Co", "kgauss", "kmean", "kabs"};
    static const RlStConversion kConversions[] = {{RlGeometricCurvatureColourUpgrade, kRlVersion56}};
    return RlStConstruct({
        .shaderClass = kColourClass,
        .name = "geometric curvature",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = GeometricEvaluate,
        .prepare = GeometricPrepare,
        .setFlags = GeometricFlags,
        .release = GeometricEnd,
        .conversions = kConversions,
    });
}
