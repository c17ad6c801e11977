#include "time/LcUTime.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "platform/LcUSysTime.h"
#include "registry/LcUSysRegistry.h"

namespace
{

constinit LcUComponent s_time_component;

// The time source, chosen once at the first initialisation.
int s_cycle_timing = 0;
int s_performance_present = 0;
int s_performance_allowed = 0;
int s_performance_preferred = 0;
int64_t s_performance_frequency = 0;

const char kSection[] = "Performance";
// User settings, inherited from older versions, defaults written back.
const LcUSysRegistry::Mode kMode =
    LcUSysRegistry::eUser | LcUSysRegistry::eInherit | LcUSysRegistry::eWriteDefault;

// Seconds per unit; 0 while the cycle counter's rate is still to be
// measured. The rate is measured at the first use of a difference or a move
// rather than at initialisation: the measurement needs 10 ms between its two
// samples, and by the first use that time has normally passed already, so
// starting the component never sleeps.
std::atomic<double> s_cycle_time{1e-07};

// A counter that seems not to advance cannot be measured; its times are
// then read as those of a 1 GHz counter rather than failing.
constexpr double kUnmeasuredCycleTime = 1e-09;

double CycleTime()
{
    double cycle_time = s_cycle_time.load(std::memory_order_acquire);
    if (cycle_time > 0.0)
        return cycle_time;
    double frequency = LcUSysTime::CycleFrequency(); // once per process, thread-safe
    cycle_time = frequency > 0.0 ? 1.0 / frequency : kUnmeasuredCycleTime;
    s_cycle_time.store(cycle_time, std::memory_order_release);
    return cycle_time;
}

// Formats the broken-down time of when with the user's time or date format
// (T_FMT or D_FMT of the user's locale, taken from the environment by
// newlocale; the process's global locale is neither read nor changed).
int FormatTimePart(time_t when, char *text, int size, int local, nl_item item, const char *fallback)
{
    if (text == nullptr || size <= 0)
        return 0;
    text[0] = 0;
    tm broken{};
    if ((local ? localtime_r(&when, &broken) : gmtime_r(&when, &broken)) == nullptr)
        return 0;
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        user = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return 0;
    const char *format = nl_langinfo_l(item, user);
    if (format == nullptr || format[0] == 0)
        format = fallback;
    size_t written = strftime_l(text, static_cast<size_t>(size), format, &broken, user);
    freelocale(user);
    if (written == 0) {
        text[0] = 0; // did not fit: the contents are undefined
        return 0;
    }
    return 1;
}

} // namespace

LcUComponent *LcUTime::GetComponent()
{
    return &s_time_component;
}

int LcUTime::Initialise()
{
    if (!s_time_component.Initialise("LcUTime", nullptr))
        return 1;
    LcUError::Initialise();
    LcUSysRegistry::Initialise();

    s_performance_frequency = LcUSysTime::PerformanceFrequency();
    s_performance_present = s_performance_frequency > 0;

    s_cycle_timing = 0;
    if (LcUSysTime::HasCycleCounter())
        s_cycle_timing = LcUSysRegistry::GetInt32(kSection, "Allow RDTSC Timing", 1, kMode) != 0;
    else
        LcUError::Post(LcUError::eINFO, GetComponent(), "No CPU cycle counter (RDTSC)");
    // The counter is measured against the monotonic clock; without that
    // clock it is not used.
    if (!s_performance_present)
        s_cycle_timing = 0;
    s_cycle_time.store(s_cycle_timing ? 0.0 : 1e-07, std::memory_order_release);

    s_performance_allowed = 0;
    s_performance_preferred = 0;
    if (s_performance_present) {
        s_performance_allowed =
            LcUSysRegistry::GetInt32(kSection, "Allow Performance Counter Timing", 1, kMode) != 0;
        s_performance_preferred =
            LcUSysRegistry::GetInt32(kSection, "Prefer Performance Counter Timing", 0, kMode) != 0;
    } else {
        LcUError::Post(LcUError::eINFO, GetComponent(), "No performance counter");
    }
    return 1;
}

int LcUTime::Terminate()
{
    if (!s_time_component.Terminate())
        return 0;
    LcUSysRegistry::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUTime::IsInitialised()
{
    return s_time_component.IsInitialised();
}

int LcUTime::IsCycleTimingOn()
{
    return s_cycle_timing;
}

int LcUTime::IsPerformanceCounterAllowed()
{
    return s_performance_present && s_performance_allowed;
}

int LcUTime::IsPerformanceCounterPreferred()
{
    return s_performance_preferred;
}

int64_t LcUTime::GetPerformanceFrequency()
{
    return s_performance_frequency;
}

double LcUTime::GetCycleTime()
{
    return CycleTime();
}

void LcUTime::MakeTimeOfDay()
{
    m_cycles = s_cycle_timing ? LcUSysTime::SerialisedCycles() : LcUSysTime::Monotonic100ns();
}

LcUTime LcUTime::GetTimeOfDay()
{
    LcUTime now;
    now.MakeTimeOfDay();
    return now;
}

double LcUTime::operator-(const LcUTime &other) const
{
    return static_cast<double>(static_cast<int64_t>(m_cycles - other.m_cycles)) * CycleTime();
}

// Moves the time by the nearest whole number of units. Seconds that are a sum
// of steps (fifty steps of 0.01 s come to 0.49999999999999994) would lose a
// whole unit if the fraction were dropped, 100 ns on the monotonic clock.
void LcUTime::Inc(double seconds)
{
    double units = std::round(seconds / CycleTime());
    // Out-of-range values are clamped: converting them would be undefined.
    const double limit = 9.2e18;
    if (!(units == units))
        return;
    if (units > limit)
        units = limit;
    else if (units < -limit)
        units = -limit;
    m_cycles += static_cast<uint64_t>(static_cast<int64_t>(units));
}

LcUTime LcUTime::operator+(double seconds) const
{
    LcUTime moved = *this;
    moved.Inc(seconds);
    return moved;
}

LcUTime LcUTime::operator-(double seconds) const
{
    LcUTime moved = *this;
    moved.Inc(-seconds);
    return moved;
}

LcUTime &LcUTime::operator+=(double seconds)
{
    Inc(seconds);
    return *this;
}

LcUTime &LcUTime::operator-=(double seconds)
{
    Inc(-seconds);
    return *this;
}

int LcUTime::GetTimeFormatA(time_t when, char *text, int size, int local)
{
    return FormatTimePart(when, text, size, local, T_FMT, "%H:%M:%S");
}

int LcUTime::GetDateFormatA(time_t when, char *text, int size, int local)
{
    return FormatTimePart(when, text, size, local, D_FMT, "%m/%d/%y");
}

// The time, one space, the date. Each part is formatted into a buffer of
// its own first; the whole is written only when it fits into size bytes.
int LcUTime::GetDateTimeFormat(time_t when, char *text, int size, int local)
{
    if (text == nullptr || size <= 0)
        return 0;
    text[0] = 0;
    char time_text[100];
    char date_text[100];
    int result = GetTimeFormatA(when, time_text, sizeof(time_text), local) |
                 GetDateFormatA(when, date_text, sizeof(date_text), local);
    if (!result)
        return 0;
    size_t needed = std::strlen(time_text) + 1 + std::strlen(date_text) + 1;
    if (needed > static_cast<size_t>(size))
        return 0;
    std::snprintf(text, static_cast<size_t>(size), "%s %s", time_text, date_text);
    return result;
}
