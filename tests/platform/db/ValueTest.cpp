// Value: the conversions a column value offers, and the stored date-time text.
#include "platform/db/Value.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <limits>

namespace platform::db {
namespace {

// Checks how a Value turns into an integer, double, bool, string, blob and date-time, and how
// date-times travel to and from their stored text. One table holds a row for each kind of input
// with the four scalar results expected from it; the later tests take up null, overflow, UTF-8
// bytes and dates. Failed conversions show up in two ways here: text that is no number or no date
// gives zero or an invalid QDateTime, while a number too large for 64 bits throws VbError.
struct ConversionCase {
    const char* name;
    Value value;
    std::int64_t asInt;
    double asDouble;
    bool asBool;
    QString asString;
};

TEST(ValueTest, ConvertsEveryKind)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Fractions round to the nearest integer and ties go to the even one, so 2.5 gives 2, 3.5
    // gives 4 and the text "3.75" gives 4. Integers must not pass through double on the way to
    // toInt: 2^53+1 would come back as 9007199254740992, and the largest int64 would become 2^63,
    // which no longer fits. Text converts as a whole or not at all, so "12abc" is 0 and not 12,
    // yet "True" is true as a bool and 0 as a number.
    const ConversionCase cases[] = {
        {"null", Value(), 0, 0.0, false, QString()},
        {"zero", Value(0), 0, 0.0, false, QStringLiteral("0")},
        {"int", Value(42), 42, 42.0, true, QStringLiteral("42")},
        {"negative", Value(-7), -7, -7.0, true, QStringLiteral("-7")},
        {"true", Value(true), 1, 1.0, true, QStringLiteral("1")},
        {"false", Value(false), 0, 0.0, false, QStringLiteral("0")},
        {"max int64", Value(kMax), kMax, static_cast<double>(kMax), true, QStringLiteral("9223372036854775807")},
        {"min int64", Value(kMin), kMin, static_cast<double>(kMin), true, QStringLiteral("-9223372036854775808")},
        {"2^53+1", Value(9007199254740993LL), 9007199254740993LL, 9007199254740992.0, true,
         QStringLiteral("9007199254740993")},
        {"double", Value(2.25), 2, 2.25, true, QStringLiteral("2.25")},
        {"half rounds to even (down)", Value(2.5), 2, 2.5, true, QStringLiteral("2.5")},
        {"half rounds to even (up)", Value(3.5), 4, 3.5, true, QStringLiteral("3.5")},
        {"negative half", Value(-2.5), -2, -2.5, true, QStringLiteral("-2.5")},
        {"double zero", Value(0.0), 0, 0.0, false, QStringLiteral("0")},
        {"numeric text", Value("42"), 42, 42.0, true, QStringLiteral("42")},
        {"numeric text with blanks", Value(" 17 "), 17, 17.0, true, QStringLiteral(" 17 ")},
        {"decimal text", Value("3.75"), 4, 3.75, true, QStringLiteral("3.75")},
        {"negative text", Value("-12"), -12, -12.0, true, QStringLiteral("-12")},
        {"large text keeps all digits", Value("9223372036854775807"), kMax, static_cast<double>(kMax), true,
         QStringLiteral("9223372036854775807")},
        {"zero text", Value("0"), 0, 0.0, false, QStringLiteral("0")},
        {"word", Value("abc"), 0, 0.0, false, QStringLiteral("abc")},
        {"number then word", Value("12abc"), 0, 0.0, false, QStringLiteral("12abc")},
        {"empty text", Value(""), 0, 0.0, false, QString()},
        {"True text", Value("True"), 0, 0.0, true, QStringLiteral("True")},
        {"blob", Value(QByteArray("xyz")), 0, 0.0, false, QStringLiteral("xyz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.toInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.asDouble);
        EXPECT_EQ(c.value.toBool(), c.asBool);
        // QString compares a null string equal to an empty one, so this cannot tell the two apart
        // for the null and empty text rows.
        EXPECT_EQ(c.value.toString(), c.asString);
    }
}

TEST(ValueTest, NullIsOnlyTheAbsenceOfAValue)
{
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value(nullptr).isNull());
    // An invalid date-time becomes null, unlike a null QString or QByteArray, which stays an empty
    // value.
    EXPECT_TRUE(Value(QDateTime()).isNull());
    EXPECT_FALSE(Value(0).isNull());
    EXPECT_FALSE(Value("").isNull());
    EXPECT_FALSE(Value(QString()).isNull());
    EXPECT_FALSE(Value(QByteArray()).isNull());
    EXPECT_TRUE(Value().toBlob().isEmpty());
    EXPECT_FALSE(Value().toDateTime().isValid());
}

TEST(ValueTest, AnIntegerConversionThatDoesNotFitIsAnOverflow)
{
    // The int64 range ends near 9.22e18 on both sides, so 1e30 and -1e19 both fall outside it. The
    // text "1e30" shows that numbers parsed from text meet the same limit.
    for (const Value& v : {Value(1e30), Value(-1e19), Value("1e30")}) {
        SCOPED_TRACE(v.toString().toStdString());
        testing_support::expectVbError(6, [&] { (void)v.toInt(); });
    }
}

TEST(ValueTest, BlobsAndTextConvertThroughUtf8)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and the b
    // would otherwise become part of \xa4.
    EXPECT_EQ(Value(QStringLiteral("äb")).toBlob(), QByteArray("\xc3\xa4"
                                                               "b"));
    EXPECT_EQ(Value(12).toBlob(), QByteArray("12"));
    // The length is given because the first byte is zero, and a constructor that stops at the
    // terminator would yield an empty array.
    const QByteArray bytes("\0\1\2", 3);
    EXPECT_EQ(Value(bytes).toBlob(), bytes);
}

TEST(ValueTest, DateTimeIsKeptAsIsoTextInLocalTimeAndWholeSeconds)
{
    // The 987 milliseconds are cut off, not rounded, so the second stays 09 and does not become
    // 10.
    const QDateTime t(QDate(2025, 3, 5), QTime(14, 7, 9, 987));
    EXPECT_EQ(toIsoText(t), QStringLiteral("2025-03-05 14:07:09"));
    const Value v(t);
    EXPECT_EQ(v.toString(), QStringLiteral("2025-03-05 14:07:09"));
    EXPECT_EQ(v.toDateTime(), QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    // The same instant given in UTC is stored as the local wall-clock time.
    EXPECT_EQ(toIsoText(t.toUTC()), QStringLiteral("2025-03-05 14:07:09"));
    EXPECT_EQ(toIsoText(QDateTime()), QString());
}

TEST(ValueTest, IsoTextRoundTripsAcrossTheYear)
{
    // Covers a leap day at midnight, the last second of a year and a summer date, where local time
    // may be on daylight saving.
    for (const QDateTime& t :
         {QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
          QDateTime(QDate(2025, 7, 1), QTime(12, 30, 5))}) {
        SCOPED_TRACE(t.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(fromIsoText(toIsoText(t)), t);
    }
}

TEST(ValueTest, ADateStoredWithoutItsTimeIsThatDayAtMidnight)
{
    EXPECT_EQ(Value("2025-03-05").toDateTime(), QDateTime(QDate(2025, 3, 5), QTime(0, 0, 0)));
    // 2025 is not divisible by 4, so it has no February 29th, and the date is refused instead of
    // rolling over to March 1st.
    EXPECT_FALSE(Value("2025-02-29").toDateTime().isValid());
}

TEST(ValueTest, TextNotInTheStoredFormIsNoDateTime)
{
    const char* texts[] = {
        "",
        "2025-03-05 ",
        "2025-03-05T14:07:09",
        "2025-3-5 14:07:09",
        "2025-03-05 14:07:09.5",
        "2025-03-05 14:07",
        " 2025-03-05 14:07:09",
        "2025/03/05 14:07:09",
        "2025-02-30 10:00:00",
        "2025-13-01 10:00:00",
        "2025-03-05 24:00:00",
        "2025-03-05 14:60:00",
        "2025-03-05 14:07:60",
        "abcd-ef-gh ij:kl:mn",
        "2025-03-05 1a:07:09",
        "05/03/2025 14:07:09",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromIsoText(QString::fromLatin1(text)).isValid());
        EXPECT_FALSE(Value(text).toDateTime().isValid());
    }
    // An integer whose digits spell a date is still no date-time, as its text lacks the dashes of
    // the stored form.
    EXPECT_FALSE(Value(20250305).toDateTime().isValid());
}

}  // namespace
}  // namespace platform::db
