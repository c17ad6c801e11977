// Which kind of thread a session call runs on: the application thread (the
// one that initialised the session manager), the render-queue thread, or
// another.
#include "sn_vars.h"

#include <atomic>
#include <thread>

namespace
{

std::atomic<bool> g_known{false};
std::thread::id g_application;
thread_local bool t_renderQueue = false;

} // namespace

LtStatus RlSessionThreadInitialise()
{
    g_application = std::this_thread::get_id();
    g_known.store(true, std::memory_order_release);
    return 0;
}

// The render queue, when it is linked in: shut down with the session
// manager, while this thread is still known as the application thread.
LI_EXPORT LtStatus RlRenderQueueTerminate(void) __attribute__((weak));

LtStatus RlSessionThreadTerminate()
{
    if (RlRenderQueueTerminate)
        RlRenderQueueTerminate();
    g_known.store(false, std::memory_order_release);
    return 0;
}

// The render queue renders on the application thread's contexts, so the
// kit treats it as a thread it knows.
void RlThreadMarkRenderQueue()
{
    t_renderQueue = true;
    RlThreadActForApplication();
}

int RlThreadGetKind()
{
    if (t_renderQueue)
        return 1;
    if (g_known.load(std::memory_order_acquire) && std::this_thread::get_id() == g_application)
        return 0;
    return 2;
}
