// Record numbering on a real database: the next weighing code and the next record number of
// the year, whatever order the rows were stored in, other years' numbers, the year's first
// number, a year whose numbers are used up, and the last number issued, which a deleted weighing
// leaves behind.
#include "vurno/weighing/RecordNumbering.h"

#include "CoreFixture.h"
#include "WeighingRows.h"

#include <algorithm>
#include <vector>

namespace vurno {
namespace {

using testing::storeOpen;
using testing::storeRecordNumber;

// Its two-digit year, 26, is the prefix of the record numbers expected below.
const QDate kDay2026(2026, 3, 15);

class RecordNumberingTest : public testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
        testing::storeCompany(conn(), 1, QStringLiteral("P01"), QStringLiteral("Sinar Jaya"));
        testing::storeMaterial(conn(), 1, QStringLiteral("M01"), QStringLiteral("Pasir"));
    }

    // Dereferences the global connection, so it may be used only after SetUp has opened the
    // database.
    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }

    // Stores the rows in exactly the order given, which the tests use to put the highest code
    // first or last. The plate is built from the code, 12 giving "B-12", so distinct codes never
    // share a plate.
    void storeOpenCodes(const std::vector<std::int64_t>& codes)
    {
        for (std::int64_t code : codes) {
            storeOpen(conn(), {code, QStringLiteral("B-%1").arg(code), QDateTime(kDay2026, QTime(8, 0))});
        }
    }
};

TEST_F(RecordNumberingTest, KodeTimb1IsTheHighestOpenCodePlusOne)
{
    EXPECT_EQ(nextKodeTimb1(conn()), 1) << "an empty table";
    // The highest code is stored first. Taking the last stored row instead of the maximum would
    // give 8, not 13.
    storeOpenCodes({12, 3, 7});
    EXPECT_EQ(nextKodeTimb1(conn()), 13);
}

TEST_F(RecordNumberingTest, KodeTimb1ReusesCodesAboveTheHighestOpenOne)
{
    storeOpenCodes({3, 7, 12});
    conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 12"));
    // With 12 gone, 7 is the highest open code and 8 follows, although codes up to 12 were in use
    // before. Record numbers behave differently: they stay above the last one issued.
    EXPECT_EQ(nextKodeTimb1(conn()), 8);
}

TEST_F(RecordNumberingTest, NoRecordIsTheHighestOfTheYearPlusOneInAnyStoredOrder)
{
    std::vector<QString> numbers{QStringLiteral("26000003"), QStringLiteral("26000007"), QStringLiteral("26000012")};
    // Every order the rows can be stored in: the database may return them in any of them.
    std::sort(numbers.begin(), numbers.end());
    // next_permutation returns false after the last ordering, so starting from the sorted list is
    // what makes the loop cover all 3! = 6 orders.
    do {
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2"));
        for (const QString& number : numbers)
            storeRecordNumber(conn(), number);
        EXPECT_EQ(nextNoRecord(conn(), kDay2026), QStringLiteral("26000013"))
            << numbers[0].toStdString() << " " << numbers[1].toStdString() << " " << numbers[2].toStdString();
    } while (std::next_permutation(numbers.begin(), numbers.end()));
}

