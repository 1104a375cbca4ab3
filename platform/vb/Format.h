// Format: the display patterns the windows use for whole numbers and date-times,
// with Indonesian month names whatever the machine's locale.
//
// Numbers: patterns made of "#", "0" and "," between them ("#,##0", "###", "000000" ...).
// The value is rounded half away from zero to a whole number; "#" prints nothing for a
// zero; "0" pads; a "," turns on grouping by thousands with the thousands separator
// (below); a negative value gets a "-".
// Date-times: "dd", "mm", "mmmm" (month name), "yy", "yyyy", "hh", "ss" in any letter case,
// with "/", "-", ":", ".", "," and " " between them ("DD/MM/YY HH:MM", "YYYYMMDD" ...);
// "mm" after "hh" or before "ss" means minutes.
// Any other pattern throws VbError(5) naming the pattern.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace platform::vb {

// The character that groups thousands: "," until the program takes the
// system's (the numbers on screen and on reports follow the machine's
// regional settings). Texts of a fixed format (tickets, the weighing log)
// hold "," with a ScopedThousandsSeparator.
char16_t thousandsSeparator();
void setThousandsSeparator(char16_t separator);
// The system locale's separator (LC_NUMERIC, LANG).
void useSystemThousandsSeparator();

// Sets the separator while it lives, then puts the previous one back.
class ScopedThousandsSeparator {
public:
    explicit ScopedThousandsSeparator(char16_t separator);
    ~ScopedThousandsSeparator();
    ScopedThousandsSeparator(const ScopedThousandsSeparator&) = delete;
    ScopedThousandsSeparator& operator=(const ScopedThousandsSeparator&) = delete;

private:
    char16_t previous_;
};

QString Format(std::int64_t value, const QString& pattern);
QString Format(double value, const QString& pattern);  // throws VbError(5) for NaN or infinity
// A null (invalid) date-time gives "", as an empty field shows.
QString Format(const QDateTime& value, const QString& pattern);
QString Format(QDate value, const QString& pattern);

// Any other integer type (int, qint64, ...) would be ambiguous between the two above.
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, std::int64_t> &&
         (std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t))) QString Format(T value, const QString& pattern)
{
    return Format(static_cast<std::int64_t>(value), pattern);
}

}  // namespace platform::vb
