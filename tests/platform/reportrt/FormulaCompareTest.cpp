// The formula reads a row's stored date-time once into the comparison side,
// without a local QDateTime per row; it must take exactly the texts the
// database layer takes, with the same date and time.
#include "platform/reportrt/FormulaCompare.h"

#include "platform/db/Value.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace platform::reportrt::formula {
namespace {

TEST(FormulaCompareTest, ReadsStoredDateTimesAsTheDatabaseLayerDoes)
{
    const char* texts[] = {
        "2024-03-31 23:59:59",  "2024-04-01 00:00:00",
        "2024-02-29 12:34:56",  "1999-12-31 00:00:01",
        "0001-01-01 00:00:00",  "9999-12-31 23:59:59",
        "2023-02-29 10:00:00",  "2024-04-31 10:00:00",
        "2024-13-01 10:00:00",  "2024-00-10 10:00:00",
        "2024-01-00 10:00:00",  "0000-01-01 10:00:00",
        "2024-03-01 24:00:00",  "2024-03-01 23:60:00",
        "2024-03-01 23:59:60",  "2024-03-01T10:00:00",
        "2024-03-01 10:00",     "2024-03-01",
        "2024-03-01 10:00:00 ", " 2024-03-01 10:00:00",
        "2024/03/01 10:00:00",  "2024-3-01 10:00:00 ",
        "2024-03-01 1a:00:00",  "-024-03-01 10:00:00",
        "+024-03-01 10:00:00",  "",
        "01/03/2024 10:00:00",  "2024-03-01 10:00:0x",
    };
    for (const char* t : texts) {
        const db::Value value(QString::fromLatin1(t));
        const QDateTime expected = value.toDateTime();
        Side side = sideOf(value);
        readStoredDateTime(side);
        ASSERT_EQ(side.stored, expected.isValid() ? Side::Stored::DateTime : Side::Stored::NotDateTime)
            << '"' << t << '"';
        if (expected.isValid()) {
            EXPECT_EQ(side.dateTime.date, expected.date()) << t;
            EXPECT_EQ(side.dateTime.secondOfDay, expected.time().msecsSinceStartOfDay() / 1000) << t;
        }
    }
}

// A date stored without its time: that day at 00:00:00, whether the side was
// read ahead of the comparison or not.
TEST(FormulaCompareTest, ADateStoredWithoutItsTimeComparesAsThatDayAtMidnight)
{
    const db::Value stored(QStringLiteral("2026-03-15"));
    const Literal sameDay = QDate(2026, 3, 15);
    const Literal dayAfter = QDate(2026, 3, 16);
    const Literal midnight = LocalDateTime{QDate(2026, 3, 15), 0};
    const Literal secondPast = LocalDateTime{QDate(2026, 3, 15), 1};
    for (const bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "read in the comparison");
        Side side = sideOf(stored);
        if (readAhead)
            readStoredDateTime(side);
        EXPECT_EQ(compare(side, sideOf(sameDay)), Order::Equal);
        EXPECT_EQ(compare(side, sideOf(dayAfter)), Order::Less);
        EXPECT_EQ(compare(side, sideOf(midnight)), Order::Equal);
        EXPECT_EQ(compare(side, sideOf(secondPast)), Order::Less);
    }
    // Anything else that is not the stored form still compares with no date.
    const db::Value garbage(QStringLiteral("2026-03-15x"));
    EXPECT_EQ(compare(sideOf(garbage), sideOf(sameDay)), Order::Unordered);
}

}  // namespace
}  // namespace platform::reportrt::formula
