#pragma once
// LcOmWin32ExpiryDate: the conversions of a published document's expiry
// time between seconds since 1970 (UTC), as the publish attribute and the
// settings store keep it, and the calendar date and time the publish
// dialog's date picker shows.
//
// Dates pass through the DOS date and time form that the stored value was
// always rounded to: two-second resolution, years 1980 to 2107. Both
// directions read the calendar as UTC; neither touches the process's time
// zone.

#include <QDateTime>

#include <cstdint>

class LcOmWin32ExpiryDate
{
public:
    static constexpr int kFirstYear = 1980;
    static constexpr int kLastYear = 2107;

    // The first and last times the DOS form holds (UTC).
    static QDateTime Minimum();
    static QDateTime Maximum();
    // The value below Minimum by which a date picker shows that it holds no
    // date; ToSeconds refuses it.
    static QDateTime NoDate();

    // The calendar time of the seconds (UTC), rounded down to two seconds;
    // an invalid QDateTime when it lies outside the DOS range.
    static QDateTime ToCalendar(std::int64_t seconds);
    // 1 and the seconds of a valid calendar time (read as UTC) inside the
    // DOS range, rounded down to two seconds; 0 otherwise.
    static int ToSeconds(const QDateTime &calendar, std::int64_t *seconds);
};
