// Leather grain reliefs: "leather" (3D, at the world position) and
// "wrapped leather" (2D, on the texture coordinates). A jittered grid of
// feature points splits space into cells; the height is a smoothed step of
// the distance from the cell border, so each cell is a rounded plateau with
// a groove along its border. A fractal noise warps the cells, and two more
// noise terms add fine roughness and large soft folds.
#include "lishpro.h"

#include "limemman.h"
#include "sh_pipe.h"
#include "si_disp.h"
#include "si_noise.h"
#include "si_tex.h"
#include "si_utils.h"
#include "st_cnstr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{

constexpr LtNat32 kDisplacementClass = 0x50004;
constexpr double kPi = 3.141592653589793;
// The readers set these sizes. A hash value k runs from 0 to 255 and is read up to jitter[k + 2],
// which needs 258 entries in 3D. The texel loop in WrappedPrepare reads jitter[j + 1] up to j =
// 513, so kJitter2D must stay at least kTexels + 1 = 515.
constexpr int kJitter3D = 771, kJitter2D = 515, kTexels = 514;

// Positions in the list that LeatherArguments builds, from kScale at 0 to kFoldFrequency at 13.
// The two orders must change together, since Fill reads the values by these numbers.
enum : LtNat32
{
    kScale,
    kCellAmplitude,
    kIrregularity,
    kSmoothMin,
    kSmoothMax,
    kRoughAmplitude,
    kRoughDetail,
    kRoughFrequency,
    kCurveAmplitude,
    kCurveDetail,
    kCurveFrequency,
    kFoldAmplitude,
    kFoldDetail,
    kFoldFrequency,
};

// The arguments after Fill has clamped them. The relief functions read this copy and not the
// instance's arguments, so a changed argument takes effect at the next prepare.
struct Settings
{
    double scale, inverseScale, cellAmplitude, irregularity, smoothMin, smoothMax;
    double roughAmplitude;
    LtInt32 roughDetail;
    double roughFrequency, curveAmplitude;
    LtInt32 curveDetail;
    double curveFrequency, foldAmplitude;
    LtInt32 foldDetail;
    double foldFrequency;
    bool curveOn, roughOn, foldOn;
};

// The instance's cell table. The 3D feature-point cache is not kept here
// but per thread (below), so threads that shade one instance never write
// what another reads; the GPU look-up table is the instance's own, so each
// instance's GPU program sees its own jitter.
struct CellTable
{
    // A shuffle of 0 to 255 made once by NewTable; later prepares leave it alone and rewrite the
    // jitter.
    int perm[256];
    double jitter[kJitter3D];
    Settings s;
    // Raised by every prepare, from one counter for all tables, so a
    // thread's cache of an older table (or of a table since freed and
    // allocated again at the same place) is never taken for current.
    uint64_t generation;
    // Filled by WrappedPrepare alone; for "leather" it keeps the zeros from NewTable.
    float texels[kTexels][3];
};

// Fill raises this before use, so the first filled table gets 1 and 0 stays the mark of a table or
// cache that was not filled yet.
std::atomic<uint64_t> g_generations{0};

CellTable *TableOf(void *data)
{
    // Starts zeroed, so an item that is not delivered reads as a null table, which the callers
    // test for.
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, 0, &v);
    return static_cast<CellTable *>(v.value.ptr);
}

LtInt32 IntArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

int Low8(int64_t v)
{
    // Masking also wraps negative cells: -1 becomes 255 and 256 becomes 0. The hash therefore runs
    // on without a seam across zero and repeats after 256 cells along an axis.
    return static_cast<int>(v & 0xFF);
}

// A cell coordinate as a whole number, within a range whose low eight bits
// and neighbours stay exact; not a number is cell 0.
int64_t Cell(double v)
{
    // True for not a number alone. Such a value would pass through the clamp, and converting it to
    // an integer is undefined.
    if (!(v == v))
        return 0;
    // The floor comes before the cast because a cast cuts towards zero: -0.5 has to land in cell
    // -1, not in cell 0.
    return static_cast<int64_t>(std::floor(std::clamp(v, -1e15, 1e15)));
}