TEST_F(RecordNumberingTest, NoRecordCases)
{
    // Only eight-character numbers with the day's two-digit year and a numeric sequence count.
    // "27000500" is higher than "26000041" but belongs to 2027, so 2026 goes on with 26000042.
    // After 26999999 the sequence has no room in its six digits, and the result is empty instead
    // of a number that runs into the next year. The prefix is the year's last two digits, so 2109
    // gives "09" and 2100 gives "00".
    const struct {
        const char* name;
        std::vector<const char*> stored;
        QDate day;
        std::optional<QString> expected;
    } cases[] = {
        {"empty table: the year's first number", {}, kDay2026, QStringLiteral("26000001")},
        {"only other years", {"25000090", "24999999", "27000001"}, kDay2026, QStringLiteral("26000001")},
        {"other years' higher numbers ignored",
         {"26000041", "27000500", "25999999"},
         kDay2026,
         QStringLiteral("26000042")},
        {"a number of another length does not count",
         {"26000005", "2699", "260000099"},
         kDay2026,
         QStringLiteral("26000006")},
        {"letters in the sequence do not count", {"26000005", "26ABCDEF"}, kDay2026, QStringLiteral("26000006")},
        {"the last number of the year", {"26999998"}, kDay2026, QStringLiteral("26999999")},
        {"the year's numbers used up", {"26000001", "26999999"}, kDay2026, std::nullopt},
        {"a year ending in 0 keeps its leading zero", {"09000001"}, QDate(2109, 1, 1), QStringLiteral("09000002")},
        {"the year 2100", {}, QDate(2100, 12, 31), QStringLiteral("00000001")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so rows left by the case before would raise the expected
        // number.
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2"));
        for (const char* number : c.stored)
            storeRecordNumber(conn(), QString::fromLatin1(number));
        EXPECT_EQ(nextNoRecord(conn(), c.day), c.expected);
    }
}

// A deleted weighing's number is never issued again: the last number issued counts as much as
// the year's stored numbers, whichever is higher.
TEST_F(RecordNumberingTest, NoRecordIsAboveTheLastNumberIssued)
{
    // The result is one above the higher of two values, the year's highest stored number and the
    // last one issued. With 26000041 stored and 26000042 issued, 26000043 follows; with 26000050
    // stored, the issued 26000042 no longer matters. An issued number must pass the same year and
    // digit tests as a stored one, and an issued 26999999 uses up the year even when only 26000010
    // is stored.
    const struct {
        const char* name;
        std::vector<const char*> stored;
        std::optional<const char*> lastIssued;
        std::optional<QString> expected;
    } cases[] = {
        {"the newest weighing deleted", {"26000040", "26000041"}, "26000042", QStringLiteral("26000043")},
        {"every weighing of the year deleted", {}, "26000007", QStringLiteral("26000008")},
        {"stored numbers above the last issued", {"26000050"}, "26000042", QStringLiteral("26000051")},
        {"last issued of another year ignored", {"26000005"}, "25000900", QStringLiteral("26000006")},
        {"last issued of a later year ignored", {}, "27000900", QStringLiteral("26000001")},
        {"last issued with letters ignored", {"26000005"}, "26ABCDEF", QStringLiteral("26000006")},
        {"nothing issued yet", {"26000005"}, std::nullopt, QStringLiteral("26000006")},
        {"the year's last number issued and deleted", {"26000010"}, "26999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2"));
        // Without a WHERE clause this sets the table's existing row, so the fresh database must
        // already hold one. A case with no last number writes NULL, which also clears the value of
        // the case before.
        conn().exec(QStringLiteral("UPDATE TblMst_NoRec SET noRecord = ?"),
                    {c.lastIssued ? platform::db::Value(QString::fromLatin1(*c.lastIssued)) : platform::db::Value()});
        for (const char* number : c.stored)
            storeRecordNumber(conn(), QString::fromLatin1(number));
        EXPECT_EQ(nextNoRecord(conn(), kDay2026), c.expected);
    }
}

TEST_F(RecordNumberingTest, FirstNumberOfYearAndTheStoredLastNumber)
{
    EXPECT_TRUE(isFirstNoRecordOfYear(QStringLiteral("26000001")));
    EXPECT_FALSE(isFirstNoRecordOfYear(QStringLiteral("26000002")));
    // One digit short, so the length counts as well as the ending.
    EXPECT_FALSE(isFirstNoRecordOfYear(QStringLiteral("2600001")));
    // Ends in 00001, but its full six-digit sequence is 100001.
    EXPECT_FALSE(isFirstNoRecordOfYear(QStringLiteral("26100001")));

    storeLastNoRecord(conn(), QStringLiteral("26000001"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT noRecord FROM TblMst_NoRec")).toString(),
              QStringLiteral("26000001"));
    // Storing replaces the value in the single row and does not add a second one.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_NoRec")).toInt(), 1);
}

TEST_F(RecordNumberingTest, FormattedNumbers)
{
    EXPECT_EQ(noRecordYear(kDay2026), QStringLiteral("26"));
    // The sequence is padded to six digits behind the year: 42 becomes 000042.
    EXPECT_EQ(formatNoRecord(kDay2026, 42), QStringLiteral("26000042"));
    EXPECT_EQ(formatNoRecord(kDay2026, kNoRecordSequenceMax), QStringLiteral("26999999"));
}

}  // namespace
}  // namespace vurno
