// "phong cartoon": a reflectance that shades in two flat bands, shade and
// light, with a smooth step between them where the diffuse light passes
// "shade area", and a Phong highlight on top.
#include "np_state.h"

#include "np_cartoon.h"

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
    RlNPRPrepareHighlight(data, kExponent, kHighlightIntensity, kHighlightColour, kExponentUsed,
                          kIntegerExponent, kHighlight);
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
    RlNPRAddHighlight(g, data, kHighlightIntensity, kExponentUsed, kIntegerExponent, kHighlight);
    return 0;
}

} // namespace

LtStatus RlNPRPhongCartoonConstruct()
{
    const RlStArgument arguments[] = {
        RlNPRRealArgument(23, "ambient factor", 1.0),
        RlNPRRealArgument(24, "light intensity", 0.75),
        RlNPRWhiteArgument(25, "light filter"),
        RlNPRRealArgument(26, "shade factor", 0.5),
        RlNPRRealArgument(27, "shade area", 0.15),
        RlNPRRealArgument(28, "shade smooth", 0.05),
        RlNPRWhiteArgument(29, "shade filter"),
        RlNPRRealArgument(30, "highlight intensity", 0.5),
        RlNPRWhiteArgument(31, "highlight colour"),
        RlNPRRealArgument(32, "exponent", 10.0),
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
