// Expiry times between seconds since 1970 and calendar dates, at the two
// seconds' resolution of the DOS date form.
#include "dialog/LcOmWin32ExpiryDate.h"


#include <ctime>

QDateTime LcOmWin32ExpiryDate::Minimum()
{
    return QDateTime(QDate(kFirstYear, 1, 1), QTime(0, 0, 0), Qt::UTC);
}

QDateTime LcOmWin32ExpiryDate::Maximum()
{
    return QDateTime(QDate(kLastYear, 12, 31), QTime(23, 59, 58), Qt::UTC);
}

QDateTime LcOmWin32ExpiryDate::NoDate()
{
    return Minimum().addSecs(-2);
}

QDateTime LcOmWin32ExpiryDate::ToCalendar(std::int64_t seconds)
{
    std::time_t t = std::time_t(seconds);
    std::tm fields{};
    if (!gmtime_r(&t, &fields))
        return QDateTime();
    int year = fields.tm_year + 1900;
    if (year < kFirstYear || year > kLastYear)
        return QDateTime();
    return QDateTime(QDate(year, fields.tm_mon + 1, fields.tm_mday),
                     QTime(fields.tm_hour, fields.tm_min, (fields.tm_sec / 2) * 2), Qt::UTC);
}

int LcOmWin32ExpiryDate::ToSeconds(const QDateTime &calendar, std::int64_t *seconds)
{
    if (!calendar.isValid())
        return 0;
    QDateTime utc = calendar.toUTC();
    QDate date = utc.date();
    QTime time = utc.time();
    if (date.year() < kFirstYear || date.year() > kLastYear)
        return 0;
    std::tm fields{};
    fields.tm_year = date.year() - 1900;
    fields.tm_mon = date.month() - 1;
    fields.tm_mday = date.day();
    fields.tm_hour = time.hour();
    fields.tm_min = time.minute();
    fields.tm_sec = (time.second() / 2) * 2;
    // timegm reads the fields as UTC without changing the process's time
    // zone, which other threads may be reading.
    std::time_t t = timegm(&fields);
    if (seconds)
        *seconds = std::int64_t(t);
    return 1;
}
