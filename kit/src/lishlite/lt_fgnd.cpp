// The lite foregrounds, run on finished samples: "snow" (two layers of
// soft round flakes on jittered image-space grids), "fog" (an exponential
// fade with distance towards the fog colour) and "depth cue" (a linear
// fade between a near and a far distance towards a background colour).
#include "lishlite.h"

#include "limemman.h"
#include "liview.h"
#include "lt_kit.h"
#include "si_noise.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

namespace
{

constexpr LtNat32 kForegroundClass = 0x50006;

LtData Boolean(bool v)
{
    return RlDataNat32(v ? 1 : 0, LtTypeBoolean);
}

LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

// The holder starts zeroed, so a read that stores nothing gives 0 instead of stray memory.
LtInt32 IntArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

bool BooleanArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.n32 != 0;
}

// --- fog ----------------------------------------------------------------

enum : LtNat32
{
    // Positions in the arguments table of rls_fog_foreground, which must list its rows in this
    // order.
    kFogDistance,
    kFogColour,
    kMaxDensity,
    kIgnoreBackground,
};
enum : LtNat32
{
    // Slot numbers, matching the three private floats in the fog's uniforms table. FogPrepare
    // fills them and FogEvaluate reads them.
    kFogRate,
    kBackgroundDistance,
    kLeastTransmission,
};

LtStatus FogPrepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    const double d = RlStReal(data, kFogDistance);
    // The sign is folded in here so the evaluator just multiplies. A distance of 1000 gives
    // -0.001, and a sample at 1000 then keeps exp(-1), about 0.37 of its colour. A distance of 0
    // or less counts as 1, which avoids dividing by zero.
    RlLtSetSlot(data, kFogRate, -1 / (d > 0 ? d : 1));
    double nearClip = 0, farClip = 0;
    const bool got = LiViewGetClipping(nullptr, &nearClip, &farClip) == 0;
    // Samples farther than this count as background. The limit is never below 100000, and a larger
    // far clip raises it so that geometry inside the clipping range is still fogged.
    RlLtSetSlot(data, kBackgroundDistance, got && farClip > 100000 ? farClip : 100000);
    const double density = RlStReal(data, kMaxDensity);
    // The most fog allowed becomes the least share of the sample kept: a density of 0.8 stores
    // 0.2. A density that is not a number counts as 0, which stores 1 and so means no fog.
    RlLtSetSlot(data, kLeastTransmission, 1 - (density >= 0 ? std::min(density, 1.0) : 0));
    return 0;
}

LtStatus FogEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // The colour is left untouched here, so an ignored background shows through with no fog even
    // where the density is 1.
    if (BooleanArgument(data, kIgnoreBackground) && g->modI > RlLtSlot(data, kBackgroundDistance))
        return 0;
    double tau = std::exp(g->modI * RlLtSlot(data, kFogRate));
    const double least = RlLtSlot(data, kLeastTransmission);
    // Not a number (an infinite distance times 0) is fully faded too.
    if (!(tau >= least))
        tau = least;
    double fog[3];
    RlStColour(data, kFogColour, fog);
    // tau is the share of the sample that survives: 1 keeps Co, 0 replaces it by the fog colour. A
    // black sample in white fog at tau 0.37 becomes 0.63.
    for (int i = 0; i < 3; ++i)
        g->Co[i] = fog[i] + tau * (g->Co[i] - fog[i]);
    return 0;
}

// --- depth cue ----------------------------------------------------------

enum : LtNat32
{
    // Positions in the arguments table of rls_depth_cue_foreground.
    kNear,
    kFar,
    kCueColour,
};
enum : LtNat32
{
    kSpan,
    kStart,
};

LtStatus DepthCuePrepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    const double n = RlStReal(data, kNear), f = RlStReal(data, kFar);
    const double d0 = n > 0 ? n : 0;
    RlLtSetSlot(data, kStart, d0);
    // A far distance that does not lie beyond the near one gives a span of 1, so the division in
    // DepthCueEvaluate never meets a zero and the fade completes one unit past the start.
    RlLtSetSlot(data, kSpan, d0 < f ? f - d0 : 1.0);
    return 0;
}

LtStatus DepthCueEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // With near 100 and far 600 the start is 100 and the span 500, so a sample at 350 gets x =
    // 0.5, an even mix with the background colour.
    double x = (g->modI - RlLtSlot(data, kStart)) / RlLtSlot(data, kSpan);
    // Samples nearer than the start keep their colour and those past the far distance take the
    // background colour fully. A result that is not a number fails the test and becomes 0, so here
    // it means no fade.
    x = x > 0 ? std::min(x, 1.0) : 0;
    double c[3];
    RlStColour(data, kCueColour, c);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = g->Co[i] + x * (c[i] - g->Co[i]);
    return 0;
}

