#include "platform/LcUSysTime.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/LcUSysThread.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace
{

int64_t MonotonicNanoseconds()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

#if defined(__x86_64__)
// Whether the kernel itself keeps time with the time-stamp counter. It does
// so only after checking that the counters of all processors are in step and
// stable, so a "tsc" clock source tells us that the counter is safe to
// compare across threads and processors.
int KernelTrustsTsc()
{
    FILE *file = std::fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
    if (file == nullptr)
        return 0;
    char name[32] = {0};
    int ok = std::fgets(name, sizeof(name), file) != nullptr;
    std::fclose(file);
    return ok && std::strncmp(name, "tsc", 3) == 0 && (name[3] == '\n' || name[3] == 0);
}

// The wait between the two samples of the calibration. The error of a sample
// is at most half its bracket (a few hundred nanoseconds with a bracket
// accepted), so 10 ms measures the rate to a few parts in 100,000.
constexpr unsigned kCalibrationMilliseconds = 10;
// A bracket wider than this means the thread was preempted or the clock read
// trapped; the sample is taken again, the narrowest of kSampleTries kept.
constexpr int64_t kWideBracketNanoseconds = 2000;
constexpr int kSampleTries = 16;

struct CycleSample
{
    double nanoseconds; // the middle of the clock reads around the counter read
    uint64_t cycles;
};

CycleSample SampleCycles()
{
    CycleSample best{0.0, 0};
    int64_t best_width = -1;
    for (int i = 0; i < kSampleTries; ++i) {
        int64_t before = MonotonicNanoseconds();
        uint64_t cycles = LcUSysTime::SerialisedCycles();
        int64_t after = MonotonicNanoseconds();
        int64_t width = after - before;
        if (best_width < 0 || width < best_width) {
            best_width = width;
            best.nanoseconds = 0.5 * (static_cast<double>(before) + static_cast<double>(after));
            best.cycles = cycles;
        }
        if (width <= kWideBracketNanoseconds)
            break;
    }
    return best;
}

// The first sample of the calibration, taken once: when the program's
// static objects are built, or at the first call if that comes earlier.
const CycleSample &FirstSample()
{
    static const CycleSample first = SampleCycles();
    return first;
}

int HasTimeStampCounter()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & (1u << 4));
}

// Taking the first sample while the program loads lets the calibration's
// interval pass during start-up, so the measurement rarely has to wait.
const bool s_first_sample_taken = HasTimeStampCounter() && FirstSample().cycles != 0;

std::atomic<unsigned> s_calibration_waits{0};

double MeasureCycleFrequency()
{
    if (!HasTimeStampCounter())
        return 0.0;
    const CycleSample &first = FirstSample();
    int64_t waited = MonotonicNanoseconds() - static_cast<int64_t>(first.nanoseconds);
    int64_t left = static_cast<int64_t>(kCalibrationMilliseconds) * 1000000 - waited;
    if (left > 0) {
        s_calibration_waits.fetch_add(1, std::memory_order_relaxed);
        LcUSysThread::Sleep(static_cast<unsigned>((left + 999999) / 1000000));
    }
    CycleSample last = SampleCycles();
    double seconds = (last.nanoseconds - first.nanoseconds) * 1e-9;
    if (!(seconds > 0.0) || last.cycles <= first.cycles)
        return 0.0;
    return static_cast<double>(last.cycles - first.cycles) / seconds;
}
#endif

} // namespace

double LcUSysTime::CycleFrequency()
{
#if defined(__x86_64__)
    static const double frequency = MeasureCycleFrequency();
    return frequency;
#else
    return 0.0;
#endif
}

unsigned LcUSysTime::CalibrationWaits()
{
#if defined(__x86_64__)
    (void)s_first_sample_taken;
    return s_calibration_waits.load(std::memory_order_relaxed);
#else
    return 0;
#endif
}

int64_t LcUSysTime::PerformanceFrequency()
{
    timespec resolution;
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
        return 0;
    return 1000000000;
}

int64_t LcUSysTime::PerformanceCounter()
{
    return MonotonicNanoseconds();
}

uint32_t LcUSysTime::TickCount()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(MonotonicNanoseconds()) / 1000000u);
}

uint64_t LcUSysTime::Monotonic100ns()
{
    return static_cast<uint64_t>(MonotonicNanoseconds()) / 100u;
}

int LcUSysTime::HasCycleCounter()
{
#if defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(edx & (1u << 4)))
        return 0; // no time-stamp counter
    // Invariant counter: constant rate in every power and frequency state.
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000007u)
        return 0;
    __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx);
    if (!(edx & (1u << 8)))
        return 0;
    return KernelTrustsTsc();
#else
    return 0;
#endif
}

uint64_t LcUSysTime::SerialisedCycles()
{
#if defined(__x86_64__)
    // lfence keeps the read from moving ahead of earlier instructions; it
    // serves here where an identification instruction would trap to the
    // hypervisor on virtual machines and cost a microsecond or more.
    _mm_lfence();
    uint64_t cycles = __rdtsc();
    _mm_lfence();
    return cycles;
#else
    return 0;
#endif
}

uint64_t LcUSysTime::Cycles()
{
#if defined(__x86_64__)
    return __rdtsc();
#else
    return 0;
#endif
}
