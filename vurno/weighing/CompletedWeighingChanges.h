// The corrections of completed weighings (TblTrans_Penimbangan2) that the completed-weighings
// browser and editor make: deleting, cancelling the second weighing, counting a reprint and
// editing. Each change and its history row (TblMisc_History) are one write transaction, so a
// correction is never stored without its trace, nor its trace without the correction.
#pragma once

#include "platform/db/Connection.h"
#include "vurno/weighing/CorrectionHistory.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace vurno {

// Deletes the completed weighings with these record numbers and writes one history row
// ("hapus transaksi") per weighing deleted. Numbers no row has (another station deleted them)
// are skipped. Returns the numbers deleted, in the order given. Throws platform::VbError when
// the database fails; then nothing is deleted.
QStringList deleteCompletedWeighings(platform::db::Connection& conn, const QStringList& noRecords,
                                     const CorrectionStamp& stamp);

enum class CancelOutcome {
    Cancelled,
    Missing,    // no completed weighing has the number any more
    PlateOpen,  // the plate already has an open weighing: a truck cannot be on the bridge twice
};
struct CancelResult {
    CancelOutcome outcome = CancelOutcome::Missing;
    std::int64_t kodeTimb1 = 0;  // the open weighing's code, with Cancelled
    QString plate;               // the stored plate, trimmed (Cancelled, PlateOpen)
};

// Moves the completed weighing back to the open first weighings, copied from the stored row
// (entry time, plate, masters, first weight, note, driver, first clerk), under the code its record
// number reads as, or the next free code when an open weighing already has that one; deletes it
// from the completed ones and writes the history row ("hapus transaksi"). Throws
// platform::VbError when the database fails; then nothing changes.
CancelResult cancelSecondWeighing(platform::db::Connection& conn, const QString& noRecord,
                                  const CorrectionStamp& stamp);

// A reprint, in two steps as every reprint: its history row with the reason ("cetak ulang") is
// written before the ticket prints, whatever the printer then does, and the copy is counted only
// once the ticket printed.

// Writes the history row and gives the copy number the reprinted ticket carries (Copy + 1), or
// none when no completed weighing has the number (then nothing is written). Throws
// platform::VbError when the database fails.
std::optional<std::int64_t> traceReprint(platform::db::Connection& conn, const QString& noRecord,
                                         const CorrectionStamp& stamp);

// Counts the printed copy: Copy + 1. Throws platform::VbError when the database fails.
void countPrintedReprint(platform::db::Connection& conn, const QString& noRecord);

// The completed weighing with this record number, for the editor. Columns: NoRecord, NoPolisi,
// KodePeru, KodeBrg, Sopir, DeliveryNote, TglMasuk, TglKeluar, Berat1, Berat2.
std::optional<platform::db::Row> loadCompletedWeighing(platform::db::Connection& conn, const QString& noRecord);

// What the completed-weighing editor may change.
struct CompletedEdit {
    QString plate;
    std::int64_t kodePeru = 0;
    std::int64_t kodeBrg = 0;
    QString sopir;
    QString deliveryNote;
};

enum class EditOutcome {
    Saved,
    Missing,  // the row is gone: nothing written, no history row
};
struct EditResult {
    EditOutcome outcome = EditOutcome::Missing;
    QString oldPlate;  // the plate stored before, trimmed, with Saved
};

// Writes the edit into the row and the history row ("Edit Transaksi"). Throws
// platform::VbError when the database fails; then nothing changes.
EditResult saveCompletedEdit(platform::db::Connection& conn, const QString& noRecord, const CompletedEdit& edit,
                             const CorrectionStamp& stamp);

}  // namespace vurno