// --- snow ---------------------------------------------------------------

enum : LtNat32
{
    // Positions in the arguments table of rls_snow_foreground. That table has one more row, the
    // second "random seed", which is tied to kRandomSeed by the history and has no name here.
    kNearScale,
    kFarScale,
    kFlakeSize,
    kFlakeDensity,
    kNoiseAmplitude,
    kNoiseScale,
    kFlakeColour,
    kRandomSeed,
};
enum : LtNat32
{
    // Slots of the snow's uniforms table: two floats, then the pointer to the instance's
    // SnowRecord.
    kNearFrequency,
    kFarFrequency,
    kSnowRecord,
};

// Cells of the endless grid share this many classes, numbered 0 to 126. The jitter table needs one
// entry more, since RlSnowLayer reads entries i and i + 1.
constexpr int kCellClasses = 127;

// What one snow instance works out ahead of its samples. SnowFlags allocates it, SnowPrepare fills
// it, RlSnowLayer reads it and SnowEnd frees it; the instance's kSnowRecord slot holds the pointer
// between those calls.
struct SnowRecord
{
    // Squared flake radius, in cell units.
    double r2;
    // Factor on the jitter table's offsets, 1 minus the flake size.
    double jitter;
    // Noise amplitude squared, added to a squared distance.
    double a2;
    double nf;
    double colour[3];
    // One flag for each cell class: 1 where its cells carry a flake.
    unsigned char occupancy[kCellClasses];
    unsigned char spare;
};

// One jitter table all snow instances share while any holds it, drawn
// with the first one's seed; each holder is recorded, so the last one to
// end frees it and an instance whose creation found no table never
// releases another's.
struct SharedJitter
{
    std::mutex lock;
    double *table = nullptr;
    std::set<const void *> holders;
};

// A function-local static is built once, on first use, even when several threads get here
// together.
SharedJitter &Jitter()
{
    static SharedJitter shared;
    return shared;
}

// Null when the record's allocation failed or SnowEnd has already run; callers must test for it.
SnowRecord *SnowOf(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kSnowRecord, &v);
    return static_cast<SnowRecord *>(v.value.ptr);
}

// A scale too close to 0 falls back to a frequency of 1, not to a very large one.
double Frequency(double scale)
{
    return std::fabs(scale) >= 0.0001 ? 1 / scale : 1.0;
}

// Takes what SnowEnd gives back: a hold on the shared jitter table and the instance's own record.
LtStatus SnowFlags(void *data)
{
    SharedJitter &shared = Jitter();
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        // An instance joins the holders after the table exists, so if the allocation fails the set
        // stays empty and the next instance tries again.
        if (shared.holders.empty()) {
            LiRandomInitialise(static_cast<uint32_t>(IntArgument(data, kRandomSeed)));
            shared.table = static_cast<double *>(LiAllocate(128 * sizeof(double)));
            if (shared.table)
                for (int i = 0; i < 128; ++i)
                    shared.table[i] = LiRandomFloat() - 0.5;
        }
        if (shared.table)
            shared.holders.insert(data);
    }
    auto *record = static_cast<SnowRecord *>(LiAllocate(sizeof(SnowRecord)));
    // A zeroed record has no occupied cells, so it draws no flakes until SnowPrepare has filled
    // it.
    if (record)
        std::memset(record, 0, sizeof *record);
    const LtData v = RlDataPointer(record);
    // A null pointer is stored as well, which makes SnowPrepare and SnowEvaluate return without
    // doing anything.
    RlShaderDataSetItem(data, kRlStUniform, kSnowRecord, &v);
    return 0;
}

LtStatus SnowEnd(void *data)
{
    SharedJitter &shared = Jitter();
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.holders.erase(data) && shared.holders.empty()) {
            LiDeallocate(shared.table);
            shared.table = nullptr;
        }
    }
    if (SnowRecord *record = SnowOf(data))
        LiDeallocate(record);
    const LtData none = RlDataPointer(nullptr);
    // Clearing the slot keeps a later SnowOf from returning the freed record.
    RlShaderDataSetItem(data, kRlStUniform, kSnowRecord, &none);
    return 0;
}

