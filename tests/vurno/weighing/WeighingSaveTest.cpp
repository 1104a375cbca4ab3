// Storing a weighing without the screen: each store is one transaction that refuses, storing
// nothing, when another station took its number or its truck; the completed weighing's traces
// follow only the commit, and their failures never undo it.
#include "vurno/weighing/WeighingSave.h"

#include "Printers.h"
#include "WeighingRows.h"
#include "WeighingStoreFixture.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/mdlGlbVar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <vector>

namespace vurno {
namespace {

using testing::countRows;
using testing::OpenRow;

// Runs the weighing stores against the fixture's database and reads the tables, the log file and
// the photo folder back. Every test starts from one open weighing, code 5 for plate B-123-XY at
// kIn, which second() is built to complete. storeFirstWeighing and storeSecondWeighing are checked
// for their outcome and for what they leave in the tables; completeSecondWeighing is also checked
// for the log line and the photo rename that follow the commit. Refusals are provoked by rows
// stored beforehand, by a second connection or by triggers that act in the middle of a store.
const QDateTime kIn(QDate(2026, 3, 15), QTime(8, 0, 0));
// Also serves as a differing first-weighing time where a test needs an open row that second() must
// not match.
const QDateTime kOut(QDate(2026, 3, 15), QTime(9, 15, 30));

class WeighingSaveTest : public testing::WeighingStoreFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use the dir and conn() it supplies.
        WeighingStoreFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("foto"))));
        // FotoPath is global state, so each test points it at a folder inside its own fixture
        // directory.
        mdlGlbVar::FotoPath = dir.filePath(QStringLiteral("foto"));
        // Code, plate, time, masters and weight agree with second(); changing one side alone can
        // turn the expected Stored into OpenWeighingGone.
        testing::storeOpen(conn(),
                           OpenRow(5, "B-123-XY", kIn).masters(3, 1).weight(12500).details("SJ", "Udin", "ANI"));
    }

    // Only code and plate vary, as these are what the refusals depend on; the other fields are
    // fixed values that FirstWeighingStoresEveryField reads back.
    static FirstWeighing first(std::int64_t code, const QString& plate)
    {
        return {code, plate, QStringLiteral("Asep"), 3, 1, kIn, 30000, QStringLiteral("DO-7"), QStringLiteral("ANI")};
    }
    // Aggregate initialisation goes by position, so the order must follow the fields of
    // SecondWeighing. The 5, kIn and the plate identify the open row from SetUp; the weights 12500
    // and 4300 give the net 8200 seen in the log line.
    static SecondWeighing second(const QString& noRecord = QStringLiteral("26000001"))
    {
        return {noRecord,
                5,
                kIn,
                kOut,
                QStringLiteral("B-123-XY"),
                QStringLiteral("Udin"),
                3,
                1,
                QStringLiteral("SJ"),
                12500,
                4300,
                QStringLiteral("ANI"),
                QStringLiteral("BUDI")};
    }
    std::int64_t openRows() { return countRows(conn(), QStringLiteral("TblTrans_Penimbangan1")); }
    std::int64_t completedRows() { return countRows(conn(), QStringLiteral("TblTrans_Penimbangan2")); }
    // Reads the last record number kept. Before a weighing has been completed this compares equal
    // to QString(), since Qt treats null and empty strings as equal.
    QString lastNoRecord() { return conn().scalar(QStringLiteral("SELECT noRecord FROM TblMst_NoRec")).toString(); }
    QString photo(const char* name) const { return QDir(mdlGlbVar::FotoPath).filePath(QString::fromLatin1(name)); }
    // A failed ASSERT leaves only this helper, not the calling test, which carries on with a
    // failure recorded. The file is flushed and closed when QFile goes out of scope.
    static void touch(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The whole state a second weighing touches: still open, or completed.
    void expectStillOpen()
    {
        EXPECT_EQ(openRows(), 1);
        EXPECT_EQ(completedRows(), 0);
        EXPECT_EQ(lastNoRecord(), QString());
    }
};

