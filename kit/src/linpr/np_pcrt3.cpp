// "phong cartoon 3": a reflectance that shades in three flat bands, dark
// shade, light shade and light, with smooth steps between them by the
// diffuse light, and a Phong highlight on top. Each band's colour is its
// filter times its factor, times the surface colour while its filter is on.
#include "np_state.h"

#include "np_cartoon.h"

#include "lishaddb.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_utils.h"
#include "st_cnstr.h"
#include "st_refl.h"

#include <cmath>

namespace
{

enum : LtNat32
{
    kAmbientFactor,
    kLightIntensity,
    kLightFilter,
    kLightFilterOn,
    kLightShadeFactor,
    kLightShadeArea,
    kLightShadeSmooth,
    kLightShadeFilter,
    kLightShadeFilterOn,
    kDarkShadeFactor,
    kDarkShadeArea,
    kDarkShadeSmooth,
    kDarkShadeFilter,
    kDarkShadeFilterOn,
    kHighlightIntensity,
    kHighlightColour,
    kExponent,
};
enum : LtNat32
{
    kExponentUsed,
    kIntegerExponent,
    kHighlight,
    kT1,
    kT2,
    kT3,
    kT4,
    kLightValue,
    kDarkValue,
    kShadeValue,
    kDarkFilter,
    kShadeFilter,
    kLightFilterColour,
    kLightOff,
    kShadeOff,
    kDarkOff,
};

// A boolean argument's truth.
bool On(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.n32 == 1;
}

LtStatus Prepare(void *data)
{
    const double dark = RlStReal(data, kDarkShadeArea), light = RlStReal(data, kLightShadeArea);
    RlStSetReal(data, kRlStUniform, kT1, dark);
    RlStSetReal(data, kRlStUniform, kT2, dark + RlStReal(data, kDarkShadeSmooth));
    RlStSetReal(data, kRlStUniform, kT3, dark + light);
    RlStSetReal(data, kRlStUniform, kT4, dark + light + RlStReal(data, kLightShadeSmooth));
    RlStSetReal(data, kRlStUniform, kLightValue, RlStReal(data, kLightIntensity));
    RlStSetReal(data, kRlStUniform, kShadeValue, RlStReal(data, kLightShadeFactor));
    RlStSetReal(data, kRlStUniform, kDarkValue, RlStReal(data, kDarkShadeFactor));
    double c[3];
    RlStColour(data, kDarkShadeFilter, c);
    RlStSetTriple(data, kDarkFilter, LtTypeColour, c);
    RlStColour(data, kLightShadeFilter, c);
    RlStSetTriple(data, kShadeFilter, LtTypeColour, c);
    RlStColour(data, kLightFilter, c);
    RlStSetTriple(data, kLightFilterColour, LtTypeColour, c);
    RlStSetInt(data, kLightOff, !On(data, kLightFilterOn));
    RlStSetInt(data, kShadeOff, !On(data, kLightShadeFilterOn));
    RlStSetInt(data, kDarkOff, !On(data, kDarkShadeFilterOn));
    RlNPRPrepareHighlight(data, kExponent, kHighlightIntensity, kHighlightColour, kExponentUsed,
                          kIntegerExponent, kHighlight);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double d[3] = {0, 0, 0};
    LiDiffuseTerm(d);
    double darkFilter[3], shadeFilter[3], lightFilter[3];
    RlStUniformTriple(data, kDarkFilter, darkFilter);
    RlStUniformTriple(data, kShadeFilter, shadeFilter);
    RlStUniformTriple(data, kLightFilterColour, lightFilter);
    const double t1 = RlStUniformReal(data, kT1), t2 = RlStUniformReal(data, kT2),
                 t3 = RlStUniformReal(data, kT3), t4 = RlStUniformReal(data, kT4);
    const bool lightOff = RlStUniformValue(data, kLightOff).value.i32 != 0,
               shadeOff = RlStUniformValue(data, kShadeOff).value.i32 != 0,
               darkOff = RlStUniformValue(data, kDarkOff).value.i32 != 0;
    for (int c = 0; c < 3; ++c) {
        const double co = g->Co[c];
        const double dark = darkFilter[c] * RlStUniformReal(data, kDarkValue) * (darkOff ? 1 : co);
        const double shade = shadeFilter[c] * RlStUniformReal(data, kShadeValue) * (shadeOff ? 1 : co);
        const double light = lightFilter[c] * RlStUniformReal(data, kLightValue) * (lightOff ? 1 : co);
        if (d[c] <= t1) {
            g->Co[c] = dark;
        } else if (d[c] < t2) {
            const double h = LiSmoothStep(t1, t2, d[c]);
            g->Co[c] = h * shade + (1 - h) * dark;
        } else if (d[c] <= t3) {
            g->Co[c] = shade;
        } else if (d[c] < t4) {
            const double w = LiSmoothStep(t3, t4, d[c]);
            g->Co[c] = w * light + (1 - w) * shade;
        } else {
            g->Co[c] = light;
        }
    }
    RlNPRAddHighlight(g, data, kHighlightIntensity, kExponentUsed, kIntegerExponent, kHighlight);
    return 0;
}

RlStArgument Switch(LtNat32 id, const char *name, LtNat32 auxiliary)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(1, LtTypeBoolean),
            .version = kRlVersion56,
            .auxiliary = auxiliary};
}

} // namespace

LtStatus RlNPRPhongCartoon3Construct()
{
    const RlStArgument arguments[] = {
        RlNPRRealArgument(23, "ambient factor", 1.0),
        RlNPRRealArgument(24, "light intensity", 0.75),
        RlNPRWhiteArgument(25, "light filter"),
        Switch(26, "light filter on", 0),
        RlNPRRealArgument(27, "light shade factor", 0.5),
        RlNPRRealArgument(28, "light shade area", 0.15),
        RlNPRRealArgument(29, "light shade smooth", 0.05),
        RlNPRWhiteArgument(30, "light shade filter"),
        Switch(31, "light shade filter on", 0x30),
        RlNPRRealArgument(32, "dark shade factor", 0.25),
        RlNPRRealArgument(33, "dark shade area", 0.15),
        RlNPRRealArgument(34, "dark shade smooth", 0.05),
        RlNPRWhiteArgument(35, "dark shade filter"),
        Switch(36, "dark shade filter on", 0x30),
        RlNPRRealArgument(37, "highlight intensity", 0.5),
        RlNPRWhiteArgument(38, "highlight colour"),
        RlNPRRealArgument(39, "exponent", 10.0),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
    };
    static const RlStUniform kUniforms[] = {
        {"exponent used", LtTypeFloat, 0},
        {"integer exponent", LtTypeInt32, 0},
        {"highlight colour", LtTypeColour, 0},
        {"T1", LtTypeFloat, 0},
        {"T2", LtTypeFloat, 0},
        {"T3", LtTypeFloat, 0},
        {"T4", LtTypeFloat, 0},
        {"light value", LtTypeFloat, 0},
        {"dark shade value", LtTypeFloat, 0},
        {"light shade value", LtTypeFloat, 0},
        {"dark shade filter", LtTypeColour, 0},
        {"light shade filter", LtTypeColour, 0},
        {"light filter", LtTypeColour, 0},
        {"light filter off", LtTypeBoolean, 0},
        {"light shade filter off", LtTypeBoolean, 0},
        {"dark shade filter off", LtTypeBoolean, 0},
    };
    static const char *const kGlobals[] = {"Co", "phong_power"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "phong cartoon 3",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
