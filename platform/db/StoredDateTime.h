// The stored form of a date-time, "YYYY-MM-DD HH:MM:SS" in local wall-clock
// time and whole seconds, and the one reader of it: the database layer, the
// report run time's selection and its column formats all read stored
// date-times through here, so a value reads the same everywhere.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

namespace platform::db {

// A date and a time of day as written, without a time zone. Reading into
// this needs no time-zone lookup and no allocation, which matters to code
// that reads a date-time from every row of a long result.
struct LocalDateTime {
    QDate date;
    int secondOfDay = 0;

    QTime time() const { return QTime::fromMSecsSinceStartOfDay(secondOfDay * 1000); }
};

// "YYYY-MM-DD HH:MM:SS" as that date and time; "YYYY-MM-DD" (a date stored
// without its time, as older rows and hand-made ones may hold) as that date
// at 00:00:00. Nothing for any other text: no blanks around it, no other
// separators, no fractions, and only dates and times that exist.
std::optional<LocalDateTime> readStoredDateTime(QStringView text);

// The stored form of `t` taken in local time; "" for an invalid date-time.
QString toIsoText(const QDateTime& t);
// What readStoredDateTime reads, as a local QDateTime; an invalid QDateTime
// for text that is not in the stored form.
QDateTime fromIsoText(QStringView text);

// The bound of a range of days in the stored order: "YYYY-MM-DD", at or
// before every stored form of that day ("YYYY-MM-DD" alone and
// "YYYY-MM-DD HH:MM:SS") and after every one of the day before. A range of
// whole days is `>= dayBound(first) AND < dayBound(last + 1)`, so a date
// stored without its time falls on its own day.
QString dayBound(QDate day);

}  // namespace platform::db
