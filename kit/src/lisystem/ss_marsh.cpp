// Marshalling: values written by the kit pass through here unchanged.
#include "ss_state.h"

namespace
{
bool g_marshalReady = false;
RlFreeList *g_marshalLists[2] = {};
} // namespace

LtStatus RlMarshalStart()
{
    if (g_marshalReady)
        return 0;
    g_marshalLists[0] = LiFreeListCreate(0x10004, 16);
    g_marshalLists[1] = LiFreeListCreate(0x10005, 16);
    if (!g_marshalLists[0] || !g_marshalLists[1]) {
        LiFreeListDestroy(g_marshalLists[0]);
        LiFreeListDestroy(g_marshalLists[1]);
        g_marshalLists[0] = g_marshalLists[1] = nullptr;
        return 0x40000006;
    }
    g_marshalReady = true;
    return 0;
}

LtStatus RlMarshalTerminate()
{
    if (!g_marshalReady)
        return 0;
    LtStatus status = LiFreeListDestroy(g_marshalLists[0]) | LiFreeListDestroy(g_marshalLists[1]);
    g_marshalLists[0] = g_marshalLists[1] = nullptr;
    g_marshalReady = false;
    return status;
}

LtStatus LiMarshalForwards(void *value, void **number)
{
    if (!g_marshalReady)
        return 0x40000012;
    if (number)
        *number = value;
    return 0;
}

LtStatus LiMarshalReset(void)
{
    return g_marshalReady ? 0 : 0x40000012;
}
