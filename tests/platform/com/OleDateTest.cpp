// Tests of OLE dates: the classic table of dates, negative dates, rounding and the range limits.
#include "platform/com/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace platform::com {
// Lets failures show the calendar fields.
void PrintTo(const CalendarTime& t, std::ostream* os)
{
    *os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second << '.'
        << t.millisecond;
}
}  // namespace platform::com

namespace {

using platform::com::calendarFromDate;
using platform::com::CalendarTime;
using platform::com::dateFromCalendar;

// One date and its calendar form, used in both directions, so the pair must match exactly with no
// rounding.
struct Row {
    DATE date;
    CalendarTime time;
};

// The integer part picks the day and the fraction counts forward from its midnight, also below
// zero: -1.25 is day -1, 1899-12-29, plus a quarter day, so 06:00. The last two rows are the first
// and last days accepted.
const Row exactRows[] = {
    {0.0, {1899, 12, 30, 0, 0, 0, 0}},    {1.0, {1899, 12, 31, 0, 0, 0, 0}},
    {2.5, {1900, 1, 1, 12, 0, 0, 0}},     {-1.0, {1899, 12, 29, 0, 0, 0, 0}},
    {-1.25, {1899, 12, 29, 6, 0, 0, 0}},  {-2.75, {1899, 12, 28, 18, 0, 0, 0}},
    {60.0, {1900, 2, 28, 0, 0, 0, 0}},    {61.0, {1900, 3, 1, 0, 0, 0, 0}},      // 1900 was not a leap year
    {25569.0, {1970, 1, 1, 0, 0, 0, 0}},  {36585.0, {2000, 2, 29, 0, 0, 0, 0}},  // 2000 was
    {36586.0, {2000, 3, 1, 0, 0, 0, 0}},  {45000.0, {2023, 3, 15, 0, 0, 0, 0}},
    {45351.0, {2024, 2, 29, 0, 0, 0, 0}}, {45000.5, {2023, 3, 15, 12, 0, 0, 0}},
    {-657434.0, {100, 1, 1, 0, 0, 0, 0}}, {2958465.0, {9999, 12, 31, 0, 0, 0, 0}},
};

TEST(OleDateTest, ExactDatesConvertBothWays)
{
    for (const Row& row : exactRows) {
        // A value that no row holds, so an output left unwritten cannot pass for a result.
        DATE date = -999.0;
        ASSERT_TRUE(dateFromCalendar(row.time, &date)) << row.date;
        // Exact equality works because the fractions in the table are quarters and halves, which a
        // double holds without error.
        EXPECT_EQ(date, row.date);
        CalendarTime time;
        ASSERT_TRUE(calendarFromDate(row.date, &time)) << row.date;
        EXPECT_EQ(time, row.time) << row.date;
    }
}

TEST(OleDateTest, TimesRoundTripToTheMillisecond)
{
    // Covers both ends of the range and both sides of day zero, where the sign of the date changes
    // and the fraction has to switch direction.
    const CalendarTime times[] = {
        {9999, 12, 31, 23, 59, 59, 0}, {9999, 12, 31, 23, 59, 59, 999}, {100, 1, 1, 0, 0, 0, 1},
        {100, 1, 1, 23, 59, 59, 999},  {1899, 12, 29, 6, 0, 0, 0},      {1899, 12, 29, 23, 59, 59, 999},
        {1899, 12, 30, 0, 0, 0, 1},    {2023, 3, 15, 13, 45, 30, 250},  {1850, 7, 4, 8, 9, 10, 11},
    };
    for (const CalendarTime& t : times) {
        DATE date = 0;
        ASSERT_TRUE(dateFromCalendar(t, &date));
        CalendarTime back;
        ASSERT_TRUE(calendarFromDate(date, &back)) << date;
        EXPECT_EQ(back, t) << date;
    }
    DATE last = 0;
    ASSERT_TRUE(dateFromCalendar({9999, 12, 31, 23, 59, 59, 0}, &last));
    // The last second starts 86399/86400 into the day, which a double cannot hold exactly. Near
    // 2958465 neighbouring doubles lie about 4.7e-10 apart, so the tolerance is roughly two steps,
    // or 0.09 milliseconds.
    EXPECT_NEAR(last, 2958465.0 + 86399.0 / 86400.0, 1e-9);
}

TEST(OleDateTest, NegativeDatesCountTheFractionForward)
{
    DATE date = 0;
    // 18:00 is 0.75 of a day. On day -1 the fraction is taken away from the day number, giving
    // -1.75 and not -0.25.
    ASSERT_TRUE(dateFromCalendar({1899, 12, 29, 18, 0, 0, 0}, &date));
    EXPECT_EQ(date, -1.75);
    // -0.5 has day zero, so it is the same moment as 0.5.
    CalendarTime time;
    ASSERT_TRUE(calendarFromDate(-0.5, &time));
    EXPECT_EQ(time, (CalendarTime{1899, 12, 30, 12, 0, 0, 0}));
}

TEST(OleDateTest, RoundsToTheNearestMillisecondAcrossMidnight)
{
    struct RoundRow {
        DATE date;
        CalendarTime time;
    };
    // 0.4 of a millisecond as a fraction of a day of 86,400,000 milliseconds: under one half, so
    // it must round away in either direction.
    const double halfMs = 0.4 / 86'400'000.0;
    // In the first and third rows the rounding reaches the next midnight and must carry into the
    // date. The third is -2 plus 0.4 ms: day -1 at 23:59:59.9996, which becomes 1899-12-30 00:00.
    // In the last, 1.6 ms rounds to 2.
    const RoundRow rows[] = {
        {1.0 - halfMs, {1899, 12, 31, 0, 0, 0, 0}},
        {1.0 + halfMs, {1899, 12, 31, 0, 0, 0, 0}},
        {-1.0 - (1.0 - halfMs), {1899, 12, 30, 0, 0, 0, 0}},  // day -1 plus almost a whole day
        {2.0 + 1.6 / 86'400'000.0, {1900, 1, 1, 0, 0, 0, 2}},
    };
    for (const RoundRow& row : rows) {
        CalendarTime time;
        ASSERT_TRUE(calendarFromDate(row.date, &time)) << row.date;
        EXPECT_EQ(time, row.time) << row.date;
    }
}

TEST(OleDateTest, InvalidCalendarValuesAreRefused)
{
    // Each row breaks a single field. Years 99 and 10000 lie just outside the range, 1900 fails
    // the century rule for leap years, and second 60 is refused, so there are no leap seconds.
    const CalendarTime bad[] = {
        {99, 12, 31, 0, 0, 0, 0},  {10000, 1, 1, 0, 0, 0, 0},   {2023, 0, 1, 0, 0, 0, 0},  {2023, 13, 1, 0, 0, 0, 0},
        {2023, 1, 0, 0, 0, 0, 0},  {2023, 1, 32, 0, 0, 0, 0},   {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},
        {2023, 4, 31, 0, 0, 0, 0}, {2023, 1, 1, 24, 0, 0, 0},   {2023, 1, 1, -1, 0, 0, 0}, {2023, 1, 1, 0, 60, 0, 0},
        {2023, 1, 1, 0, 0, 60, 0}, {2023, 1, 1, 0, 0, 0, 1000}, {2023, 1, 1, 0, 0, 0, -1},
    };
    for (const CalendarTime& t : bad) {
        // Not zero, so the check below shows that a refusal resets the output to 0.0.
        DATE date = 123.0;
        EXPECT_FALSE(dateFromCalendar(t, &date)) << t.year << '-' << t.month << '-' << t.day;
        EXPECT_EQ(date, 0.0);
    }
    DATE date = 0;
    EXPECT_TRUE(dateFromCalendar({2024, 2, 29, 0, 0, 0, 0}, &date));
    EXPECT_TRUE(dateFromCalendar({2000, 2, 29, 0, 0, 0, 0}, &date));
    EXPECT_FALSE(dateFromCalendar({2023, 1, 1, 0, 0, 0, 0}, nullptr));
}

TEST(OleDateTest, DatesOutOfRangeAreRefused)
{
    // The first two are one day beyond each end. NaN needs care in a range check, since it
    // compares false with both limits, and 1e300 is too large for any integer day number.
    const DATE bad[] = {
        -657435.0,
        2958466.0,
        2958465.0 + (86'400'000.0 - 0.4) / 86'400'000.0,  // rounds up into the year 10000
        1e300,
        -1e300,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (DATE date : bad) {
        // Filled with ones to show that a refusal clears all the fields.
        CalendarTime time{1, 1, 1, 1, 1, 1, 1};
        EXPECT_FALSE(calendarFromDate(date, &time)) << date;
        EXPECT_EQ(time, CalendarTime{}) << date;
    }
    CalendarTime time;
    // Numerically below the first whole day, yet valid: the day is -657434 and the half counts
    // forward. A plain lower limit of -657434.0 would refuse it.
    EXPECT_TRUE(calendarFromDate(-657434.5, &time));  // 100-01-01 12:00 is inside
    EXPECT_EQ(time, (CalendarTime{100, 1, 1, 12, 0, 0, 0}));
    EXPECT_FALSE(calendarFromDate(0.0, nullptr));
}

}  // namespace
