// Machined reliefs on the wrapped texture coordinates: "wrapped tread
// plate" (raised bars with rounded ends and filleted feet, turning from
// cell to cell like a chequer plate), "wrapped knurl" (a grid of pyramids
// with rounded ridges) and "wrapped dimple" (spherical domes with a
// concave fillet at their foot). Each bends N to the normal of the surface
// raised by its height along N, from finite differences of the height.
#include "lishlite.h"

#include "limemman.h"
#include "lt_kit.h"
#include "si_disp.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr LtNat32 kDisplacementClass = 0x50004;
// The GPU code reads N, the texture coordinates' x and y, dPds and dPdt.
constexpr LtNat32 kReliefFlags7 = 0x6602;
constexpr double kRootHalf = 0.70710678118654752440;

// The first two rows of each relief's uniform table, which lets Evaluate, Flags and End serve all
// three. The values for the GPU follow from slot 2 and are numbered by hand in each prepare
// routine.
enum : LtNat32
{
    kFrequencySlot,
    kRecordSlot,
};

// x mod m in [0, m) for m > 0: the remainder, plus m when negative; a
// remainder that rounds up to m (a tiny negative x) and one that is not a
// number (an infinite x) are the period's start, so no cell index built
// from it leaves its table.
double Mod(double x, double m)
{
    double r = std::fmod(x, m);
    if (r < 0)
        r += m;
    return r >= 0 && r < m ? r : 0;
}

// v within [0, 1]; not a number is 0.
double Unit(double v)
{
    return v >= 0 ? std::min(v, 1.0) : 0;
}

// Negative and not-a-number inputs give 0, so rounding at the edge of an arc cannot turn a height
// into something that is not a number.
double Root(double v)
{
    return v > 0 ? std::sqrt(v) : 0;
}

// Cells per unit of texture coordinate: numerator 4 and scale 2 give 2. A scale nearer 0 than
// 0.0001, of either sign, or one that is not a number counts as 0.0001, which avoids a division by
// 0.
double Frequency(double scale, double numerator)
{
    return std::fabs(scale) >= 0.0001 ? numerator / scale : numerator * 10000;
}

// The slot holds an untyped pointer and the cast is not checked, so Record must be the type that
// Flags was instantiated with for the same shader. The callers treat null as no record.
template <typename Record>
Record *RecordOf(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kRecordSlot, &v);
    return static_cast<Record *>(v.value.ptr);
}

// Set-up: a cleared height record, so an evaluation before the first
// prepare reads zeros (a flat relief), never uninitialised memory.
template <typename Record>
LtStatus Flags(void *data)
{
    // If the allocation fails, null is stored and 0 is still returned; the prepare routine and
    // Evaluate then return early and N stays as it is.
    auto *record = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (record)
        std::memset(record, 0, sizeof *record);
    const LtData v = RlDataPointer(record);
    RlShaderDataSetItem(data, kRlStUniform, kRecordSlot, &v);
    RlStSetFlagSet(data, 7, kReliefFlags7);
    return 0;
}

template <typename Record>
LtStatus End(void *data)
{
    if (Record *record = RecordOf<Record>(data))
        LiDeallocate(record);
    // Clearing the slot after the release means a second call finds null instead of a freed
    // pointer.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kRecordSlot, &none);
    return 0;
}

// The coordinates are scaled here, so the height functions work in cell units. The record reaches
// Height as a bare pointer, which Height casts to its own type, so the two template arguments must
// belong together.
template <typename Record, double (*Height)(double, double, void *)>
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Record *record = RecordOf<Record>(data);
    if (!record || !g->N)
        return 0;
    const double k = RlLtSlot(data, kFrequencySlot);
    LiCalculateNormal2D(g->N, k * g->s, k * g->t, Height, record);
    return 0;
}

// --- tread plate --------------------------------------------------------

struct TreadRecord
{
    double r[8];
};

enum : LtNat32
{
    kTreadScale,
    kTreadRadius,
    kTreadAmplitude,
    kTreadBlend,
};

