// The browsers' SQL on a real database: the completed weighings by exit period (whole days),
// record range with each end open on its own, plate, order, and the COUNT that agrees with the
// rows; and the typed record-range fields read as numbers or refused.
#include "vurno/core/WeighingListQueries.h"

#include "CoreFixture.h"

#include <QDateTime>

namespace vurno {
namespace {

// Runs the list queries on a real database whose weighings lie in and just around 1 to 2 March
// 2026, and compares the record numbers returned, in order, with expected lists. Weighing filters
// go through listed(), which walks the cursor and also holds its length against the separate COUNT
// query, so each filter tested checks both. The correction history is checked the same way over
// its own table, while the two functions for typed record numbers need no rows. The expected lists
// count on the rows from SetUp, so a weighing added there can change several of them.
class WeighingListQueriesTest : public testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Must come before the first conn(), which dereferences the global connection without a
        // check. The company and material rows then precede the weighings that refer to them.
        openFreshDatabase();
        conn().exec(
            QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (3, 'P03', 'Sinar')"));
        conn().exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (1, 'M01', 'Pasir')"));
        store("25000999", QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)), "B-1-AA");
        store("26000001", QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)), "B-2-BB");
        store("26000002", QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0)), "B-1-AA");
        store("26000010", QDateTime(QDate(2026, 3, 3), QTime(0, 0, 0)), "B-3-CC");      // after the period
        store("26000003", QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)), "B-3-CC");  // before it
    }

    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }

    void store(const char* noRecord, const QDateTime& keluar, const char* plate)
    {
        // Entry is set one hour before exit, which separates the two dates at midnight. 25000999
        // enters on 28 February at 23:00 but belongs to the period by its exit on 1 March;
        // 26000010 enters on 2 March at 23:00 but is left out, as it exits on 3 March.
        conn().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, "
                                   "KodePeru, KodeBrg, Berat1, Berat2) VALUES (?, ?, ?, ?, 3, 1, 10, 20)"),
                    {QString::fromLatin1(noRecord), keluar.addSecs(-3600), keluar, QString::fromLatin1(plate)});
    }

    // A row whose exit is stored as written: a date alone, as older and hand-made rows hold it.
    void storeText(const char* noRecord, const char* keluar)
    {
        // The exit is bound as a string, not a QDateTime, so that no time part is added on the way
        // in.
        conn().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, "
                                   "KodePeru, KodeBrg, Berat1, Berat2) VALUES (?, ?, ?, 'B-9-ZZ', 3, 1, 10, 20)"),
                    {QString::fromLatin1(noRecord), QString::fromLatin1(keluar), QString::fromLatin1(keluar)});
    }

    // The record numbers the list gives, checked against its COUNT.
    QStringList listed(const CompletedWeighingFilter& filter)
    {
        QStringList numbers;
        platform::db::Cursor rows = completedWeighingList(conn(), filter);
        while (rows.next())
            numbers << rows.value(completedcol::NoRecord).toString();
        // A mismatch is recorded without ending the function, so the caller still compares the
        // list itself.
        EXPECT_EQ(countCompletedWeighingList(conn(), filter), numbers.size());
        return numbers;
    }

    // Only the two dates are set; record ends, plate and names stay open, and a test fills in just
    // the field it is about.
    static CompletedWeighingFilter march1to2() { return {QDate(2026, 3, 1), QDate(2026, 3, 2), {}, {}, {}, {}, {}}; }
};

TEST_F(WeighingListQueriesTest, ExitPeriodTakesWholeDaysHighestRecordFirst)
{
    EXPECT_EQ(listed(march1to2()), (QStringList{"26000002", "26000001", "25000999"}));
}

// Rows stored with their date alone fall on their own day at each end of the period, beside the
// rows stored with a time.
TEST_F(WeighingListQueriesTest, ExitPeriodTakesRowsStoredWithoutATimeOnTheirDay)
{
    storeText("27000001", "2026-02-28");  // the day before
    // As text, a bare date sorts before the same date followed by a time, so a lower bound written
    // with midnight would lose this row.
    storeText("27000002", "2026-03-01");  // the first day
    storeText("27000003", "2026-03-02");  // the last day
    storeText("27000004", "2026-03-03");  // the day after
    // 27000002 left on 1 March yet stands before 26000002 of 2 March: the order follows the record
    // number, not the exit time.
    EXPECT_EQ(listed(march1to2()), (QStringList{"27000003", "27000002", "26000002", "26000001", "25000999"}));
    EXPECT_EQ(listed({QDate(2026, 3, 3), QDate(2026, 3, 3), {}, {}, {}, {}, {}}),
              (QStringList{"27000004", "26000010"}));
    EXPECT_EQ(listed({QDate(2026, 2, 28), QDate(2026, 2, 28), {}, {}, {}, {}, {}}),
              (QStringList{"27000001", "26000003"}));
}

