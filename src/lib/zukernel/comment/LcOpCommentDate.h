// LcOpCommentDate: the "date" element of a comment's XML form, a bridge
// between the comment's time (seconds since 1970, UTC) and the six calendar
// fields a reader of the document sees: year in full, month 1 to 12, day of
// the month, hour, minute and second, always in UTC so that the same comment
// reads back to the same time whatever the machine's time zone.
//
// The fields are filled from the comment's time when the adapter is made; a
// reader overwrites them and Apply turns them back into the comment's time.
// Times are kept within the years 1 to 9999, so the year always has at most
// four digits and the breakdown never fails.
#pragma once

#include "xml/LcUXMLValueAdapter.h"

class LcOpComment;

class LcOpCommentDate : public LcUXMLValueAdapter
{
public:
    // The first and last second the fields can name: 0001-01-01 00:00:00
    // and 9999-12-31 23:59:59 UTC.
    static constexpr long long kEarliest = -62135596800LL;
    static constexpr long long kLatest = 253402300799LL;

    explicit LcOpCommentDate(LcOpComment *comment);

    // Stores the fields, as seconds since 1970 read as UTC, as the comment's
    // time.
    void Apply() override;

    // The UTC calendar fields of a time, clamped to the years 1 to 9999.
    static void BreakDown(long long time, int *year, int *month, int *day, int *hour, int *minute,
                          int *second);
    // The exact inverse of BreakDown; fields out of their ranges carry over
    // (month 13 is January of the next year), and the result is clamped to
    // the same years.
    static long long Combine(int year, int month, int day, int hour, int minute, int second);

    int m_year = 1970;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;

private:
    LcOpComment *m_comment;
};
