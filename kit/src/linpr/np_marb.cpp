// "npr blue marble": a procedural colour of blue-grey veins, from the
// kit's turbulence run through a colour spline.
#include "np_proto.h"

#include "sh_pipe.h"
#include "si_noise.h"
#include "si_splin.h"
#include "st_cnstr.h"

#include <cmath>

namespace
{

// Maps a point to a colour in two steps. Prepare turns the scale into a factor held in a uniform,
// and Evaluate multiplies the point by it, takes the turbulence there and uses the result as a
// position along the colour curve.
enum : LtNat32
{
    kScale,
    kDetail,
};
enum : LtNat32
{
    kInverseScale,
};

// The veins: the first and the last two knots only shape the curve's ends.
constexpr double kKnots[13][3] = {
    {0.5, 0.5, 0.7}, {0.5, 0.5, 0.7}, {0.4, 0.4, 0.6},  {0.4, 0.4, 0.6},  {0.4, 0.4, 0.6},
    {0.5, 0.5, 0.7}, {0.5, 0.5, 0.7}, {0.3, 0.3, 0.52}, {0.3, 0.3, 0.52}, {0.2, 0.2, 0.4},
    {0.2, 0.2, 0.4}, {0.5, 0.5, 0.7}, {0.2, 0.2, 0.4},
};

// Scales nearer to 0 than 0.0001, and NaN, use 10000, the reciprocal of that threshold, which
// avoids dividing by 0.
LtStatus Prepare(void *data)
{
    const double scale = RlStReal(data, kScale);
    RlStSetReal(data, kRlStUniform, kInverseScale, std::fabs(scale) >= 0.0001 ? 1 / scale : 10000.0);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // With no point to evaluate, Co is left alone.
    if (!g->Pw)
        return 0;
    // A larger scale gives broader veins: scale 2 halves the coordinates.
    const double k = RlStUniformReal(data, kInverseScale);
    const double P[3] = {k * g->Pw[0], k * g->Pw[1], k * g->Pw[2]};
    LtData detail{};
    RlShaderDataGetItem(data, kRlStArgument, kDetail, &detail);
    // Turbulence from 0.375 to 0.625 is stretched over the whole curve: 0.5 gives b = 0.125 and t
    // = 0.5. Below that range the first knot's colour is used, above it knot 11.
    const double b = LiTurbulence3(P, detail.value.i32) - 0.375;
    const double *colour = kKnots[0];
    double spline[3];
    // Shown when the spline call reports failure.
    static constexpr double kRed[3] = {1, 0, 0};
    if (b >= 0) {
        const double t = 4 * b;
        if (t > 1)
            colour = kKnots[11];
        else
            colour = LiSplineColour(spline, t, 13, &kKnots[0][0]) ? spline : kRed;
    }
    for (int c = 0; c < 3; ++c)
        g->Co[c] = colour[c];
    return 0;
}

} // namespace

LtStatus RlNPRBlueMarbleConstruct()
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "scale",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "detail",
         .fallback = RlDataNat32(3, LtTypeInt32),
         .version = kRlVersion56},
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, 0x100}};
    static const char *const kGlobals[] = {"Co", "Pw"};
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "npr blue marble",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {2, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
