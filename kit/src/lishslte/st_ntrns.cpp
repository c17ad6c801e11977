// "none" (transparency): an opaque surface, the transparency of the kit's
// default material; it leaves every global as it is.
#include "st_cnstr.h"

LtStatus rls_none_transparency(void)
{
    return RlStConstruct({
        .shaderClass = 0x50003,
        .name = "none",
        .version = kRlVersion56,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = RlStEvaluateNothing,
        .prepare = RlStNothing,
    });
}
