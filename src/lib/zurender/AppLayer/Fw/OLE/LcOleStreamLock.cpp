// The process-wide lock of the kit's stream callbacks.
#include "OLE/LcOleStreamLock.h"

std::recursive_mutex &LcOleStreamLock()
{
    static std::recursive_mutex lock;
    return lock;
}