LtStatus TreadPrepare(void *data)
{
    TreadRecord *record = RecordOf<TreadRecord>(data);
    if (!record)
        return 0;
    const double R = Unit(RlStReal(data, kTreadRadius)), B = Unit(RlStReal(data, kTreadBlend));
    const double A = RlStReal(data, kTreadAmplitude);
    double *r = record->r;
    // The bar's section is an arc of radius R(1 - B) lifted by RB, then a concave fillet of radius
    // RB down to the plate at R. Radius 0.4 and blend 0.2 give an arc of 0.32, a fillet of 0.08
    // and a crest of 0.08 + 0.32 = 0.4 times the amplitude. r[0], here 0.6, is where the rounded
    // end starts along the bar.
    r[0] = 1 - R, r[1] = R * (1 - B), r[2] = R, r[3] = R * R, r[4] = R * B, r[5] = (R * B) * (R * B),
    r[6] = A, r[7] = (R * (1 - B)) * (R * (1 - B));
    // The pattern repeats after four cells, so the numerator 4 fits one whole repeat into a unit
    // of s or t at scale 1.
    const double k = Frequency(RlStReal(data, kTreadScale), 4);
    RlLtSetSlot(data, kFrequencySlot, k);
    RlLtSetPointSlot(data, 2, R, r[1], r[7], r[3]);
    RlLtSetPointSlot(data, 3, r[0], A, r[4], r[5]);
    RlLtSetSlot(data, 4, k);
    return 0;
}

// The GPU twin of RlTreadPlateHeight; a change to one has to be made in the other. In place of the
// two tables, cells 8 to 15 are folded onto the first eight with neighbouring pairs swapped: cell
// 8 takes the layout of cell 2, cell 10 that of 0 and cell 13 that of 7.
constexpr const char *kTreadGpuFunction = R"(float cg_tread_st_func(float2 st, float4 p1, float4 p2)
{
    float X = fmod(st.x, 4.0); X = X < 0.0 ? X + 4.0 : X;
    float Y = fmod(st.y, 4.0); Y = Y < 0.0 ? Y + 4.0 : Y;
    float fu = frac(X), fv = frac(Y);
    float cell = floor(Y) + 4.0 * floor(X);
    float c = fmod(cell, 8.0);
    c = cell >= 8.0 ? (c < 2.0 || (c >= 4.0 && c < 6.0) ? c + 2.0 : c - 2.0) : c;
    float m = c == 0.0 || c == 6.0 ? fv : (c == 1.0 || c == 2.0 ? fu : (c == 4.0 || c == 7.0 ? 1.0 - fu : 1.0 - fv));
    float g = c == 0.0 || c == 3.0 ? fu : (c == 2.0 || c == 4.0 ? fv : (c == 1.0 || c == 7.0 ? 1.0 - fv : 1.0 - fu));
    float R = p1.x;
    if (m >= R) return 0.0;
    float rho2 = g < p2.x ? m * m : m * m + (g - p2.x) * (g - p2.x);
    if (rho2 > p1.w) return 0.0;
    float rho = g < p2.x ? m : sqrt(rho2);
    if (rho < p1.y) return p2.y * (p2.z + sqrt(max(0.0, p1.z - rho2)));
    return p2.y * (p2.z - sqrt(max(0.0, p2.w - (R - rho) * (R - rho))));
}
)";

// Each tangent is a step of 0.01 along the surface plus the height difference along N, and their
// cross product is the new normal. The negated faceforward keeps it on the side of the old N.
// Where both differences are 0, N is left untouched. The knurl and dimple texts work the same way.
constexpr const char *kTreadGpu = R"(    float2 coord = TexCoords.xy * Params3;
    float f = cg_tread_st_func(coord, Params1, Params2);
    float dfds = cg_tread_st_func(coord + float2(0.01, 0.0), Params1, Params2) - f;
    float dfdt = cg_tread_st_func(coord + float2(0.0, 0.01), Params1, Params2) - f;
    if (dfds != 0.0 || dfdt != 0.0) {
        float3 dPdS = dfds * N + 0.01 * dPds;
        float3 dPdT = dfdt * N + 0.01 * dPdt;
        float3 n = normalize(cross(dPdS, dPdT));
        N = -faceforward(n, n, N);
    }
)";

