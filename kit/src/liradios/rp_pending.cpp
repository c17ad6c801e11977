// The module's call whose pass is not in this library yet: the
// solution's restore. It answers 0x40000022 (not ready) and
// changes nothing, so that a caller learns the pass did not run.
#include "liradios.h"

namespace
{

constexpr LtStatus kNotReady = 0x40000022;

} // namespace

LtStatus LiRadiosityRestore(void)
{
    return kNotReady;
}
