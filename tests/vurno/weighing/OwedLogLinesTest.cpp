// The log line a completed weighing owes: recorded in the weighing's own transaction, kept or
// rolled back with it, paid once (never twice, even when a payment was cut between the append and
// the forgetting), older lines before newer ones, and kept when the log cannot be written.
#include "vurno/weighing/OwedLogLines.h"

#include "WeighingRows.h"
#include "WeighingStoreFixture.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/StationName.h"
#include "vurno/weighing/WeighingLog.h"
#include "vurno/weighing/WeighingSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace vurno {
namespace {

using testing::OpenRow;

// Follows a log line from the moment a second weighing owes it, as a row in TblMisc_LogTertunda,
// to the moment payOwedWeighingLog appends it to the log file and deletes the row. The tests break
// that path at chosen points: by throwing from the step and append callbacks, by a trigger that
// refuses the delete, or by a folder in place of the log. They then compare the log's bytes and
// the number of debts left, because the two together show whether a line was lost or written
// twice.
const QDateTime kIn(QDate(2026, 3, 15), QTime(8, 0, 0));
const QDateTime kOut(QDate(2026, 3, 15), QTime(9, 15, 30));
// The fields 3 and 1 are the keys given to masters(3, 1); the last three are the two weights and
// their difference, 12500 - 4300 = 8200.
const QByteArray kLine1("26000001,B-123-XY,15/03/2026 08:00:00,15/03/2026 09:15:30,3,1,12500,4300,8200");
// Net weight here is 30000 - 11000 = 19000.
const QByteArray kLine2("26000002,D-77-AB,15/03/2026 08:00:00,15/03/2026 09:15:30,3,1,30000,11000,19000");

// SetUp stores open weighings under keys 5 and 6, and truck1 and truck2 complete exactly those.
// Plate, times and weights must agree with the stored rows and with kLine1 and kLine2, so a change
// to one of them has to be made in all three places.
class OwedLogLinesTest : public testing::WeighingStoreFixture {
protected:
    void SetUp() override
    {
        WeighingStoreFixture::SetUp();
        testing::storeOpen(conn(), OpenRow(5, "B-123-XY", kIn).masters(3, 1).weight(12500));
        testing::storeOpen(conn(), OpenRow(6, "D-77-AB", kIn).masters(3, 1).weight(30000));
        mdlGlbVar::FotoPath = dir.filePath(QStringLiteral("foto"));
    }

    static SecondWeighing truck1()
    {
        return {QStringLiteral("26000001"), 5, kIn, kOut, QStringLiteral("B-123-XY"), {}, 3, 1, {}, 12500, 4300, {},
                QStringLiteral("BUDI")};
    }
    static SecondWeighing truck2()
    {
        return {QStringLiteral("26000002"), 6, kIn, kOut, QStringLiteral("D-77-AB"), {}, 3, 1, {}, 30000, 11000, {},
                QStringLiteral("BUDI")};
    }