LtStatus NewTable(void *data)
{
    auto *t = static_cast<CellTable *>(LiAllocate(sizeof(CellTable)));
    const LtData v = RlDataPointer(t);
    // Stored before the null test, so after a failed allocation the slot holds null. The status is
    // still 0; prepare and evaluate then find no table and leave the normal as it is.
    RlShaderDataSetItem(data, kRlStUniform, 0, &v);
    if (!t)
        return 0;
    std::memset(t, 0, sizeof *t);
    // A fixed seed starts the shuffle of each table from the same generator state.
    LiRandomInitialise(0);
    for (int i = 0; i < 256; ++i)
        t->perm[i] = i;
    for (int i = 0; i < 256; ++i) {
        // A random number of 0.5 gives 127.5 + 0.5 = 128. The mask keeps the index inside perm,
        // and as entries are merely swapped, each value from 0 to 255 stays in the table once.
        const int j = Low8(static_cast<int64_t>(LiRandomFloat() * 255 + 0.5));
        std::swap(t->perm[i], t->perm[j]);
    }
    return 0;
}

LtStatus FreeTable(void *data)
{
    if (CellTable *t = TableOf(data))
        LiDeallocate(t);
    // Clearing the slot makes a second release, or a late evaluate, find null instead of freed
    // memory.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, 0, &none);
    return 0;
}

// Steps 1 to 6 of both prepares, with the scale's clamp and the jitter
// count of the shader.
void Fill(void *data, CellTable *t, bool wrapped)
{
    // Refills the table in place, so the pointer in the uniform slot stays valid from one prepare
    // to the next.
    Settings &s = t->s;
    double scale = RlStReal(data, kScale);
    if (wrapped) {
        // Written as a negated comparison so that not a number also ends up at 1e7.
        if (!(scale <= 1e7))
            scale = 1e7;
        s.inverseScale = scale >= 1e7 ? 0.00001 : 1 / scale;
    } else {
        // The negated test sends zero, negative values and not a number to 0.0001, which keeps the
        // division below finite: the inverse is 10000 at most.
        if (!(scale >= 0.0001))
            scale = 0.0001;
        // Taken before the upper clamp. An infinite scale gets 1e-20 here, where the division
        // would give 0 and put every point in one cell.
        s.inverseScale = scale >= 1e20 ? 1e-20 : 1 / scale;
        scale = std::min(scale, 1e20);
    }
    s.scale = scale;
    s.cellAmplitude = RlStReal(data, kCellAmplitude);
    s.smoothMin = RlStReal(data, kSmoothMin);
    s.smoothMax = RlStReal(data, kSmoothMax);
    s.roughAmplitude = RlStReal(data, kRoughAmplitude);
    // Octave counts end up in 0 to 10. That bounds the noise loops, and a count of 0 makes a loop
    // add nothing.
    s.roughDetail = std::clamp(IntArgument(data, kRoughDetail), 0, 10);
    s.roughFrequency = RlStReal(data, kRoughFrequency);
    s.curveAmplitude = RlStReal(data, kCurveAmplitude);
    s.curveDetail = std::clamp(IntArgument(data, kCurveDetail), 0, 10);
    s.curveFrequency = RlStReal(data, kCurveFrequency);
    s.foldAmplitude = RlStReal(data, kFoldAmplitude);
    s.foldDetail = std::clamp(IntArgument(data, kFoldDetail), 0, 10);
    s.foldFrequency = RlStReal(data, kFoldFrequency);
    // A zero, negative or not-a-number amplitude turns its term off, which also saves the noise
    // calls for it.
    s.curveOn = s.curveAmplitude > 0;
    s.roughOn = s.roughAmplitude > 0;
    s.foldOn = s.foldAmplitude > 0;
    const double irregularity = RlStReal(data, kIrregularity);
    // The result lies in 0 to 1, with not a number taken as 0. At 0 the feature points form a
    // regular grid.
    s.irregularity = irregularity > 0 ? std::min(irregularity, 1.0) : 0;
    // Seeding before the draws makes repeated prepares start from the same state, so a changed
    // irregularity scales the same pattern instead of drawing a new one.
    LiRandomInitialise(29);
    const int count = wrapped ? kJitter2D : kJitter3D;
    // A random 0.75 with irregularity 0.4 gives 0.25 * 0.4 * 2 = 0.2 of a cell.
    for (int i = 0; i < count; ++i)
        t->jitter[i] = (LiRandomFloat() - 0.5) * s.irregularity * 2;
    t->generation = ++g_generations;
}