// --- knurl --------------------------------------------------------------

struct KnurlRecord
{
    double r[4];
};

enum : LtNat32
{
    kKnurlScale,
    kKnurlBlend,
    kKnurlAmplitude,
};

LtStatus KnurlPrepare(void *data)
{
    KnurlRecord *record = RecordOf<KnurlRecord>(data);
    if (!record)
        return 0;
    const double blend = RlStReal(data, kKnurlBlend);
    // c is the ratio q / p at which the flat face gives way to the rounded ridge. Blend 0 gives 1,
    // so the ridge stays sharp, as does a negative or not-a-number blend. The floor of 0.001 keeps
    // 1 / c at 1000 or less.
    const double c = !(blend >= 0) ? 1 : blend > 0.999 ? 0.001 : 1 - blend;
    double *r = record->r;
    // These values let the ridge meet the face without a step. Blend 0.1 gives c = 0.9, r[1] about
    // 0.0786 and r[2] about 0.9938; at p = 0.5, q = 0.45 the curved formula in RlKnurlHeight then
    // yields z = 0.5, just what the face has there.
    r[0] = c, r[1] = (1 / c - 1) * kRootHalf, r[2] = 1 - r[1] * r[1],
    r[3] = RlStReal(data, kKnurlAmplitude) / 2;
    const double k = Frequency(RlStReal(data, kKnurlScale), 1);
    RlLtSetSlot(data, kFrequencySlot, k);
    RlLtSetPointSlot(data, 2, r[0], r[1], r[2], r[3]);
    RlLtSetSlot(data, 3, k);
    return 0;
}

constexpr const char *kKnurlGpuFunction = R"(float cg_knurl_func(float2 st, float4 p)
{
    float2 f = frac(st);
    float a = abs(f.x - 0.5), b = abs(f.y - 0.5);
    float P = 2.0 * max(a, b), Q = 2.0 * min(a, b);
    float z = P;
    if (Q > p.x * P) {
        float u = P + Q;
        z = ((u - sqrt(max(0.0, u * u - 2.0 * p.z * (P * P + Q * Q)))) / p.z) * (p.y + 0.70710678) * 0.70710678;
        if (z > 1.0) return 0.0;
    }
    return p.w * (1.0 - z) * (1.0 - z);
}
)";

constexpr const char *kKnurlGpu = R"(    float2 coord = TexCoords.xy * Param1;
    float f = cg_knurl_func(coord, Param0);
    float dfds = cg_knurl_func(coord + float2(0.01, 0.0), Param0) - f;
    float dfdt = cg_knurl_func(coord + float2(0.0, 0.01), Param0) - f;
    if (dfds != 0.0 || dfdt != 0.0) {
        float3 dPdS = dfds * N + 0.01 * dPds;
        float3 dPdT = dfdt * N + 0.01 * dPdt;
        float3 n = normalize(cross(dPdS, dPdT));
        N = -faceforward(n, n, N);
    }
)";

// --- dimple -------------------------------------------------------------

struct DimpleRecord
{
    double r[9];
};

enum : LtNat32
{
    kDimpleScale,
    kSeparation,
    kDimpleRadius,
    kDepth,
    kDimpleBlend,
};

