#pragma once
// LcOcTimeOut: a frame deadline polled by the traversals.
//
// With the real clock it is the base services' LcUTimeOut (which picks the
// cheapest clock good enough for the requested resolution); with a clock
// source installed in LcOcClock it compares the source's time with the
// deadline. A new time-out counts as expired.
#include "time/LcUTime.h"
#include "time/LcUTimeOut.h"

class LcOcTimeOut
{
public:
    LcOcTimeOut() = default;

    // Starts the countdown; both values in microseconds.
    void SetTimeOut(unsigned duration, unsigned resolution);
    // Non-zero once the duration has passed since SetTimeOut.
    int HasExpired();

private:
    LcUTimeOut m_real;
    LcUTime m_deadline;
    int m_simulated = 0;
    int m_expired = 1;
};