// --- leather ------------------------------------------------------------

LtStatus LeatherPrepare(void *data)
{
    if (CellTable *t = TableOf(data))
        Fill(data, t, false);
    return 0;
}

LtStatus LeatherEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    CellTable *t = TableOf(data);
    if (!t || !g->N || !g->Pw)
        return 0;
    // The library calls RlLeatherRelief back with t as its last argument, so the table must
    // outlive this call.
    LiCalculateNormal3D(g->N, g->Pw, RlLeatherRelief, t);
    return 0;
}

// The calling thread's feature points of the 4 x 4 x 4 cells around one
// cell of one table generation.
struct FeatureCache
{
    // The generation and the cell together are the key. A new thread starts at generation 0, which
    // no filled table has.
    uint64_t generation = 0;
    int64_t cell[3] = {};
    double points[64][3] = {};
};
thread_local FeatureCache t_cache;

// Hashes z, then y, then x through the permutation, and takes three neighbouring jitter values
// from the hash. The point depends on the table and the cell alone, so it can be computed again at
// will.
void FeaturePoint(const CellTable &t, int64_t X, int64_t Y, int64_t Z, double *out)
{
    const int k = t.perm[Low8(X + t.perm[Low8(Y + t.perm[Low8(Z)])])];
    out[0] = X + t.jitter[k], out[1] = Y + t.jitter[k + 1], out[2] = Z + t.jitter[k + 2];
}

// Returns the calling thread's own cache. The reference and pointers into its points hold until
// the next call on that thread asks for another cell or table.
const FeatureCache &CacheFor(const CellTable &t, const int64_t *C)
{
    FeatureCache &c = t_cache;
    if (c.generation == t.generation && c.cell[0] == C[0] && c.cell[1] == C[1] && c.cell[2] == C[2])
        return c;
    int n = 0;
    // One cell below and two above along each axis: 4 * 4 * 4 = 64 points, the size of the array.
    for (int i = -1; i <= 2; ++i)
        for (int j = -1; j <= 2; ++j)
            for (int k = -1; k <= 2; ++k)
                FeaturePoint(t, C[0] + i, C[1] + j, C[2] + k, c.points[n++]);
    c.generation = t.generation;
    std::copy_n(C, 3, c.cell);
    return c;
}

// Sums octaves of noise from a copy of the start point, doubling the frequency and halving the
// weight each time. In the absolute form, noise values of 0.9 and 0.3 give 0.4 + 0.2 / 2 = 0.5. No
// octaves give 0.
double Octaves3(const double *start, double frequency, LtInt32 octaves, bool absolute)
{
    double v[3] = {start[0] * frequency, start[1] * frequency, start[2] * frequency};
    double sum = 0, w = 1;
    for (LtInt32 i = 0; i < octaves; ++i, w *= 0.5) {
        sum += absolute ? std::fabs(0.5 - LiNoise3(v)) * w : 0.5 - LiNoise3(v) * w;
        for (double &c : v)
            c *= 2;
    }
    return sum;
}

// --- wrapped leather ----------------------------------------------------

enum : LtNat32
{
    // Uniform slots in the order of kUniforms in rls_wrapped_leather_displacemen. The table must
    // stay at 0, where TableOf looks for it.
    kWrappedTable,
    kParam0,
    kParam1,
    kParam2,
    kParam3,
    kParam4,
    kLookUp,
};

