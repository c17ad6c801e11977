/*
 * Turns a comment's time into six calendar fields and back with integer arithmetic alone. The
 * constructor breaks the time down, a reader may overwrite the fields, and Apply combines them and
 * stores the result in the comment. Both directions clamp to the same limits, so a time outside
 * them comes back as the nearest limit.
 */
#include "comment/LcOpCommentDate.h"

#include "comment/LcOpComment.h"

namespace
{

// Days from 1970-01-01 to the civil date, proleptic Gregorian calendar.
long long DaysFromCivil(long long y, long long m, long long d)
{
    // The year is counted from March, so that a leap day falls at its end: January 1970 belongs to
    // year 1969 and starts at its day 306, counted from 0.
    y -= m <= 2 ? 1 : 0;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    // Division rounds towards zero, but times before 1970 need rounding down: -1 / 86400 gives 0,
    // corrected to -1, which leaves 86399 seconds, 23:59:59 on 31 December 1969.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

long long Clamp(long long time)
{
    if (time < LcOpCommentDate::kEarliest)
        return LcOpCommentDate::kEarliest;
    if (time > LcOpCommentDate::kLatest)
        return LcOpCommentDate::kLatest;
    return time;
}

} // namespace

LcOpCommentDate::LcOpCommentDate(LcOpComment *comment) : m_comment(comment)
{
    if (comment)
        BreakDown(comment->GetTime(), &m_year, &m_month, &m_day, &m_hour, &m_minute, &m_second);
}

void LcOpCommentDate::Apply()
{
    if (m_comment)
        m_comment->SetTime((long)Combine(m_year, m_month, m_day, m_hour, m_minute, m_second));
}

void LcOpCommentDate::BreakDown(long long time, int *year, int *month, int *day, int *hour, int *minute,
                                int *second)
{
    time = Clamp(time);
    long long days = FloorDiv(time, 86400);
    long long rest = time - days * 86400;
    *hour = (int)(rest / 3600);
    *minute = (int)(rest / 60 % 60);
    *second = (int)(rest % 60);
    // Civil date from the day count.
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    *year = (int)y;
    *month = (int)m;
    *day = (int)d;
}

long long LcOpCommentDate::Combine(int year, int month, int day, int hour, int minute, int second)
{
    // Months beyond 1 .. 12 carry into the year first; everything else
    // carries through the day count. Within 32-bit fields none of this
    // overflows 64 bits.
    long long m0 = (long long)month - 1;
    long long y = (long long)year + FloorDiv(m0, 12);
    // Month 0 gives m0 = -1, a carry of -1 and m = 12: December of the year before.
    long long m = m0 - FloorDiv(m0, 12) * 12 + 1;
    long long days = DaysFromCivil(y, m, 1) + (long long)day - 1;
    long long time = days * 86400 + (long long)hour * 3600 + (long long)minute * 60 + (long long)second;
    return Clamp(time);
}
