// Fixed date and time texts, whatever the locale.
#include "platform/vb/DateText.h"

#include "platform/vb/VbError.h"

#include <gtest/gtest.h>
#include <QLocale>

namespace platform::vb {
namespace {

// Checks that dates and times come out day first, zero-padded and in 24-hour form, and that month
// names are Indonesian. The texts are produced under a United States default locale, which would
// put the month first if the functions consulted it. Null dates and times give empty texts.
TEST(DateTextTest, TextsHaveFixedShapes)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {generalDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "05/03/2024 07:08:09"},
        {generalDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999))), "31/12/1999 23:59:59"},
        {generalDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), "01/01/2024 00:00:00"},
        {generalDate(QDate(2024, 11, 9)), "09/11/2024"},
        {generalDate(QDate(800, 1, 2)), "02/01/0800"},
        {timeText(QTime(0, 0)), "00:00:00"},
        {timeText(QTime(13, 5, 7)), "13:05:07"},
        {generalDateTime(QDateTime()), ""},
        {generalDate(QDate()), ""},
        {timeText(QTime()), ""},
    };
    // The table above already holds the finished texts, so the locale can go back before the
    // comparisons run.
    QLocale::setDefault(saved);
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
}

TEST(DateTextTest, MonthNamesAreIndonesian)
{
    EXPECT_EQ(indonesianMonthName(1), QStringLiteral("Januari"));
    EXPECT_EQ(indonesianMonthName(5), QStringLiteral("Mei"));
    EXPECT_EQ(indonesianMonthName(8), QStringLiteral("Agustus"));
    EXPECT_EQ(indonesianMonthName(12), QStringLiteral("Desember"));
    // Months count from 1 to 12; the values just outside that range and a negative one must throw,
    // not index a name.
    for (int month : {0, 13, -1})
        EXPECT_THROW(indonesianMonthName(month), VbError) << month;
}

}  // namespace
}  // namespace platform::vb