RlTextureInfo *LookUp(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kLookUp, &v);
    return static_cast<RlTextureInfo *>(v.value.ptr);
}

void SetLookUp(void *data, RlTextureInfo *info)
{
    const LtData v = RlDataPointer(info);
    RlShaderDataSetItem(data, kRlStUniform, kLookUp, &v);
}

LtStatus WrappedFlags(void *data)
{
    NewTable(data);
    RlStSetFlagSet(data, 7, 0x6602);
    // The slot must be null before the first prepare, which destroys whatever look-up it finds
    // there.
    SetLookUp(data, nullptr);
    return 0;
}

// Ends what WrappedFlags and WrappedPrepare made. Both slots are null afterwards, so running it
// again does nothing.
LtStatus WrappedEnd(void *data)
{
    FreeTable(data);
    if (RlTextureInfo *info = LookUp(data))
        LiTextureInfoDestroy(info, 0);
    SetLookUp(data, nullptr);
    return 0;
}

void SetPoint(void *data, LtNat32 slot, double x, double y, double z, double w)
{
    const double p[4] = {x, y, z, w};
    RlStSetTriple(data, slot, kRlStTypeHPoint, p);
}

// An amplitude spread over up to four octaves: a, a/2, a/4, a/8 for as
// many octaves as the detail gives.
void Spread(void *data, LtNat32 slot, double amplitude, LtInt32 detail)
{
    double w[4] = {};
    // An amplitude of 0.4 with detail 3 gives 0.4, 0.2, 0.1 and 0. Details from 5 to 10 still fill
    // four weights, as a slot holds no more.
    for (int i = 0; i < std::min(detail, 4); ++i)
        w[i] = amplitude * std::ldexp(1.0, -i);
    SetPoint(data, slot, w[0], w[1], w[2], w[3]);
}

LtStatus WrappedPrepare(void *data)
{
    CellTable *t = TableOf(data);
    if (!t)
        return 0;
    // Must come before the texel loop, which copies the new jitter.
    Fill(data, t, true);
    // Texel j holds the two offsets for hash value j and the permutation, repeated after 256
    // entries: texel 300 holds perm[44]. The GPU code can so look up a coordinate plus a
    // permutation value, up to 255 + 255 = 510, without wrapping the sum.
    for (int j = 0; j < kTexels; ++j) {
        t->texels[j][0] = static_cast<float>(t->jitter[j]);
        t->texels[j][1] = static_cast<float>(t->jitter[j + 1]);
        t->texels[j][2] = static_cast<float>(t->perm[j % 256]);
    }
    // The instance owns its look-up, so the one from the last prepare goes before a new one is
    // made; otherwise repeated prepares would pile them up.
    if (RlTextureInfo *old = LookUp(data))
        LiTextureInfoDestroy(old, 0);
    RlTextureInfo *info = LiTextureInfoCreate();
    if (info) {
        const LtData table = RlDataPointer(&t->texels[0][0]);
        LiTextureInfoSet(info, 0, &table);
        const std::pair<LtNat32, LtData> keys[] = {
            {1, RlDataNat32(kTexels)},        {2, RlDataNat32(1)},
            {4, RlDataNat32(0, LtTypeEnum)},  {5, RlDataNat32(1, LtTypeEnum)},
            {6, RlDataNat32(4, LtTypeEnum)},  {7, RlDataNat32(0, LtTypeEnum)},
            {8, RlDataNat32(0, LtTypeEnum)},  {9, RlDataNat32(1, LtTypeEnum)},
            {10, RlDataNat32(1, LtTypeEnum)}, {12, RlDataNat32(0, LtTypeBoolean)},
        };
        for (const auto &[key, value] : keys)
            LiTextureInfoSet(info, key, &value);
    }
    // Stored even when creation failed, because the slot still holds the destroyed one. The CPU
    // relief does not depend on it.
    SetLookUp(data, info);
    const Settings &s = t->s;
    // The component order is fixed by the GPU text: p0.x is the inverse scale, p0.z and p0.w are
    // the smooth limits, p1.x is the cell amplitude and p1.y the scale.
    SetPoint(data, kParam0, s.inverseScale, s.curveFrequency, s.smoothMin, s.smoothMax);
    SetPoint(data, kParam1, s.cellAmplitude, s.scale, s.roughFrequency, s.foldFrequency);
    Spread(data, kParam2, s.curveAmplitude, s.curveDetail);
    Spread(data, kParam3, s.roughAmplitude, s.roughDetail);
    Spread(data, kParam4, s.foldAmplitude, s.foldDetail);
    return 0;
}

