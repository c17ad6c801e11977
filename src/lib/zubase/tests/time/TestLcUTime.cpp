// LcUTime and LcUTimeOut: the choice of clock from the "Performance"
// settings, time arithmetic, deadlines, and the locale's time and date texts.

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "platform/LcUSysTime.h"
#include "registry/LcUSysRegistry.h"
#include "time/LcUTime.h"
#include "time/LcUTimeOut.h"

namespace
{

// Settings in a temporary folder, written before LcUTime makes its choice.
struct PerformanceSettings
{
    int allow_rdtsc;
    int allow_performance_counter;
    int prefer_performance_counter;
};

class LcUTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lcutime_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root / "user");
        std::filesystem::create_directories(m_root / "machine");
        m_user.emplace("XDG_CONFIG_HOME", (m_root / "user").c_str());
        m_machine.emplace("TK_MACHINE_CONFIG", (m_root / "machine").c_str());
        if (LcUTime::IsInitialised())
            GTEST_SKIP() << "LcUTime is already initialised; its clock cannot be chosen again";
    }
    void TearDown() override
    {
        while (m_time_started > 0) {
            LcUTime::Terminate();
            --m_time_started;
        }
        m_machine.reset();
        m_user.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Starts LcUTime with these settings (the clock is chosen now).
    void StartTime(const PerformanceSettings &settings)
    {
        LcUSysRegistry::Initialise();
        const LcUSysRegistry::Mode user = LcUSysRegistry::eUser | LcUSysRegistry::eWriteDefault;
        ASSERT_TRUE(
            LcUSysRegistry::SetInt32("Performance", "Allow RDTSC Timing", settings.allow_rdtsc, user));
        ASSERT_TRUE(LcUSysRegistry::SetInt32("Performance", "Allow Performance Counter Timing",
                                             settings.allow_performance_counter, user));
        ASSERT_TRUE(LcUSysRegistry::SetInt32("Performance", "Prefer Performance Counter Timing",
                                             settings.prefer_performance_counter, user));
        LcUTime::Initialise();
        ++m_time_started;
        LcUSysRegistry::Terminate();
    }
    void StopTime()
    {
        LcUTime::Terminate();
        --m_time_started;
    }

    std::filesystem::path m_root;
    std::optional<ScopedEnv> m_user, m_machine;
    int m_time_started = 0;
};

