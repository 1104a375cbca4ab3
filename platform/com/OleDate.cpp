// Conversion between OLE dates and calendar dates and times (proleptic Gregorian calendar).
#include "platform/com/OleDate.h"

#include <cmath>
#include <cstdint>

namespace platform::com {
namespace {

constexpr std::int64_t msPerDay = 86'400'000;
constexpr int minYear = 100;
constexpr int maxYear = 9999;

constexpr bool isLeap(int year)
{
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(int year, int month)
{
    // The month must be 1 to 12, as it indexes the table unchecked.
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 by counting 400-year eras from March, so leap days fall at the end of each year.
constexpr std::int64_t daysFromCivil(int year, int month, int day)
{
    // January and February count as the end of the previous year.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    // Integer division truncates towards zero, so negative years are shifted first to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // Months count from March as 0, and (153 * m + 2) / 5 gives the days before month m: 0 for
    // March, 31 for April, 61 for May.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days. For 1970-01-01, era 4 gives 584388 and dayOfEra is 135080; their sum
    // is 719468, so the result is 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of daysFromCivil, through the same eras and March-based years.
constexpr void civilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // The corrections take out leap days before dividing. Day 1460, the last of the first four
    // years, gives 1459 / 365 = 3; uncorrected it would give year 4.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

constexpr std::int64_t epochOffset = daysFromCivil(1899, 12, 30);
// As OLE days the range runs from -657434 to 2958465.
constexpr std::int64_t firstDay = daysFromCivil(minYear, 1, 1) - epochOffset;
constexpr std::int64_t lastDay = daysFromCivil(maxYear, 12, 31) - epochOffset;

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(-epochOffset == 25569, "1970-01-01 is OLE day 25569");

}  // namespace

bool dateFromCalendar(const CalendarTime& time, DATE* date)
{
    if (date == nullptr) {
        return false;
    }
    *date = 0.0;
    // The month is tested before daysInMonth is called, and || stops at the first failure, so the
    // table is not read out of bounds.
    if (time.year < minYear || time.year > maxYear || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > daysInMonth(time.year, time.month) || time.hour < 0 || time.hour > 23 || time.minute < 0 ||
        time.minute > 59 || time.second < 0 || time.second > 59 || time.millisecond < 0 || time.millisecond > 999) {
        return false;
    }
    const std::int64_t days = daysFromCivil(time.year, time.month, time.day) - epochOffset;
    const std::int64_t ms =
        ((static_cast<std::int64_t>(time.hour) * 60 + time.minute) * 60 + time.second) * 1000 + time.millisecond;
    // The fraction moves away from zero on negative days: 1899-12-28 18:00 is day -2 and 0.75,
    // stored as -2.75.
    const double fraction = static_cast<double>(ms) / static_cast<double>(msPerDay);
    *date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return true;
}

bool calendarFromDate(DATE date, CalendarTime* time)
{
    if (time == nullptr) {
        return false;
    }
    *time = CalendarTime{};
    // Checked before any integer conversion, so NaN, infinities and huge values never reach a cast.
    if (!(date > static_cast<double>(firstDay) - 1.0 && date < static_cast<double>(lastDay) + 1.0)) {
        return false;
    }
    // Truncation towards zero gives the day for both signs; the fraction is always time after that day.
    const double whole = std::trunc(date);
    std::int64_t days = static_cast<std::int64_t>(whole);
    // The sign of the fraction is dropped, so -0.25 and 0.25 both read as 1899-12-30 06:00.
    std::int64_t ms = std::llround(std::fabs(date - whole) * static_cast<double>(msPerDay));
    // Rounding can fill the day: 1.999999999 gives 86400000 ms, which becomes day 2 at 00:00.
    // Without the carry the hour would be 24.
    if (ms >= msPerDay) {
        ms -= msPerDay;
        ++days;
    }
    // The earlier test leaves a day's margin for times of day, and the carry can step past
    // lastDay, so the whole day is checked again.
    if (days < firstDay || days > lastDay) {
        return false;
    }
    CalendarTime result;
    civilFromDays(days + epochOffset, result.year, result.month, result.day);
    result.millisecond = static_cast<int>(ms % 1000);
    result.second = static_cast<int>(ms / 1000 % 60);
    result.minute = static_cast<int>(ms / 60'000 % 60);
    result.hour = static_cast<int>(ms / 3'600'000);
    *time = result;
    return true;
}

}  // namespace platform::com