LtStatus WrappedEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    CellTable *t = TableOf(data);
    if (!t || !g->N)
        return 0;
    LiCalculateNormal2D(g->N, g->s, g->t, RlWrappedLeatherRelief, t);
    return 0;
}

constexpr const char *kWrappedGpuFunctions =
    R"(void cg_calculate_distance_step(float2 p, float2 q, float2 o, samplerRECT lut, inout float F1, inout float F2)
{
    float2 c = p + o;
    float2 l = fmod(c, 255.0);
    l += float2(c.x < 0.0 ? 255.0 : 0.0, c.y < 0.0 ? 255.0 : 0.0);
    l.x += texRECT(lut, float2(l.y, 0.0)).z;
    float h = texRECT(lut, float2(l.x, 0.0)).z;
    float2 jitter = texRECT(lut, float2(h, 0.0)).xy;
    float2 e = jitter + o - q;
    float d = dot(e, e);
    F2 = min(F2, max(F1, d));
    F1 = min(F1, d);
}
void cg_calculate_distance(float2 p, float2 q, samplerRECT lut, inout float F1, inout float F2)
{
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            cg_calculate_distance_step(p, q, float2(i, j), lut, F1, F2);
}
float cg_wrapped_leather_func(float2 coord, float4 p0, float4 p1, samplerRECT lut)
{
    float2 st = coord * p0.x;
    float2 p = floor(st);
    float2 q = st - p;
    float F1 = 1e12, F2 = 1e12;
    cg_calculate_distance(p, q, lut, F1, F2);
    return (smoothstep(p0.z, p0.w, sqrt(F2) - sqrt(F1)) * p1.x) * p1.y;
}
)";

// Bends the normal by forward differences over a step of 0.01 in the texture coordinates, which is
// why the tangents are scaled by 0.01 too. On flat relief N stays as it is, and the sign of
// faceforward keeps the new normal on the old one's side.
constexpr const char *kWrappedGpu = R"(    float2 coord = TexCoords.xy;
    float f = cg_wrapped_leather_func(coord, Param0, Param1, displ_LUT);
    float dfds = cg_wrapped_leather_func(coord + float2(0.01, 0.0), Param0, Param1, displ_LUT) - f;
    float dfdt = cg_wrapped_leather_func(coord + float2(0.0, 0.01), Param0, Param1, displ_LUT) - f;
    if (dfds != 0.0 || dfdt != 0.0) {
        float3 dPdS = dfds * N + 0.01 * dPds;
        float3 dPdT = dfdt * N + 0.01 * dPdt;
        float3 n = normalize(cross(dPdS, dPdT));
        N = -faceforward(n, n, N);
    }
)";

const char *const kWrappedLibraries[] = {"RLD simple noise2"};

LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

// Keeps the address of limits, not a copy, so the range must outlive the argument.
RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = kRlVersion56,
            .limits = limits};
}

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

// The argument list of both: the identifiers of positions 1 to 13 start
// at first, the old "scale" takes its own.
struct Arguments
{
    // An array inside a struct can be returned by value, which a bare array cannot.
    RlStArgument list[15];
};

