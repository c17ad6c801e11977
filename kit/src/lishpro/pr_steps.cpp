// "radiosity stepped false" (reflectance): lighting levels as false colours
// in up to nine bands. The light arriving at a point (or the light it
// sends back) is turned into a photometric value and banded between a
// minimum and a maximum on a linear or logarithmic scale; values at or
// past the ends take the end colours.
#include "lishpro.h"

#include "limemman.h"
#include "liphoto.h"
#include "sh_pipe.h"
#include "si_tex.h"
#include "st_cnstr.h"
#include "st_refl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr LtNat32 kReflectanceClass = 0x50002;
// Flag word 7 of the GPU code: Diffuse and Co.
constexpr LtNat32 kStepsFlags7 = 0x40020;

// Positions in the argument list of rls_radiosity_stepped_false_ref, which must keep this order.
// The band colours follow kColour1 without a gap, so band i is read at kColour1 + i and kIncident
// comes right after the last one.
enum : LtNat32
{
    kSteps,
    kMin,
    kMax,
    kMinColour,
    kMaxColour,
    kColour1,
    kIncident = kColour1 + kRlStepsMostBands,
    kLogarithmic,
    kDiffuse,
    kKd,
    kKt,
    kOldDiffuse,
};
// Positions in kUniforms, which must keep the same order.
enum : LtNat32
{
    kTableSlot,
    kBandScale,
    kLogOrigin,
    kLookUpTable,
    kDataSet1,
    kMinMaxData,
    kMinColourUniform,
    kMaxColourUniform,
};

// An instance's band table and the texels of its GPU lookup texture: one
// buffer per instance, so each instance's texture shows its own table.
struct StepsTable
{
    // Evaluate reads the double values; the float copy below exists for the lookup texture, which
    // is given a pointer to it.
    double colours[kRlStepsMostBands][3];
    float texels[kRlStepsMostBands * 3];
};

// Null when the allocation in Flags failed or after End, so each caller tests it.
StepsTable *TableOf(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kTableSlot, &v);
    return static_cast<StepsTable *>(v.value.ptr);
}

RlTextureInfo *LookUpOf(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kLookUpTable, &v);
    return static_cast<RlTextureInfo *>(v.value.ptr);
}

bool Flag(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.n32 != 0;
}

// The slot is set to null after the destruction, so a second call, or End after Prepare, can't
// destroy the same texture twice.
void ReleaseLookUp(void *data)
{
    if (RlTextureInfo *info = LookUpOf(data))
        LiTextureInfoDestroy(info, 0);
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kLookUpTable, &none);
}

// Allocates the table of the instance and stores it in its uniform slot. On failure a null is
// stored, which Prepare and Evaluate take as a sign to do nothing with the bands.
LtStatus Flags(void *data)
{
    auto *table = static_cast<StepsTable *>(LiAllocate(sizeof(StepsTable)));
    if (table)
        std::memset(table, 0, sizeof *table);
    const LtData v = RlDataPointer(table);
    RlShaderDataSetItem(data, kRlStUniform, kTableSlot, &v);
    RlStSetFlagSet(data, 7, kStepsFlags7);
    return table ? 0 : kRlProNoMemory;
}

// Gives back what Flags and Prepare made, and empties both slots so that no freed pointer stays in
// the instance.
LtStatus End(void *data)
{
    if (StepsTable *table = TableOf(data))
        LiDeallocate(table);
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kTableSlot, &none);
    ReleaseLookUp(data);
    return 0;
}