TEST_F(WeighingListQueriesTest, RecordRangeEndsAreOpenOnTheirOwn)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> from, to;
        QStringList expected;
    };
    // An absent end sets no limit on its side, but the period still applies: "start only" leaves
    // out 26000010. Reversed ends are no error; they give an empty list and a count of 0.
    const Case cases[] = {
        {"both ends", 26000001, 26000001, {"26000001"}},
        {"start only", 26000001, std::nullopt, {"26000002", "26000001"}},
        {"end only", std::nullopt, 26000001, {"26000001", "25000999"}},
        {"none", std::nullopt, std::nullopt, {"26000002", "26000001", "25000999"}},
        {"reversed", 26000002, 26000001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompletedWeighingFilter filter = march1to2();
        filter.recordFrom = c.from;
        filter.recordTo = c.to;
        EXPECT_EQ(listed(filter), c.expected);
    }
}

TEST_F(WeighingListQueriesTest, PlateMatchesExactlyWithoutCase)
{
    CompletedWeighingFilter filter = march1to2();
    filter.plate = QStringLiteral("b-1-aa");
    EXPECT_EQ(listed(filter), (QStringList{"26000002", "25000999"}));
    // Part of a stored plate finds nothing.
    filter.plate = QStringLiteral("B-1");
    EXPECT_TRUE(listed(filter).isEmpty());
    // Pasted into the SQL, this text would make the condition true for every row. The empty list
    // shows that it is compared as one plate value.
    filter.plate = QStringLiteral("B-1-AA' OR '1'='1");
    EXPECT_TRUE(listed(filter).isEmpty());
}

TEST_F(WeighingListQueriesTest, RecordBoundReadsDigitsAndRefusesAnythingElse)
{
    struct Case {
        const char *year, *number;
        bool valid;
        std::optional<std::int64_t> value;
    };
    // Year and number form one record number: 26 and 000042 give 26000042, and an empty year with
    // 42 gives 42. Outer spaces are dropped, but a letter, sign or inner space refuses the bound.
    // In the last case the 19 digits behind 26 make 21, more than std::int64_t can hold.
    const Case cases[] = {
        {"26", "000042", true, 26000042},
        {" 26", "000042 ", true, 26000042},
        {"26", "", true, std::nullopt},  // open, whatever the year holds
        {"xx", "  ", true, std::nullopt},
        {"", "42", true, 42},
        {"26", "00004A", false, std::nullopt},
        {"2A", "000042", false, std::nullopt},
        {"26", "-1", false, std::nullopt},
        {"26", "1 2", false, std::nullopt},
        {"26", "1234567890123456789", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "|" + c.number);
        const RecordBound b = recordBound(QString::fromLatin1(c.year), QString::fromLatin1(c.number));
        // A refused bound and an open one both carry no number, so valid is what tells them apart.
        EXPECT_EQ(b.valid, c.valid);
        EXPECT_EQ(b.number, c.value);
    }
}

TEST_F(WeighingListQueriesTest, CompanyAndMaterialMatchWholeNamesWithoutCase)
{
    // One new name contains the existing "Sinar"; the doubled quote is SQL's way of writing the
    // single one in O'Neil.
    conn().exec(
        QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (4, 'P04', "
                       "'Sinar Abadi'), (5, 'P05', 'O''Neil')"));
    conn().exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (2, 'M02', 'Pasir Halus')"));
    const auto storeFor = [this](const char* noRecord, int kodePeru, int kodeBrg) {
        conn().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, "
                                   "KodePeru, KodeBrg, Berat1, Berat2) VALUES (?, ?, ?, 'B-9-ZZ', ?, ?, 10, 20)"),
                    {QString::fromLatin1(noRecord), QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0)),
                     QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)), kodePeru, kodeBrg});
    };
    storeFor("26000004", 4, 1);
    storeFor("26000005", 3, 2);
    storeFor("26000006", 5, 2);
    struct Case {
        const char* name;
        std::optional<QString> company, material;
        QStringList expected;
    };
    // Sinar alone gives four rows and Pasir Halus belongs to 26000005 and 26000006, so both
    // together leave 26000005. "Sinar%" under LIKE would find two companies; here it finds none.
    const Case cases[] = {
        {"no names",
         std::nullopt,
         std::nullopt,
         {"26000006", "26000005", "26000004", "26000002", "26000001", "25000999"}},
        {"a name inside another is not it", "Sinar", std::nullopt, {"26000005", "26000002", "26000001", "25000999"}},
        {"without case", "sinar abadi", std::nullopt, {"26000004"}},
        {"material", std::nullopt, "Pasir", {"26000004", "26000002", "26000001", "25000999"}},
        {"both", "Sinar", "Pasir Halus", {"26000005"}},
        {"a quote is a value", "O'Neil", std::nullopt, {"26000006"}},
        {"no wildcard", "Sinar%", std::nullopt, {}},
        {"nothing matches", "Sinar", "Batu", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompletedWeighingFilter filter = march1to2();
        filter.companyName = c.company;
        filter.materialName = c.material;
        EXPECT_EQ(listed(filter), c.expected);
    }
}

