// "eye": a light at the viewer's eye, the light of the kit's initial light
// list. Its colour is intensity times colour, with no units, temperature,
// shadows or fall-off; every point that faces the eye is lit.
#include "st_light.h"

#include <cmath>

namespace
{

enum : LtNat32
{
    kColour,
    kIntensity,
};
constexpr LtNat32 kColourUniform = 0;

// What the pre-render and post-render entries receive: the record of a
// render thread (or the instance data of an attached instance).
LtGenericLight RecordOf(void *received)
{
    if (LtGenericLight l = RlStLightOfData(received).record)
        return l;
    return static_cast<LtGenericLight>(received);
}

LtStatus Prepare(void *data)
{
    double colour[3];
    RlStColour(data, kColour, colour);
    const double k = RlStReal(data, kIntensity);
    for (double &c : colour)
        c *= k;
    RlStSetTriple(data, kColourUniform, LtTypeColour, colour);
    return 0;
}

// The eye position is kept for the render in a light context of the
// thread's pool: it goes with the pool, and a thread's copy of the record
// makes its own.
LtStatus Prerender(void *received)
{
    LtGenericLight l = RecordOf(received);
    if (!l)
        return 0;
    LtLightContext kept = l->lightContext && l->lightContext->light == l ? l->lightContext : nullptr;
    if (!kept && LiLightContextCreate(l, &kept) != 0)
        kept = nullptr;
    l->lightContext = kept;
    if (kept && l->globals)
        for (int i = 0; i < 3; ++i)
            kept->point[i] = l->globals->E[i];
    return 0;
}

LtStatus Postrender(void *received)
{
    LtGenericLight l = RecordOf(received);
    if (!l)
        return 0;
    if (l->lightContext && l->lightContext->light == l)
        LiLightContextDestroy(l->lightContext);
    l->lightContext = nullptr;
    return 0;
}

LtStatus Illuminate(void *block, RlLightSampleState **state)
{
    // Closer to the eye than this (squared) a point has no direction.
    constexpr double kNearest = 1e-6;
    *state = nullptr;
    LtGenericLight l = *static_cast<LtGenericLight *>(block);
    const double *P = RlStLightPoint(l), *N = RlStLightNormal(l);
    const LtLightContext kept = l->lightContext && l->lightContext->light == l ? l->lightContext : nullptr;
    const double *E = kept ? kept->point : l->globals ? l->globals->E : nullptr;
    if (!E)
        return 0;
    double L[3];
    for (int i = 0; i < 3; ++i)
        L[i] = E[i] - P[i];
    const double squared = L[0] * L[0] + L[1] * L[1] + L[2] * L[2];
    if (!(squared >= kNearest) || !std::isfinite(squared))
        return 0;
    const double d = std::sqrt(squared);
    double direction[3];
    for (int i = 0; i < 3; ++i)
        direction[i] = L[i] / d;
    double cosine = 1;
    if (N) {
        cosine = N[0] * direction[0] + N[1] * direction[1] + N[2] * direction[2];
        if (!(cosine >= 0))
            return 0;
    }
    LtLightSample s = RlStLightSample(l);
    if (!s)
        return 0;
    for (int i = 0; i < 3; ++i)
        s->direction[i] = direction[i];
    s->diffuse = cosine;
    s->distance[0] = d;
    s->distance[1] = squared;
    RlStLightColourOf(l, kColourUniform, s->colour);
    *state = RlStLightLit(s);
    return 0;
}

LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, 0);
    double c[3];
    RlStLightColourOf(l, kColourUniform, c);
    for (int i = 0; i < 3; ++i)
        colour[i] = kRlStFourPi * c[i];
    if (mark)
        *mark = 0;
    return 0;
}

LtStatus SetMethods(void *data)
{
    if (LtGenericLight l = RlStLightOfData(data).record; l) {
        LiLightSetMethod(l, kRlStIlluminate, reinterpret_cast<LtFunc>(Illuminate));
        LiLightSetMethod(l, kRlStPower, reinterpret_cast<LtFunc>(Power));
    }
    RlStSetFlagSet(data, 7, RlStFlagSet(data, 7) | kRlStEyeMask);
    return 0;
}

} // namespace

LtStatus rls_eye_light(void)
{
    static const RlStArgument kArguments[] = {
        RlStLightColourArgument(23),
        {.kind = RlStKind::Dictionary, .id = 10017},
        RlStLightIntensityOlder(25, 1, true),
    };
    static const RlStHistory kHistories[] = {{1, 2}};
    static const RlStUniform kUniforms[] = {{"Colour", LtTypeColour, 0x700}};
    static const char *const kGlobals[] = {"E", "unitI", "modI"};
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "eye",
        .version = kRlVersion56,
        .arguments = kArguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = RlStNothing,
        .gpuText =
            "  float LdotN = dot(-EyeVec, N);  float4 lighting = lit(LdotN, LdotN, SpecExp);  Diffuse += "
            "lighting.y * Colour;  Specular += lighting.z * Colour;",
        .lightData = kRlStEyeData,
        .prerender = Prerender,
        .postrender = Postrender,
    });
}