// With first = 24, positions 1 to 13 get identifiers 24 to 36 and the old "scale" gets 37.
// "wrapped leather" passes 25 and 24, so its run is 25 to 37 and the old one lies before it.
Arguments LeatherArguments(double scale, double oldScale, LtNat32 first, LtNat32 oldId)
{
    // Static because Own stores pointers to these ranges, which are still used after this function
    // has returned.
    static constexpr RlStRange kCellAmplitude = RlStBetween(0, 0.2), kUnit = RlStBetween(0, 1),
                               kSmoothMin = RlStBetween(-1, 0), kRough = RlStBetween(0, 0.5),
                               kDetail = RlStBetween(1, 6), kFrequency = RlStBetween(1, 6),
                               kCurveFrequency = RlStBetween(0, 4), kFoldFrequency = RlStBetween(0, 0.5),
                               kAtLeast0 = RlStAtLeast(0);
    return {{
        {.kind = RlStKind::Clone, .id = 10001, .newId = 23, .fallback = Real(scale), .version = 0x07010300},
        Own(first, "cell amplitude", Real(0.06), &kCellAmplitude),
        Own(first + 1, "irregularity", Real(0.4), &kUnit),
        Own(first + 2, "smooth min", Real(-0.4), &kSmoothMin),
        Own(first + 3, "smooth max", Real(0.3), &kUnit),
        Own(first + 4, "rough amplitude", Real(0.03), &kRough),
        Own(first + 5, "rough detail", Int(3), &kDetail),
        Own(first + 6, "rough frequency", Real(1.0), &kFrequency),
        Own(first + 7, "curve amplitude", Real(0.4), &kUnit),
        Own(first + 8, "curve detail", Int(4), &kDetail),
        Own(first + 9, "curve frequency", Real(1.0), &kCurveFrequency),
        Own(first + 10, "fold amplitude", Real(0.7), &kUnit),
        Own(first + 11, "fold detail", Int(3), &kDetail),
        Own(first + 12, "fold frequency", Real(0.07), &kFoldFrequency),
        Own(oldId, "scale", Real(oldScale), &kAtLeast0),
    }};
}

} // namespace

// Works in units of cells: divides the point by the scale, warps it, finds the nearest feature
// points and multiplies the height by the scale at the end. It returns 0 without a table or a
// point.
double RlLeatherRelief(const double *x, void *table)
{
    const auto *t = static_cast<const CellTable *>(table);
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!t || !x)
        return 0;
    const Settings &s = t->s;
    double P[3] = {x[0] * s.inverseScale, x[1] * s.inverseScale, x[2] * s.inverseScale};
    if (s.curveOn) {
        double v[3] = {P[0] * s.curveFrequency, P[1] * s.curveFrequency, P[2] * s.curveFrequency};
        double S[3] = {0, 0, 0}, w = 1;
        for (LtInt32 i = 0; i < s.curveDetail; ++i, w *= 0.5) {
            // Shifting the second sample by pi makes the two axes move differently; the third axis
            // takes the mean of both.
            const double shifted[3] = {v[0], v[1] + kPi, v[2] + 2 * kPi};
            const double a = (0.5 - LiNoise3(v)) * w, b = (0.5 - LiNoise3(shifted)) * w;
            S[0] += a, S[1] += b, S[2] += (a + b) / 2;
            for (double &c : v)
                c *= 2;
        }
        for (int i = 0; i < 3; ++i)
            P[i] += s.curveAmplitude * S[i];
    }
    // The cell is taken after the warp, so the cache must be asked for the warped point.
    const int64_t C[3] = {Cell(P[0]), Cell(P[1]), Cell(P[2])};
    const FeatureCache &cache = CacheFor(*t, C);
    double d[3] = {1e20, 1e20, 1e20};
    // All three start at a real point, so they can be read below even if no comparison succeeds.
    // They point into the thread's cache, which stays unchanged until this function ends.
    const double *p[3] = {cache.points[0], cache.points[0], cache.points[0]};
    for (const auto &q : cache.points) {
        const double dd =
            (q[0] - P[0]) * (q[0] - P[0]) + (q[1] - P[1]) * (q[1] - P[1]) + (q[2] - P[2]) * (q[2] - P[2]);
        // Keeps the three smallest squared distances in order: 1, 4, 9 with a new 2 becomes 1, 2,
        // 4. The points move along with their distances.
        if (dd <= d[0]) {
            d[2] = d[1], p[2] = p[1], d[1] = d[0], p[1] = p[0], d[0] = dd, p[0] = q;
        } else if (dd <= d[1]) {
            d[2] = d[1], p[2] = p[1], d[1] = dd, p[1] = q;
        } else if (dd < d[2]) {
            d[2] = dd, p[2] = q;
        }
    }
    double e = 1e20;
    for (int k = 1; k <= 2; ++k) {
        double u[3] = {p[0][0] - p[k][0], p[0][1] - p[k][1], p[0][2] - p[k][2]};
        const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        double c = 0;
        // Without a normal, or with two points at the same place, c stays 0 and the distance
        // difference is used unscaled.
        if (length > 0 && g && g->N)
            c = (u[0] * g->N[0] + u[1] * g->N[1] + u[2] * g->N[2]) / length;
        // The sine of the angle between the normal and the line joining the two points turns the
        // difference into one along the surface. Distances 0.3 and 0.5 with c = 0.6 give 0.2 / 0.8
        // = 0.25. A line along the normal has almost no sine, and 1e20 takes that pair out of the
        // minimum.
        const double sigma = std::sqrt(std::max(0.0, 1 - c * c));
        const double ek = sigma < 1e-6 ? 1e20 : (std::sqrt(d[k]) - std::sqrt(d[0])) / sigma;
        e = std::min(e, ek);
    }
    // Both noise terms use the warped point, so roughness and folds follow the bent cells.
    double R = s.roughOn ? s.roughAmplitude * Octaves3(P, s.roughFrequency, s.roughDetail, true) : 0;
    if (s.foldOn)
        R += s.foldAmplitude * Octaves3(P, s.foldFrequency, s.foldDetail, false);
    return (LiSmoothStep(s.smoothMin, s.smoothMax, e) * s.cellAmplitude + R) * s.scale;
}

