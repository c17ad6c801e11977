// "npr simple wood": a procedural colour of rings around an axis, light
// wood fading into dark at each ring's edge, the rings bent by the kit's
// noise.
#include "np_proto.h"

#include "sh_pipe.h"
#include "si_noise.h"
#include "si_utils.h"
#include "st_cnstr.h"

#include <cmath>

namespace
{

// These values are positions in the argument array of RlNPRSimpleWoodConstruct, so kScale reads
// its first entry. Reordering one means reordering the other; the ids 23 to 28 are separate
// numbers.
enum : LtNat32
{
    kScale,
    kLight,
    kDark,
    kPointOnAxis,
    kAxisDirection,
    kNoise,
};
// Positions in kUniforms: Prepare fills these slots and Evaluate reads them back.
enum : LtNat32
{
    kInverseScale,
    kUnitAxis,
};

LtStatus Prepare(void *data)
{
    const double scale = RlStReal(data, kScale);
    // The floor keeps a zero or tiny scale from dividing to infinity, and a NaN scale fails the
    // test and also gets 10000. A negative scale keeps its sign, which makes the radius term
    // negative.
    RlStSetReal(data, kRlStUniform, kInverseScale, std::fabs(scale) >= 0.0001 ? 1 / scale : 10000.0);
    double a[3];
    RlStTriple(data, kAxisDirection, a);
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // A vanishing (or unmeasurable) axis is the z axis.
    if (length >= 0.001 && std::isfinite(length)) {
        for (double &v : a)
            v /= length;
    } else {
        a[0] = a[1] = 0;
        a[2] = 1;
    }
    RlStSetTriple(data, kUnitAxis, LtTypeVector, a);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // Without a shading position there are no rings to place, and the incoming colour stays as it
    // is.
    if (!g->Pw)
        return 0;
    double origin[3], axis[3], light[3], dark[3];
    RlStTriple(data, kPointOnAxis, origin);
    RlStUniformTriple(data, kUnitAxis, axis);
    RlStColour(data, kLight, light);
    RlStColour(data, kDark, dark);
    const double d[3] = {g->Pw[0] - origin[0], g->Pw[1] - origin[1], g->Pw[2] - origin[2]};
    const double h = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
    // Pythagoras: the squared distance to the axis is the squared offset less the squared height
    // along it, which holds only for a unit axis. An offset of (3, 4, 0) from the axis (1, 0, 0)
    // gives 25 - 9 = 16, so a distance of 4.
    const double off = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - h * h;
    // Rounding can leave a point on the axis slightly below zero, where the square root would give
    // NaN.
    const double r = off > 0 ? RlStUniformReal(data, kInverseScale) * std::sqrt(off) : 0;
    const double tenD[3] = {10 * d[0], 10 * d[1], 10 * d[2]};
    const double v = LiNoise3(tenD) * RlStReal(data, kNoise) + r;
    // fmod keeps the sign of v, so -0.25 stays -0.25 and the step below lifts it to 0.75.
    double m = std::fmod(v, 1.0);
    if (m < 0)
        m += 1;
    // fmod of a tiny negative value plus 1 rounds to 1: that is the ring's
    // start.
    if (!(m < 1))
        m = 0;
    // Across one ring the weight climbs from dark to light up to 0.8, holds until 0.83, falls back
    // by 0.9 and stays dark to the end.
    const double w = LiSmoothStep(0, 0.8, m) * (1 - LiSmoothStep(0.83, 0.9, m));
    for (int c = 0; c < 3; ++c)
        g->Co[c] = dark[c] + w * (light[c] - dark[c]);
    return 0;
}

RlStArgument Triple(LtNat32 id, const char *name, LtNat32 type, double x, double y, double z)
{
    LtData value{};
    value.type = type;
    value.value.v[0] = x;
    value.value.v[1] = y;
    value.value.v[2] = z;
    return {.kind = RlStKind::Own, .id = id, .name = name, .fallback = value, .version = kRlVersion56};
}

} // namespace

LtStatus RlNPRSimpleWoodConstruct()
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "scale",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56},
        Triple(24, "light wood colour", LtTypeColour, 1.0, 0.965, 0.8),
        Triple(25, "dark wood colour", LtTypeColour, 0.98, 0.85, 0.53),
        Triple(26, "point on axis", LtTypePoint, 0, 0, 0),
        Triple(27, "axis direction", LtTypeVector, 1, 0, 0),
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "noise",
         .fallback = RlDataReal(0.5, LtTypeFloat),
         .version = kRlVersion56},
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, 0x100},
                                            {"Unnamed", LtTypeVector, 0x100}};
    static const char *const kGlobals[] = {"Co", "Pw"};
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "npr simple wood",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {2, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