TEST_F(LcUTimeTest, DefaultsAreWrittenBackAndChooseTheBestClock)
{
    LcUTime::Initialise();
    ++m_time_started;
    EXPECT_EQ(LcUTime::IsCycleTimingOn(), LcUSysTime::HasCycleCounter());
    EXPECT_TRUE(LcUTime::IsPerformanceCounterAllowed());
    EXPECT_FALSE(LcUTime::IsPerformanceCounterPreferred());
    EXPECT_EQ(LcUTime::GetPerformanceFrequency(), 1000000000);
    if (LcUTime::IsCycleTimingOn())
        EXPECT_LT(LcUTime::GetCycleTime(), 1e-07) << "a cycle counter is finer than 100 ns";
    else
        EXPECT_EQ(LcUTime::GetCycleTime(), 1e-07);

    // The defaults are now stored in the user's settings.
    LcUSysRegistry::Initialise();
    const LcUSysRegistry::Mode user_only = LcUSysRegistry::eUser;
    if (LcUSysTime::HasCycleCounter()) {
        EXPECT_EQ(LcUSysRegistry::GetInt32("Performance", "Allow RDTSC Timing", -1, user_only), 1);
    }
    EXPECT_EQ(LcUSysRegistry::GetInt32("Performance", "Allow Performance Counter Timing", -1, user_only), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Performance", "Prefer Performance Counter Timing", -1, user_only), 0);
    LcUSysRegistry::Terminate();
}

// Starting the component never sleeps for the cycle counter's rate: the
// rate is measured at its first use, against a sample taken while the
// program loaded, and a time taken before then converts with it.
TEST_F(LcUTimeTest, StartingTheClockNeverWaitsToMeasureTheCounter)
{
    const unsigned waits = LcUSysTime::CalibrationWaits();
    StartTime({1, 1, 0});
    EXPECT_EQ(LcUSysTime::CalibrationWaits(), waits) << "Initialise slept to measure the counter";
    const LcUTime early = LcUTime::GetTimeOfDay();
    if (LcUTime::IsCycleTimingOn()) {
        const double cycle_time = LcUTime::GetCycleTime();
        EXPECT_GT(cycle_time, 1e-11) << "a counter faster than 100 GHz";
        EXPECT_LT(cycle_time, 1e-07);
        EXPECT_EQ(cycle_time, 1.0 / LcUSysTime::CycleFrequency());
    } else {
        EXPECT_EQ(LcUTime::GetCycleTime(), 1e-07);
    }
    EXPECT_LE(LcUSysTime::CalibrationWaits(), 1u) << "the rate is measured once per process";
    EXPECT_NEAR((early + 0.25) - early, 0.25, LcUTime::GetCycleTime());
    StopTime();
    // Starting again reuses the measured rate.
    StartTime({1, 1, 0});
    EXPECT_LE(LcUSysTime::CalibrationWaits(), 1u);
}

TEST_F(LcUTimeTest, TimeOutPicksItsClockFromTheSettingsAndTheAccuracy)
{
    struct Case
    {
        PerformanceSettings settings;
        unsigned microseconds;
        unsigned accuracy;
        int mode; // with the cycle counter off
    };
    const Case cases[] = {
        {{0, 1, 0}, 50000, 20000, LcUTimeOut::eTICK_COUNT},
        {{0, 1, 0}, 50000, 10000, LcUTimeOut::eTICK_COUNT},
        {{0, 1, 0}, 50000, 9999, LcUTimeOut::ePERFORMANCE_COUNTER},
        {{0, 1, 0}, 50000, 1000, LcUTimeOut::ePERFORMANCE_COUNTER},
        {{0, 1, 1}, 50000, 20000, LcUTimeOut::ePERFORMANCE_COUNTER},
        {{0, 1, 1}, 50000, 1000, LcUTimeOut::ePERFORMANCE_COUNTER},
        {{0, 0, 0}, 50000, 1000, LcUTimeOut::eTICK_COUNT},
        {{0, 0, 1}, 50000, 1000, LcUTimeOut::eTICK_COUNT},
        {{1, 1, 1}, 50000, 20000, LcUTimeOut::eCYCLES},
        {{1, 0, 0}, 50000, 1000, LcUTimeOut::eCYCLES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "rdtsc " << c.settings.allow_rdtsc << " counter "
                     << c.settings.allow_performance_counter << " prefer "
                     << c.settings.prefer_performance_counter << " accuracy " << c.accuracy);
        StartTime(c.settings);
        int expected = c.mode;
        if (expected == LcUTimeOut::eCYCLES && !LcUSysTime::HasCycleCounter())
            expected = c.accuracy > 9999 && !c.settings.prefer_performance_counter ? LcUTimeOut::eTICK_COUNT
                       : c.settings.allow_performance_counter ? LcUTimeOut::ePERFORMANCE_COUNTER
                                                              : LcUTimeOut::eTICK_COUNT;
        LcUTimeOut timeout;
        timeout.SetTimeOut(c.microseconds, c.accuracy);
        EXPECT_EQ(timeout.GetMode(), expected);
        EXPECT_FALSE(timeout.HasExpired()) << "50 ms cannot have passed already";
        StopTime();
    }
}

// Every clock: a new time-out has expired; a zero one expires at once and
// stays expired; the longest one does not expire early (no overflow in its
// duration); a short one expires, and not before its time.
TEST_F(LcUTimeTest, TimeOutsExpireOnTimeWithEveryClock)
{
    struct Case
    {
        const char *name;
        PerformanceSettings settings;
        unsigned accuracy;
    };
    const Case cases[] = {
        {"cycle counter", {1, 1, 0}, 1000},
        {"performance counter", {0, 1, 0}, 1000},
        {"tick count", {0, 1, 0}, 50000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartTime(c.settings);

        LcUTimeOut fresh;
        EXPECT_EQ(fresh.GetMode(), LcUTimeOut::eEXPIRED);
        EXPECT_TRUE(fresh.HasExpired());

        LcUTimeOut zero;
        zero.SetTimeOut(0, c.accuracy);
        EXPECT_TRUE(zero.HasExpired());
        EXPECT_TRUE(zero.HasExpired());
        EXPECT_EQ(zero.GetMode(), LcUTimeOut::eEXPIRED);

        LcUTimeOut longest;
        longest.SetTimeOut(UINT_MAX, c.accuracy); // about 71 minutes
        EXPECT_FALSE(longest.HasExpired());

        // 20 ms: a deadline may be late but never early. The tick count
        // counts whole milliseconds, so it may fall short by one.
        const unsigned wait = 20000;
        LcUTime start = LcUTime::GetTimeOfDay();
        LcUTimeOut shortly;
        shortly.SetTimeOut(wait, c.accuracy);
        const int mode = shortly.GetMode();
        while (!shortly.HasExpired()) {
        }
        double elapsed = LcUTime::GetTimeOfDay() - start;
        const double slack = mode == LcUTimeOut::eTICK_COUNT ? 0.001 : 0.0002;
        EXPECT_GE(elapsed, wait * 1e-6 - slack);
        EXPECT_TRUE(shortly.HasExpired()) << "stays expired";

        // Setting it again starts a new deadline.
        shortly.SetTimeOut(UINT_MAX, c.accuracy);
        EXPECT_FALSE(shortly.HasExpired());
        StopTime();
    }
}

// LcUTime agrees with the standard library's steady clock over a short spin.
// Each reading of LcUTime is bracketed by two readings of the steady clock,
// so a thread switch between them widens the bracket instead of failing.
TEST_F(LcUTimeTest, ElapsedTimeMatchesTheSteadyClockWithEverySource)
{
    for (int allow_rdtsc : {1, 0}) {
        SCOPED_TRACE(allow_rdtsc ? "cycle counter if present" : "monotonic clock");
        StartTime({allow_rdtsc, 1, 0});
        using Clock = std::chrono::steady_clock;
        auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
        Clock::time_point before_start = Clock::now();
        LcUTime start = LcUTime::GetTimeOfDay();
        Clock::time_point after_start = Clock::now();
        while (seconds(Clock::now() - after_start) < 0.05) {
        }
        Clock::time_point before_end = Clock::now();
        LcUTime end = LcUTime::GetTimeOfDay();
        Clock::time_point after_end = Clock::now();
        double measured = end - start;
        double shortest = seconds(before_end - after_start);
        double longest = seconds(after_end - before_start);
        // 2% covers the calibration of the cycle counter; one unit covers rounding.
        EXPECT_GE(measured, shortest * 0.98 - LcUTime::GetCycleTime());
        EXPECT_LE(measured, longest * 1.02 + LcUTime::GetCycleTime());
        EXPECT_LT(start - end, 0.0) << "an earlier time minus a later one is negative";
        StopTime();
    }
}

TEST_F(LcUTimeTest, MovingATimeChangesItsDifferenceBySoMuch)
{
    for (int allow_rdtsc : {1, 0}) {
        SCOPED_TRACE(allow_rdtsc ? "cycle counter if present" : "monotonic clock");
        StartTime({allow_rdtsc, 1, 0});
        const double unit = LcUTime::GetCycleTime();
        LcUTime t = LcUTime::GetTimeOfDay();
        for (double seconds : {0.5, -0.5, 1.25, 3600.0, 1e-3, 0.0}) {
            SCOPED_TRACE(seconds);
            EXPECT_NEAR((t + seconds) - t, seconds, unit);
            EXPECT_NEAR((t - seconds) - t, -seconds, unit);
            LcUTime moved = t;
            moved += seconds;
            EXPECT_NEAR(moved - t, seconds, unit);
            moved -= seconds;
            EXPECT_NEAR(moved - t, 0.0, 2 * unit);
        }
        EXPECT_EQ((t + 0.0).GetInternalCycles(), t.GetInternalCycles());
        StopTime();
    }
}

// Seconds made of many steps come out a hair short of the decimal value
// (twelve steps of 0.01 s sum to 0.11999999999999998); the time they move by
// is the nearest whole number of units, not one unit less.
TEST_F(LcUTimeTest, MovingByASumOfStepsTakesTheNearestUnit)
{
    StartTime({0, 1, 0}); // the monotonic clock: 100 ns units
    ASSERT_EQ(LcUTime::GetCycleTime(), 1e-07);
    double twelve_hundredths = 0.0;
    for (int i = 0; i < 12; ++i)
        twelve_hundredths += 0.01;
    ASSERT_LT(twelve_hundredths, 0.12);
    double forty_seven_tenths = 0.0;
    for (int i = 0; i < 47; ++i)
        forty_seven_tenths += 0.1;
    ASSERT_LT(forty_seven_tenths, 4.7);
    struct Case
    {
        double seconds;
        std::int64_t units;
    };
    const Case cases[] = {
        {twelve_hundredths, 1200000},
        {-twelve_hundredths, -1200000},
        {forty_seven_tenths, 47000000},
        {0.4e-7, 0},
        {0.6e-7, 1},
        {-0.6e-7, -1},
    };
    const LcUTime t = LcUTime::GetTimeOfDay();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(static_cast<std::int64_t>((t + c.seconds).GetInternalCycles() - t.GetInternalCycles()),
                  c.units);
        LcUTime moved = t;
        moved -= -c.seconds;
        EXPECT_EQ(static_cast<std::int64_t>(moved.GetInternalCycles() - t.GetInternalCycles()), c.units);
    }
}

// Formatting reads the user's locale from the environment; only C locales
// are installed on the test machine, and an unknown locale falls back to C.
class LcUTimeFormatTest : public ::testing::Test
{};

TEST_F(LcUTimeFormatTest, FormatsTimeAndDateInTheUserLocale)
{
    struct Case
    {
        time_t when;
        const char *time_text;
        const char *date_text;
    };
    const Case cases[] = {
        {0, "00:00:00", "01/01/70"},
        {1700000000, "22:13:20", "11/14/23"},
        {4102444799, "23:59:59", "12/31/99"}, // after 2038: time_t is 64 bits
        {4102444800, "00:00:00", "01/01/00"},
    };
    for (const char *locale_name : {"C", "xx_NOWHERE.UTF-8"}) {
        ScopedEnv all("LC_ALL", locale_name);
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << locale_name << " " << c.when);
            char text[64];
            EXPECT_EQ(LcUTime::GetTimeFormatA(c.when, text, sizeof(text), 0), 1);
            EXPECT_STREQ(text, c.time_text);
            EXPECT_EQ(LcUTime::GetDateFormatA(c.when, text, sizeof(text), 0), 1);
            EXPECT_STREQ(text, c.date_text);
            EXPECT_EQ(LcUTime::GetDateTimeFormat(c.when, text, sizeof(text), 0), 1);
            EXPECT_EQ(std::string(text), std::string(c.time_text) + " " + c.date_text);
        }
    }
}

