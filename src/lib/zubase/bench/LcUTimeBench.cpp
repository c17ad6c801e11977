// Cost of reading the clocks: LcUTime on each source, and polling a
// time-out in each of its modes.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/LcUSysTime.h"
#include "time/LcUTime.h"
#include "time/LcUTimeOut.h"

namespace
{

// The component writes its default settings back; keep them out of the
// user's own settings folder.
struct ScratchSettings
{
    ScratchSettings()
    {
        char pattern[] = "/tmp/lcutime_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_root = pattern;
        setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
        setenv("TK_MACHINE_CONFIG", (m_root + "/machine").c_str(), 1);
    }
    ~ScratchSettings()
    {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }
    std::string m_root;
};
ScratchSettings g_scratch;

void BM_CycleCounter(benchmark::State &state)
{
    if (!LcUSysTime::HasCycleCounter())
        state.SkipWithError("no usable cycle counter");
    for (auto _ : state)
        benchmark::DoNotOptimize(LcUSysTime::Cycles());
}
BENCHMARK(BM_CycleCounter);

void BM_SerialisedCycleCounter(benchmark::State &state)
{
    if (!LcUSysTime::HasCycleCounter())
        state.SkipWithError("no usable cycle counter");
    for (auto _ : state)
        benchmark::DoNotOptimize(LcUSysTime::SerialisedCycles());
}
BENCHMARK(BM_SerialisedCycleCounter);

void BM_MonotonicClock(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LcUSysTime::PerformanceCounter());
}
BENCHMARK(BM_MonotonicClock);

// The component stays initialised for the whole program, so that the clock
// is calibrated once.
void BM_TimeOfDay(benchmark::State &state)
{
    LcUTime::Initialise();
    state.SetLabel(LcUTime::IsCycleTimingOn() ? "cycle counter" : "monotonic clock");
    LcUTime now;
    for (auto _ : state) {
        now.MakeTimeOfDay();
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_TimeOfDay);

// Polling a time-out that does not expire; the argument is the accuracy
// asked for, which picks the clock when the cycle counter is off.
void BM_TimeOutHasExpired(benchmark::State &state)
{
    LcUTime::Initialise();
    LcUTimeOut timeout;
    timeout.SetTimeOut(4000000000u, static_cast<unsigned>(state.range(0)));
    static const char *const names[] = {"cycle counter", "performance counter", "tick count", "expired"};
    state.SetLabel(names[timeout.GetMode()]);
    for (auto _ : state)
        benchmark::DoNotOptimize(timeout.HasExpired());
}
BENCHMARK(BM_TimeOutHasExpired)->Arg(1000)->Arg(50000);

} // namespace