// Turns the arguments into the values both evaluations use: the band colours, the scale and origin
// of the bands, the packed uniforms and the lookup texture. It can run again after an argument
// change, as it overwrites or replaces what it made before.
LtStatus Prepare(void *data)
{
    // Done before the table test, so the copied factor is right even for an instance without a
    // table.
    RlStSetReal(data, kRlStArgument, kKd, RlStReal(data, kDiffuse));
    StepsTable *table = TableOf(data);
    if (!table)
        return 0;
    for (LtNat32 i = 0; i < kRlStepsMostBands; ++i)
        RlStColour(data, kColour1 + i, table->colours[i]);
    LtData steps{};
    RlShaderDataGetItem(data, kRlStArgument, kSteps, &steps);
    // The same clamp as in RlRadiosityStepsBand; the two must agree, or the scale would spread the
    // range over a different number of bands than the index allows.
    const LtInt32 n = std::clamp(steps.value.i32, 1, static_cast<LtInt32>(kRlStepsMostBands));
    double lo = RlStReal(data, kMin), hi = RlStReal(data, kMax);
    // Limits given the wrong way round are swapped and written back, because Evaluate reads them
    // from the arguments: a minimum of 500 and a maximum of 100 become 100 and 500.
    if (lo > hi) {
        std::swap(lo, hi);
        RlStSetReal(data, kRlStArgument, kMin, lo);
        RlStSetReal(data, kRlStArgument, kMax, hi);
    }
    const bool logarithmic = Flag(data, kLogarithmic);
    // These values stay when the limits are equal. The scale is then never used, since a value is
    // either not above the minimum or already at the maximum.
    double l0 = 0, k = n;
    if (hi > lo) {
        // The scale is bands per unit. Linear, 0 to 1000 in 5 bands gives 0.005, so 450 lands at
        // 2.25, in band 2 counting from 0. Logarithmic, 0 to 999 in 3 bands gives about 0.434, so
        // 50 lands at about 1.71, in band 1. Adding one inside the logarithm keeps a minimum of 0
        // usable.
        if (logarithmic) {
            l0 = std::log1p(lo);
            k = n / (std::log1p(hi) - l0);
        } else {
            k = n / (hi - lo);
        }
    }
    // Limits so close that their logarithms come out equal divide by zero; the plain band count
    // replaces the infinite result.
    if (!std::isfinite(k))
        k = n;
    RlStSetReal(data, kRlStUniform, kBandScale, k);
    RlStSetReal(data, kRlStUniform, kLogOrigin, l0);
    for (LtNat32 i = 0; i < kRlStepsMostBands; ++i)
        for (int c = 0; c < 3; ++c)
            table->texels[3 * i + c] = static_cast<float>(table->colours[i][c]);
    // The layout the GPU text expects: x above zero for incident light, y above zero for the
    // logarithmic scale, z the diffuse factor and w the band scale.
    const double set1[4] = {Flag(data, kIncident) ? 1.0 : -1.0, logarithmic ? 1.0 : -1.0,
                            RlStReal(data, kDiffuse), k};
    RlStSetTriple(data, kDataSet1, kRlStTypeHPoint, set1);
    // In order: minimum, maximum and logarithmic origin; the fourth value is unused by the GPU
    // text.
    const double minMax[4] = {lo, hi, l0, 0};
    RlStSetTriple(data, kMinMaxData, kRlStTypeHPoint, minMax);
    double colour[3];
    RlStColour(data, kMinColour, colour);
    RlStSetTriple(data, kMinColourUniform, LtTypeColour, colour);
    RlStColour(data, kMaxColour, colour);
    RlStSetTriple(data, kMaxColourUniform, LtTypeColour, colour);
    // The texture of an earlier Prepare must be released before its pointer is replaced below.
    ReleaseLookUp(data);
    // If no texture can be made, the slot keeps the null that ReleaseLookUp stored, and Evaluate
    // still works from the table.
    if (RlTextureInfo *info = LiTextureInfoCreate()) {
        const LtData texels = RlDataPointer(table->texels);
        LiTextureInfoSet(info, 0, &texels);
        const std::pair<LtNat32, LtData> keys[] = {
            {1, RlDataNat32(kRlStepsMostBands)}, {2, RlDataNat32(1)},
            {5, RlDataNat32(1, LtTypeEnum)},     {6, RlDataNat32(4, LtTypeEnum)},
            {7, RlDataNat32(0, LtTypeEnum)},     {8, RlDataNat32(0, LtTypeEnum)},
            {9, RlDataNat32(1, LtTypeEnum)},     {10, RlDataNat32(1, LtTypeEnum)},
            {12, RlDataNat32(0, LtTypeBoolean)},
        };
        for (const auto &[key, value] : keys)
            LiTextureInfoSet(info, key, &value);
        const LtData v = RlDataPointer(info);
        RlShaderDataSetItem(data, kRlStUniform, kLookUpTable, &v);
    }
    return 0;
}