TEST_F(LcUTimeFormatTest, LocalTimeFollowsTheTimeZone)
{
    {
        ScopedEnv all("LC_ALL", "C");
        ScopedEnv zone("TZ", "UTC+02"); // POSIX sign: two hours behind UTC
        tzset();
        char text[64];
        EXPECT_EQ(LcUTime::GetDateTimeFormat(0, text, sizeof(text), 1), 1);
        EXPECT_STREQ(text, "22:00:00 12/31/69");
        EXPECT_EQ(LcUTime::GetDateTimeFormat(0, text, sizeof(text), 0), 1);
        EXPECT_STREQ(text, "00:00:00 01/01/70");
    }
    tzset(); // back to the process's own zone
}

// The text is bounded by the size given: a text that does not fit is not
// written past the end, and the call answers 0 with an empty text.
TEST_F(LcUTimeFormatTest, TextsAreBoundedByTheirSize)
{
    ScopedEnv all("LC_ALL", "C");
    const std::string full = "00:00:00 01/01/70";
    struct Case
    {
        int which; // 0 time, 1 date, 2 both
        int size;
        int result;
    };
    const Case cases[] = {
        {2, static_cast<int>(full.size()) + 1, 1},
        {2, static_cast<int>(full.size()), 0},
        {2, 5, 0},
        {2, 1, 0},
        {0, 9, 1},
        {0, 8, 0},
        {1, 9, 1},
        {1, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.which << " size " << c.size);
        char buffer[64];
        std::memset(buffer, '#', sizeof(buffer));
        int result = c.which == 0   ? LcUTime::GetTimeFormatA(0, buffer, c.size, 0)
                     : c.which == 1 ? LcUTime::GetDateFormatA(0, buffer, c.size, 0)
                                    : LcUTime::GetDateTimeFormat(0, buffer, c.size, 0);
        EXPECT_EQ(result, c.result);
        if (!result) {
            EXPECT_EQ(buffer[0], 0);
        }
        EXPECT_LT(std::strlen(buffer), static_cast<size_t>(c.size));
        for (size_t i = static_cast<size_t>(c.size); i < sizeof(buffer); ++i)
            ASSERT_EQ(buffer[i], '#') << "written past the size at " << i;
    }
    char untouched = '#';
    EXPECT_EQ(LcUTime::GetDateTimeFormat(0, &untouched, 0, 0), 0);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(LcUTime::GetDateTimeFormat(0, nullptr, 64, 0), 0);
    EXPECT_EQ(LcUTime::GetTimeFormatA(0, nullptr, 64, 0), 0);
    EXPECT_EQ(LcUTime::GetDateFormatA(0, &untouched, -1, 0), 0);
}

TEST_F(LcUTimeFormatTest, TimesTheRunTimeCannotConvertGiveZero)
{
    for (time_t when : {static_cast<time_t>(LLONG_MAX), static_cast<time_t>(LLONG_MIN)}) {
        char text[64] = "unchanged";
        EXPECT_EQ(LcUTime::GetTimeFormatA(when, text, sizeof(text), 0), 0);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(LcUTime::GetDateFormatA(when, text, sizeof(text), 1), 0);
        EXPECT_EQ(LcUTime::GetDateTimeFormat(when, text, sizeof(text), 0), 0);
        EXPECT_STREQ(text, "");
    }
}

} // namespace