TEST_F(WeighingListQueriesTest, PadRecordNumberKeepsTheLastSixDigits)
{
    // Short digits are filled with zeros and long ones cut from the left: 26000042 becomes 000042.
    // Text with a letter comes back unchanged even at eight characters, and empty stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"42", "000042"}, {"000042", "000042"}, {"26000042", "000042"},
        {"", ""},         {"12a", "12a"},       {"abcdefgh", "abcdefgh"},
    };
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(padRecordNumber(QString::fromLatin1(typed)), QString::fromLatin1(shown)) << typed;
}

TEST_F(WeighingListQueriesTest, CorrectionHistoryTakesWholeDaysInRecordingOrder)
{
    // Takes a Value so that the same INSERT can store either a QDateTime or a bare date as text.
    const auto record = [this](const platform::db::Value& waktu, const char* noRecord) {
        conn().exec(QStringLiteral("INSERT INTO TblMisc_History (Operator, Waktu, NoRecord, jenis, Description) "
                                   "VALUES ('ADMIN', ?, ?, 'Edit', 'alasan')"),
                    {waktu, QString::fromLatin1(noRecord)});
    };
    const auto recordDate = [&](const char* day, const char* noRecord) { record(QString::fromLatin1(day), noRecord); };
    // The rows go in out of time order on purpose: this latest one in the period is recorded first
    // and must also be listed first, which sorting by Waktu would not give.
    record(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)), "26000002");   // last second: in
    record(QDateTime(QDate(2026, 3, 3), QTime(0, 0, 0)), "26000010");      // next day: out
    record(QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)), "26000001");      // first second: in
    record(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)), "26000003");  // day before: out
    record(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0)), "25000999");
    // Stored with the date alone, around each end.
    for (const auto& [day, noRecord] : {std::pair{"2026-02-28", "D0228"}, std::pair{"2026-03-01", "D0301"},
                                        std::pair{"2026-03-02", "D0302"}, std::pair{"2026-03-03", "D0303"}})
        recordDate(day, noRecord);

    const struct {
        const char* name;
        QDate from, to;
        QStringList expected;
    } cases[] = {
        {"whole days, as recorded",
         QDate(2026, 3, 1),
         QDate(2026, 3, 2),
         {"26000002", "26000001", "25000999", "D0301", "D0302"}},
        {"one day", QDate(2026, 3, 3), QDate(2026, 3, 3), {"26000010", "D0303"}},
        {"the day before", QDate(2026, 2, 28), QDate(2026, 2, 28), {"26000003", "D0228"}},
        {"first day after the last", QDate(2026, 3, 2), QDate(2026, 3, 1), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList numbers;
        platform::db::Cursor rows = correctionHistory(conn(), c.from, c.to);
        while (rows.next()) {
            numbers << rows.value(historycol::NoRecord).toString();
            // Every row holds the same three texts, so these checks show that the column constants
            // match the query's columns.
            EXPECT_EQ(rows.value(historycol::Jenis).toString(), "Edit");
            EXPECT_EQ(rows.value(historycol::Operator).toString(), "ADMIN");
            EXPECT_EQ(rows.value(historycol::Description).toString(), "alasan");
        }
        EXPECT_EQ(numbers, c.expected);
        EXPECT_EQ(countCorrectionHistory(conn(), c.from, c.to), numbers.size());
    }
}

}  // namespace
}  // namespace vurno
