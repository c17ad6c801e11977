// "none" (displacement): a surface left where it is, the displacement of
// the kit's default material; it leaves every global as it is.
#include "st_cnstr.h"

LtStatus rls_none_displacement(void)
{
    return RlStConstruct({
        .shaderClass = 0x50004,
        .name = "none",
        .version = kRlVersion56,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = RlStEvaluateNothing,
        .prepare = RlStNothing,
    });
}