// Expects coordinates already divided by the scale and warped. The result is 0 where two feature
// points are equally near, which is the cell border, and grows towards the inside.
double RlWrappedLeatherCellDistance(double x, double y, const void *table)
{
    const auto *t = static_cast<const CellTable *>(table);
    if (!t)
        return 0;
    const int64_t X = Cell(x), Y = Cell(y);
    // Distances are measured from the cell's own corner, so a large cell number does not eat up
    // the digits of the small offsets.
    const double fs = x - static_cast<double>(X), ft = y - static_cast<double>(Y);
    double F1 = 1e20, F2 = 1e20;
    for (int i = -1; i <= 2; ++i)
        for (int j = -1; j <= 2; ++j) {
            const int k = t->perm[Low8(X + i + t->perm[Low8(Y + j)])];
            const double dx = i + t->jitter[k] - fs, dy = j + t->jitter[k + 1] - ft;
            const double dd = dx * dx + dy * dy;
            // The nearest value moves down to second place before it is replaced. Squared
            // distances 0.09 and 0.25 end as 0.5 - 0.3 = 0.2.
            if (dd < F1) {
                F2 = F1, F1 = dd;
            } else if (dd < F2) {
                F2 = dd;
            }
        }
    return std::sqrt(F2) - std::sqrt(F1);
}

void RlWrappedLeatherFeaturePoint(int64_t X, int64_t Y, const void *table, double *out)
{
    const auto *t = static_cast<const CellTable *>(table);
    if (!t || !out)
        return;
    // The same hash order as in RlWrappedLeatherCellDistance, y first; if one changes, the other
    // must too.
    const int k = t->perm[Low8(X + t->perm[Low8(Y)])];
    out[0] = X + t->jitter[k], out[1] = Y + t->jitter[k + 1];
}

const int *RlLeatherPermutation(const void *table)
{
    // Points into the table itself, so it is valid until the instance is released.
    return table ? static_cast<const CellTable *>(table)->perm : nullptr;
}

