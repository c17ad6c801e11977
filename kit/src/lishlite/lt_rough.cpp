// Noise reliefs: "wrapped rough" (2D noise on the wrapped texture
// coordinates), "rough" (3D noise at the shading position) and "casting"
// (the 3D roughness with the sparse dents of a sand casting). Each height
// is a sum of octaves of the noise's distance from its middle; N is bent
// to the normal of the surface raised by it, from finite differences.
#include "lishlite.h"

#include "ligeom.h"
#include "limemman.h"
#include "lt_kit.h"
#include "si_disp.h"
#include "si_noise.h"
#include "si_tex.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace
{

constexpr LtNat32 kDisplacementClass = 0x50004;
// Flag word 7 of the GPU code: "wrapped rough" reads N, the texture
// coordinates' x and y, dPds and dPdt; "rough" reads N and P.
constexpr LtNat32 kWrappedFlags7 = 0x6602, kRoughFlags7 = 6;
// The CPU's most octaves and the sharpness' upper limit: a document's
// value past them is cut, so no height loops for long.
constexpr LtInt32 kMostOctaves = 10, kMostPower = 10;

// Uniform slots, in the order of each prototype's kUniforms. All three reliefs share the first
// two; "rough" declares three slots and "casting" two, so the last two may be touched by the
// wrapped functions alone.
enum : LtNat32
{
    kFrequencySlot,
    kRecordSlot,
    kParam0Slot,
    kParam1Slot,
    kLookUpSlot,
};

// Argument positions.
enum : LtNat32
{
    // Shared by "wrapped rough" and "rough": their argument ids differ, but both tables keep these
    // four in the same positions, which lets FillRoughRecord serve both.
    kScale,
    kAmplitude,
    kDetail,
    kSharpness,
};
// Positions for "casting" alone, whose table has another order: its detail stands at 5, not at 2.
enum : LtNat32
{
    kCastingScale,
    kCastingAmplitude,
    kDentedAmplitude,
    kDentedScale,
    kDentedThreshold,
    kCastingDetail,
};

// What the height functions need, worked out once by the prepare step and passed to them as an
// untyped pointer. The power is kept as the user gave it; Sharpen deals with values below 2 or
// above the limit.
struct RoughRecord
{
    LtInt32 octaves;
    LtInt32 power;
    double amplitude;
};

// The casting counterpart of RoughRecord. The threshold stays below 1 and the gain is already
// divided by what remains above it, so the height function has no division to do.
struct CastingRecord
{
    LtInt32 octaves;
    double amplitude;
    double dentFrequency;
    double dentThreshold;
    double dentGain;
};

LtInt32 IntArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

LtData IntValue(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

// Turns a size into a frequency, with a fixed result for sizes too near zero to divide by. The
// callers pass the value reached at the limit itself: 10 / 0.0001 = 100000 and 1 / 0.0001 = 10000,
// so the frequency does not jump there. A scale of 2 with numerator 10 gives 5.
double Frequency(double scale, double numerator, double small)
{
    return std::fabs(scale) >= 0.0001 ? numerator / scale : small;
}

// The interface accepts a detail of up to 16, so 16 becomes 10 here; a negative detail becomes 0,
// which is a flat relief.
LtInt32 Octaves(LtInt32 detail)
{
    return std::clamp(detail, 0, kMostOctaves);
}

// The cast is unchecked: Record must be the type the same prototype gave to NewRecord. The result
// is null when the allocation failed or the record has been freed, and the prepare and evaluate
// functions then do nothing.
template <typename Record>
Record *RecordOf(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kRecordSlot, &v);
    return static_cast<Record *>(v.value.ptr);
}

// A cleared record, so an evaluation before the first prepare reads no
// octaves (a flat relief).
template <typename Record>
void NewRecord(void *data)
{
    auto *record = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (record)
        std::memset(record, 0, sizeof *record);
    const LtData v = RlDataPointer(record);
    RlShaderDataSetItem(data, kRlStUniform, kRecordSlot, &v);
}

// Must use the same Record as NewRecord. The slot is emptied after the release, so a repeated call
// finds null and frees nothing twice.
template <typename Record>
void FreeRecord(void *data)
{
    if (Record *record = RecordOf<Record>(data))
        LiDeallocate(record);
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kRecordSlot, &none);
}

