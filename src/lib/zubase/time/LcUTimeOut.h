#pragma once

#include <cstdint>

// A cheap deadline that its owner polls. A new time-out has already expired.
// SetTimeOut picks the clock from the accuracy asked for: the cycle counter
// when LcUTime uses it, else the performance counter or the millisecond tick
// count. Requires LcUTime to be initialised.
class LcUTimeOut
{
public:
    enum Mode
    {
        eCYCLES = 0,
        ePERFORMANCE_COUNTER = 1,
        eTICK_COUNT = 2,
        eEXPIRED = 3
    };

    LcUTimeOut() = default;

    void SetTimeOut(unsigned microseconds, unsigned accuracyMicroseconds);
    // 1 once the duration has passed; stays 1 until SetTimeOut is called again.
    int HasExpired();

    int GetMode() const { return m_mode; }

private:
    uint64_t m_start = 0;
    uint64_t m_duration = 0;
    int m_mode = eEXPIRED;
};
