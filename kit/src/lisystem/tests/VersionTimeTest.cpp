// Versions, word capitals, integer powers, time-dates, clocks and dates.
#include "KitTestFixture.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace
{

// Gives what the command wrote to its standard output. A pipe that cannot be opened gives an empty
// string and the exit status is not reported, so a caller has to judge success by the text.
std::string RunCommand(const std::string &command)
{
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    // Appends by byte count, as the buffer has no terminator; a read of 0 bytes ends the loop at
    // end of output.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Runs a test body with the process's local time zone set, then restores it.
class ZoneScope
{
public:
    explicit ZoneScope(const char *zone)
    {
        // The pointer may be invalidated by the setenv below, so the value is copied into m_old
        // first.
        const char *old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; not every conversion function does so by itself.
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was unset from one set to an empty text, so that the destructor removes the
    // variable in the first case.
    bool m_had;
    std::string m_old;
};

} // namespace

TEST_F(KitTest, VersionTextsBothWays)
{
    RecordDiagnostics();
    struct Parse
    {
        const char *text;
        LtNat32 version;
        // The diagnostic expected for a refused text, or 0 for an accepted one.
        LtNat32 message;
    } parses[] = {
        {"7.4", 0x07040300, 0},  {"7.4.1.2b", 0x07041202, 0},
        {"7.4.16", 0, 1214},     {"1.2.3.4.5", 0, 1215},
        {"7.4rx", 0, 1216},      {"7..4", 0, 1213},
        {"v7", 0, 1213},         {"", 0, 1212},
        {"7.4.0.20r", 0, 1214},  {"256", 0, 1214},
        {"0.1d", 0x00010000, 0},
    };
    for (const Parse &p : parses) {
        Recorded().clear();
        // Starts at a value no row expects, so the check shows that a refused text also writes 0.
        LtNat32 v = 99;
        EXPECT_EQ(LiStringToVersion(p.text, &v), p.message ? 0x20000012u : 0u) << p.text;
        EXPECT_EQ(v, p.version) << p.text;
        if (p.message) {
            // Stops here on a mismatch, because the next line indexes the first record.
            ASSERT_EQ(Recorded().size(), 1u) << p.text;
            EXPECT_EQ(Recorded()[0].message, p.message) << p.text;
        }
    }
    struct Print
    {
        LtNat32 version;
        const char *shortText, *longText;
    } prints[] = {
        {0x07040300, "7.4r", "KIVO 7.4 (release)"},
        {0x07040305, "7.4.0.5r", "KIVO 7.4 (release, build 5)"},
        {0x07041100, "7.4.1a", "KIVO 7.4.1 (alpha)"},
        {0x07041205, "7.4.1.5b", "KIVO 7.4.1 (beta, build 5)"},
        {0x07040314, "7.4.0.20r", "KIVO 7.4 (release, build 20)"},
    };
    for (const Print &p : prints) {
        const char *text = nullptr;
        EXPECT_EQ(LiVersionToString(p.version, &text), 0u);
        EXPECT_STREQ(text, p.shortText);
        EXPECT_STREQ(LiVersionString(p.version), p.longText);
    }
    EXPECT_STREQ(LiVersionString(0), "unknown");
    // Kind 12 has no letter and reads as invalid, while kind 8 has a text of its own.
    EXPECT_STREQ(LiVersionString(0x07040C00), "invalid");
    EXPECT_STREQ(LiVersionString(0x07040800), "incompatible");
    const char *text = nullptr;
    EXPECT_EQ(LiVersionToString(0x07040C00, &text), 0x20000012u);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(LiVersionConvert(0x07040300), 0x07040300u);
    // This layout holds the build in the third byte and swaps kind and patch in the last: 05 31
    // becomes 13 05. Small decimal values are read digit by digit as releases, so 155 becomes
    // 1.5.5.
    EXPECT_EQ(LiVersionConvert(0x05000531), 0x05001305u);
    EXPECT_EQ(LiVersionConvert(210), 0x02010300u);
    EXPECT_EQ(LiVersionConvert(155), 0x01055300u);
    EXPECT_EQ(LiVersionCurrent(), 0x07040300u);
}

TEST(KitUtilities, CapitalsAndPowers)
{
    struct Case
    {
        // Only a blank starts a new word in these cases: the letter after a digit or a hyphen
        // keeps its case.
        const char *in, *out;
    } cases[] = {{"wood grain", "Wood Grain"}, {"3d model", "3d Model"}, {"x-ray light", "X-ray Light"}};
    for (const Case &c : cases) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", c.in);
        char out[64];
        EXPECT_EQ(RlStringCapitaliseWords(buffer, out), 0u);
        EXPECT_STREQ(out, c.out);
        // A null output capitalises in place. It comes after the call with a separate output,
        // which needs the buffer still in lower case.
        RlStringCapitaliseWords(buffer, nullptr);
        EXPECT_STREQ(buffer, c.out);
    }
    EXPECT_EQ(LiIntPower(2, 10), 1024.0);
    EXPECT_EQ(LiIntPower(0, 0), 1.0);
    // The value is exact in binary, so plain equality holds.
    EXPECT_EQ(LiIntPower(-1.5, 3), -3.375);
}

TEST(KitUtilities, DateValidityMatchesPythonDatetime)
{
    // The oracle lists every valid (year, month, day) of 1899 to 2101.
    std::string valid = RunCommand("/usr/bin/python3 -c \"import datetime\n"
                                   "d = datetime.date(1899, 1, 1)\n"
                                   "while d.year < 2102:\n"
                                   "    print(d.year * 10000 + d.month * 100 + d.day)\n"
                                   "    d += datetime.timedelta(days=1)\"");
    ASSERT_FALSE(valid.empty());
    // Indexed by the packed date less 18990000: 29 February 2000 is 20000229 and lands at 1010229.
    // The last date, 31 December 2101, lands at 2021231, inside the 2031200 entries.
    std::vector<bool> ok(21020000 - 18990000 + 1200, false);
    for (const char *p = valid.c_str(); *p;) {
        char *end;
        long v = std::strtol(p, &end, 10);
        ok[static_cast<size_t>(v - 18990000)] = true;
        // Steps over the newline, or stays on the terminator so that the loop ends.
        p = *end ? end + 1 : end;
    }
    LtTimeDate *t = LiTimeDateCreate();
    for (int y = 1899; y <= 2101; ++y)
        for (int m = 0; m <= 13; ++m)
            for (int d = -1; d <= 32; ++d) {
                // The range checks must come before the lookup: year 1899, month 0, day -1 would
                // give index -1, which wraps to a huge size_t.
                bool expect = m >= 1 && m <= 12 && d >= 1 && d <= 31 &&
                              ok[static_cast<size_t>((y - 1899) * 10000 + m * 100 + d)];
                ASSERT_EQ(LiTimeDateSetDate(t, y, m, d) == 0, expect) << y << "-" << m << "-" << d;
            }
    LiTimeDateDestroy(t);
}

TEST(KitUtilities, TimeValidation)
{
    LtTimeDate *t = LiTimeDateCreate();
    EXPECT_EQ(LiTimeDateSetTime(t, 24, 0, 0, 0), 0x20000012u);
    EXPECT_EQ(LiTimeDateSetTime(t, 0, 60, 0, 0), 0x20000012u);
    // Zone 13 is refused, while -12 is accepted below.
    EXPECT_EQ(LiTimeDateSetTime(t, 0, 0, 0, 13), 0x20000012u);
    EXPECT_EQ(LiTimeDateSetTime(t, -1, 0, 0, 0), 0x20000012u);
    EXPECT_EQ(LiTimeDateSetTime(t, 23, 59, 59, -12), 0u);
    int32_t h, m, s, z;
    LiTimeDateGetTime(t, &h, &m, &s, &z);
    EXPECT_EQ(h * 10000 + m * 100 + s, 235959);
    EXPECT_EQ(z, -12);
    LiTimeDateDestroy(t);
}

TEST_F(KitTest, ClockSetReportsMeanAndDeviation)
{
    RecordDiagnostics();
    // Static, so that the clock's lambda can read it without a capture. Time moves only when the
    // test adds to it, which makes the intervals exact.
    static double now = 0;
    static const RlClock fake = {[](void *) { return now; }, [] { return "secs"; }, [] { return "fake"; }};
    RlClockSet *set = RlClockSetFind("timed", nullptr);
    for (double interval : {1.0, 2.0, 3.0}) {
        RlClockSetAdd(set, &fake);
        RlClockSetStart(set);
        now += interval;
        RlClockSetStop(set);
        RlClockSetReset(set);
    }
    // The clock is added again after each reset, here for the report as well.
    RlClockSetAdd(set, &fake);
    RlClockSetReport(set);
    auto d = RecordedWith(852);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_STREQ(d[0].arguments[0].value.str, "timed");
    EXPECT_EQ(d[0].arguments[2].value.d, 3.0);
    EXPECT_EQ(d[0].arguments[4].value.d, 2.0);
    // For 1, 2 and 3 the mean is 2 and the squared differences sum to 2; dividing by n - 1 = 2
    // gives a deviation of 1, where dividing by 3 would give about 0.82.
    EXPECT_DOUBLE_EQ(d[0].arguments[5].value.d, 1.0);
    EXPECT_EQ(RlClockSetFind("timed", nullptr), set);
    EXPECT_GE(LiClock(), 0.0);
}

TEST_F(KitTest, ConvertDateMatchesGnuDateInBerlin)
{
    ZoneScope zone("Europe/Berlin");
    // Numeric dates are day first. Month 13 rolls into the next January and day 0 back to the
    // previous month's last day, but month 0 is refused. Year 99 means 2099, 105 counts from 1900,
    // and an unknown month name counts as January.
    struct Case
    {
        const char *text;
        const char *date; // what GNU date is asked, or null for -1
    } cases[] = {
        {"31/12/99", "2099-12-31"},
        {"Mar 5 2004", "2004-03-05"},
        {"5-13-2004", "2005-01-05"},
        {"0/1/2004", "2003-12-31"},
        {"15:7:2021", "2021-07-15"},
        {"1/0/2004", nullptr},
        {"1/2", nullptr},
        {"x 5", nullptr},
        {"Jul 4 105", "2005-07-04"},
        {"Foo 2 2004", "2004-01-02"},
        {"99999999999/1/2000", nullptr},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        double seconds = LiTimeConvertDate(text.c_str());
        EXPECT_EQ(text, c.text); // the caller's text is untouched
        if (!c.date) {
            EXPECT_EQ(seconds, -1) << c.text;
            continue;
        }
        // Asks for 23:59:59 because a converted date stands for the last second of its local day.
        std::string oracle =
            RunCommand(std::string("TZ=Europe/Berlin date -d '") + c.date + " 23:59:59' +%s");
        EXPECT_EQ(seconds, std::strtod(oracle.c_str(), nullptr)) << c.text;
    }
}

TEST_F(KitTest, TimeStringMatchesPythonCtime)
{
    ZoneScope zone("Europe/Berlin");
    // The times fall in both winter and summer, so both of Berlin's offsets are used, and the last
    // is on a leap day.
    for (double seconds : {0.0, 1089000000.0, 1700000000.0, 951782400.0}) {
        std::string oracle =
            RunCommand("TZ=Europe/Berlin /usr/bin/python3 -c 'import time; print(time.ctime(" +
                       std::to_string(static_cast<long long>(seconds)) + "))'");
        // The oracle keeps the newline that print adds, so the library's string must end in one
        // too, as C's ctime does.
        EXPECT_EQ(LiTimeGetString(seconds), oracle);
    }
    EXPECT_EQ(LiTimeSet(12.5), 0u);
    EXPECT_EQ(LiTimeGet(), 12.5);
}