// sum^power for power >= 2, sum otherwise, by repeated products.
double Sharpen(double sum, LtInt32 power)
{
    // Starting from sum, power 3 runs two products, so 0.5 becomes 0.125. Powers of 1, 0 and below
    // run none and return the sum as it is; powers above 10 behave like 10.
    double h = sum;
    for (LtInt32 i = 1; i < std::min(power, kMostPower); ++i)
        h *= sum;
    return h;
}

void FillRoughRecord(void *data, RoughRecord *record)
{
    record->octaves = Octaves(IntArgument(data, kDetail));
    record->power = IntArgument(data, kSharpness);
    // The factor 5 is part of the stored amplitude, so an argument of 0.1 is held as 0.5; both the
    // CPU heights and the GPU parameters take it from here and must not apply it again.
    record->amplitude = RlStReal(data, kAmplitude) * 5;
}

// --- the wrapped noise table ---------------------------------------------

constexpr int kTableSide = 256;
// This is 30 / 256, so the table's 256 steps cover 30 units of noise. The GPU function's constants
// 15 and 30 rest on that span and have to change with it.
constexpr double kGridStep = 0.1171875;

// One table all "wrapped rough" instances share while any holds it: each
// instance that holds it is recorded, and the last one to end frees it,
// so an instance never reads a table another one has freed.
struct NoiseTable
{
    float texels[kTableSide][kTableSide][4];
};
// The lock guards both members. While holders is not empty the table exists, because an instance
// is entered only after a successful allocation and the table is freed only when the last holder
// leaves.
struct SharedTable
{
    std::mutex lock;
    NoiseTable *table = nullptr;
    std::set<const void *> holders;
};

// A local static is made at the first call, and the language makes that safe when several threads
// arrive together.
SharedTable &Table()
{
    static SharedTable shared;
    return shared;
}

// The grid values N(j g, i g) for rows and columns 0 to 256, made to wrap
// with a period of 256 steps, then spread over the texels' four corners.
void Build(NoiseTable *t)
{
    constexpr int n = kTableSide + 1;
    // One row and one column more than the table, since each texel also needs its right and lower
    // neighbours. At 257 by 257 doubles this is about half a megabyte, held on the heap rather
    // than the stack.
    std::vector<double> grid(static_cast<size_t>(n) * n);
    auto at = [&](int i, int j) -> double & { return grid[static_cast<size_t>(i) * n + j]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            at(i, j) = LiNoise2(j * kGridStep, i * kGridStep);
    // Row 0 and column 0 are replaced by the mean of their neighbours on either side of the seam:
    // column 0 becomes the mean of columns 255 and 1. This softens the step where the table
    // repeats; the corner at 0, 0 keeps its noise value.
    for (int i = 1; i < kTableSide; ++i) {
        at(i, 0) = (at(i, kTableSide - 1) + at(i, 1)) / 2;
        at(0, i) = (at(kTableSide - 1, i) + at(1, i)) / 2;
    }
    // Copies the first row and column to position 256. It has to follow the averaging, or the
    // closing edge would hold the old values and no longer meet the opening one.
    for (int i = 0; i < n; ++i) {
        at(i, kTableSide) = at(i, 0);
        at(kTableSide, i) = at(0, i);
    }
    for (int i = 0; i < kTableSide; ++i)
        for (int j = 0; j < kTableSide; ++j) {
            // Each texel carries the four corners of its own cell: x and y are this row at columns
            // j and j + 1, z and w the same columns one row on. The GPU function can then
            // interpolate from a single fetch.
            float *texel = t->texels[i][j];
            texel[0] = static_cast<float>(at(i, j));
            texel[1] = static_cast<float>(at(i, j + 1));
            texel[2] = static_cast<float>(at(i + 1, j));
            texel[3] = static_cast<float>(at(i + 1, j + 1));
        }
}

RlTextureInfo *LookUp(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kLookUpSlot, &v);
    return static_cast<RlTextureInfo *>(v.value.ptr);
}

LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

// Sets up the instance's record, its hold on the shared table and its texture description. Each
// may fail by itself; the instance still succeeds, with a null left in the slot concerned.
LtStatus WrappedFlags(void *data)
{
    NewRecord<RoughRecord>(data);
    SharedTable &shared = Table();
    float *texels = nullptr;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        // The table is built while the lock is held, so another instance starting at the same time
        // waits and finds it complete. After a failed allocation holders stays empty, and the next
        // instance tries again.
        if (shared.holders.empty()) {
            shared.table = static_cast<NoiseTable *>(LiAllocate(sizeof(NoiseTable)));
            if (shared.table)
                Build(shared.table);
        }
        if (shared.table) {
            shared.holders.insert(data);
            texels = &shared.table->texels[0][0][0];
        }
    }
    RlTextureInfo *info = LiTextureInfoCreate();
    if (info) {
        const LtData table = RlDataPointer(texels);
        LiTextureInfoSet(info, 0, &table);
        const std::pair<LtNat32, LtData> keys[] = {
            {1, Word(LtTypeNat32, kTableSide)}, {2, Word(LtTypeNat32, kTableSide)}, {4, Word(LtTypeEnum, 1)},
            {6, Word(LtTypeEnum, 4)},           {5, Word(LtTypeEnum, 1)},           {7, Word(LtTypeEnum, 0)},
            {8, Word(LtTypeEnum, 0)},           {9, Word(LtTypeEnum, 1)},           {10, Word(LtTypeEnum, 1)},
            {12, Word(LtTypeBoolean, 0)},
        };
        for (const auto &[key, value] : keys)
            LiTextureInfoSet(info, key, &value);
    }
    const LtData v = RlDataPointer(info);
    RlShaderDataSetItem(data, kRlStUniform, kLookUpSlot, &v);
    RlStSetFlagSet(data, 7, kWrappedFlags7);
    return 0;
}

LtStatus WrappedEnd(void *data)
{
    FreeRecord<RoughRecord>(data);
    SharedTable &shared = Table();
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        // erase returns 0 for an instance that never got hold of the table or has already ended,
        // so such a call cannot free a table that others still use.
        if (shared.holders.erase(data) && shared.holders.empty()) {
            LiDeallocate(shared.table);
            shared.table = nullptr;
        }
    }
    if (RlTextureInfo *info = LookUp(data))
        LiTextureInfoDestroy(info, 0);
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kLookUpSlot, &none);
    return 0;
}

LtStatus WrappedPrepare(void *data)
{
    RoughRecord *record = RecordOf<RoughRecord>(data);
    if (!record)
        return 0;
    const double k = Frequency(RlStReal(data, kScale), 10, 100000);
    RlLtSetSlot(data, kFrequencySlot, k);
    FillRoughRecord(data, record);
    const LtInt32 detail = IntArgument(data, kDetail);
    // The order is fixed by the GPU text: it reads the power from y, the amplitude from z and the
    // frequency from w. The power is raised to at least 1 because pow with 0 would give 1
    // everywhere, whereas Sharpen returns the plain sum.
    RlLtSetPointSlot(data, kParam0Slot, record->octaves, std::max(record->power, 1), record->amplitude, k);
    // The GPU function adds four octaves without a loop, so a smaller detail is expressed by zero
    // weights: detail 2 gives 1, 0.5, 0, 0. A detail outside 1 to 3 takes all four.
    const double weights[3][4] = {{1, 0, 0, 0}, {1, 0.5, 0, 0}, {1, 0.5, 0.25, 0}};
    const double all[4] = {1, 0.5, 0.25, 0.125};
    const double *w = detail >= 1 && detail <= 3 ? weights[detail - 1] : all;
    RlLtSetPointSlot(data, kParam1Slot, w[0], w[1], w[2], w[3]);
    return 0;
}