LtStatus DimplePrepare(void *data)
{
    DimpleRecord *record = RecordOf<DimpleRecord>(data);
    if (!record)
        return 0;
    const double S = RlStReal(data, kSeparation);
    // A radius stored past its limits (negative, not a number) is no dome.
    const double R = std::max(RlStReal(data, kDimpleRadius), 0.0);
    const double depth = RlStReal(data, kDepth);
    // The sphere's centre lies d below the surface, so the dome rises by R - d. A depth at or past
    // the radius is cut to R and leaves no dome, and the fillet radius b, a share of R - d,
    // vanishes with it.
    const double d = !(depth >= 0) ? 0 : R <= depth ? R : depth;
    const double blend = std::fabs(RlStReal(data, kDimpleBlend));
    const double b = blend * (R - d);
    double W = R + b;
    if (W < 0.0001)
        W = 1.0;
    // Sphere and fillet touch from outside, so their centres are W = R + b apart, with a height
    // difference of G = d + b. Pythagoras gives the fillet centre's distance r[5], and H is the
    // contact point's height above the sphere's centre. Radius 0.5, depth 0.25 and blend 0.1 give
    // b = 0.025, W = 0.525 and G = 0.275: the sphere holds up to a squared distance of about 0.181
    // and the relief ends at 0.2.
    const double G = d + b, H = G * R / W;
    double *r = record->r;
    r[0] = S, r[1] = S / 2, r[2] = d, r[3] = R * R, r[4] = R * R - H * H, r[5] = Root(W * W - G * G),
    r[6] = W * W - G * G, r[7] = b, r[8] = b * b;
    const double k = Frequency(RlStReal(data, kDimpleScale), 1);
    RlLtSetSlot(data, kFrequencySlot, k);
    RlLtSetPointSlot(data, 2, r[0], r[1], r[2], r[3]);
    RlLtSetPointSlot(data, 3, r[4], r[5], r[6], r[7]);
    RlLtSetPointSlot(data, 4, r[8], k, 0, 0);
    return 0;
}

constexpr const char *kDimpleGpuFunction = R"(float cg_dimple_func(float2 st, float4 p0, float4 p1, float4 p2)
{
    float X = fmod(st.x, p0.x); X = X < 0.0 ? X + p0.x : X;
    float Y = fmod(st.y, p0.x); Y = Y < 0.0 ? Y + p0.x : Y;
    float dx = p0.y - X, dy = p0.y - Y;
    float rho2 = dx * dx + dy * dy;
    if (rho2 > p1.z) return 0.0;
    if (rho2 < p1.x) return p0.w - rho2 <= 0.0 ? -p0.z : sqrt(p0.w - rho2) - p0.z;
    float e = p1.y - sqrt(rho2);
    return p2.x - e * e <= 0.0 ? p1.w : p1.w - sqrt(p2.x - e * e);
}
)";

constexpr const char *kDimpleGpu = R"(    float2 coord = TexCoords.xy * Param2.y;
    float f = cg_dimple_func(coord, Param0, Param1, Param2);
    float dfds = cg_dimple_func(coord + float2(0.01, 0.0), Param0, Param1, Param2) - f;
    float dfdt = cg_dimple_func(coord + float2(0.0, 0.01), Param0, Param1, Param2) - f;
    if (dfds != 0.0 || dfdt != 0.0) {
        float3 dPdS = dfds * N + 0.01 * dPds;
        float3 dPdT = dfdt * N + 0.01 * dPdt;
        float3 n = normalize(cross(dPdS, dPdT));
        N = -faceforward(n, n, N);
    }
)";

constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1), kSigned = RlStBetween(-1, 1);
const char *const kReliefGlobals[] = {"N", "s", "t"};

// Fills in what the three reliefs share. The spans only point at the caller's arrays, so these
// must live until RlStConstruct has run, and the caller still has to set the four callbacks and
// the two GPU texts.
RlStDeclaration Relief(const char *name, std::span<const RlStArgument> arguments,
                       std::span<const RlStHistory> histories, std::span<const RlStUniform> uniforms)
{
    return {
        .shaderClass = kDisplacementClass,
        .name = name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = histories,
        .uniforms = uniforms,
        .globals = kReliefGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
    };
}

} // namespace

