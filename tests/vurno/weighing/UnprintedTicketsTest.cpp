// The note of a completed weighing's ticket that was to print by itself: made in the weighing's
// own transaction, cleared by any print of that ticket, kept by a failed one, and told (then
// forgotten) at the next start.
#include "vurno/weighing/UnprintedTickets.h"

#include "WeighingRows.h"
#include "WeighingStoreFixture.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/CetakTiket.h"
#include "vurno/weighing/StationName.h"
#include "vurno/weighing/WeighingSave.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace vurno {
namespace {

using platform::forms::vbOK;
using testing::OpenRow;

const QDateTime kIn(QDate(2026, 3, 15), QTime(8, 0, 0));
const QDateTime kOut(QDate(2026, 3, 15), QTime(9, 15, 30));

// Gives each test an open weighing with code 5 that truck() can complete, and a plain file that
// takes the place of the printer.
class UnprintedTicketsTest : public testing::WeighingStoreFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below use its connection and directory.
        WeighingStoreFixture::SetUp();
        testing::storeOpen(conn(), OpenRow(5, "B-123-XY", kIn).masters(3, 1).weight(12500));
        mdlGlbVar::FotoPath = dir.filePath(QStringLiteral("foto"));
        ASSERT_TRUE(
            WriteINI(kSettingsSection, QStringLiteral("cetakTiketDraft"), QStringLiteral("1"), mdlGlbVar::IniFile));
        port = dir.filePath(QStringLiteral("lp0"));
        // The file is created up front so that the device exists when a ticket is sent to it; the
        // failing print names a path that was never created.
        QFile(port).open(QIODevice::WriteOnly);
    }

    // The second weighing of the open row from SetUp. The values are positional and must follow
    // the field order of SecondWeighing; code, plate, entry time, master codes and first weight
    // repeat what was stored there. The last value decides whether a note is made.
    static SecondWeighing truck(bool ticketToPrint)
    {
        return {QStringLiteral("26000001"),
                5,
                kIn,
                kOut,
                QStringLiteral("B-123-XY"),
                {},
                3,
                1,
                {},
                12500,
                4300,
                {},
                QStringLiteral("BUDI"),
                ticketToPrint};
    }
    // Counts the notes of all stations, whereas unprintedTickets reports those of this station
    // only.
    std::int64_t notes() { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_TiketTertunda")).toInt(); }
    void noteFor(const char* station, const char* noRecord)
    {
        conn().exec(QStringLiteral("INSERT INTO TblMisc_TiketTertunda (Stasiun, NoRecord) VALUES (?, ?)"),
                    {QString::fromLatin1(station), QString::fromLatin1(noRecord)});
    }
    // Prints the completed ticket to the given device and returns whether that worked. The output
    // setting is scoped, so it holds for this one call.
    bool print(const QString& device)
    {
        const ScopedTicketOutput output(TicketOutput{device, std::chrono::milliseconds(500), dir.path(), {}});
        return CetakTiket(QStringLiteral("26000001"), kCompletedTicket, nullptr, QString());
    }

    QString port;
};