LtStatus WrappedEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RoughRecord *record = RecordOf<RoughRecord>(data);
    if (!record || !g->N)
        return 0;
    const double k = RlLtSlot(data, kFrequencySlot);
    // The coordinates are scaled here, so the height function sees noise units and knows nothing
    // of the frequency. The record travels as an untyped pointer and must be the RoughRecord that
    // RlWrappedRoughHeight casts it to.
    LiCalculateNormal2D(g->N, k * g->s, k * g->t, RlWrappedRoughHeight, record);
    return 0;
}

// fmod folds the coordinate to between -15 and 15, which the next step maps to 0 to 255 with v = 0
// at 127.5. The whole part picks the texel, and the fraction blends its four corners, first along
// x and then along y.
constexpr const char *kWrappedGpuFunction = R"(float cg_noise2_texture(float2 v, samplerRECT lut)
{
    float2 b = fmod(v, 15.0) * (255.0 / 30.0) + 127.5;
    float4 c = texRECT(lut, floor(b));
    float2 f = frac(b);
    float lo = lerp(c.x, c.y, f.x), hi = lerp(c.z, c.w, f.x);
    return lerp(lo, hi, f.y);
}
float cg_rouwr_func(float2 st, float4 p0, float4 p1, samplerRECT lut)
{
    float sum = abs(cg_noise2_texture(st, lut) - 0.5) * p1.x;
    sum += abs(cg_noise2_texture(st * 2.0, lut) - 0.5) * p1.y;
    sum += abs(cg_noise2_texture(st * 4.0, lut) - 0.5) * p1.z;
    sum += abs(cg_noise2_texture(st * 8.0, lut) - 0.5) * p1.w;
    return p0.z * pow(sum, p0.y);
}
)";

// The surface is stepped by 0.01 in s and in t, and the crossed tangents give the new normal. They
// are not divided by the step, as normalize removes a common factor. The faceforward line turns
// the result to the side N was on, and equal heights leave N untouched.
constexpr const char *kWrappedGpu = R"(    float2 coord = Param0.w * TexCoords.xy;
    float f = cg_rouwr_func(coord, Param0, Param1, texture_LUT);
    float dfds = cg_rouwr_func(coord + float2(0.01, 0.0), Param0, Param1, texture_LUT) - f;
    float dfdt = cg_rouwr_func(coord + float2(0.0, 0.01), Param0, Param1, texture_LUT) - f;
    if (dfds != 0.0 || dfdt != 0.0) {
        float3 dPdS = dfds * N + 0.01 * dPds;
        float3 dPdT = dfdt * N + 0.01 * dPdt;
        float3 n = normalize(cross(dPdS, dPdT));
        N = -faceforward(n, n, N);
    }
)";

// --- rough --------------------------------------------------------------

LtStatus RoughFlags(void *data)
{
    NewRecord<RoughRecord>(data);
    RlStSetFlagSet(data, 7, kRoughFlags7);
    return 0;
}

LtStatus RoughEnd(void *data)
{
    FreeRecord<RoughRecord>(data);
    return 0;
}

// The largest x or y magnitude of the current geometry's bounds, at least
// 0.0001; 1 when the bounds are not known.
bool LargestExtent(double *m)
{
    double b[6];
    if (LiBoundsGet(b) != 0) {
        *m = 1;
        return false;
    }
    // The first four of the six bounds are compared by magnitude: -3, 1, -2 and 5 give 5. The
    // lower limit keeps the result fit to divide by in RoughPrepare.
    double largest = 0;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(b[i]) > largest)
            largest = std::fabs(b[i]);
    *m = largest >= 0.0001 ? largest : 0.0001;
    return true;
}

