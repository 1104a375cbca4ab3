// Writing and reading the stored form of a date-time. The reader checks
// characters by position instead of going through a general date parser:
// reports and the weighing lists read one per row.
#include "platform/db/StoredDateTime.h"

#include <cstdio>

namespace platform::db {
namespace {

// The number written by `count` ASCII digits at `from`; -1 when any is not one.
int digits(QStringView s, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

constexpr qsizetype kDateLength = 10;      // "YYYY-MM-DD"
constexpr qsizetype kDateTimeLength = 19;  // "YYYY-MM-DD HH:MM:SS"

}  // namespace

std::optional<LocalDateTime> readStoredDateTime(QStringView s)
{
    const qsizetype length = s.size();
    if ((length != kDateTimeLength && length != kDateLength) || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    int secondOfDay = 0;
    if (length == kDateTimeLength) {
        if (s[10] != u' ' || s[13] != u':' || s[16] != u':')
            return std::nullopt;
        const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return std::nullopt;
        secondOfDay = (hour * 60 + minute) * 60 + second;
    }
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);  // invalid for a day the calendar lacks (and for year 0)
    if (!date.isValid())
        return std::nullopt;
    return LocalDateTime{date, secondOfDay};
}

QString toIsoText(const QDateTime& t)
{
    if (!t.isValid())
        return {};
    const QDateTime local = t.toLocalTime();
    const QDate d = local.date();
    const QTime c = local.time();
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                c.hour(), c.minute(), c.second());
    return QString::fromLatin1(buf, n);
}

QDateTime fromIsoText(QStringView text)
{
    const auto read = readStoredDateTime(text);
    if (!read)
        return {};
    return QDateTime(read->date, read->time());
}

QString dayBound(QDate day)
{
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day.year(), day.month(), day.day());
    return QString::fromLatin1(buf, n);
}

}  // namespace platform::db
