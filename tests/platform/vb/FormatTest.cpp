// Format: the number and date-time display patterns; only the thousands separator the program takes moves.
#include "platform/vb/Format.h"

#include "platform/vb/VbError.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>

namespace platform::vb {
namespace {

// Runs Format over tables of value, pattern and expected text for integers, doubles and
// date-times, then over patterns and values it must reject. The fixture makes German the default
// locale for each test, so a result that leaned on QLocale's defaults would show swapped
// separators. The thousands separator is separate, process-wide state: tests change it through a
// scoped object, or in a child process that then ends. Rejected calls go through one helper that
// checks the error number and that the message quotes the pattern.
struct IntCase {
    std::int64_t value;
    const char* pattern;
    const char* expected;
};

struct DoubleCase {
    double value;
    const char* pattern;
    const char* expected;
};

struct DateCase {
    QDateTime value;
    const char* pattern;
    const char* expected;
};

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// A locale whose separators are the other way round must change nothing.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QLocale() copies the default in force, so it has to be taken before the next statement
        // replaces that default.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

TEST_F(FormatTest, WholeNumbers)
{
    // A # shows a digit only where there is one, so 0 with "#,###" is empty, while a final 0
    // forces at least one digit. A row of zeros is a minimum width that leaves out the sign: -42
    // with "000000" becomes -000042, and 1234567 is not cut. The smallest 64-bit value is here
    // because its magnitude does not fit the signed type, so simply negating it would overflow.
    const IntCase cases[] = {
        {0, "#,##0", "0"},
        {7, "#,##0", "7"},
        {999, "#,##0", "999"},
        {1000, "#,##0", "1,000"},
        {1234567, "#,##0", "1,234,567"},
        {-1234, "#,##0", "-1,234"},
        {0, "#,###", ""},
        {12, "#,###", "12"},
        {12345, "#,###", "12,345"},
        {-12345, "#,###", "-12,345"},
        {0, "###,###", ""},
        {123456, "###,###", "123,456"},
        {1234567, "###,###", "1,234,567"},
        {0, "###", ""},
        {5, "###", "5"},
        {12345, "###", "12345"},
        {-5, "###", "-5"},
        {0, "000000", "000000"},
        {42, "000000", "000042"},
        {1234567, "000000", "1234567"},
        {-42, "000000", "-000042"},
        {42, "0000000", "0000042"},
        {std::numeric_limits<std::int64_t>::min(), "#,##0", "-9,223,372,036,854,775,808"},
        {std::numeric_limits<std::int64_t>::max(), "###", "9223372036854775807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, q(c.pattern)), q(c.expected)) << c.value << " with " << c.pattern;
}

// Grouped thousands take the separator the program took from the machine; nothing else moves.
TEST_F(FormatTest, ThousandsAreGroupedWithTheSeparatorTaken)
{
    // Relies on no earlier test in this process having left another separator behind.
    EXPECT_EQ(thousandsSeparator(), u',') << "until the program takes the system's";
    const struct {
        char16_t separator;
        const char* name;
    } separators[] = {{u'.', "point"}, {u'\u202f', "narrow no-break space"}, {u',', "comma"}};
    for (const auto& s : separators) {
        SCOPED_TRACE(s.name);
        // Destroyed at the end of each pass, so every separator is installed over the comma and
        // not over the previous one.
        const ScopedThousandsSeparator taken(s.separator);
        const QString sep(QChar(s.separator));
        EXPECT_EQ(Format(std::int64_t{12500}, q("#,##0")), QStringLiteral("12") + sep + QStringLiteral("500"));
        EXPECT_EQ(Format(std::int64_t{-1234567}, q("#,###")),
                  QStringLiteral("-1") + sep + QStringLiteral("234") + sep + QStringLiteral("567"));
        // The fraction is rounded away before grouping, so the separator never has to stand beside
        // a decimal sign. The checks after this one have no thousands groups and must look the
        // same under all three separators.
        EXPECT_EQ(Format(1645623000.4, q("#,##0")), QStringLiteral("1") + sep + "645" + sep + "623" + sep + "000");
        EXPECT_EQ(Format(std::int64_t{12500}, q("###")), QStringLiteral("12500"));
        EXPECT_EQ(Format(std::int64_t{42}, q("000000")), QStringLiteral("000042"));
        EXPECT_EQ(Format(QDateTime(QDate(2026, 3, 15), QTime(8, 5)), q("dd/mm/yy hh:mm")),
                  QStringLiteral("15/03/26 08:05"));
    }
    EXPECT_EQ(thousandsSeparator(), u',') << "each scope put the previous one back";
}

// The machine's regional settings, as the program takes them at its start: run in a child
// process of this test program under LC_ALL=id_ID.UTF-8.
TEST_F(FormatTest, TheSystemSeparatorIsTheLocales)
{
    // The test runs twice: the parent starts this program again with the variable set, and the
    // child takes this branch. Without the early return the child would start a child of its own,
    // and so on without end. The child may leave the separator changed because its process ends
    // with this test.
    if (qEnvironmentVariableIsSet("VURNO_FORMAT_CHILD")) {
        useSystemThousandsSeparator();
        EXPECT_EQ(Format(std::int64_t{12500}, q("#,##0")), QStringLiteral("12.500"));
        return;
    }
    // Resolved here because inside the shell started below /proc/self/exe would name another
    // program.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    ASSERT_FALSE(self.isEmpty());
    const QString command = QStringLiteral(
                                "VURNO_FORMAT_CHILD=1 LC_ALL=id_ID.UTF-8 '%1' "
                                "--gtest_filter=FormatTest.TheSystemSeparatorIsTheLocales >/dev/null")
                                .arg(self);
    // The test program exits with a nonzero status when a check fails, which is how the child's
    // result gets back here. Its standard output is discarded, so run the command by hand to see
    // the details.
    EXPECT_EQ(std::system(command.toLocal8Bit().constData()), 0) << "the child's check failed";
}

TEST_F(FormatTest, FractionsRoundHalfAwayFromZero)
{
    // 0.49999999999999994 is the largest double below one half; adding 0.5 and cutting off the
    // fraction would wrongly give 1. Rounding comes before the pattern is applied, so 999999.5
    // gains a digit and a second separator, and -0.4 is treated as plain 0. 1e20 is beyond the
    // 64-bit integers, so doubles cannot simply be converted to one.
    const DoubleCase cases[] = {
        {0.0, "#,##0", "0"},
        {0.4, "#,##0", "0"},
        {0.5, "#,##0", "1"},
        {1.5, "#,##0", "2"},
        {2.5, "#,##0", "3"},  // not to even
        {-2.5, "#,##0", "-3"},
        {-0.4, "#,##0", "0"},  // rounds to zero: no sign
        {-0.4, "###", ""},
        {0.49999999999999994, "###", ""},
        {1234.5, "#,###", "1,235"},
        {999999.5, "###,###", "1,000,000"},
        {41.5, "000000", "000042"},
        {1e20, "#,##0", "100,000,000,000,000,000,000"},
        {-1234567.49, "#,##0", "-1,234,567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, q(c.pattern)), q(c.expected)) << c.value << " with " << c.pattern;
}

TEST_F(FormatTest, OtherIntegerTypesGoThroughTheSameRules)
{
    EXPECT_EQ(Format(1500, QStringLiteral("#,##0")), QStringLiteral("1,500"));
    EXPECT_EQ(Format(qint64{-1500}, QStringLiteral("#,##0")), QStringLiteral("-1,500"));
    EXPECT_EQ(Format(short{7}, QStringLiteral("000000")), QStringLiteral("000007"));
    // Above the signed 32-bit range, so a conversion through int would turn it negative.
    EXPECT_EQ(Format(4000000000u, QStringLiteral("#,##0")), QStringLiteral("4,000,000,000"));
}

TEST_F(FormatTest, DateTimes)
{
    const QDateTime morning(QDate(2024, 3, 5), QTime(7, 8, 9));
    const QDateTime evening(QDate(1999, 12, 31), QTime(23, 59, 58));
    // MM is the month unless it follows the hours or precedes the seconds. In "DD/MM/YY HH:MM" for
    // 5 March 2024 07:08 the first MM gives 03 and the second 08. Letter case plays no part in
    // this. Seconds that the pattern leaves out are dropped, not rounded: 23:59:58 shows as 23:59.
    // Years are padded to four digits, so 987 becomes 0987.
    const DateCase cases[] = {
        {morning, "DD/MM/YY HH:MM", "05/03/24 07:08"},
        {evening, "DD/MM/YY HH:MM", "31/12/99 23:59"},
        {morning, "MM/DD/YYYY", "03/05/2024"},
        {morning, "YYYYMMDD", "20240305"},
        {evening, "YYYYMMDD", "19991231"},
        {morning, "DD MMMM YYYY", "05 Maret 2024"},
        {evening, "DD MMMM YYYY", "31 Desember 1999"},
        {morning, "DD-MM-YYYY", "05-03-2024"},
        {morning, "dd/mm/yy hh:mm", "05/03/24 07:08"},
        {morning, "dd-mm-yyyy", "05-03-2024"},
        {morning, "Dd mmmm yyyy", "05 Maret 2024"},
        {morning, "HH:MM:SS", "07:08:09"},
        {morning, "MM:SS", "08:09"},  // before seconds, mm is minutes
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), "DD/MM/YY HH:MM", "01/01/00 00:00"},
        {QDateTime(QDate(987, 6, 1), QTime(0, 0)), "YYYYMMDD", "09870601"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, q(c.pattern)), q(c.expected)) << c.pattern;
}

TEST_F(FormatTest, EveryMonthHasItsIndonesianName)
{
    const char* names[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                           "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(Format(QDateTime(QDate(2023, month, 9), QTime(12, 0)), QStringLiteral("DD MMMM YYYY")),
                  QStringLiteral("09 %1 2023").arg(q(names[month - 1])));
}

TEST_F(FormatTest, DatesAndNullDateTimes)
{
    // A date without a time counts as midnight.
    EXPECT_EQ(Format(QDate(2024, 2, 29), QStringLiteral("DD/MM/YY HH:MM")), QStringLiteral("29/02/24 00:00"));
    EXPECT_EQ(Format(QDateTime(), QStringLiteral("DD-MM-YYYY")), QString());
    EXPECT_EQ(Format(QDate(), QStringLiteral("DD-MM-YYYY")), QString());
}

// Takes the call as a function so that its exception is caught in here. A call that returns is
// reported together with the text it gave. The description must hold the pattern between double
// quotes, which also works for the empty pattern; an exception of another type is not caught and
// fails the test.
void expectUnsupported(const std::function<QString()>& call, const QString& pattern)
{
    try {
        const QString result = call();
        ADD_FAILURE() << "pattern \"" << pattern.toStdString() << "\" gave \"" << result.toStdString() << "\"";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), err::InvalidProcedureCall);
        EXPECT_TRUE(e.description().contains(QLatin1Char('"') + pattern + QLatin1Char('"')))
            << e.description().toStdString();
    }
}

TEST_F(FormatTest, UnsupportedPatternsAreErrorsNamingThePattern)
{
    // Each pattern goes through the integer and the double overload, which must refuse the same
    // ones. Decimal places, named formats, percent signs and misplaced commas are all refused,
    // never partly applied.
    for (const char* pattern : {"", "0.00", "#,##0.00", "Currency", "#,", ",###", "#,,###", "0#", "#%", "x###"}) {
        expectUnsupported([&] { return Format(std::int64_t{5}, q(pattern)); }, q(pattern));
        expectUnsupported([&] { return Format(5.0, q(pattern)); }, q(pattern));
    }
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));
    for (const char* pattern :
         {"", "D/M/YYYY", "DDD", "MMM YYYY", "YYY", "HH:NN", "hh:mm AM/PM", "dd.mm.yyyy q", "//", "#,##0"})
        expectUnsupported([&] { return Format(when, q(pattern)); }, q(pattern));
    // The pattern is checked even when there is no date to show.
    expectUnsupported([&] { return Format(QDateTime(), q("DDD")); }, q("DDD"));
    // A date pattern is not a number pattern.
    expectUnsupported([&] { return Format(std::int64_t{5}, q("YYYYMMDD")); }, q("YYYYMMDD"));
}

TEST_F(FormatTest, NonFiniteNumbersAreErrors)
{
    // Neither value has digits to lay out, so Format must throw and not return a text such as
    // "nan".
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(Format(value, QStringLiteral("#,##0")), VbError);
    }
}

}  // namespace
}  // namespace platform::vb