// Replaces Co with a band colour. Without a table Co is left as it came in.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const StepsTable *table = TableOf(data);
    if (!table)
        return 0;
    double D[3] = {0, 0, 0};
    LiDiffuseTerm(D);
    // Incident mode measures the arriving light alone; otherwise the light is first multiplied by
    // the surface colour in Co and the diffuse factor.
    if (Flag(data, kIncident)) {
        std::copy_n(D, 3, g->Co);
    } else {
        const double f = RlStReal(data, kDiffuse);
        for (int i = 0; i < 3; ++i)
            g->Co[i] = D[i] * g->Co[i] * f;
    }
    const double Y = LiPhotoConvertToPhoto(g->Co);
    LtData steps{};
    RlShaderDataGetItem(data, kRlStArgument, kSteps, &steps);
    // The limits come from the arguments, while the scale and origin come from the uniforms that
    // Prepare derived from them, so Prepare must have run since the last change.
    const LtInt32 band =
        RlRadiosityStepsBand(Y, RlStReal(data, kMin), RlStReal(data, kMax), RlStUniformReal(data, kBandScale),
                             RlStUniformReal(data, kLogOrigin), Flag(data, kLogarithmic), steps.value.i32);
    // The two end results are not table indices and must be sorted out before the table is read.
    if (band == kRlStepsBelow)
        RlStColour(data, kMinColour, g->Co);
    else if (band == kRlStepsAbove)
        RlStColour(data, kMaxColour, g->Co);
    else
        std::copy_n(table->colours[band], 3, g->Co);
    return 0;
}

// The GPU counterpart of Evaluate and RlRadiosityStepsBand; a change to the banding must be made
// in both. The names it reads are those given in kUniforms. Its luminance weights add up to 179,
// so a Co of 1, 1, 1 measures 179.
constexpr const char *kStepsGpu = R"(    if (data_set1.x > 0.0)
        Co = Diffuse;
    else
        Co *= data_set1.z * Diffuse;
    float luminance = 47.1 * Co.r + 117.2 * Co.g + 14.7 * Co.b;
    if (luminance <= MinMaxData.x) {
        Co = MinColour;
    } else if (luminance >= MinMaxData.y) {
        Co = MaxColour;
    } else {
        float index = data_set1.y > 0.0 ? floor((log(1.0 + luminance) - MinMaxData.z) * data_set1.w)
                                        : floor((luminance - MinMaxData.x) * data_set1.w);
        Co = texRECT(ColoursLookUpTable, float2(index, 1.0)).rgb;
    }
)";

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    return d;
}

} // namespace

// Sorts out the ends first, then scales the rest to an index from 0. With equal limits, any value
// above them counts as past the maximum.
LtInt32 RlRadiosityStepsBand(double Y, double lo, double hi, double k, double l0, bool logarithmic,
                             LtInt32 steps)
{
    // The negated test also sends a value that is not a number to the minimum colour.
    if (!(Y > lo))
        return kRlStepsBelow;
    if (Y >= hi)
        return kRlStepsAbove;
    const double x = logarithmic ? k * (std::log1p(Y) - l0) : k * (Y - lo);
    const LtInt32 n = std::clamp(steps, 1, static_cast<LtInt32>(kRlStepsMostBands));
    // Rounding can carry the index of a value just below the maximum to n:
    // it stays within the first n bands.
    if (!(x >= 0))
        return 0;
    // With 9 bands, an x rounded up to exactly 9 gives band 8, the last one.
    return x >= n ? n - 1 : static_cast<LtInt32>(x);
}

