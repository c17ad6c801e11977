// "constant": no lighting; the surface colour stays as the colour shader
// left it.
#include "st_refl.h"

namespace
{

LtStatus SetFlags(void *data)
{
    // The only reflectance that adds its bit to what flag set 7 holds.
    RlStSetFlagSet(data, 7, RlStFlagSet(data, 7) | kRlStGpuCo);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

} // namespace

LtStatus rls_constant_reflectance(void)
{
    static const RlStArgument kArguments[] = {RlStReflectanceKd(), RlStReflectanceKt()};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "constant",
        .version = kRlVersion56,
        .arguments = kArguments,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = RlStNothing,
        .setFlags = SetFlags,
        .release = RlStNothing,
        .gpuText = "   Co = Co;",
    });
}
