/*
 * Counts live maps by wrapping the real calls: an allocation that yields a map adds one, a
 * successful destroy takes one off. The fail switch makes allocation return null uncounted; both
 * are atomics, so threads may share them.
 */
#include "EnvironmentCount.h"

#include "lisystem.h"

#include <atomic>

struct _LtEnvironment;

extern "C" {
_LtEnvironment *__real_RlEnvironmentRecordAllocate();
LtStatus __real_LiEnvironmentDestroy(_LtEnvironment *map);
_LtEnvironment *__wrap_RlEnvironmentRecordAllocate();
LtStatus __wrap_LiEnvironmentDestroy(_LtEnvironment *map);
}

namespace
{

std::atomic<int> g_live{0};
std::atomic<bool> g_fail{false};

} // namespace

_LtEnvironment *__wrap_RlEnvironmentRecordAllocate()
{
    if (g_fail.load())
        return nullptr;
    _LtEnvironment *map = __real_RlEnvironmentRecordAllocate();
    if (map)
        ++g_live;
    return map;
}

// A null map is ignored, as the real call ignores it.
LtStatus __wrap_LiEnvironmentDestroy(_LtEnvironment *map)
{
    const LtStatus status = __real_LiEnvironmentDestroy(map);
    // A destroy that answers non-zero leaves the map counted as live.
    if (map && status == 0)
        --g_live;
    return status;
}

int KitEnvironmentsLive()
{
    return g_live.load();
}

void KitEnvironmentsFailAllocation(bool fail)
{
    g_fail.store(fail);
}