LtStatus RoughPrepare(void *data)
{
    RoughRecord *record = RecordOf<RoughRecord>(data);
    if (!record)
        return 0;
    double m = 1;
    if (!LargestExtent(&m))
        // Prepared again at the next reset, once the geometry is known.
        RlShaderDataClearPrepared(data);
    // The frequency is lowered when the largest scaled coordinate would pass 1e10. With an extent
    // of 1e6 and a scale of 0, k starts at 100000, the product is 1e11, and k becomes 10000.
    double k = Frequency(RlStReal(data, kScale), 10, 100000);
    if (m * k > 1e10)
        k = 1e10 / m;
    RlLtSetSlot(data, kFrequencySlot, k);
    FillRoughRecord(data, record);
    // The GPU text reads these as frequency, amplitude and exponent. A power of 0 is sent as 1 to
    // match Sharpen, and the octaves are not sent because that text takes a single noise value per
    // point.
    const double params[3] = {k, record->amplitude, record->power != 0 ? double(record->power) : 1.0};
    RlLtSetColourSlot(data, kParam0Slot, params);
    return 0;
}

// Serves "rough" and "casting". Height receives the record without its type, so the two template
// arguments must belong together; the compiler cannot detect a wrong pair.
template <typename Record, double (*Height)(const double *, void *)>
LtStatus SolidEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Record *record = RecordOf<Record>(data);
    if (!record || !g->N || !g->P)
        return 0;
    const double k = RlLtSlot(data, kFrequencySlot);
    const double p[3] = {k * g->P[0], k * g->P[1], k * g->P[2]};
    LiCalculateNormal3D(g->N, p, Height, record);
    return 0;
}

// du is perpendicular to N, and the other formula is used near the z axis, where (-N.y, N.x, 0)
// would vanish. For N = (0, 0, 1), du points to (-1, 0, 0) and dv to (0, -1, 0), so equal heights
// give (0, 0, 1) back.
constexpr const char *kRoughGpu = R"(    float3 sample_point = Params[0] * P;
    float3 du = abs(N.x) < 0.001 && abs(N.y) < 0.001 ? float3(-N.z, 0.0, N.x) : float3(-N.y, N.x, 0.0);
    du = normalize(du) * 0.01;
    float3 dv = normalize(cross(N, du)) * 0.01;
    float h0 = Params[1] * pow(abs(rld_noise3(sample_point) - 0.5), Params[2]);
    float hu = Params[1] * pow(abs(rld_noise3(sample_point + du) - 0.5), Params[2]);
    float hv = Params[1] * pow(abs(rld_noise3(sample_point + dv) - 0.5), Params[2]);
    float3 first = (N * (hu - h0) + du) * 100.0;
    float3 second = (N * (hv - h0) + dv) * 100.0;
    N = normalize(cross(first, second));
)";

// --- casting ------------------------------------------------------------

LtStatus CastingFlags(void *data)
{
    NewRecord<CastingRecord>(data);
    return 0;
}

LtStatus CastingEnd(void *data)
{
    FreeRecord<CastingRecord>(data);
    return 0;
}

LtStatus CastingPrepare(void *data)
{
    CastingRecord *record = RecordOf<CastingRecord>(data);
    if (!record)
        return 0;
    RlLtSetSlot(data, kFrequencySlot, Frequency(RlStReal(data, kCastingScale), 1, 10000));
    record->octaves = Octaves(IntArgument(data, kCastingDetail));
    record->amplitude = RlStReal(data, kCastingAmplitude);
    record->dentFrequency = Frequency(RlStReal(data, kDentedScale), 1, 10000);
    // The cut keeps 1 - threshold at no less than about 0.000001, so the division below cannot be
    // by zero when the user sets the threshold to 1.
    record->dentThreshold = std::min(RlStReal(data, kDentedThreshold), 0.999999);
    // Scaled so that the dent starts at nothing on the threshold and reaches the whole dented
    // amplitude at a noise of 1. Amplitude 0.5 and threshold 0.8 give a gain of 2.5, so a noise of
    // 0.9 adds 0.25.
    record->dentGain = RlStReal(data, kDentedAmplitude) / (1 - record->dentThreshold);
    return 0;
}

