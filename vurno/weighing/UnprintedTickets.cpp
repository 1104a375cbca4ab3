// Unprinted tickets.
#include "vurno/weighing/UnprintedTickets.h"

#include "vurno/weighing/StationName.h"

namespace vurno {

using platform::db::Connection;

namespace {

// Keeps a list of owed tickets in one table, by station and record number. A note is written when
// a ticket becomes owed and removed by record number once it has printed. Notes that remain are
// read back for this station, worded as a message and then forgotten. The list that was shown is
// the list to hand to the forgetting step.
const QString kForgetOne = QStringLiteral("DELETE FROM TblMisc_TiketTertunda WHERE Stasiun = ? AND NoRecord = ?");
const QString kNote = QStringLiteral("INSERT INTO TblMisc_TiketTertunda (Stasiun, NoRecord) VALUES (?, ?)");
const QString kPrinted = QStringLiteral("DELETE FROM TblMisc_TiketTertunda WHERE NoRecord = ?");
// The join leaves out a note whose completed weighing has gone, so the operator is not told to
// print what cannot be printed.
const QString kNotedHere = QStringLiteral(
    "SELECT TblMisc_TiketTertunda.NoRecord FROM TblMisc_TiketTertunda "
    "INNER JOIN TblTrans_Penimbangan2 ON TblTrans_Penimbangan2.NoRecord = TblMisc_TiketTertunda.NoRecord "
    "WHERE TblMisc_TiketTertunda.Stasiun = ? ORDER BY TblMisc_TiketTertunda.NoRecord");
const QString kForgetVanished = QStringLiteral(
    "DELETE FROM TblMisc_TiketTertunda WHERE Stasiun = ? AND NoRecord NOT IN "
    "(SELECT NoRecord FROM TblTrans_Penimbangan2)");

}  // namespace

void noteTicketOwed(Connection& conn, const QString& noRecord)
{
    // A note left by an earlier weighing under the same number (deleted since) makes way.
    conn.exec(kForgetOne, {stationName(), noRecord});
    conn.exec(kNote, {stationName(), noRecord});
}

void ticketPrinted(Connection& conn, const QString& noRecord)
{
    conn.exec(kPrinted, {noRecord});
}

QStringList unprintedTickets(Connection& conn)
{
    QStringList noRecords;
    for (const platform::db::Row& row : conn.select(kNotedHere, {stationName()}))
        noRecords << row.at(0).toString();
    return noRecords;
}

void forgetUnprintedTickets(Connection& conn, const QStringList& told)
{
    platform::db::Transaction transaction(conn);
    const QString station = stationName();
    // Deletes number by number from the list shown, so a note written after that list was read
    // stays for the next telling.
    for (const QString& noRecord : told)
        conn.exec(kForgetOne, {station, noRecord});
    // Vanished weighings were never in the list, because the join hid them, so the loop above
    // cannot reach their notes.
    conn.exec(kForgetVanished, {station});
    transaction.commit();
}

QString unprintedTicketsMessage(const QStringList& noRecords)
{
    return QStringLiteral("Tiket penimbangan dengan No Record berikut belum tercetak:\r\n") +
           noRecords.join(QStringLiteral("\r\n")) +
           // The weighing screen lists today's weighings only; older ones are in the browser.
           QStringLiteral(
               "\r\nCetak ulang tiket hari ini dengan tombol \"Cetak Ulang Tiket\" di layar penimbangan; "
               "tiket hari sebelumnya dengan tombol \"Cetak [^P]\" di menu Transaksi, Edit Penimbangan.");
}

}  // namespace vurno
