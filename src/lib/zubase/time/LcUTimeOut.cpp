#include "time/LcUTimeOut.h"

#include "platform/LcUSysTime.h"
#include "time/LcUTime.h"

// Chooses the clock: the cycle counter when LcUTime uses it; otherwise the
// millisecond tick count when the caller needs no better than 10 ms (or the
// performance counter is not allowed, or too coarse), unless the settings
// prefer the performance counter.
void LcUTimeOut::SetTimeOut(unsigned microseconds, unsigned accuracyMicroseconds)
{
    if (LcUTime::IsCycleTimingOn()) {
        m_mode = eCYCLES;
        m_start = LcUSysTime::Cycles();
        uint64_t cycles_per_second = static_cast<uint64_t>(1.0 / LcUTime::GetCycleTime());
        m_duration = cycles_per_second * microseconds / 1000000u;
        return;
    }
    int64_t frequency = LcUTime::GetPerformanceFrequency();
    if (!LcUTime::IsPerformanceCounterAllowed() ||
        (!LcUTime::IsPerformanceCounterPreferred() && (accuracyMicroseconds > 9999 || frequency <= 100))) {
        m_mode = eTICK_COUNT;
        m_start = LcUSysTime::TickCount();
        m_duration = microseconds / 1000u;
        return;
    }
    m_mode = ePERFORMANCE_COUNTER;
    m_start = static_cast<uint64_t>(LcUSysTime::PerformanceCounter());
    m_duration = static_cast<uint64_t>(microseconds) * static_cast<uint64_t>(frequency) / 1000000u;
}

int LcUTimeOut::HasExpired()
{
    uint64_t elapsed = 0;
    switch (m_mode) {
    case eCYCLES:
        elapsed = LcUSysTime::Cycles() - m_start;
        break;
    case ePERFORMANCE_COUNTER:
        elapsed = static_cast<uint64_t>(LcUSysTime::PerformanceCounter()) - m_start;
        break;
    case eTICK_COUNT:
        // 32-bit ticks wrap after 49 days; the difference stays right.
        elapsed = static_cast<uint32_t>(LcUSysTime::TickCount() - static_cast<uint32_t>(m_start));
        if (elapsed >= static_cast<uint32_t>(m_duration))
            m_mode = eEXPIRED;
        return m_mode == eEXPIRED;
    default:
        return 1;
    }
    if (elapsed >= m_duration)
        m_mode = eEXPIRED;
    return m_mode == eEXPIRED;
}
