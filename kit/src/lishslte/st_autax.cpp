// "auto axis": per shading point, the world axis plane that faces the
// normal best; the OpenGL renderer's texture space for automatic texture
// coordinates.
#include "st_axis.h"

#include <cmath>

namespace
{

constexpr LtNat32 kScale = 0; // the 7.1 scale; the older two share its value
constexpr LtNat32 kVersion71 = 0x07010300;

LtStatus Prepare(void *data)
{
    return RlStAxisPrepare(data, kScale);
}

// X only when strictly largest, Y over X in a tie, Z in every other case;
// a zero component counts as the positive side.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double *n = g->N;
    const double x = std::fabs(n[0]), y = std::fabs(n[1]), z = std::fabs(n[2]);
    if (x > y && x > z)
        RlStAxisProject(g, data, g->Pw, RlStAxis::X, n[0] < 0);
    else if (x <= y && y > z)
        RlStAxisProject(g, data, g->Pw, RlStAxis::Y, n[1] < 0);
    else
        RlStAxisProject(g, data, g->Pw, RlStAxis::Z, n[2] < 0);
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
