// "radiosity": a reflectance lit only by the colour the kit hands it in
// the shading global Ci (a radiosity solution's light at the point) plus a
// constant ambient colour, scaled by a brightness.
#include "lishpro.h"

#include "sh_pipe.h"
#include "st_cnstr.h"

namespace
{

enum : LtNat32
{
    kAmbient,
    kBrightness,
};

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double ambient[3];
    RlStColour(data, kAmbient, ambient);
    const double brightness = RlStReal(data, kBrightness);
    // Without an incident colour only the ambient colour lights the point.
    for (int i = 0; i < 3; ++i)
        g->Co[i] = (ambient[i] + (g->Ci ? g->Ci[i] : 0.0)) * g->Co[i] * brightness;
    return 0;
}

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    return d;
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits,
                 const RlStRange *second, LtNat32 flags = 0x1)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .flags = flags,
            .version = kRlVersion56,
            .limits = limits,
            .second = second};
}

} // namespace

LtStatus rls_radiosity_reflectance(void)
{
    static constexpr RlStRange kPositive = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
    // "reflectance kd" and "reflectance kt" are predefined (flag word 5):
    // the kit reads them by name and they keep whatever they are given.
    const RlStArgument arguments[] = {
        Own(23, "ambient", Colour(0, 0, 0), &kPositive, &kUnit),
        Own(24, "brightness", RlDataReal(1.0, LtTypeFloat), &kUnit, nullptr),
        Own(12, "reflectance kd", RlDataReal(0.0, LtTypeFloat), nullptr, nullptr, 0x5),
        Own(13, "reflectance kt", RlDataReal(0.0, LtTypeFloat), nullptr, nullptr, 0x5),
    };
    static const char *const kGlobals[] = {"Ci", "Co"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "radiosity",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = RlStNothing,
    });
}
