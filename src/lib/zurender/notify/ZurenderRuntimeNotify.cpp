#include "notify/ZurenderRuntimeNotify.h"

int ZurenderRuntimeNotify::SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned code, void *, LtData *,
                                                char *)
{
    if (kind == 6)
        return 7;
    return code == 107 ? 0 : 7;
}
