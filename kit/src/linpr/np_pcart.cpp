// "phong cartoon": a reflectance that shades in two flat bands, shade and
// light, with a smooth step between them where the diffuse light passes
// "shade area", and a Phong highlight on top.
#include "np_state.h"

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
    kShadeFactor,
    kShadeArea,
    kShadeSmooth,
    kShadeFilter,
    kHighlightIntensity,
    kHighlightColour,
    kExponent,
};
enum : LtNat32
{
    kLower,
    kUpper,
    kExponentUsed,
    kIntegerExponent,
    kHighlight,
};

LtStatus Prepare(void *data)
{
    const double area = RlStReal(data, kShadeArea);
    RlStSetReal(data, kRlStUniform, kLower, area);
    RlStSetReal(data, kRlStUniform, kUpper, area + RlStReal(data, kShadeSmooth));
    const double exponent = RlStReal(data, kExponent) > 1 ? RlStReal(data, kExponent) : 1.0;
    RlStSetReal(data, kRlStUniform, kExponentUsed, exponent);
    // The exponent as an integer when it is within 0.01 of one, else 0.
    const double whole = std::trunc(std::min(exponent, 1e9)), f = exponent - whole;
    RlStSetInt(data, kIntegerExponent, f < 0.01 ? LtInt32(whole) : 1 - f < 0.01 ? LtInt32(whole) + 1 : 0);
    double colour[3];
    RlStColour(data, kHighlightColour, colour);
    const double k = RlStReal(data, kHighlightIntensity);
    for (double &c : colour)
        c *= k;
    RlStSetTriple(data, kHighlight, LtTypeColour, colour);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double d[3] = {0, 0, 0};
    LiDiffuseTerm(d);
    double lightFilter[3], shadeFilter[3];
    RlStColour(data, kLightFilter, lightFilter);
    RlStColour(data, kShadeFilter, shadeFilter);
    const double intensity = RlStReal(data, kLightIntensity), shade = RlStReal(data, kShadeFactor);
    if (RlStReal(data, kShadeArea) <= 0) {
        for (int c = 0; c < 3; ++c)
            g->Co[c] = lightFilter[c] * intensity * g->Co[c];
    } else {
        const double lower = RlStUniformReal(data, kLower), upper = RlStUniformReal(data, kUpper);
        for (int c = 0; c < 3; ++c) {
            const double s = LiSmoothStep(lower, upper, d[c]);
            g->Co[c] =
                (1 - s) * shadeFilter[c] * shade * g->Co[c] + s * lightFilter[c] * intensity * g->Co[c];
        }
    }
    if (RlStReal(data, kHighlightIntensity) == 0)
        return 0;
    LtData whole = RlStUniformValue(data, kIntegerExponent);
    g->phong_power = whole.value.i32;
    double p[3] = {0, 0, 0}, highlight[3];
    LiPhongTerm(p, RlStUniformReal(data, kExponentUsed));
    RlStUniformTriple(data, kHighlight, highlight);
    for (int c = 0; c < 3; ++c)
        g->Co[c] += p[c] * highlight[c];
    return 0;
}

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r;
    d.value.v[1] = g;
    d.value.v[2] = b;
    return d;
}

RlStArgument Real(LtNat32 id, const char *name, double value)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(value, LtTypeFloat),
            .version = kRlVersion56};
}

} // namespace

LtStatus RlNPRPhongCartoonConstruct()
{
    const RlStArgument arguments[] = {
        Real(23, "ambient factor", 1.0),
        Real(24, "light intensity", 0.75),
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "light filter",
         .fallback = Colour(1, 1, 1),
         .version = kRlVersion56},
        Real(26, "shade factor", 0.5),
        Real(27, "shade area", 0.15),
        Real(28, "shade smooth", 0.05),
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "shade filter",
         .fallback = Colour(1, 1, 1),
         .version = kRlVersion56},
        Real(30, "highlight intensity", 0.5),
        {.kind = RlStKind::Own,
         .id = 31,
         .name = "highlight colour",
         .fallback = Colour(1, 1, 1),
         .version = kRlVersion56},
        Real(32, "exponent", 10.0),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
    };
    static const RlStUniform kUniforms[] = {{"lower threshold", LtTypeFloat, 0},
                                            {"upper threshold", LtTypeFloat, 0},
                                            {"exponent used", LtTypeFloat, 0},
                                            {"integer exponent", LtTypeInt32, 0},
                                            {"highlight colour", LtTypeColour, 0}};
    static const char *const kGlobals[] = {"Co", "phong_power"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "phong cartoon",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
