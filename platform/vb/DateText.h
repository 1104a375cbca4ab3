// Fixed date and time texts the windows show, the same whatever the machine's locale,
// and the Indonesian month names used in printed dates.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace platform::vb {

// "dd/MM/yyyy HH:mm:ss"; "" for a null (invalid) date-time, as an empty field shows.
QString generalDateTime(const QDateTime& dateTime);
// "dd/MM/yyyy"; "" for an invalid date.
QString generalDate(QDate date);
// "HH:mm:ss"; "" for an invalid time.
QString timeText(QTime time);

// "Januari" .. "Desember" for 1 .. 12; throws VbError(5) for any other month.
QString indonesianMonthName(int month);

}  // namespace platform::vb