double RlTreadPlateHeight(double x, double y, void *record)
{
    if (!record)
        return 0;
    const double *r = static_cast<const TreadRecord *>(record)->r;
    const double X = Mod(x, 4), Y = Mod(y, 4);
    const double fu = Mod(X, 1), fv = Mod(Y, 1);
    const int iu = std::min(static_cast<int>(X), 3), iv = std::min(static_cast<int>(Y), 3);
    // Per cell: the bar's cross coordinate and its length coordinate, as
    // fv, fu, 1 - fv or 1 - fu (codes 0 to 3).
    static constexpr unsigned char kAcross[16] = {0, 1, 1, 2, 3, 2, 0, 3, 1, 2, 0, 1, 0, 3, 3, 2};
    static constexpr unsigned char kAlong[16] = {1, 2, 0, 1, 0, 3, 3, 2, 0, 1, 1, 2, 3, 2, 0, 3};
    const double choices[4] = {fv, fu, 1 - fv, 1 - fu};
    const int cell = iv + 4 * iu;
    // m is the distance from the bar's long axis, which runs along one side of the cell, and g the
    // distance from the bar's middle. Cells 0, 3, 12 and 15 hold the quarters of one bar centred
    // on the pattern's corner: cell 0 reads fv and fu, cell 15 reads 1 - fv and 1 - fu.
    const double m = choices[kAcross[cell]], g = choices[kAlong[cell]];
    const double R = r[2], A = r[6], RB = r[4], top2 = r[7], fillet2 = r[5];
    if (m >= R)
        return 0;
    if (g < r[0]) {
        if (m < r[1])
            return A * (RB + Root(top2 - m * m));
        // At m = r[1] the root is 0 and the height is A * RB, where the upper arc also ends;
        // towards m = R it falls to 0, level with the plate.
        return A * (RB - Root(fillet2 - (R - m) * (R - m)));
    }
    // Past r[0] the distance from the end of the straight axis takes the place of m, which sweeps
    // the same section round the bar's end.
    const double e = g - r[0], rho2 = m * m + e * e;
    if (rho2 > r[3])
        return 0;
    if (rho2 < top2)
        return A * (RB + Root(top2 - rho2));
    const double rho = std::sqrt(rho2);
    return A * (RB - Root(fillet2 - (R - rho) * (R - rho)));
}

double RlKnurlHeight(double x, double y, void *record)
{
    if (!record)
        return 0;
    const double *r = static_cast<const KnurlRecord *>(record)->r;
    // Folding about the cell's middle lets one formula serve all four faces: p is 0 at the
    // pyramid's top and 1 at the cell's sides.
    const double a = std::fabs(Mod(x, 1) - 0.5), b = std::fabs(Mod(y, 1) - 0.5);
    const double p = 2 * std::max(a, b), q = 2 * std::min(a, b);
    double z = p;
    if (!(q <= r[0] * p)) {
        const double u = p + q, sum = p * p + q * q;
        // The rounded ridge; where the blend makes its curvature term 0 the
        // quotient is its limit, sum / u.
        const double along = r[2] != 0 ? (u - Root(u * u - 2 * r[2] * sum)) / r[2] : sum / u;
        z = along * (r[1] + kRootHalf) * kRootHalf;
        // The height is a square, so it would climb again once z passes 1. At the corner p = q = 1
        // with blend 0.1, z is about 1.03 and the groove has to stay at 0.
        if (!(z <= 1))
            return 0;
    }
    return r[3] * (1 - z) * (1 - z);
}

double RlDimpleHeight(double x, double y, void *record)
{
    if (!record)
        return 0;
    const double *r = static_cast<const DimpleRecord *>(record)->r;
    // A separation too small to hold a cell is one unit.
    const double S = r[0] >= 0.0001 ? r[0] : 1, half = r[0] >= 0.0001 ? r[1] : 0.5;
    const double dx = half - Mod(x, S), dy = half - Mod(y, S);
    const double rho2 = dx * dx + dy * dy;
    if (!(rho2 <= r[6]))
        return 0;
    if (rho2 < r[4])
        return r[3] - rho2 <= 0 ? -r[2] : std::sqrt(r[3] - rho2) - r[2];
    // The ring between sphere and plate: at a distance of r[5] e is 0 and the height is b - b = 0,
    // flush with the surface, so the outer limit r[6] leaves no step.
    const double e = r[5] - std::sqrt(rho2), rest = r[8] - e * e;
    return rest <= 0 ? r[7] : r[7] - std::sqrt(rest);
}

