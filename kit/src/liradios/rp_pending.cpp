// The module's calls whose passes are not in this library yet: the
// solution's save and restore. Each answers 0x40000022 (not ready) and
// changes nothing, so that a caller learns the pass did not run.
#include "liradios.h"

namespace
{

constexpr LtStatus kNotReady = 0x40000022;

} // namespace

LtStatus LiRadiositySave(void)
{
    return kNotReady;
}

LtStatus LiRadiosityRestore(void)
{
    return kNotReady;
}