LtStatus rls_radiosity_stepped_false_ref(void)
{
    static constexpr RlStRange kStepLimits = RlStBetween(1, 9), kAtLeast0 = RlStAtLeast(0),
                               kUnit = RlStBetween(0, 1);
    static constexpr LtNat32 kFlags[] = {0, 1};
    // The limits are held by pointer, so the ranges passed in are static.
    const auto own = [](LtNat32 id, const char *name, LtData fallback, const RlStRange *limits,
                        const RlStRange *second = nullptr, LtNat32 version = kRlVersion56) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = fallback,
                            .version = version,
                            .limits = limits,
                            .second = second};
    };
    const auto flag = [](LtNat32 id, const char *name, LtNat32 version) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlDataNat32(0, LtTypeBoolean),
                            .version = version,
                            .limitValues = kFlags};
    };
    // Nine band colours stand here, from "colour 1" to "colour 9", and their number must match
    // kRlStepsMostBands, or the positions from kIncident on would shift.
    const RlStArgument arguments[] = {
        own(23, "steps", {.type = LtTypeInt32, .value = {.i32 = 9}}, &kStepLimits),
        own(24, "min", RlDataReal(0.0, LtTypeFloat), &kAtLeast0),
        own(25, "max", RlDataReal(1.0, LtTypeFloat), &kAtLeast0),
        own(26, "min colour", Colour(0, 0, 1), &kAtLeast0, &kUnit),
        own(27, "max colour", Colour(1, 0, 0), &kAtLeast0, &kUnit),
        own(28, "colour 1", Colour(0, 0.2, 0.8), &kAtLeast0, &kUnit),
        own(29, "colour 2", Colour(0, 0.4, 0.6), &kAtLeast0, &kUnit),
        own(30, "colour 3", Colour(0, 0.6, 0.4), &kAtLeast0, &kUnit),
        own(31, "colour 4", Colour(0, 0.8, 0.2), &kAtLeast0, &kUnit),
        own(32, "colour 5", Colour(0, 1, 0), &kAtLeast0, &kUnit),
        own(33, "colour 6", Colour(0.2, 0.8, 0), &kAtLeast0, &kUnit),
        own(34, "colour 7", Colour(0.4, 0.6, 0), &kAtLeast0, &kUnit),
        own(35, "colour 8", Colour(0.6, 0.4, 0), &kAtLeast0, &kUnit),
        own(36, "colour 9", Colour(0.8, 0.2, 0), &kAtLeast0, &kUnit),
        flag(37, "incident", kRlVersion56),
        flag(38, "logarithmic", kRlVersion60),
        {.kind = RlStKind::Clone,
         .id = 10007,
         .newId = 39,
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion60},
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        own(40, "diffuse factor", RlDataReal(1.0, LtTypeFloat), &kUnit),
    };
    // Joins the current diffuse argument at 16 to the older "diffuse factor" at 19.
    static const RlStHistory kHistories[] = {{16, 19}};
    // The three unnamed entries hold the table pointer, band scale and logarithmic origin for the
    // CPU side. The names of the other five must match the GPU text letter for letter.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, 0x100},  {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},       {"ColoursLookUpTable", LtTypeGenericPtr, 0xB00},
        {"data_set1", kRlStTypeHPoint, 0x700}, {"MinMaxData", kRlStTypeHPoint, 0x700},
        {"MinColour", LtTypeColour, 0x700},    {"MaxColour", LtTypeColour, 0x700},
    };
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "radiosity stepped false",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
        .gpuText = kStepsGpu,
    });
}