TEST_F(WeighingSaveTest, FirstWeighingStoresEveryField)
{
    ASSERT_EQ(storeFirstWeighing(conn(), first(6, QStringLiteral("D-1"))), SaveOutcome::Stored);
    const auto row = conn().selectOne(QStringLiteral("SELECT * FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 6"));
    // Must be an ASSERT: the lines below dereference row, which would be empty if nothing was
    // found.
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["NoPolisi"].toString(), QStringLiteral("D-1"));
    EXPECT_EQ((*row)["Sopir"].toString(), QStringLiteral("Asep"));
    EXPECT_EQ((*row)["KodePeru"].toInt(), 3);
    EXPECT_EQ((*row)["KodeBrg"].toInt(), 1);
    EXPECT_EQ((*row)["Tgl"].toDateTime(), kIn);
    EXPECT_EQ((*row)["Berat1"].toInt(), 30000);
    EXPECT_EQ((*row)["DeliveryNote"].toString(), QStringLiteral("DO-7"));
    EXPECT_EQ((*row)["Clerk1"].toString(), QStringLiteral("ANI"));
}

TEST_F(WeighingSaveTest, FirstWeighingRefusals)
{
    // Each case clashes in one respect only: code 5 with the free plate D-1, or the free code 6
    // with the open plate. The lower-case plate shows that plates are compared without regard to
    // case.
    const struct {
        const char* name;
        FirstWeighing weighing;
        SaveOutcome outcome;
    } cases[] = {
        {"code in use", first(5, QStringLiteral("D-1")), SaveOutcome::KeyTaken},
        {"plate open (another station weighed it in)", first(6, QStringLiteral("B-123-XY")),
         SaveOutcome::PlateAlreadyOpen},
        {"plate open, other case", first(6, QStringLiteral("b-123-xy")), SaveOutcome::PlateAlreadyOpen},
    };
    // The cases share one database without a reset, because a refusal leaves just the row from
    // SetUp behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storeFirstWeighing(conn(), c.weighing), c.outcome);
        EXPECT_EQ(openRows(), 1);
    }
}

TEST_F(WeighingSaveTest, FirstWeighingCodeClashOnInsertIsAKeyTaken)
{
    // Another station's row appears between the check and the insert: the insert's own
    // unique-key error is what tells.
    conn().exec(
        QStringLiteral("CREATE TRIGGER race BEFORE INSERT ON TblTrans_Penimbangan1 WHEN NEW.NoPolisi = 'D-1' "
                       "BEGIN INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, NoPolisi) VALUES (NEW.KodeTimb1, "
                       "'X'); END"));
    // The check sees only code 5 and B-123-XY, so 6 and D-1 pass. The trigger then inserts code 6
    // with plate X, which its WHEN clause ignores, and the outer insert collides on 6.
    EXPECT_EQ(storeFirstWeighing(conn(), first(6, QStringLiteral("D-1"))), SaveOutcome::KeyTaken);
    EXPECT_EQ(openRows(), 1) << "rolled back, the racing row with it";
}

