// "uv": texture coordinates from the surface parameters, t running
// against v. The derivative directions are the surface's own dPdu and
// dPdv, already in world space (flag set 5 is 1).
#include "st_space.h"
#include "sh_pipe.h"

namespace
{

enum : LtNat32
{
    kUScale, // arguments
    kVScale,
};
enum : LtNat32
{
    kUReciprocal, // uniforms: 1 / scale and the scale, 1 for a scale of 0
    kVReciprocal,
    kUValue,
    kVValue,
};

void PrepareScale(void *data, LtNat32 argument, LtNat32 reciprocal, LtNat32 value)
{
    const double scale = RlStReal(data, argument);
    RlStSetReal(data, kRlStUniform, reciprocal, scale == 0 ? 1.0 : 1 / scale);
    RlStSetReal(data, kRlStUniform, value, scale == 0 ? 1.0 : scale);
}

LtStatus Prepare(void *data)
{
    PrepareScale(data, kUScale, kUReciprocal, kUValue);
    PrepareScale(data, kVScale, kVReciprocal, kVValue);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    g->s = g->u * RlStUniformReal(data, kUReciprocal);
    g->t = (1 - g->v) * RlStUniformReal(data, kVReciprocal);
    // A fresh globals record points dPdu and dPdv at nothing until a
    // surface sets them; the directions are then left as they were.
    for (int i = 0; g->dPdu && i < 3; ++i)
        g->dPds[i] = g->dPdu[i];
    for (int i = 0; g->dPdv && i < 3; ++i)
        g->dPdt[i] = -g->dPdv[i];
    g->ds = RlStUniformReal(data, kUValue) * g->du;
    g->dt = RlStUniformReal(data, kVValue) * g->dv;
    return 0;
}

} // namespace

LtStatus rls_uv_texture_space(void)
{
    static constexpr RlStRange kLimits = RlStAtLeast(0);
    const RlStArgument arguments[] = {RlStSpaceReal(23, "u scale", 1, kRlVersion56, &kLimits),
                                      RlStSpaceReal(24, "v scale", 1, kRlVersion56, &kLimits)};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, 0x100},
                                            {"Unnamed", LtTypeFloat, 0x100},
                                            {"Unnamed", LtTypeFloat, 0x100},
                                            {"Unnamed", LtTypeFloat, 0x100}};
    static const char *const kGlobals[] = {"s",    "t",    "dPds", "dPdt", "u",  "v",
                                           "dPdu", "dPdv", "du",   "dv",   "ds", "dt"};
    // Flag set 5 is 1: dPdu and dPdv are world directions already.
    RlStDeclaration d = RlStSpaceDeclaration("uv", Evaluate, Prepare, 1);
    d.arguments = arguments;
    d.uniforms = kUniforms;
    d.globals = kGlobals;
    return RlStConstruct(d);
}
