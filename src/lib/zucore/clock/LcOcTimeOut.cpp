/*
 * Picks simulated or real time when a countdown starts, and later polls keep to that choice until
 * the next SetTimeOut.
 */
#include "clock/LcOcTimeOut.h"

#include "clock/LcOcClock.h"

void LcOcTimeOut::SetTimeOut(unsigned duration, unsigned resolution)
{
    m_simulated = LcOcClock::HasSource();
    if (m_simulated) {
        m_deadline = LcOcClock::GetTimeOfDay() + duration * 1e-6;
        m_expired = 0;
        return;
    }
    m_real.SetTimeOut(duration, resolution);
}

int LcOcTimeOut::HasExpired()
{
    if (!m_simulated)
        return m_real.HasExpired();
    // Expiry latches, so later polls no longer read the source.
    if (!m_expired && LcOcClock::GetTimeOfDay() - m_deadline >= 0.0)
        m_expired = 1;
    return m_expired;
}
