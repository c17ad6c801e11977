#pragma once

#include <cstdint>

// The clocks beneath LcUTime and LcUTimeOut.
// - The performance counter is CLOCK_MONOTONIC in nanoseconds.
// - The tick count is CLOCK_MONOTONIC in milliseconds, cut to 32 bits.
// - The cycle counter is the processor's time-stamp counter; it is offered
//   only where it is a sound clock: an x86-64 processor whose counter runs
//   at a constant rate in every power state (invariant TSC) and which the
//   kernel itself trusts as its clock source.
class LcUSysTime
{
public:
    // Ticks per second of the performance counter; 0 when there is none.
    static int64_t PerformanceFrequency();
    static int64_t PerformanceCounter();

    static uint32_t TickCount();

    // Monotonic time in 100-nanosecond units (the clock of LcUTime when the
    // cycle counter is not used).
    static uint64_t Monotonic100ns();

    // 1 when the cycle counter exists and is trustworthy as a clock.
    static int HasCycleCounter();
    // Cycle counter read after a serialising instruction.
    static uint64_t SerialisedCycles();
    // Cycle counter read as is (cheap; for polling deadlines).
    static uint64_t Cycles();

    // Ticks per second of the time-stamp counter, measured once per process
    // against the monotonic clock and kept; 0 when the processor has no
    // counter. The first sample is taken while the program loads and the
    // second at the first call, at least 10 ms later: a call that comes
    // sooner sleeps for the rest, a later one does not wait at all. Each
    // counter read is bracketed by two clock reads so that a thread
    // preempted between them is noticed and the pair taken again.
    // Thread-safe.
    static double CycleFrequency();
    // How many times the measurement of CycleFrequency had to sleep (0 or 1).
    static unsigned CalibrationWaits();
};