TEST_F(WeighingSaveTest, SecondWeighingCompletesTheLoadedOpenWeighingInOneGo)
{
    ASSERT_EQ(storeSecondWeighing(conn(), second()), SaveOutcome::Stored);
    // No WHERE is needed: the table was empty, so this is the row just stored.
    const auto row = conn().selectOne(QStringLiteral("SELECT * FROM TblTrans_Penimbangan2"));
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["NoRecord"].toString(), QStringLiteral("26000001"));
    EXPECT_EQ((*row)["TglMasuk"].toDateTime(), kIn);
    EXPECT_EQ((*row)["TglKeluar"].toDateTime(), kOut);
    EXPECT_EQ((*row)["NoPolisi"].toString(), QStringLiteral("B-123-XY"));
    EXPECT_EQ((*row)["Sopir"].toString(), QStringLiteral("Udin"));
    EXPECT_EQ((*row)["KodePeru"].toInt(), 3);
    EXPECT_EQ((*row)["KodeBrg"].toInt(), 1);
    EXPECT_EQ((*row)["DeliveryNote"].toString(), QStringLiteral("SJ"));
    EXPECT_EQ((*row)["Berat1"].toInt(), 12500);
    EXPECT_EQ((*row)["Berat2"].toInt(), 4300);
    EXPECT_EQ((*row)["Clerk1"].toString(), QStringLiteral("ANI"));
    EXPECT_EQ((*row)["Clerk2"].toString(), QStringLiteral("BUDI"));
    // SecondWeighing carries no copy count; a new row starts at 0, which the trigger in
    // RecordNumberClashOnInsertIsAKeyTaken relies on.
    EXPECT_EQ((*row)["Copy"].toInt(), 0);
    // The same store also removes the open row and keeps the record number, so all three tables
    // change together.
    EXPECT_EQ(openRows(), 0);
    EXPECT_EQ(lastNoRecord(), QStringLiteral("26000001"));
}

TEST_F(WeighingSaveTest, SecondWeighingRefusalsStoreNothing)
{
    const struct {
        const char* name;
        std::function<void(platform::db::Connection&)> meanwhile;  // another station's doing
        SecondWeighing weighing;
        SaveOutcome outcome;
    } cases[] = {
        {"record number in use",
         [](platform::db::Connection& c) { testing::storeRecordNumber(c, QStringLiteral("26000001")); }, second(),
         SaveOutcome::KeyTaken},
        {"open weighing deleted",
         [](platform::db::Connection& c) { c.exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1")); }, second(),
         SaveOutcome::OpenWeighingGone},
        {"completed elsewhere, its code reused by another truck",
         [](platform::db::Connection& c) {
             // Code 5 exists again, but with another plate and time, so finding the code alone is
             // not enough to complete it.
             c.exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
             testing::storeOpen(c, OpenRow(5, "D-9", kOut).masters(3, 1));
         },
         second(), SaveOutcome::OpenWeighingGone},
        {"completed elsewhere and the same truck weighed in again under the same code",
         [](platform::db::Connection& c) {
             // Here code and plate both match and only the time differs, 09:15:30 against the
             // loaded 08:00:00, so the time has to take part in the match.
             c.exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
             testing::storeOpen(c, OpenRow(5, "B-123-XY", kOut).masters(3, 1));
         },
         second(), SaveOutcome::OpenWeighingGone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case alters these tables, so both are rebuilt. TblMst_NoRec needs no reset because
        // a refusal must leave it untouched.
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2"));
        testing::storeOpen(conn(), OpenRow(5, "B-123-XY", kIn).masters(3, 1).weight(12500));
        // A separate connection to the same database file, so its changes are committed
        // independently of conn() before the store begins.
        platform::db::Connection other = platform::db::Connection::open(mdlGlbVar::DBPath);
        c.meanwhile(other);
        // Counted after the other station has acted, since the starting point differs: one open
        // and one completed row in the first case, none of either in the second.
        const std::int64_t openBefore = openRows();
        const std::int64_t completedBefore = completedRows();
        EXPECT_EQ(storeSecondWeighing(conn(), c.weighing), c.outcome);
        EXPECT_EQ(openRows(), openBefore);
        EXPECT_EQ(completedRows(), completedBefore);
        // Counting by plate leaves out the row that merely occupies the record number, which has
        // no plate.
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan2 WHERE NoPolisi = ?"),
                              {QStringLiteral("B-123-XY")})
                      .toInt(),
                  0);
        EXPECT_EQ(lastNoRecord(), QString());
    }
}