LtStatus SnowPrepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    SnowRecord *record = SnowOf(data);
    if (!record)
        return 0;
    // Reseeding here ties the occupancy draws to the seed argument instead of to earlier use of
    // the generator. The extra bits give seed 0, for one, a different start from the one SnowFlags
    // uses for the jitter table.
    LiRandomInitialise(static_cast<uint32_t>(IntArgument(data, kRandomSeed)) | 0x4A0000u);
    const double size = RlStReal(data, kFlakeSize);
    // Half the size, squared, so that distances can be compared without a square root: a size of
    // 0.4 gives 0.04.
    record->r2 = size * size * 0.25;
    // Leaves the flake room inside its cell. At size 0.4 the factor is 0.6, so offsets within 0.5
    // move the centre by at most 0.3, and a flake of radius 0.2 still ends at the cell's edge.
    record->jitter = 1 - size;
    RlLtSetSlot(data, kNearFrequency, Frequency(RlStReal(data, kNearScale)));
    RlLtSetSlot(data, kFarFrequency, Frequency(RlStReal(data, kFarScale)));
    const double density = RlStReal(data, kFlakeDensity);
    // The density is a chance for each class: for even draws from 0 to 1, 0.4 fills about 51 of
    // the 127.
    for (unsigned char &cell : record->occupancy)
        cell = LiRandomFloat() < density ? 1 : 0;
    RlStColour(data, kFlakeColour, record->colour);
    const double a = RlStReal(data, kNoiseAmplitude);
    record->a2 = a * a;
    record->nf = Frequency(RlStReal(data, kNoiseScale));
    return 0;
}

// The floored remainder of floor(v) by 127, exact for every finite v (the
// double remainder is exact), so neither a negative cell nor a cell number
// past 32 or 64 bits leaves the table.
LtInt32 CellClass(double v)
{
    double r = std::fmod(std::floor(v), kCellClasses);
    // fmod keeps the sign of its dividend, so cell -1 arrives as -1 and becomes 126.
    if (r < 0)
        r += kCellClasses;
    return static_cast<LtInt32>(r);
}

double Frac(double v)
{
    const double r = std::fmod(v, 1.0);
    // Measures from the cell's lower edge on both sides of 0: -0.25 gives 0.75.
    return r < 0 ? r + 1 : r;
}

} // namespace

// Mixes the column and row classes into one index from 0 to 126. For X = 3.7 and Y = 2.2 this is
// (3 + 230 * 2) % 127 = 82.
LtInt32 RlSnowCellIndex(double X, double Y)
{
    // An infinity or a non-number has no cell, and converting its remainder to an integer would be
    // undefined, so -1 tells the caller to draw nothing.
    if (!std::isfinite(X) || !std::isfinite(Y))
        return -1;
    return static_cast<LtInt32>((CellClass(X) + int64_t{230} * CellClass(Y)) % kCellClasses);
}

// Blends one layer's flake, if the point lies in one, into colour in place. The record arrives as
// a void pointer because SnowRecord is private to this source; it must point to one.
void RlSnowLayer(double *colour, double x, double y, double c, const void *recordPointer)
{
    const auto *record = static_cast<const SnowRecord *>(recordPointer);
    const double *J = Jitter().table;
    if (!record || !J || !colour)
        return;
    const double X = c * x, Y = c * y;
    const LtInt32 i = RlSnowCellIndex(X, Y);
    if (i < 0 || !record->occupancy[i])
        return;
    // Moves the point rather than the flake, whose centre stays at (0.5, 0.5). Two neighbouring
    // table entries give the two offsets, the last pair being 126 and 127.
    const double u = Frac(X + J[i] * record->jitter), v = Frac(Y + J[i + 1] * record->jitter);
    double d = (0.5 - v) * (0.5 - v) + (0.5 - u) * (0.5 - u);
    // The plain disc is tested before the noise is added, so noise can eat into a flake but never
    // extend it beyond its radius.
    if (!(d < record->r2))
        return;
    // The noise is sampled at the image position and not the scaled one, so both layers see the
    // same pattern.
    d = d + LiNoise2(x * record->nf, y * record->nf) * record->a2;
    const double *F = record->colour;
    if (d >= 0) {
        if (d >= record->r2)
            return;
        // m is the share of the old colour kept: 0.4 at the centre, rising to 1 at the rim for a
        // soft edge. Halfway, with d = 0.02 and r2 = 0.04, it is 0.7.
        const double m = 0.6 * d / record->r2 + 0.4;
        for (int k = 0; k < 3; ++k)
            colour[k] = F[k] + m * (colour[k] - F[k]);
    } else {
        // Noise can push d below 0; the centre's share of 0.4 is then held, so the flake never
        // grows more opaque than that.
        for (int k = 0; k < 3; ++k)
            colour[k] = F[k] + 0.4 * (colour[k] - F[k]);
    }
}

