// "cubes" (a checkerboard of cubes in object space), "chrome" (a fixed
// environment gradient looked up with the reflected eye ray, mixed with a
// base colour) and "base" (the incoming colour passed on).
#include "lishlite.h"

#include "lt_kit.h"
#include "si_fres.h"
#include "si_splin.h"
#include "si_tex.h"

namespace
{

// --- cubes --------------------------------------------------------------

enum : LtNat32
{
    // These values index the arguments[] array of rls_cubes_colour, so the two orders must change
    // together. The history entry {0, 3} there pairs position 0 with the "size" entry at position
    // 3.
    kCubesScale,
    kOdd,
    kEven,
};

// Two cubes per repeat of 1.00017 scale units along each axis.
constexpr double kCubesStretch = 1.00017;

// Slot 0 feeds CubesEvaluate; slots 1 to 3 carry the same settings to the GPU code, so both must
// be filled from the same values here.
LtStatus CubesPrepare(void *data)
{
    const double k = RlStReal(data, 0);
    // Size 2 gives 1 / 2.00034, about 0.49992. A size within 1e-6 of zero takes a fixed frequency,
    // which avoids the division by zero.
    const double f = std::fabs(k) >= 1e-6 ? 1 / (k * kCubesStretch) : 1e6;
    RlLtSetSlot(data, 0, f);
    double colour[3];
    RlStColour(data, kOdd, colour);
    RlLtSetColourSlot(data, 1, colour);
    RlStColour(data, kEven, colour);
    RlLtSetColourSlot(data, 2, colour);
    RlLtSetPointSlot(data, 3, f, 0, 0, 0);
    return 0;
}

LtStatus CubesEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // Without a position the colour in Co stays as it was, and the call still reports 0.
    if (!g->P)
        return 0;
    const double f = RlLtSlot(data, 0);
    double sign = 1;
    // Crossing one cube face flips one factor and so the sign of the product. Fractions (0.3, 0.2,
    // 0.1) give three times -1, product -1, the even colour; (0.7, 0.2, 0.1) gives 1, the odd
    // colour. A fraction of exactly 0.5 counts as the low half.
    for (int i = 0; i < 3; ++i)
        sign *= RlLtFrac(f * g->P[i]) > 0.5 ? 1 : -1;
    RlStColour(data, sign > 0 ? kOdd : kEven, g->Co);
    return 0;
}

LtStatus CubesFlags(void *data)
{
    // The GPU code reads P and writes Co.
    RlStSetFlagSet(data, 7, 0x24);
    return 0;
}

// The same test as CubesEvaluate, with Params.x holding the frequency from slot 3. A change to the
// threshold or to the sign rule has to be made in both.
constexpr const char *kCubesGpu = R"(    float3 p = P * Params.x;
    float x = frac(p.x) > 0.5 ? 1.0 : -1.0;
    float y = frac(p.y) > 0.5 ? 1.0 : -1.0;
    float z = frac(p.z) > 0.5 ? 1.0 : -1.0;
    Co = x * y * z > 0.0 ? OddColour : EvenColour;
)";

// --- chrome -------------------------------------------------------------

enum : LtNat32
{
    kBaseColour,
    kVector,
    kMix,
};

enum : LtNat32
{
    // Slot numbers, in the order of kUniforms in rls_chrome_colour. CPU evaluation reads
    // kDirection; the other four serve the GPU code.
    kDirection,
    kGpuBase,
    kGpuVector,
    kGpuMix,
    kLookUp,
};

// The gradient's spline knots, and the same colours for the GPU table.
constexpr double kKnots[13 * 3] = {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.9,  0.9,  0.9,  0.3,
                                   0.3,  0.3,  0.4,  0.4,  0.4,  0.25, 0.25, 0.25, 0.85, 0.85,
                                   0.85, 0.15, 0.15, 0.26, 1,    1,    1,    0.1,  0.1,  0.2,
                                   0.1,  0.1,  0.2,  0.6,  0.6,  0.65, 0.1,  0.1,  0.1};
