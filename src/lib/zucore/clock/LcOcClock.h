#pragma once
// LcOcClock: the time source of the traversal core's frame-time control.
//
// Every render traversal measures its frame against this clock and every
// frame deadline (LcOcTimeOut) polls it. By default it is the base services'
// high-resolution time of day. A test or a replay tool may install its own
// source, a function returning seconds on a monotonic scale, so that frame
// budgets can be exercised against simulated time; the source is process-wide
// and must be installed while no traversal runs.
#include "time/LcUTime.h"

class LcOcClock
{
public:
    // Seconds on a monotonic scale; data is the pointer given with the source.
    typedef double (*Source)(void *data);

    // Installs a source (null restores the real clock).
    static void SetSource(Source source, void *data);
    static int HasSource() { return m_source != nullptr; }

    // The current time: the real time of day, or the installed source's
    // seconds added to the zero time stamp.
    static LcUTime GetTimeOfDay();

private:
    static Source m_source;
    static void *m_data;
};