// The octaves' sum of |0.5 - noise(p 2^i)| 0.5^i.
double SolidSum(const double *point, LtInt32 octaves)
{
    // The doubling works on a copy, leaving the caller's point alone. If the noise lay 0.2 from
    // its middle in each of three octaves, the sum would be 0.2 + 0.1 + 0.05 = 0.35.
    double p[3] = {point[0], point[1], point[2]};
    double sum = 0, weight = 1;
    for (LtInt32 i = 0; i < octaves; ++i, weight *= 0.5) {
        sum += std::fabs(0.5 - LiNoise3(p)) * weight;
        for (double &c : p)
            c *= 2;
    }
    return sum;
}

constexpr RlStRange kAtLeast0 = RlStAtLeast(0);
constexpr RlStRange kDetailLimits = RlStBetween(1, 16);

// Fills in what the three reliefs have in common and leaves the callbacks and GPU texts to the
// caller. The spans refer to the caller's arrays, so those must still exist when the declaration
// is handed to RlStConstruct.
RlStDeclaration Relief(const char *name, std::span<const RlStArgument> arguments,
                       std::span<const RlStHistory> histories, std::span<const RlStUniform> uniforms,
                       std::span<const char *const> globals)
{
    return {
        .shaderClass = kDisplacementClass,
        .name = name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = histories,
        .uniforms = uniforms,
        .globals = globals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
    };
}

const char *const kWrappedGlobals[] = {"N", "s", "t"};
const char *const kSolidGlobals[] = {"P", "N"};
const char *const kRoughLibraries[] = {"RLD noise"};

} // namespace

// With two octaves at distances 0.3 and 0.2 the sum is 0.3 + 0.1 = 0.4; power 2 makes it 0.16, and
// a stored amplitude of 0.5 gives a height of 0.08. The octaves are limited again because the
// record comes in as an untyped pointer.
double RlWrappedRoughHeight(double x, double y, void *record)
{
    if (!record)
        return 0;
    const auto *r = static_cast<const RoughRecord *>(record);
    double sum = 0, weight = 1;
    for (LtInt32 i = 0; i < std::min(r->octaves, kMostOctaves); ++i, weight *= 0.5) {
        sum += std::fabs(0.5 - LiNoise2(x, y)) * weight;
        x *= 2;
        y *= 2;
    }
    return r->amplitude * Sharpen(sum, r->power);
}

double RlRoughHeight(const double *point, void *record)
{
    if (!record || !point)
        return 0;
    const auto *r = static_cast<const RoughRecord *>(record);
    return r->amplitude * Sharpen(SolidSum(point, std::min(r->octaves, kMostOctaves)), r->power);
}

double RlCastingHeight(const double *point, void *record)
{
    if (!record || !point)
        return 0;
    const auto *r = static_cast<const CastingRecord *>(record);
    double h = r->amplitude * SolidSum(point, std::min(r->octaves, kMostOctaves));
    const double f = r->dentFrequency;
    // The dents are placed relative to the already scaled point. The offsets move them to another
    // part of the noise: without them a dent frequency of 1 would read the same value as the first
    // octave, and dents would follow the fine roughness.
    const double q[3] = {f * point[0] + 100, f * point[1] + 200, f * point[2] + 300};
    const double n = LiNoise3(q);
    if (n > r->dentThreshold)
        h += (n - r->dentThreshold) * r->dentGain;
    return h;
}

// Reads one stored corner under the lock, so the table cannot be freed meanwhile. It gives -1 when
// no instance holds the table, or when row or column is outside 0 to 255 or corner outside 0 to 3.
float RlWrappedRoughTableTexel(int row, int column, int corner)
{
    SharedTable &shared = Table();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (!shared.table || row < 0 || row >= kTableSide || column < 0 || column >= kTableSide || corner < 0 ||
        corner > 3)
        return -1;
    return shared.table->texels[row][column][corner];
}

