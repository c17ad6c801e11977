/*
 * Keeps one process-wide source function with its argument and reads the time through it, or from
 * LcUTime while none is installed.
 */
#include "clock/LcOcClock.h"

LcOcClock::Source LcOcClock::m_source = nullptr;
void *LcOcClock::m_data = nullptr;

void LcOcClock::SetSource(Source source, void *data)
{
    m_source = source;
    m_data = source ? data : nullptr;
}

LcUTime LcOcClock::GetTimeOfDay()
{
    if (m_source)
        return LcUTime() + m_source(m_data);
    return LcUTime::GetTimeOfDay();
}