TEST_F(WeighingSaveTest, RaceLoserIsToldTheTruckIsGoneRatherThanTheNumberIsTaken)
{
    // Both stations loaded the truck and drew the same next number; the other one stored first.
    platform::db::Connection other = platform::db::Connection::open(mdlGlbVar::DBPath);
    SecondWeighing theirs = second();
    // The clerk is the only difference between the two weighings, so it tells at the end whose row
    // survived.
    theirs.clerk2 = QStringLiteral("EKO");
    ASSERT_EQ(storeSecondWeighing(other, theirs), SaveOutcome::Stored);

    // Both refusals apply here, as 26000001 is used and the open row is gone. The missing truck
    // must win, because drawing a new number would not help the clerk.
    EXPECT_EQ(storeSecondWeighing(conn(), second()), SaveOutcome::OpenWeighingGone);
    EXPECT_EQ(openRows(), 0);
    EXPECT_EQ(completedRows(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Clerk2 FROM TblTrans_Penimbangan2")).toString(),
              QStringLiteral("EKO"));
}

TEST_F(WeighingSaveTest, RecordNumberClashOnInsertIsAKeyTaken)
{
    // The WHEN clause matches the store's own row, whose Copy is 0. The racing row has Copy 1, so
    // it does not set the trigger off again.
    conn().exec(
        QStringLiteral("CREATE TRIGGER race BEFORE INSERT ON TblTrans_Penimbangan2 WHEN NEW.Copy = 0 "
                       "BEGIN INSERT INTO TblTrans_Penimbangan2 (NoRecord, Copy) VALUES (NEW.NoRecord, 1); END"));
    // The table is empty when the store begins, so the clash can only come from the insert itself,
    // and it must end as an outcome rather than an exception.
    EXPECT_EQ(storeSecondWeighing(conn(), second()), SaveOutcome::KeyTaken);
    expectStillOpen();
}

TEST_F(WeighingSaveTest, FailureBeforeTheCommitLeavesTheWeighingOpen)
{
    // The hook throws while the transaction is still open, so the exception must both reach the
    // caller and undo the store.
    const auto fail = [](SaveStep step) {
        if (step == SaveStep::BeforeCommit)
            throw std::runtime_error("power cut");
    };
    EXPECT_THROW(completeSecondWeighing(conn(), second(), fail), std::runtime_error);
    expectStillOpen();
    // The log is written only after the commit, so an abandoned store leaves no file.
    EXPECT_FALSE(QFileInfo::exists(logFile()));
}

TEST_F(WeighingSaveTest, DatabaseFailureInsideTheStoreRollsEverythingBack)
{
    // The record number cannot be kept: the completed row and the removal go with it.
    conn().exec(
        QStringLiteral("CREATE TRIGGER broken BEFORE UPDATE ON TblMst_NoRec BEGIN SELECT RAISE(ABORT, "
                       "'disk full'); END"));
    // Unlike a unique-key clash, which becomes KeyTaken, any such other database error is thrown
    // to the caller. The trigger fires per updated row, so the number is kept by updating a row
    // that already exists.
    EXPECT_THROW(storeSecondWeighing(conn(), second()), platform::VbError);
    expectStillOpen();
}

TEST_F(WeighingSaveTest, CompletedWeighingLeavesItsLogLineAndPhotoAfterTheCommit)
{
    // The first weighing's photo is named by plate alone, as no record number exists yet;
    // completing the weighing renames it to carry the number.
    touch(photo("Timbang1B-123-XY.jpg"), "first");
    std::vector<SaveStep> steps;
    std::vector<bool> committedAt;
    // The hook notes each step together with whether the transaction has ended by then, so order
    // and commit point can be compared separately.
    const SecondWeighingResult result = completeSecondWeighing(conn(), second(), [&](SaveStep step) {
        steps.push_back(step);
        committedAt.push_back(!conn().inTransaction());
    });
    EXPECT_EQ(result.outcome, SaveOutcome::Stored);
    EXPECT_EQ(steps, (std::vector<SaveStep>{SaveStep::BeforeCommit, SaveStep::AfterCommit, SaveStep::AfterLogAppend,
                                            SaveStep::AfterLog}));
    EXPECT_EQ(committedAt, (std::vector<bool>{false, true, true, true}));
    EXPECT_TRUE(result.logWritten);
    EXPECT_TRUE(result.photo.renamed());
    EXPECT_EQ(result.traceFailures(), QString());
    QFile log(logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The whole file is compared, so it holds no header and exactly one line. The last field is
    // the net weight, 12500 - 4300 = 8200.
    EXPECT_EQ(log.readAll(),
              QByteArray("26000001,B-123-XY,15/03/2026 08:00:00,15/03/2026 09:15:30,3,1,12500,4300,8200\r\n"));
    EXPECT_FALSE(QFileInfo::exists(photo("Timbang1B-123-XY.jpg")));
    EXPECT_TRUE(QFileInfo::exists(photo("26000001.B-123-XYTimb1.jpg")));
}

TEST_F(WeighingSaveTest, TraceFailuresAreReportedAndTheWeighingStaysStored)
{
    const struct {
        const char* name;
        bool logBlocked;
        const char* existingPhotos[2];
        bool logOk;
        const char* failureMentions;  // nullptr: nothing to tell
    } cases[] = {
        {"no first photo: nothing to tell", false, {nullptr, nullptr}, true, nullptr},
        {"log not writable", true, {"Timbang1B-123-XY.jpg", nullptr}, false, "TimbangLog.csv"},
        {"completed photo name taken",
         false,
         {"Timbang1B-123-XY.jpg", "26000001.B-123-XYTimb1.jpg"},
         true,
         "26000001.B-123-XYTimb1.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TblMst_NoRec still holds 26000001 from the previous case, yet the number can be stored
        // again, because it is the completed rows that make a number taken.
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2"));
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
        testing::storeOpen(conn(), OpenRow(5, "B-123-XY", kIn).masters(3, 1).weight(12500));
        // The log path may be a file or, after the blocked case, a directory. remove() handles the
        // first and rmdir() the second; the call that does not apply simply returns false.
        QDir(programDataDir()).remove(QStringLiteral("TimbangLog.csv"));
        QDir(programDataDir()).rmdir(QStringLiteral("TimbangLog.csv"));
        QDir(mdlGlbVar::FotoPath).removeRecursively();
        // removeRecursively() deletes the folder itself too, so it has to be created again before
        // photos are placed in it.
        QDir().mkpath(mdlGlbVar::FotoPath);
        if (c.logBlocked) {
            // A directory under the log's name keeps the file from being opened for writing.
            ASSERT_TRUE(QDir().mkpath(logFile()));
        }
        for (const char* name : c.existingPhotos) {
            if (name)
                touch(photo(name), name);
        }

        const SecondWeighingResult result = completeSecondWeighing(conn(), second());
        // Asserted alike for all cases: a failed trace shows in logWritten or traceFailures(), not
        // in the outcome.
        EXPECT_EQ(result.outcome, SaveOutcome::Stored);
        EXPECT_EQ(completedRows(), 1);
        EXPECT_EQ(openRows(), 0);
        EXPECT_EQ(result.logWritten, c.logOk);
        if (c.failureMentions) {
            EXPECT_TRUE(result.traceFailures().contains(QString::fromLatin1(c.failureMentions)))
                << result.traceFailures().toStdString();
        } else {
            EXPECT_EQ(result.traceFailures(), QString());
        }
    }
}

TEST_F(WeighingSaveTest, LogEntryCarriesTheStoredValues)
{
    // Built from the weighing alone, without a store, so the entry's times and weights can be
    // checked before they are formatted as text.
    const WeighingLogEntry entry = logEntryOf(second());
    EXPECT_EQ(entry.noRecord, QStringLiteral("26000001"));
    EXPECT_EQ(entry.plate, QStringLiteral("B-123-XY"));
    EXPECT_EQ(entry.firstTime, kIn);
    EXPECT_EQ(entry.secondTime, kOut);
    EXPECT_EQ(entry.kodePeru, 3);
    EXPECT_EQ(entry.kodeBrg, 1);
    EXPECT_EQ(entry.berat1, 12500);
    EXPECT_EQ(entry.berat2, 4300);
}

}  // namespace
}  // namespace vurno