// The texture record made in ChromeFlags is given this array's address, so it has to have static
// lifetime. The values must stay equal to kKnots, or the CPU and GPU gradients drift apart.
float g_table[13 * 3] = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.9f,  0.9f,  0.9f,  0.3f,
                         0.3f,  0.3f,  0.4f,  0.4f,  0.4f,  0.25f, 0.25f, 0.25f, 0.85f, 0.85f,
                         0.85f, 0.15f, 0.15f, 0.26f, 1,     1,     1,     0.1f,  0.1f,  0.2f,
                         0.1f,  0.1f,  0.2f,  0.6f,  0.6f,  0.65f, 0.1f,  0.1f,  0.1f};

RlTextureInfo *LookUp(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kLookUp, &v);
    return static_cast<RlTextureInfo *>(v.value.ptr);
}

// The type comes first here, while RlDataNat32 takes the value first.
LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

LtStatus ChromeFlags(void *data)
{
    RlTextureInfo *info = LiTextureInfoCreate();
    if (info) {
        const LtData table = RlDataPointer(g_table);
        LiTextureInfoSet(info, 0, &table);
        // The 13 equals the number of colours in g_table. The same count is passed to
        // LiSplineColour and sizes kKnots, so a longer gradient touches all of them.
        const std::pair<LtNat32, LtData> keys[] = {
            {6, Word(LtTypeEnum, 4)},  {5, Word(LtTypeEnum, 1)},  {1, Word(LtTypeNat32, 13)},
            {2, Word(LtTypeNat32, 1)}, {7, Word(LtTypeEnum, 0)},  {8, Word(LtTypeEnum, 0)},
            {9, Word(LtTypeEnum, 1)},  {10, Word(LtTypeEnum, 1)}, {12, Word(LtTypeBoolean, 0)},
        };
        for (const auto &[key, value] : keys)
            LiTextureInfoSet(info, key, &value);
    }
    // The pointer is stored even when the record could not be created; LookUp then yields null and
    // ChromeEnd has nothing to destroy.
    const LtData v = RlDataPointer(info);
    RlShaderDataSetItem(data, kRlStUniform, kLookUp, &v);
    RlStSetFlagSet(data, 7, 0x10022);
    return 0;
}

LtStatus ChromeEnd(void *data)
{
    // The table is the shader's constant data: the record only is freed.
    if (RlTextureInfo *info = LookUp(data))
        LiTextureInfoDestroy(info, 0);
    // Clearing the slot after the record is destroyed keeps a second call from destroying it
    // again.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kLookUp, &none);
    return 0;
}

LtStatus ChromePrepare(void *data)
{
    double v[3];
    RlStTriple(data, kVector, v);
    // Squaring very large components can overflow to infinity, which the finiteness test below
    // catches. Writing the length test as a negated >= also sends NaN to the default.
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length >= 0.001) || !std::isfinite(length)) {
        // Too short to give a direction: the default direction, of unit
        // length like every other, so the look-up stays within the knots.
        v[0] = 0, v[1] = 1, v[2] = 0.5;
        // This is the length of (0, 1, 0.5): 0 + 1 + 0.25 = 1.25. After the division the default
        // is about (0, 0.894, 0.447).
        length = std::sqrt(1.25);
    }
    for (double &c : v)
        c /= length;
    RlStSetTriple(data, kDirection, LtTypeVector, v);
    // The same unit vector is stored twice, once for ChromeEvaluate and once under the name the
    // GPU code reads.
    RlStSetTriple(data, kGpuVector, LtTypeVector, v);
    double base[3];
    RlStColour(data, kBaseColour, base);
    RlLtSetColourSlot(data, kGpuBase, base);
    RlLtSetSlot(data, kGpuMix, RlStReal(data, kMix));
    return 0;
}

LtStatus ChromeEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g->N)
        return 0;
    double r[3], d[3];
    LiReflect(r, g->unitI, g->N);
    RlStUniformTriple(data, kDirection, d);
    // Taking the absolute value gives opposite reflected directions the same colour and, with both
    // vectors of unit length, keeps the position between 0 and 1, apart from rounding.
    const double a = std::fabs(r[0] * d[0] + r[1] * d[1] + r[2] * d[2]);
    double c[3];
    // A failed spline look-up paints the point pure red and still returns 0.
    if (!LiSplineColour(c, a, 13, kKnots)) {
        g->Co[0] = 1, g->Co[1] = 0, g->Co[2] = 0;
        return 0;
    }
    double base[3];
    RlStColour(data, kBaseColour, base);
    // As in the GPU lerp, a mix of 0 shows the gradient alone and 1 the base colour alone.
    RlLtMix(c, base, RlStReal(data, kMix), g->Co);
    return 0;
}

