// OLE dates: days since 1899-12-30 as a double, the time of day in the fraction. Before that day
// the integral part counts back but the fraction still counts forward (-1.25 is 1899-12-29 06:00).
#pragma once

#include "platform/com/ComApi.h"

using DATE = double;

namespace platform::com {

struct CalendarTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const CalendarTime&, const CalendarTime&) = default;
};

// false (and *date = 0) for an invalid calendar date or time, or a year outside 100..9999.
PLATFORM_COM_API bool dateFromCalendar(const CalendarTime& time, DATE* date);
// Rounds to the nearest millisecond; false (and *time cleared) outside 100-01-01 .. 9999-12-31 23:59:59.999.
PLATFORM_COM_API bool calendarFromDate(DATE date, CalendarTime* time);

}  // namespace platform::com