LtStatus rls_wrapped_tread_plate_displac(void)
{
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlLtVersion71),
        RlLtOwn(25, "radius", RlLtReal(0.4), &kUnit),
        RlLtOwn(26, "amplitude", RlLtReal(1.0), &kRlStOpen, &kSigned),
        RlLtOwn(27, "blend", RlLtReal(0.2), &kUnit),
        RlLtOwn(24, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 4}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeGenericPtr, kRlLtPrivate},
                                            {"Params1", kRlStTypeHPoint, kRlLtGpu},
                                            {"Params2", kRlStTypeHPoint, kRlLtGpu},
                                            {"Params3", LtTypeFloat, kRlLtGpu}};
    // Evaluate, Flags and End must name one record type, the one TreadPrepare fills and
    // RlTreadPlateHeight reads. The five uniform rows stand for slots 0 to 4 in that order.
    RlStDeclaration d = Relief("wrapped tread plate", arguments, kHistories, kUniforms);
    d.evaluate = Evaluate<TreadRecord, RlTreadPlateHeight>;
    d.prepare = TreadPrepare;
    d.setFlags = Flags<TreadRecord>;
    d.release = End<TreadRecord>;
    d.gpuText = kTreadGpu;
    d.gpuFunctions = kTreadGpuFunction;
    return RlStConstruct(d);
}

LtStatus rls_wrapped_knurl_displacement(void)
{
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "blend", RlLtReal(0.1), &kUnit),
        RlLtOwn(25, "amplitude", RlLtReal(1.0), &kRlStOpen, &kSigned),
        RlLtOwn(26, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 3}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeGenericPtr, kRlLtPrivate},
                                            {"Param0", kRlStTypeHPoint, kRlLtGpu},
                                            {"Param1", LtTypeFloat, kRlLtGpu}};
    RlStDeclaration d = Relief("wrapped knurl", arguments, kHistories, kUniforms);
    d.evaluate = Evaluate<KnurlRecord, RlKnurlHeight>;
    d.prepare = KnurlPrepare;
    d.setFlags = Flags<KnurlRecord>;
    d.release = End<KnurlRecord>;
    d.gpuText = kKnurlGpu;
    d.gpuFunctions = kKnurlGpuFunction;
    return RlStConstruct(d);
}

LtStatus rls_wrapped_dimple_displacement(void)
{
    static constexpr RlStRange kSeparationSuggested = RlStBetween(0, 100),
                               kDepthSuggested = RlStBetween(0.1, 0.5);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "separation", RlLtReal(1.0), &kAtLeast0, &kSeparationSuggested, kRlVersion56,
                kRlLtLength),
        RlLtOwn(25, "radius", RlLtReal(0.5), &kUnit, nullptr, kRlVersion56, kRlLtLength),
        RlLtOwn(26, "centre depth", RlLtReal(0.25), &kUnit, &kDepthSuggested),
        RlLtOwn(27, "blend", RlLtReal(0.1), &kUnit),
        RlLtOwn(28, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    // Pairs the dictionary entry at 0, the position kDimpleScale reads, with the scale entry at 5;
    // a new argument ahead of scale moves the second number.
    static const RlStHistory kHistories[] = {{0, 5}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeGenericPtr, kRlLtPrivate},
                                            {"Param0", kRlStTypeHPoint, kRlLtGpu},
                                            {"Param1", kRlStTypeHPoint, kRlLtGpu},
                                            {"Param2", kRlStTypeHPoint, kRlLtGpu}};
    RlStDeclaration d = Relief("wrapped dimple", arguments, kHistories, kUniforms);
    d.evaluate = Evaluate<DimpleRecord, RlDimpleHeight>;
    d.prepare = DimplePrepare;
    d.setFlags = Flags<DimpleRecord>;
    d.release = End<DimpleRecord>;
    d.gpuText = kDimpleGpu;
    d.gpuFunctions = kDimpleGpuFunction;
    return RlStConstruct(d);
}
