// The start after a run that was stopped with traces owed: the owed log lines are written, the
// operator is told which tickets did not print, and a second start has nothing left to say.
#include "vurno/weighing/OwedTracesAtStart.h"

#include "ProgramFixture.h"
#include "WeighingRows.h"
#include "WeighingStoreFixture.h"
#include "vurno/core/Program.h"
#include "vurno/core/StartUpHooks.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/OwedLogLines.h"
#include "vurno/weighing/StationName.h"
#include "vurno/weighing/UnprintedTickets.h"

#include <QDir>

namespace vurno {
namespace {

using platform::forms::vbExclamation;
using platform::forms::vbOK;

// Leaves two completed weighings with unpaid traces, as an interrupted run would, and checks what
// settleOwedTraces does with them: the log lines go to the file, the unprinted tickets into a
// message box. The debts sit in two tables, and a row disappears once its line is written or its
// ticket told. Most tests call settleOwedTraces directly; the last one reaches it through the
// start-up hook and the main window. Answers for the boxes are queued before the call that shows
// them.
const QDateTime kIn(QDate(2026, 3, 15), QTime(8, 0, 0));
const QDateTime kOut(QDate(2026, 3, 15), QTime(9, 15, 30));

class OwedTracesAtStartTest : public testing::WeighingStoreFixture {
protected:
    void SetUp() override
    {
        WeighingStoreFixture::SetUp();
        testing::storeCompleted(
            conn(), testing::CompletedRow(QStringLiteral("26000001"), kIn, kOut, QStringLiteral("A")).masters(3, 1));
        testing::storeCompleted(
            conn(), testing::CompletedRow(QStringLiteral("26000002"), kIn, kOut, QStringLiteral("B")).masters(3, 1));
        // Both weighings owe a log line but just 26000002 owes a ticket, so a message that named
        // every owed weighing would be noticed.
        platform::db::Transaction transaction(conn());
        oweLogLine(conn(), QStringLiteral("26000001"), QStringLiteral("26000001,A"));
        oweLogLine(conn(), QStringLiteral("26000002"), QStringLiteral("26000002,B"));
        noteTicketOwed(conn(), QStringLiteral("26000002"));
        transaction.commit();
    }

    void TearDown() override
    {
        // The hook outlives the test object; left set, it would also run at program starts in
        // later tests.
        setStartUpHook({});
        // The program ends before the base fixture takes down the state that its windows use.
        testing::endProgram();
        WeighingStoreFixture::TearDown();
    }

    std::int64_t count(const char* table)
    {
        // SQL cannot bind a table name as a parameter, so the name is put into the text; callers
        // pass literals.
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
    }
};

TEST_F(OwedTracesAtStartTest, OwedLinesAreWrittenAndUnprintedTicketsToldOnce)
{
    boxes->answer(vbOK);
    settleOwedTraces();
    EXPECT_EQ(logBytes(), QByteArray("26000001,A\r\n26000002,B\r\n"));
    EXPECT_EQ(count("TblMisc_LogTertunda"), 0);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(
        boxes->last().prompt,
        QStringLiteral("Tiket penimbangan dengan No Record berikut belum tercetak:\r\n26000002\r\n"
                       "Cetak ulang tiket hari ini dengan tombol \"Cetak Ulang Tiket\" di layar penimbangan; "
                       "tiket hari sebelumnya dengan tombol \"Cetak [^P]\" di menu Transaksi, Edit Penimbangan."));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    // The style can hold other flags as well, hence the mask. Comparing with vbExclamation asks
    // for all its bits, where a plain non-zero test could pass on another icon that shares one.
    EXPECT_EQ(boxes->last().style & vbExclamation, vbExclamation);
    EXPECT_EQ(count("TblMisc_TiketTertunda"), 0);

    // The next start finds nothing owed: no box, no line more.
    boxes->clear();
    settleOwedTraces();
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(logBytes(), QByteArray("26000001,A\r\n26000002,B\r\n"));
}

TEST_F(OwedTracesAtStartTest, ALogThatCannotBeWrittenIsToldAndStaysOwed)
{
    ASSERT_TRUE(QDir().mkpath(logFile()));  // a folder where the file would be
    // Two boxes come up, the log failure first and the unprinted ticket after it, and each needs
    // an answer. The failing log does not keep the ticket from being told.
    boxes->answer(vbOK).answer(vbOK);
    settleOwedTraces();
    ASSERT_EQ(boxes->shown().size(), 2u);
    const QString told = boxes->shown().front().prompt;
    EXPECT_TRUE(
        told.startsWith(QStringLiteral("Log penimbangan (TimbangLog.csv) belum lengkap: 2 baris belum "
                                       "tertulis.\r\n")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("akan ditulis"))) << told.toStdString();
    // Both rows remain, so the next start can try the same lines again.
    EXPECT_EQ(count("TblMisc_LogTertunda"), 2);
}

TEST_F(OwedTracesAtStartTest, AFileOfAnOlderVersionGetsTheTablesAndStartsQuietly)
{
    conn().exec(QStringLiteral("DROP TABLE TblMisc_LogTertunda"));
    conn().exec(QStringLiteral("DROP TABLE TblMisc_TiketTertunda"));
    settleOwedTraces();
    EXPECT_TRUE(boxes->shown().empty());
    // The count itself would fail on a missing table, so 0 shows that the table was made and is
    // empty.
    EXPECT_EQ(count("TblMisc_LogTertunda"), 0);
    EXPECT_EQ(count("TblMisc_TiketTertunda"), 0);
}

TEST_F(OwedTracesAtStartTest, TheMainWindowsLoadSettlesOnceTheDatabaseIsOpen)
{
    // The program's start: the connection released, then opened again by the main window.
    mdlGlbVar::Conn.reset();
    // Registered before startProgram, because the hook runs while the main window loads, after
    // that window has opened the database.
    registerOwedTracesAtStart();
    boxes->answer(vbOK);
    startProgram();
    EXPECT_EQ(logBytes(), QByteArray("26000001,A\r\n26000002,B\r\n"));
    EXPECT_FALSE(boxes->shown().empty());
    EXPECT_TRUE(boxes->shown().front().prompt.contains(QStringLiteral("26000002")));
}

}  // namespace
}  // namespace vurno