TEST_F(UnprintedTicketsTest, OnlyATicketThatPrintsByItselfIsNotedAndWithTheWeighing)
{
    const struct {
        const char* name;
        bool ticketToPrint;
        bool failBeforeCommit;
        std::int64_t notes;
    } cases[] = {
        {"prints by itself", true, false, 1},
        {"printed by hand only", false, false, 0},
        {"store rolled back", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A stored case has turned open weighing 5 into completed record 26000001, so each case
        // clears the notes and both weighing tables and then opens the weighing anew. Otherwise
        // the next case would meet the record number already in use.
        conn().exec(QStringLiteral("DELETE FROM TblMisc_TiketTertunda"));
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2"));
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
        testing::storeOpen(conn(), OpenRow(5, "B-123-XY", kIn).masters(3, 1).weight(12500));
        // Throwing at this step ends the store just before its commit, when a note made in the
        // transaction must vanish with the weighing.
        const auto checkpoint = [&](SaveStep step) {
            if (c.failBeforeCommit && step == SaveStep::BeforeCommit)
                throw std::runtime_error("power cut");
        };
        if (c.failBeforeCommit) {
            EXPECT_THROW(storeSecondWeighing(conn(), truck(c.ticketToPrint), checkpoint), std::runtime_error);
        } else {
            EXPECT_EQ(storeSecondWeighing(conn(), truck(c.ticketToPrint)), SaveOutcome::Stored);
        }
        EXPECT_EQ(notes(), c.notes);
    }
    EXPECT_EQ(unprintedTickets(conn()), QStringList{});
}

TEST_F(UnprintedTicketsTest, APrintedTicketClearsItsNoteAndAFailedOneKeepsIt)
{
    ASSERT_EQ(storeSecondWeighing(conn(), truck(true)), SaveOutcome::Stored);
    ASSERT_EQ(unprintedTickets(conn()), QStringList{QStringLiteral("26000001")});

    // The failed print shows a message box, so its answer has to be queued beforehand.
    boxes->answer(vbOK);
    EXPECT_FALSE(print(dir.filePath(QStringLiteral("no-such-printer"))));
    EXPECT_EQ(unprintedTickets(conn()), QStringList{QStringLiteral("26000001")});

    // Any print of the ticket settles it: the automatic one or a reprint, at any station.
    noteFor("timbangan-dua", "26000001");
    EXPECT_TRUE(print(port));
    // The count covers both stations; unprintedTickets alone would not show whether the note of
    // timbangan-dua is gone.
    EXPECT_EQ(notes(), 0);
}

TEST_F(UnprintedTicketsTest, AFirstWeighingTicketLeavesTheNotesAlone)
{
    ASSERT_EQ(storeSecondWeighing(conn(), truck(true)), SaveOutcome::Stored);
    // An open weighing whose code reads as the record number: its ticket is another ticket.
    testing::storeOpen(conn(), OpenRow(26000001, "F-1", kIn).masters(3, 1).weight(100));
    const ScopedTicketOutput output(TicketOutput{port, std::chrono::milliseconds(500), dir.path(), {}});
    EXPECT_TRUE(CetakTiket(QStringLiteral("26000001"), kFirstWeighingTicket, nullptr, QString()));
    // The key printed has the same text as the noted record number, so the note survives only if
    // clearing depends on the kind of ticket as well.
    EXPECT_EQ(notes(), 1);
}

TEST_F(UnprintedTicketsTest, TheStartTellsThisStationsExistingWeighingsAndForgetsWhatItTold)
{
    // Weighings and notes go in with 26000003 ahead of 26000002, so the ascending list expected
    // below cannot come from the order of insertion.
    testing::storeCompleted(
        conn(), testing::CompletedRow(QStringLiteral("26000003"), kIn, kOut, QStringLiteral("A")).masters(3, 1));
    testing::storeCompleted(
        conn(), testing::CompletedRow(QStringLiteral("26000002"), kIn, kOut, QStringLiteral("B")).masters(3, 1));
    const QString here = stationName();
    for (const char* noRecord : {"26000003", "26000002", "26000007"})  // 26000007 was deleted since
        conn().exec(QStringLiteral("INSERT INTO TblMisc_TiketTertunda (Stasiun, NoRecord) VALUES (?, ?)"),
                    {here, QString::fromLatin1(noRecord)});
    noteFor("timbangan-dua", "26000002");

    const QStringList told = unprintedTickets(conn());
    // 26000007 has no completed weighing and is left out, and 26000002 appears once although two
    // stations have noted it.
    EXPECT_EQ(told, (QStringList{QStringLiteral("26000002"), QStringLiteral("26000003")}));
    forgetUnprintedTickets(conn(), told);
    EXPECT_EQ(unprintedTickets(conn()), QStringList{});
    // The other station's note waits for that station's start.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Stasiun FROM TblMisc_TiketTertunda")).toString(),
              QStringLiteral("timbangan-dua"));
    // Four notes went in and one is left, so the note of the deleted 26000007 is gone too,
    // although it was never in the told list.
    EXPECT_EQ(notes(), 1);
}

TEST(UnprintedTicketsMessageTest, NamesEveryRecordOnItsOwnLine)
{
    // Every number ends with its own line break, the last one included, so the instructions start
    // on a new line.
    EXPECT_EQ(
        unprintedTicketsMessage({QStringLiteral("26000002"), QStringLiteral("26000003")}),
        QStringLiteral("Tiket penimbangan dengan No Record berikut belum tercetak:\r\n26000002\r\n26000003\r\n"
                       "Cetak ulang tiket hari ini dengan tombol \"Cetak Ulang Tiket\" di layar penimbangan; "
                       "tiket hari sebelumnya dengan tombol \"Cetak [^P]\" di menu Transaksi, Edit Penimbangan."));
}

}  // namespace
}  // namespace vurno
