// "auto axis": per shading point, the world axis plane that faces the
// normal best; the OpenGL renderer's texture space for automatic texture
// coordinates.
#include "st_axis.h"

namespace
{

constexpr LtNat32 kScale = 0; // the 7.1 scale; the older two share its value
constexpr LtNat32 kVersion71 = 0x07010300;

LtStatus Prepare(void *data)
{
    return RlStAxisPrepare(data, kScale);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    bool negative = false;
    const RlStAxis axis = RlStAxisFacing(g->N, &negative);
    RlStAxisProject(g, data, g->Pw, axis, negative);
    return 0;
}

} // namespace

LtStatus rls_auto_axis_texture_space(void)
{
    static constexpr RlStRange kLimits = RlStAtLeast(0);
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Clone, .id = 10072, .version = kVersion71},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "scale",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kLimits},
        {.kind = RlStKind::Dictionary, .id = 10001},
    };
    static const RlStHistory kHistories[] = {{0, 2, 1}};
    static const char *const kGlobals[] = {"Pw", "N", "s", "t", "dPds", "dPdt", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = 0x50005,
        .name = "auto axis",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kRlStAxisUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
