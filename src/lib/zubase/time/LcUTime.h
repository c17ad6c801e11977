#pragma once

#include <cstdint>
#include <ctime>

class LcUComponent;

// A point in time with the finest resolution the machine offers, used to
// measure elapsed seconds. The time source is chosen once, at the first
// Initialise: the processor's cycle counter when it is a sound clock and the
// settings allow it ("Performance" / "Allow RDTSC Timing"), calibrated
// against the monotonic clock when a difference or a move first needs its
// rate (so that Initialise never sleeps); otherwise the monotonic clock in
// 100 ns units.
class LcUTime
{
public:
    LcUTime() = default;

    // Component "LcUTime" (depends on LcUError and LcUSysRegistry).
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Sets this time to now.
    void MakeTimeOfDay();
    static LcUTime GetTimeOfDay();

    // Elapsed seconds from other to this time; negative when this is earlier.
    double operator-(const LcUTime &other) const;
    LcUTime operator+(double seconds) const;
    LcUTime operator-(double seconds) const;
    LcUTime &operator+=(double seconds);
    LcUTime &operator-=(double seconds);

    uint64_t GetInternalCycles() const { return m_cycles; }
    // Seconds per unit of GetInternalCycles.
    static double GetCycleTime();

    // Time or date text of the C run-time time value when (seconds since
    // 1970-01-01 UTC) in the user's locale; local non-zero converts to local
    // time, zero keeps UTC. At most size bytes are written, terminator
    // included. 1 on success; 0 when the time cannot be converted or the
    // text does not fit (text is then empty when size > 0).
    static int GetTimeFormatA(time_t when, char *text, int size, int local);
    static int GetDateFormatA(time_t when, char *text, int size, int local);
    // The time text, one space and the date text, bounded by size.
    static int GetDateTimeFormat(time_t when, char *text, int size, int local);

    // What the component chose at initialisation.
    static int IsCycleTimingOn();
    static int IsPerformanceCounterAllowed();
    static int IsPerformanceCounterPreferred();
    static int64_t GetPerformanceFrequency();

private:
    void Inc(double seconds);

    uint64_t m_cycles = 0;
};