// Gives -1 when there is no table or the index is outside 0 to 127.
double RlSnowJitter(int index)
{
    SharedJitter &shared = Jitter();
    std::lock_guard<std::mutex> hold(shared.lock);
    return shared.table && index >= 0 && index < 128 ? shared.table[index] : -1;
}

namespace
{

LtStatus SnowEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const SnowRecord *record = SnowOf(data);
    if (!record)
        return 0;
    // The far layer goes first so that near flakes cover it. The default scales 0.02 and 0.1 give
    // 50 and 10 cells to a unit, making near flakes five times as wide.
    RlSnowLayer(g->Co, g->xi, g->yi, RlLtSlot(data, kFarFrequency), record);
    RlSnowLayer(g->Co, g->xi, g->yi, RlLtSlot(data, kNearFrequency), record);
    return 0;
}

constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);

// Fills in what the three foregrounds share. The spans only refer to the caller's arrays, so those
// must outlive the declaration's use; each constructor keeps them in scope until RlStConruct
// returns.
RlStDeclaration Foreground(const char *name, std::span<const RlStArgument> arguments,
                           std::span<const RlStUniform> uniforms, std::span<const char *const> globals)
{
    return {
        .shaderClass = kForegroundClass,
        .name = name,
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = uniforms,
        .globals = globals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
    };
}

} // namespace

LtStatus rls_snow_foreground(void)
{
    static constexpr RlStRange kSizeSuggested = RlStBetween(0, 10), kNoiseSuggested = RlStBetween(0, 5),
                               kSeed{-10000000, 10000000, false, false};
    const RlStArgument arguments[] = {
        RlLtOwn(23, "near scale", RlLtReal(0.1), &kAtLeast0),
        RlLtOwn(24, "far scale", RlLtReal(0.02), &kAtLeast0),
        RlLtOwn(25, "flake size", RlLtReal(0.4), &kAtLeast0, &kSizeSuggested),
        RlLtOwn(26, "flake density", RlLtReal(0.4), &kUnit),
        RlLtOwn(27, "noise amplitude", RlLtReal(0.2), &kUnit),
        RlLtOwn(28, "noise scale", RlLtReal(0.03), &kAtLeast0, &kNoiseSuggested),
        RlLtOwn(29, "flake colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(30, "random seed", Int(0), &kSeed, nullptr, kRlVersion60),
        RlLtOwn(31, "random seed", Int(0), nullptr),
    };
    // Positions 7 and 8 are the two "random seed" rows.
    static const RlStHistory kHistories[] = {{7, 8}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeGenericPtr, kRlLtPrivate}};
    static const char *const kGlobals[] = {"Co", "xi", "yi"};
    RlStDeclaration d = Foreground("snow", arguments, kUniforms, kGlobals);
    d.histories = kHistories;
    // Snow departs from the shared defaults in these two entries, so they are set after Foreground
    // has filled the array.
    d.defaultFlags[0] = 1;
    d.defaultFlags[2] = 3;
    d.evaluate = SnowEvaluate;
    d.prepare = SnowPrepare;
    // SnowFlags and SnowEnd belong together: one acquires the table hold and the record, the other
    // releases them.
    d.setFlags = SnowFlags;
    d.release = SnowEnd;
    return RlStConstruct(d);
}

LtStatus rls_fog_foreground(void)
{
    const RlStArgument arguments[] = {
        RlLtOwn(23, "distance", RlLtReal(1000.0), &kAtLeast0),
        RlLtOwn(24, "fog colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(25, "max density", RlLtReal(1.0), &kUnit),
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "ignore background",
         .fallback = Boolean(true),
         .version = kRlVersion56},
    };
    // One float for each of the rate, the background distance and the least transmission, in slot
    // order.
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate}};
    static const char *const kGlobals[] = {"Co", "modI"};
    RlStDeclaration d = Foreground("fog", arguments, kUniforms, kGlobals);
    d.evaluate = FogEvaluate;
    d.prepare = FogPrepare;
    return RlStConstruct(d);
}

LtStatus rls_depth_cue_foreground(void)
{
    const RlStArgument arguments[] = {
        RlLtOwn(23, "near", RlLtReal(0.0), &kAtLeast0),
        RlLtOwn(24, "far", RlLtReal(1000.0), &kAtLeast0),
        RlLtOwn(25, "background colour", RlLtColour(0, 0, 0), &kAtLeast0, &kUnit),
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate}};
    static const char *const kGlobals[] = {"Co", "modI"};
    RlStDeclaration d = Foreground("depth cue", arguments, kUniforms, kGlobals);
    d.evaluate = DepthCueEvaluate;
    d.prepare = DepthCuePrepare;
    return RlStConstruct(d);
}