    // Replaces the whole log, as WriteOnly truncates. The folder is made first because a test may
    // call this before a payment has had reason to write there.
    void writeLog(const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(programDataDir()));
        QFile file(logFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Counts one station's debts, by default this station's, so a row of another station does not
    // show up in the plain owed().
    std::int64_t owed(const QString& station = stationName())
    {
        return conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_LogTertunda WHERE Stasiun = ?"), {station})
            .toInt();
    }
    // Owes a line as a second weighing's transaction does.
    void owe(const QString& noRecord, const QByteArray& line)
    {
        // The debt is committed before returning, so the payment that follows finds it as if an
        // earlier weighing had left it.
        platform::db::Transaction transaction(conn());
        oweLogLine(conn(), noRecord, QString::fromUtf8(line));
        transaction.commit();
    }
    // The log is blocked: a folder stands where its file would be.
    void blockLog() { ASSERT_TRUE(QDir().mkpath(logFile())); }
    // The folder has to go completely, or no file could be created under its name.
    void unblockLog() { ASSERT_TRUE(QDir(logFile()).removeRecursively()); }
};

TEST_F(OwedLogLinesTest, TheLineIsOwedInsideTheWeighingsTransaction)
{
    // The start values -1 and "not read" match none of the expectations, so a step that is never
    // reported makes the test fail.
    std::int64_t owedBeforeCommit = -1;
    std::int64_t owedAfterCommit = -1;
    QByteArray logAfterCommit("not read");
    const SecondWeighingResult result = completeSecondWeighing(conn(), truck1(), [&](SaveStep step) {
        if (step == SaveStep::BeforeCommit)
            owedBeforeCommit = owed();
        if (step == SaveStep::AfterCommit) {
            owedAfterCommit = owed();
            logAfterCommit = logBytes();
        }
    });
    ASSERT_EQ(result.outcome, SaveOutcome::Stored);
    EXPECT_EQ(owedBeforeCommit, 1);
    EXPECT_EQ(owedAfterCommit, 1);
    EXPECT_EQ(logAfterCommit, QByteArray());
    // Paid right after the commit: the line in the log, the debt gone.
    EXPECT_TRUE(result.logWritten);
    EXPECT_EQ(logBytes(), kLine1 + "\r\n");
    EXPECT_EQ(owed(), 0);
}

TEST_F(OwedLogLinesTest, TheDebtHoldsTheLineAsStoredForThisStation)
{
    // The debt is paid after the AfterCommit step, so throwing there leaves the row in the table
    // to be looked at.
    const auto stop = [](SaveStep step) {
        if (step == SaveStep::AfterCommit)
            throw std::runtime_error("killed after the commit");
    };
    EXPECT_THROW(completeSecondWeighing(conn(), truck1(), stop), std::runtime_error);
    const auto row = conn().selectOne(QStringLiteral("SELECT * FROM TblMisc_LogTertunda"));
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["NoRecord"].toString(), QStringLiteral("26000001"));
    EXPECT_EQ((*row)["Baris"].toString(), QString::fromUtf8(kLine1));
    EXPECT_EQ((*row)["Stasiun"].toString(), stationName());
    EXPECT_EQ(logBytes(), QByteArray());
}

TEST_F(OwedLogLinesTest, TheDebtIsRolledBackWithTheWeighing)
{
    // At BeforeCommit the debt is already in the table, as the first test shows with its count of
    // 1; the 0 below therefore comes from the rollback.
    const auto fail = [](SaveStep step) {
        if (step == SaveStep::BeforeCommit)
            throw std::runtime_error("power cut");
    };
    EXPECT_THROW(completeSecondWeighing(conn(), truck1(), fail), std::runtime_error);
    EXPECT_EQ(owed(), 0);

    // A refused weighing owes nothing either: the record number is taken.
    testing::storeCompleted(
        conn(), testing::CompletedRow(QStringLiteral("26000001"), kIn, kOut, QStringLiteral("Z-1")).masters(3, 1));
    EXPECT_EQ(completeSecondWeighing(conn(), truck1()).outcome, SaveOutcome::KeyTaken);
    EXPECT_EQ(owed(), 0);
    EXPECT_EQ(logBytes(), QByteArray());
}

TEST_F(OwedLogLinesTest, ALineAppendedButNotForgottenIsPaidOnlyOnce)
{
    owe(QStringLiteral("26000001"), kLine1);
    // The first payment is cut right after its append (the program killed there).
    const auto cut = [](const QString&) { throw std::runtime_error("killed after the append"); };
    EXPECT_THROW(payOwedWeighingLog(conn(), cut), std::runtime_error);
    EXPECT_EQ(logBytes(), kLine1 + "\r\n");
    EXPECT_EQ(owed(), 1);

    // This payment finds the debt's line at the end of the log, so it deletes the row without
    // appending. The debt still counts as paid: paid is 1 while the log's bytes stay the same.
    const LogPayment payment = payOwedWeighingLog(conn());
    EXPECT_TRUE(payment.complete()) << payment.failure.toStdString();
    EXPECT_EQ(payment.paid, 1);
    EXPECT_EQ(logBytes(), kLine1 + "\r\n");
    EXPECT_EQ(owed(), 0);

    // Nothing left to pay: a further payment writes nothing.
    EXPECT_EQ(payOwedWeighingLog(conn()).paid, 0);
    EXPECT_EQ(logBytes(), kLine1 + "\r\n");
}

TEST_F(OwedLogLinesTest, ADatabaseFailureAfterTheAppendIsReportedAndTheLineStillWrittenOnce)
{
    owe(QStringLiteral("26000001"), kLine1);
    // The trigger refuses the delete and leaves the append alone, so the payment fails between its
    // two steps. The database error comes back in the LogPayment and is not thrown.
    conn().exec(
        QStringLiteral("CREATE TRIGGER locked BEFORE DELETE ON TblMisc_LogTertunda BEGIN SELECT "
                       "RAISE(ABORT, 'database is locked'); END"));
    const LogPayment failed = payOwedWeighingLog(conn());
    EXPECT_FALSE(failed.complete());
    EXPECT_EQ(failed.owed, 1);
    EXPECT_TRUE(failed.failure.contains(QStringLiteral("database is locked"))) << failed.failure.toStdString();
    EXPECT_EQ(logBytes(), kLine1 + "\r\n");

    conn().exec(QStringLiteral("DROP TRIGGER locked"));
    // With the trigger gone the row can be deleted; the line already in the log is recognised and
    // not written again.
    EXPECT_TRUE(payOwedWeighingLog(conn()).complete());
    EXPECT_EQ(logBytes(), kLine1 + "\r\n");
}

TEST_F(OwedLogLinesTest, AFailingLogWriteKeepsTheDebtAndTheNextWeighingPaysItFirst)
{
    blockLog();
    // A blocked log does not undo the weighing: the outcome is Stored, and the trouble shows in
    // logWritten and logFailure alone.
    const SecondWeighingResult first = completeSecondWeighing(conn(), truck1());
    EXPECT_EQ(first.outcome, SaveOutcome::Stored);
    EXPECT_FALSE(first.logWritten);
    EXPECT_TRUE(first.logFailure.contains(QStringLiteral("TimbangLog.csv"))) << first.logFailure.toStdString();
    EXPECT_TRUE(first.logFailure.contains(QStringLiteral("akan ditulis"))) << first.logFailure.toStdString();
    EXPECT_EQ(owed(), 1);

    unblockLog();
    // The second weighing's payment settles both debts, oldest first, which puts kLine1 ahead of
    // kLine2.
    const SecondWeighingResult second = completeSecondWeighing(conn(), truck2());
    EXPECT_TRUE(second.logWritten);
    EXPECT_EQ(logBytes(), kLine1 + "\r\n" + kLine2 + "\r\n");
    EXPECT_EQ(owed(), 0);
}

TEST_F(OwedLogLinesTest, PayingStopsAtTheFirstFailureAndKeepsTheOrder)
{
    owe(QStringLiteral("26000001"), kLine1);
    owe(QStringLiteral("26000002"), kLine2);
    blockLog();
    // The first append fails and the second debt is not tried, so paid is 0 and owed stays 2.
    // Going on to the second would put the lines out of order.
    const LogPayment failed = payOwedWeighingLog(conn());
    EXPECT_EQ(failed.paid, 0);
    EXPECT_EQ(failed.owed, 2);
    EXPECT_FALSE(failed.complete());

    unblockLog();
    std::vector<QString> appended;
    // The callback gets the record number after each append, so the vector holds the order of
    // writing.
    const LogPayment paid = payOwedWeighingLog(conn(), [&](const QString& noRecord) { appended.push_back(noRecord); });
    EXPECT_EQ(paid.paid, 2);
    EXPECT_TRUE(paid.complete());
    EXPECT_EQ(appended, (std::vector<QString>{QStringLiteral("26000001"), QStringLiteral("26000002")}));
    EXPECT_EQ(logBytes(), kLine1 + "\r\n" + kLine2 + "\r\n");
}

TEST_F(OwedLogLinesTest, OnlyTheOldestDebtIsLookedForInTheLog)
{
    // The log's last line is the first debt's (a payment cut before the forgetting); the second
    // debt's line is written even though an equal line is there: it is a later weighing's.
    writeLog("25999999,X,01/01/2026 00:00:00,01/01/2026 00:10:00,1,1,1,2,1\r\n" + kLine1 + "\r\n");
    owe(QStringLiteral("26000001"), kLine1);
    owe(QStringLiteral("26000001"), kLine1);
    // The first debt is settled by the line already there and the second is appended, so the log
    // grows from two lines to three, not four.
    EXPECT_TRUE(payOwedWeighingLog(conn()).complete());
    EXPECT_EQ(logBytes(),
              "25999999,X,01/01/2026 00:00:00,01/01/2026 00:10:00,1,1,1,2,1\r\n" + kLine1 + "\r\n" + kLine1 + "\r\n");
}

TEST_F(OwedLogLinesTest, ALineCutShortStaysAndTheOwedLineStartsALineOfItsOwn)
{
    // The first 20 characters are "26000002,D-77-AB,15/", with no line end. The payment must not
    // take this piece for the owed line, and must close it with a line break before writing the
    // full one.
    writeLog(kLine1 + "\r\n" + kLine2.left(20));
    owe(QStringLiteral("26000002"), kLine2);
    EXPECT_TRUE(payOwedWeighingLog(conn()).complete());
    EXPECT_EQ(logBytes(), kLine1 + "\r\n" + kLine2.left(20) + "\r\n" + kLine2 + "\r\n");
}

TEST_F(OwedLogLinesTest, AnotherStationsDebtsAreLeftToIt)
{
    // That station keeps its own log file; its debt is paid there, never into this one.
    conn().exec(
        QStringLiteral("INSERT INTO TblMisc_LogTertunda (Id, Stasiun, NoRecord, Baris) VALUES (1, "
                       "'timbangan-dua', '26000009', 'their line')"));
    owe(QStringLiteral("26000001"), kLine1);
    // complete() speaks for this station alone: it is true although the other station's row is
    // still in the table.
    const LogPayment payment = payOwedWeighingLog(conn());
    EXPECT_TRUE(payment.complete());
    EXPECT_EQ(payment.paid, 1);
    EXPECT_EQ(logBytes(), kLine1 + "\r\n");
    EXPECT_EQ(owed(QStringLiteral("timbangan-dua")), 1);
}

}  // namespace
}  // namespace vurno
