// The one reader of stored date-times: which texts it takes and what it makes
// of them, the same through readStoredDateTime, fromIsoText and Value, and
// for texts that come out of a real database file.
#include "platform/db/StoredDateTime.h"

#include "TestDatabase.h"
#include "platform/db/Value.h"

#include <gtest/gtest.h>

namespace platform::db {
namespace {

struct Expected {
    int year, month, day, hour, minute, second;
};

struct ReadCase {
    const char* text;
    std::optional<Expected> expected;  // nothing: refused
};

const ReadCase kCases[] = {
    // The full stored form.
    {"2026-03-15 14:07:09", Expected{2026, 3, 15, 14, 7, 9}},
    {"2026-03-15 00:00:00", Expected{2026, 3, 15, 0, 0, 0}},
    {"2026-03-15 23:59:59", Expected{2026, 3, 15, 23, 59, 59}},
    {"0001-01-01 00:00:00", Expected{1, 1, 1, 0, 0, 0}},
    {"9999-12-31 23:59:59", Expected{9999, 12, 31, 23, 59, 59}},
    // A date stored without its time is that day at midnight.
    {"2026-03-15", Expected{2026, 3, 15, 0, 0, 0}},
    {"1999-12-31", Expected{1999, 12, 31, 0, 0, 0}},
    // February 29th only where the year has one (every 4th, not every 100th, every 400th).
    {"2024-02-29 12:34:56", Expected{2024, 2, 29, 12, 34, 56}},
    {"2024-02-29", Expected{2024, 2, 29, 0, 0, 0}},
    {"2000-02-29", Expected{2000, 2, 29, 0, 0, 0}},
    {"2023-02-29 12:34:56", std::nullopt},
    {"2023-02-29", std::nullopt},
    {"1900-02-29", std::nullopt},
    {"2100-02-29 00:00:00", std::nullopt},
    // Months and days that do not exist.
    {"2026-13-01 10:00:00", std::nullopt},
    {"2026-00-10", std::nullopt},
    {"2026-01-00 10:00:00", std::nullopt},
    {"2026-01-32", std::nullopt},
    {"2026-04-31 10:00:00", std::nullopt},
    {"0000-01-01", std::nullopt},
    // Times that do not exist.
    {"2026-03-15 24:00:00", std::nullopt},
    {"2026-03-15 23:60:00", std::nullopt},
    {"2026-03-15 23:59:60", std::nullopt},
    // Trailing garbage and other shapes.
    {"2026-03-15 14:07:09x", std::nullopt},
    {"2026-03-15 14:07:09.5", std::nullopt},
    {"2026-03-15x", std::nullopt},
    {"2026-03-15 14:07", std::nullopt},
    {"2026-03-15 ", std::nullopt},
    {"2026-03-15T14:07:09", std::nullopt},
    {"2026-03-15 14-07-09", std::nullopt},
    {"2026/03/15", std::nullopt},
    {"15/03/2026", std::nullopt},
    {"15/03/2026 14:07:09", std::nullopt},
    {"2026-3-15 14:07:09 ", std::nullopt},
    {"2026-03-15 1a:07:09", std::nullopt},
    {"20a6-03-15", std::nullopt},
    {"+026-03-15", std::nullopt},
    {"-026-03-15 10:00:00", std::nullopt},
    {"abcd-ef-gh ij:kl:mn", std::nullopt},
    // Blanks around, blanks alone, nothing.
    {" 2026-03-15 14:07:09", std::nullopt},
    {"2026-03-15 14:07:09 ", std::nullopt},
    {" 2026-03-15", std::nullopt},
    {"          ", std::nullopt},
    {"                   ", std::nullopt},
    {"", std::nullopt},
};

QDateTime dateTimeOf(const Expected& e)
{
    return QDateTime(QDate(e.year, e.month, e.day), QTime(e.hour, e.minute, e.second));
}

TEST(StoredDateTimeTest, ReadsTheStoredFormAndADateAloneAndRefusesTheRest)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("\"") + c.text + '"');
        const QString text = QString::fromLatin1(c.text);
        const auto read = readStoredDateTime(text);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (!c.expected) {
            EXPECT_FALSE(fromIsoText(text).isValid());
            EXPECT_FALSE(Value(text).toDateTime().isValid());
            continue;
        }
        const Expected& e = *c.expected;
        EXPECT_EQ(read->date, QDate(e.year, e.month, e.day));
        EXPECT_EQ(read->secondOfDay, (e.hour * 60 + e.minute) * 60 + e.second);
        EXPECT_EQ(read->time(), QTime(e.hour, e.minute, e.second));
        EXPECT_EQ(fromIsoText(text), dateTimeOf(e));
        EXPECT_EQ(Value(text).toDateTime(), dateTimeOf(e));
    }
}

