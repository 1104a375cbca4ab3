// Fixed date and time texts: built from the numbers, so no locale can change them.
#include "platform/vb/DateText.h"

#include "platform/vb/VbError.h"

#include <array>

namespace platform::vb {
namespace {

// Builds each text from numbers padded with zeros, two digits for days, months and clock parts and
// four for the year. The combined text joins the date and time texts with a space.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString generalDate(QDate date)
{
    if (!date.isValid())
        return {};
    // For 5 March 2024 the first call fills %1 and %2 with "05" and "03", and the second fills the
    // remaining %3: "05/03/2024".
    return QStringLiteral("%1/%2/%3")
        .arg(twoDigits(date.day()), twoDigits(date.month()))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString timeText(QTime time)
{
    if (!time.isValid())
        return {};
    return QStringLiteral("%1:%2:%3").arg(twoDigits(time.hour()), twoDigits(time.minute()), twoDigits(time.second()));
}

QString generalDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    return generalDate(dateTime.date()) + QLatin1Char(' ') + timeText(dateTime.time());
}

QString indonesianMonthName(int month)
{
    static constexpr std::array<const char*, 12> names = {"Januari",   "Februari", "Maret",    "April",
                                                          "Mei",       "Juni",     "Juli",     "Agustus",
                                                          "September", "Oktober",  "November", "Desember"};
    // Checked before the lookup because month - 1 is the index: 0 would read in front of the table
    // and 13 past its end.
    if (month < 1 || month > 12)
        throw VbError(err::InvalidProcedureCall, QStringLiteral("No month number %1").arg(month));
    return QString::fromLatin1(names[month - 1]);
}

}  // namespace platform::vb
