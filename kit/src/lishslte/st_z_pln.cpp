// "z plane": texture coordinates from the point's x and y, the shading
// state's fallback texture space and the OpenGL renderer's default one.
#include "st_axis.h"

namespace
{

constexpr LtNat32 kScale = 0;

LtStatus Prepare(void *data)
{
    return RlStAxisPrepare(data, kScale);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStAxisProject(g, data, g->P, RlStAxis::Z, false);
    return 0;
}

} // namespace

LtStatus rls_z_plane_texture_space(void)
{
    static constexpr RlStRange kLimits = RlStAtLeast(0);
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "scale",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kLimits},
    };
    static const char *const kGlobals[] = {"P", "s", "t", "dPds", "dPdt", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = 0x50005,
        .name = "z plane",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kRlStAxisUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