TEST(StoredDateTimeTest, DigitsOutsideAsciiAreRefused)
{
    // Full-width and Arabic-Indic digits are digits to Unicode, not to the stored form.
    EXPECT_FALSE(readStoredDateTime(QStringView(u"\uFF12\uFF10\uFF12\uFF16-03-15")));
    EXPECT_FALSE(readStoredDateTime(QStringView(u"2026-03-15 \u0661\u0660:00:00")));
}

TEST(StoredDateTimeTest, ADateAloneReadsAsItsMidnightWithTheFullForm)
{
    const QDateTime alone = fromIsoText(u"2026-03-15");
    ASSERT_TRUE(alone.isValid());
    EXPECT_EQ(alone, fromIsoText(u"2026-03-15 00:00:00"));
    EXPECT_LT(alone, fromIsoText(u"2026-03-15 00:00:01"));
    // Written back, it takes the full stored form.
    EXPECT_EQ(toIsoText(alone), QStringLiteral("2026-03-15 00:00:00"));
}

TEST(StoredDateTimeTest, WrittenAndReadBackAcrossTheYear)
{
    for (const QDateTime& t :
         {QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
          QDateTime(QDate(2026, 7, 1), QTime(12, 30, 5))}) {
        SCOPED_TRACE(t.toString(Qt::ISODate).toStdString());
        const QString text = toIsoText(t);
        ASSERT_EQ(text.size(), 19);
        EXPECT_EQ(fromIsoText(text), t);
    }
}

class StoredDateTimeFileTest : public testing_support::DatabaseTest {};

TEST_F(StoredDateTimeFileTest, ValuesReadFromTheFileReadAsTheirText)
{
    const QString path = makeDatabase();
    testing_support::rawExec(path,
                             "INSERT INTO Perusahaan (Id, Nama) VALUES (1, 'PT Maju');"
                             "INSERT INTO Timbang (NoRecord, IdPeru, Waktu) VALUES "
                             "('A1', 1, '2026-03-15 14:07:09'), ('A2', 1, '2026-03-15'), ('A3', 1, NULL),"
                             "('A4', 1, '2026-02-29'), ('A5', 1, ''), ('A6', 1, '2026-03-15 14:07:09 ');");
    Connection conn = Connection::open(path);
    const auto waktu = [&](const char* noRecord) {
        return conn.scalar(QStringLiteral("SELECT Waktu FROM Timbang WHERE NoRecord = ?"),
                           {QString::fromLatin1(noRecord)});
    };
    EXPECT_EQ(waktu("A1").toDateTime(), QDateTime(QDate(2026, 3, 15), QTime(14, 7, 9)));
    EXPECT_EQ(waktu("A2").toDateTime(), QDateTime(QDate(2026, 3, 15), QTime(0, 0, 0)));
    const Value null = waktu("A3");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.toDateTime().isValid());
    EXPECT_FALSE(waktu("A4").toDateTime().isValid());  // 2026 is no leap year
    EXPECT_FALSE(waktu("A5").toDateTime().isValid());
    EXPECT_FALSE(waktu("A6").toDateTime().isValid());
}

}  // namespace
}  // namespace platform::db
