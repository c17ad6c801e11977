// The stop tests of the rendering context's page-outs.
#include "memory/LcUMemory.h"
#include "paging/LcUPage.h"
#include "platform/LcUSysTime.h"
#include "viewer/LcOaTimedPageOutProgress.h"
#include "viewer/LcOaUserPageOutProgress.h"
#include "viewer/LcOaViewer.h"

namespace
{

int BelowTarget()
{
    return LcUMemory::GetMemoryAllocated64() < LcUPage::GetAllocMemoryTarget64();
}

} // namespace

int LcOaTimedPageOutProgress::IShouldStop(int)
{
    return BelowTarget() || m_time_out.HasExpired();
}

int LcOaUserPageOutProgress::IShouldStop(int)
{
    if (BelowTarget())
        return 1;
    // The tick count in units of 64 ms.
    const uint32_t tick = LcUSysTime::TickCount() >> 6;
    if (tick == m_last_tick)
        return 0;
    m_last_tick = tick;
    return m_viewer && m_viewer->IsUserEventPending();
}
