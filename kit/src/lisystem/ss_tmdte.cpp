// Time-date records: a validated calendar date and time of day.
#include "limemman.h"
#include "ss_state.h"

namespace
{

// The values are positional, so they depend on the field order of LtTimeDate; they stand for
// midnight on 1 January 2000 in zone 0, which both setters below would accept.
constexpr LtTimeDate kDefault = {0, 0, 0, 1, 1, 2000, 0};

bool LeapYear(int32_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

} // namespace

LtTimeDate *LiTimeDateCreate(void)
{
    auto *t = static_cast<LtTimeDate *>(LiAllocate(sizeof(LtTimeDate)));
    if (t)
        *t = kDefault;
    return t;
}

LtTimeDate *LiTimeDateCopy(const LtTimeDate *t)
{
    if (!t)
        return nullptr;
    auto *c = static_cast<LtTimeDate *>(LiAllocate(sizeof(LtTimeDate)));
    if (c)
        *c = *t;
    return c;
}

void LiTimeDateDestroy(LtTimeDate *t)
{
    LiDeallocate(t);
}

LtStatus LiTimeDateSetDefault(LtTimeDate *t)
{
    if (t)
        *t = kDefault;
    return 0;
}

LtStatus LiTimeDateSetDate(LtTimeDate *t, int32_t year, int32_t month, int32_t day)
{
    if (!t || month < 1 || month > 12 || day < 1 || day > 31)
        return 0x20000012;
    // The parity of month + month / 8 picks the months of 31 days: July gives 7 and August 9, both
    // odd, while September gives 10. Day 30 is refused for February, and day 29 there needs a leap
    // year.
    bool ok = day <= 28 || (day == 31 && ((month + month / 8) & 1)) || (day == 30 && month != 2) ||
              (day == 29 && (month != 2 || LeapYear(year)));
    if (!ok)
        return 0x20000012;
    // The fields change after both checks have passed, so a refused date leaves the record as it
    // was.
    t->year = year;
    t->month = month;
    t->day = day;
    return 0;
}

LtStatus LiTimeDateSetTime(LtTimeDate *t, int32_t hours, int32_t minutes, int32_t seconds, int32_t zone)
{
    // The unsigned casts turn a negative value into a huge one, so -1 hours fails the same test as
    // 24.
    if (!t || static_cast<uint32_t>(hours) > 23 || static_cast<uint32_t>(minutes) > 59 ||
        static_cast<uint32_t>(seconds) > 59 || zone < -12 || zone > 12)
        return 0x20000012;
    t->hours = hours;
    t->minutes = minutes;
    t->seconds = seconds;
    t->zone = zone;
    return 0;
}

LtStatus LiTimeDateGetDate(const LtTimeDate *t, int32_t *year, int32_t *month, int32_t *day)
{
    // A null record still answers 0 and leaves the outputs unwritten.
    if (t) {
        if (year)
            *year = t->year;
        if (month)
            *month = t->month;
        if (day)
            *day = t->day;
    }
    return 0;
}

LtStatus LiTimeDateGetTime(const LtTimeDate *t, int32_t *hours, int32_t *minutes, int32_t *seconds,
                           int32_t *zone)
{
    if (t) {
        if (hours)
            *hours = t->hours;
        if (minutes)
            *minutes = t->minutes;
        if (seconds)
            *seconds = t->seconds;
        if (zone)
            *zone = t->zone;
    }
    return 0;
}
