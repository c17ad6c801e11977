// The kit's settable time value and the conversion of dates and times.
#include "ss_state.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{

// Longest number a date field may hold; longer digit runs are malformed.
constexpr size_t kMaxDigits = 9;
const char *const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char *const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool ParseNumber(const std::string &field, long &value)
{
    if (field.empty() || field.size() > kMaxDigits)
        return false;
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::vector<std::string> Split(const std::string &text, bool (*isSeparator)(char))
{
    std::vector<std::string> fields;
    std::string current;
    bool inField = false;
    for (char c : text) {
        if (isSeparator(c)) {
            if (inField)
                fields.push_back(current);
            current.clear();
            inField = false;
        } else {
            current += c;
            inField = true;
        }
    }
    if (inField)
        fields.push_back(current);
    return fields;
}

} // namespace

LtStatus LiTimeSet(double seconds)
{
    if (g_rlState)
        g_rlState->timeValue = seconds;
    return 0;
}

double LiTimeGet(void)
{
    return g_rlState ? g_rlState->timeValue : 0;
}

// The caller's text is read, never changed: the fields are cut from a copy.
double LiTimeConvertDate(const char *text)
{
    if (!text)
        return -1;
    std::string copy(text);
    long day = 0, month = 0, year = 0;
    if (std::isdigit(static_cast<unsigned char>(copy[0]))) {
        auto fields = Split(copy, [](char c) { return c == '/' || c == ':' || c == '-'; });
        if (fields.size() != 3 || !ParseNumber(fields[0], day) || !ParseNumber(fields[1], month) ||
            !ParseNumber(fields[2], year) || month == 0)
            return -1;
    } else {
        auto fields = Split(copy, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
        if (fields.size() < 3)
            return -1;
        month = 1;
        for (int m = 0; m < 12; ++m)
            if (fields[0].compare(0, 3, kMonths[m], 3) == 0 && fields[0].size() >= 3)
                month = m + 1;
        if (!ParseNumber(fields[1], day) || !ParseNumber(fields[2], year))
            return -1;
    }
    struct tm when
    {};
    when.tm_mday = static_cast<int>(day);
    when.tm_mon = static_cast<int>(month) - 1;
    when.tm_year = static_cast<int>(year >= 1900 ? year - 1900 : year < 100 ? year + 100 : year);
    when.tm_hour = 23;
    when.tm_min = 59;
    when.tm_sec = 59;
    // mktime with the daylight-saving state left to it already gives 23:59:59
    // wall time, so no hour is taken off for summer dates.
    when.tm_isdst = -1;
    time_t seconds = mktime(&when);
    if (seconds == static_cast<time_t>(-1))
        return -1;
    return static_cast<double>(seconds);
}

const char *LiTimeGetString(double seconds)
{
    char *buffer = RlThreadBuffer(3, 64);
    time_t t = static_cast<time_t>(seconds);
    struct tm local
    {};
    if (!localtime_r(&t, &local)) {
        std::snprintf(buffer, 64, "???\n");
        return buffer;
    }
    // The 24-character form with C-locale names, as asctime writes it.
    std::snprintf(buffer, 64, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return buffer;
}
