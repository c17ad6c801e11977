// "none" (foreground): no foreground; it leaves every global as it is.
#include "st_cnstr.h"

namespace
{

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    return 0;
}

} // namespace

LtStatus rls_none_foreground(void)
{
    return RlStConstruct({
        .shaderClass = 0x50006,
        .name = "none",
        .version = kRlVersion56,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = RlStEvaluateNothing,
        .prepare = Prepare,
    });
}