// As the dot product runs from 0 to 1, d runs from 0 to 10, so the first fetch moves from 1 to 11
// and the second from 2 to 12. For 0.25, d is 2.5 and the two fetches are weighted equally. This
// blend is linear, where ChromeEvaluate uses a spline.
constexpr const char *kChromeGpu = R"(    float3 rf = reflect(UnitI, N);
    float d = abs(dot(rf, Vector)) * 10.0;
    float4 col1 = tex2D(LookUpTable, float2(d + 1.0, 1.0));
    float4 col2 = tex2D(LookUpTable, float2(d + 2.0, 1.0));
    col1 = lerp(col1, col2, frac(d));
    Co = lerp(col1.xyz, BaseColour, Mix);
)";

// --- base ---------------------------------------------------------------

LtStatus BasePrepare(void *data)
{
    // The new bits are added to those already in flag set 7, so earlier settings survive;
    // CubesFlags and ChromeFlags write the whole set instead.
    RlStSetFlagSet(data, 7, RlStFlagSet(data, 7) | 0x30);
    return 0;
}

LtStatus BaseEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // Co is left untouched when there is no incoming colour to copy.
    if (g->Ci)
        for (int i = 0; i < 3; ++i)
            g->Co[i] = g->Ci[i];
    return 0;
}

} // namespace

LtStatus rls_cubes_colour(void)
{
    // The arguments hold the addresses of these ranges; being static, they stay valid after the
    // function returns.
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "odd colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(25, "even colour", RlLtColour(0, 0, 0), &kAtLeast0, &kUnit),
        RlLtOwn(26, "size", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 3}};
    // Position in this list is the slot number CubesPrepare writes: 0 for the private frequency,
    // then the two colours and Params.
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"OddColour", LtTypeColour, kRlLtGpu},
                                            {"EvenColour", LtTypeColour, kRlLtGpu},
                                            {"Params", kRlStTypeHPoint, kRlLtGpu}};
    static const char *const kGlobals[] = {"Co", "P"};
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "cubes",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {2, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = CubesEvaluate,
        .prepare = CubesPrepare,
        .setFlags = CubesFlags,
        .release = RlStNothing,
        .gpuText = kCubesGpu,
    });
}

LtStatus rls_chrome_colour(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kSigned = RlStBetween(-1, 1);
    // The default matches the fallback in ChromePrepare, so a degenerate vector renders like an
    // untouched one.
    LtData vector{};
    vector.type = LtTypeVector;
    vector.value.v[0] = 0, vector.value.v[1] = 1, vector.value.v[2] = 0.5;
    const RlStArgument arguments[] = {
        RlLtOwn(23, "base colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(24, "vector", vector, &kRlStOpen, &kSigned, kRlVersion60),
        RlLtOwn(25, "mix", RlLtReal(0.5), &kUnit, &kUnit),
        RlLtOwn(26, "vector", vector, &kSigned),
    };
    // Pairs the two "vector" entries, positions 1 and 3 of the arguments above.
    static const RlStHistory kHistories[] = {{1, 3}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeVector, kRlLtPrivate},
                                            {"BaseColour", LtTypeColour, kRlLtGpu},
                                            {"Vector", LtTypeVector, kRlLtGpu},
                                            {"Mix", LtTypeFloat, kRlLtGpu},
                                            {"LookUpTable", LtTypeGenericPtr, 0xB00}};
    static const char *const kGlobals[] = {"Co", "N", "unitI"};
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "chrome",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = ChromeEvaluate,
        .prepare = ChromePrepare,
        .setFlags = ChromeFlags,
        .release = ChromeEnd,
        .gpuText = kChromeGpu,
    });
}

LtStatus rls_base_colour(void)
{
    static const char *const kGlobals[] = {"Ci", "Co"};
    // There are no arguments, slots or release step; BasePrepare only adds flag bits.
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "base",
        .version = kRlVersion56,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = BaseEvaluate,
        .prepare = BasePrepare,
        .gpuText = "    Co = Ci;",
    });
}
