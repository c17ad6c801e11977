// "none" (background): a black background. Its prepare entry makes the
// background colour of the shading globals black; evaluating it leaves
// "Cb" as it is.
#include "st_cnstr.h"
#include "st_kit.h"

namespace
{

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    if (RlShaderGlobals *g = LiShaderGetGlobals())
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 0;
    return 0;
}

} // namespace

LtStatus rls_none_background(void)
{
    static const char *const kGlobals[] = {"Cb"};
    return RlStConstruct({
        .shaderClass = 0x50007,
        .name = "none",
        .version = kRlVersion56,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = RlStEvaluateNothing,
        .prepare = Prepare,
    });
}