LtStatus rls_wrapped_rough_displacement(void)
{
    static constexpr RlStRange kSuggested = RlStBetween(-1, 1), kSharpness = RlStBetween(0, 10);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlLtVersion71),
        RlLtOwn(25, "amplitude", RlLtReal(0.1), &kRlStOpen, &kSuggested),
        RlLtOwn(26, "detail", IntValue(3), &kDetailLimits),
        RlLtOwn(27, "sharpness", IntValue(1), &kSharpness),
        RlLtOwn(24, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 4}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeGenericPtr, kRlLtPrivate},
                                            {"Param0", kRlStTypeHPoint, kRlLtGpu},
                                            {"Param1", kRlStTypeHPoint, kRlLtGpu},
                                            {"texture_LUT", LtTypeGenericPtr, 0xB00}};
    RlStDeclaration d = Relief("wrapped rough", arguments, kHistories, kUniforms, kWrappedGlobals);
    d.evaluate = WrappedEvaluate;
    d.prepare = WrappedPrepare;
    d.setFlags = WrappedFlags;
    d.release = WrappedEnd;
    d.gpuText = kWrappedGpu;
    d.gpuFunctions = kWrappedGpuFunction;
    return RlStConstruct(d);
}

LtStatus rls_rough_displacement(void)
{
    static constexpr RlStRange kSuggested = RlStBetween(-10, 10), kSharpness = RlStBetween(1, 10);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "amplitude", RlLtReal(0.1), &kRlStOpen, &kSuggested),
        RlLtOwn(25, "detail", IntValue(3), &kDetailLimits),
        RlLtOwn(26, "sharpness", IntValue(1), &kSharpness),
        RlLtOwn(27, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 4}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeGenericPtr, kRlLtPrivate},
                                            {"Params", LtTypeColour, kRlLtGpu}};
    RlStDeclaration d = Relief("rough", arguments, kHistories, kUniforms, kSolidGlobals);
    d.evaluate = SolidEvaluate<RoughRecord, RlRoughHeight>;
    d.prepare = RoughPrepare;
    d.setFlags = RoughFlags;
    d.release = RoughEnd;
    d.gpuText = kRoughGpu;
    d.gpuLibraries = kRoughLibraries;
    return RlStConstruct(d);
}

LtStatus rls_casting_displacement(void)
{
    static constexpr RlStRange kSigned = RlStBetween(-1, 1), kUnit = RlStBetween(0, 1),
                               kThresholdSuggested = RlStBetween(0.5, 0.9),
                               kDetailSuggested = RlStBetween(1, 6);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "casting amplitude", RlLtReal(0.05), &kRlStOpen, &kSigned),
        RlLtOwn(25, "dented amplitude", RlLtReal(0.5), &kRlStOpen, &kSigned),
        RlLtOwn(26, "dented scale", RlLtReal(1.0), &kAtLeast0),
        RlLtOwn(27, "dented threshold", RlLtReal(0.8), &kUnit, &kThresholdSuggested),
        RlLtOwn(28, "detail", IntValue(2), &kDetailLimits, &kDetailSuggested),
        RlLtOwn(29, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    // Joins the dictionary's scale at 0 with the prototype's own "scale" at 6; the two rough
    // reliefs have theirs at 4.
    static const RlStHistory kHistories[] = {{0, 6}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeGenericPtr, kRlLtPrivate}};
    RlStDeclaration d = Relief("casting", arguments, kHistories, kUniforms, kSolidGlobals);
    d.evaluate = SolidEvaluate<CastingRecord, RlCastingHeight>;
    d.prepare = CastingPrepare;
    d.setFlags = CastingFlags;
    d.release = CastingEnd;
    return RlStConstruct(d);
}