const double *RlLeatherJitter(const void *table)
{
    // Prepare rewrites these values in place. For "wrapped leather" the first 515 are filled and
    // the rest stay 0.
    return table ? static_cast<const CellTable *>(table)->jitter : nullptr;
}

// The 2D counterpart of RlLeatherRelief, with the same order of warp, cell distance, roughness and
// folds. It needs neither the normal nor the thread's cache.
double RlWrappedLeatherRelief(double s0, double t0, void *table)
{
    const auto *t = static_cast<const CellTable *>(table);
    if (!t)
        return 0;
    const Settings &s = t->s;
    double x = s0 * s.inverseScale, y = t0 * s.inverseScale;
    if (s.curveOn) {
        double vx = x * s.curveFrequency, vy = y * s.curveFrequency, Sx = 0, Sy = 0, w = 1;
        for (LtInt32 i = 0; i < s.curveDetail; ++i, w *= 0.5) {
            Sx += (0.5 - LiNoise2(vx, vy)) * w;
            // The shift by pi gives the second axis its own warp from the same noise.
            Sy += (0.5 - LiNoise2(vx, vy + kPi)) * w;
            vx *= 2, vy *= 2;
        }
        x += s.curveAmplitude * Sx, y += s.curveAmplitude * Sy;
    }
    const double e = RlWrappedLeatherCellDistance(x, y, t);
    double R = s.roughOn ? LiTurbulence2(x * s.roughFrequency, y * s.roughFrequency, s.roughDetail) *
                               s.roughAmplitude
                         : 0;
    if (s.foldOn) {
        double vx = x * s.foldFrequency, vy = y * s.foldFrequency, sum = 0, w = 1;
        for (LtInt32 i = 0; i < s.foldDetail; ++i, w *= 0.5) {
            sum += 0.5 - LiNoise2(vx, vy) * w;
            vx *= 2, vy *= 2;
        }
        R += s.foldAmplitude * sum;
    }
    return (LiSmoothStep(s.smoothMin, s.smoothMax, e) * s.cellAmplitude + R) * s.scale;
}

// The table follows the instance: setFlags makes it, prepare fills it, evaluate reads it and
// release frees it. The listed globals are the two that LeatherEvaluate needs.
LtStatus rls_leather_displacement(void)
{
    const Arguments a = LeatherArguments(0.5, 15.0, 24, 37);
    static const RlStHistory kHistories[] = {{0, 14}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
    static const char *const kGlobals[] = {"Pw", "N"};
    return RlStConstruct({
        .shaderClass = kDisplacementClass,
        .name = "leather",
        .version = kRlVersion56,
        .arguments = a.list,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = LeatherEvaluate,
        .prepare = LeatherPrepare,
        .setFlags = NewTable,
        .release = FreeTable,
    });
}

LtStatus rls_wrapped_leather_displacemen(void)
{
    const Arguments a = LeatherArguments(0.7, 0.7, 25, 24);
    static const RlStHistory kHistories[] = {{0, 14}};
    // The order must match the slot enum above, and the names Param0, Param1 and displ_LUT are
    // those the GPU text uses.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, 0x100},  {"Param0", kRlStTypeHPoint, 0x700},
        {"Param1", kRlStTypeHPoint, 0x700},    {"Param2", kRlStTypeHPoint, 0x700},
        {"Param3", kRlStTypeHPoint, 0x700},    {"Param4", kRlStTypeHPoint, 0x700},
        {"displ_LUT", LtTypeGenericPtr, 0xB00}};
    static const char *const kGlobals[] = {"N", "s", "t"};
    return RlStConstruct({
        .shaderClass = kDisplacementClass,
        .name = "wrapped leather",
        .version = kRlVersion56,
        .arguments = a.list,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = WrappedEvaluate,
        .prepare = WrappedPrepare,
        .setFlags = WrappedFlags,
        .release = WrappedEnd,
        .gpuText = kWrappedGpu,
        .gpuFunctions = kWrappedGpuFunctions,
        .gpuLibraries = kWrappedLibraries,
    });
}
