// The completed weighings' corrections, each in one transaction with its history row.
#include "vurno/weighing/CompletedWeighingChanges.h"

#include "platform/vb/Strings.h"
#include "platform/vb/Val.h"
#include "vurno/weighing/CorrectionHistory.h"
#include "vurno/weighing/RecordNumbering.h"

namespace vurno {

namespace {

using platform::db::Transaction;
using platform::db::Value;
using platform::vb::Trim;

// NoRecord is the key of every statement on TblTrans_Penimbangan2 here, and it is bound exactly as
// the caller passes it, whereas plates and other typed texts are trimmed first.
const QString kSqlDelete = QStringLiteral("DELETE FROM TblTrans_Penimbangan2 WHERE NoRecord = ?");
const QString kSqlSelectCompleted = QStringLiteral(
    "SELECT NoRecord, TglMasuk, NoPolisi, KodePeru, KodeBrg, Berat1, DeliveryNote, Sopir, Clerk1 "
    "FROM TblTrans_Penimbangan2 WHERE NoRecord = ?");
const QString kSqlCountOpenPlate = QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan1 WHERE NoPolisi = ?");
const QString kSqlCountOpenCode = QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = ?");
// Nine placeholders, filled by position in cancelSecondWeighing: a column added or moved here must
// be added or moved in that value list too. Tgl takes the completed row's TglMasuk; TglKeluar and
// Berat2 have no place in an open weighing and are dropped.
const QString kSqlInsertOpen = QStringLiteral(
    "INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, Tgl, NoPolisi, KodePeru, KodeBrg, Berat1, DeliveryNote, Sopir, "
    "Clerk1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kSqlAddCopy = QStringLiteral("UPDATE TblTrans_Penimbangan2 SET Copy = Copy + 1 WHERE NoRecord = ?");
const QString kSqlSelectCopy = QStringLiteral("SELECT Copy FROM TblTrans_Penimbangan2 WHERE NoRecord = ?");
const QString kSqlSelectPlate = QStringLiteral("SELECT NoPolisi FROM TblTrans_Penimbangan2 WHERE NoRecord = ?");
const QString kSqlLoad = QStringLiteral(
    "SELECT NoRecord, NoPolisi, KodePeru, KodeBrg, Sopir, DeliveryNote, TglMasuk, TglKeluar, Berat1, Berat2 "
    "FROM TblTrans_Penimbangan2 WHERE NoRecord = ?");
// Weights, times and clerks are not in the SET list, so an edit cannot alter what was weighed or
// when. NoRecord is the last placeholder, after the five new values.
const QString kSqlUpdate = QStringLiteral(
    "UPDATE TblTrans_Penimbangan2 SET NoPolisi = ?, Sopir = ?, KodePeru = ?, KodeBrg = ?, DeliveryNote = ? "
    "WHERE NoRecord = ?");

// Opens no transaction of its own: call it between the caller's Transaction and its commit, so
// that the history row and the change stand together.
void writeHistory(platform::db::Connection& conn, const CorrectionAction& action, const QString& noRecord,
                  const CorrectionStamp& stamp)
{
    storeCorrection(conn, action.jenis, noRecord, stamp.operatorName, stamp.when, stamp.reason);
}

}  // namespace

// Returns the numbers that were really deleted, in the order given. One commit covers the whole
// list, so an exception midway leaves before any of it is committed.
QStringList deleteCompletedWeighings(platform::db::Connection& conn, const QStringList& noRecords,
                                     const CorrectionStamp& stamp)
{
    QStringList deleted;
    Transaction tx(conn);
    for (const QString& noRecord : noRecords) {
        // No row affected means the number is unknown or was deleted earlier in this list: it gets
        // no history row, and a number listed twice is returned once.
        if (conn.exec(kSqlDelete, {noRecord}) == 0)
            continue;
        writeHistory(conn, kDeleteCompleted, noRecord, stamp);
        deleted << noRecord;
    }
    tx.commit();
    return deleted;
}

// Turns a completed weighing back into an open one under a KodeTimb1 that may differ from its
// record number; the caller learns it from the result. Missing and PlateOpen return before
// anything is written, with code 0.
CancelResult cancelSecondWeighing(platform::db::Connection& conn, const QString& noRecord, const CorrectionStamp& stamp)
{
    Transaction tx(conn);
    const std::optional<platform::db::Row> stored = conn.selectOne(kSqlSelectCompleted, {noRecord});
    if (!stored)
        return {CancelOutcome::Missing, 0, {}};
    const Value plate = (*stored)[QStringLiteral("NoPolisi")];
    const QString plateText = Trim(plate.toString());
    // A plate may have only one open weighing, so the cancel is refused while another is open. The
    // stored plate is compared untrimmed; only the returned text is trimmed.
    if (conn.scalar(kSqlCountOpenPlate, {plate}).toInt() > 0)
        return {CancelOutcome::PlateOpen, 0, plateText};

    // The record number read as a whole number becomes the code, as long as no open weighing
    // has it; otherwise the next free code, so the cancel never fails on a clash.
    std::int64_t code = static_cast<std::int64_t>(platform::vb::Val(noRecord));
    // "26000042" gives code 26000042 if no open weighing holds it. A record number that starts
    // with no digits reads as 0 and takes the next code instead.
    if (code <= 0 || conn.scalar(kSqlCountOpenCode, {Value(static_cast<long long>(code))}).toInt() > 0)
        code = nextKodeTimb1(conn);

    const platform::db::Row& r = *stored;
    conn.exec(kSqlInsertOpen,
              {Value(static_cast<long long>(code)), r[QStringLiteral("TglMasuk")], plate, r[QStringLiteral("KodePeru")],
               r[QStringLiteral("KodeBrg")], r[QStringLiteral("Berat1")], r[QStringLiteral("DeliveryNote")],
               r[QStringLiteral("Sopir")], r[QStringLiteral("Clerk1")]});
    conn.exec(kSqlDelete, {noRecord});
    writeHistory(conn, kCancelSecond, noRecord, stamp);
    tx.commit();
    return {CancelOutcome::Cancelled, code, plateText};
}

// Records the reprint in the history and returns the number this copy will have, without storing
// it: with Copy at 2 it returns 3, and the row keeps 2 until countPrintedReprint runs. None when
// the record does not exist.
std::optional<std::int64_t> traceReprint(platform::db::Connection& conn, const QString& noRecord,
                                         const CorrectionStamp& stamp)
{
    Transaction tx(conn);
    const std::optional<platform::db::Row> stored = conn.selectOne(kSqlSelectCopy, {noRecord});
    if (!stored)
        return std::nullopt;
    writeHistory(conn, kReprintCompleted, noRecord, stamp);
    tx.commit();
    return stored->at(0).toInt() + 1;
}

void countPrintedReprint(platform::db::Connection& conn, const QString& noRecord)
{
    conn.exec(kSqlAddCopy, {noRecord});
}

std::optional<platform::db::Row> loadCompletedWeighing(platform::db::Connection& conn, const QString& noRecord)
{
    return conn.selectOne(kSqlLoad, {noRecord});
}

EditResult saveCompletedEdit(platform::db::Connection& conn, const QString& noRecord, const CompletedEdit& edit,
                             const CorrectionStamp& stamp)
{
    Transaction tx(conn);
    const std::optional<platform::db::Row> stored = conn.selectOne(kSqlSelectPlate, {noRecord});
    if (!stored)
        return {EditOutcome::Missing, {}};
    // Read before the update overwrites it: the history call receives no old values, so the result
    // is where the caller gets the former plate.
    const QString oldPlate = Trim(stored->at(0).toString());
    conn.exec(kSqlUpdate, {Trim(edit.plate), Trim(edit.sopir), Value(static_cast<long long>(edit.kodePeru)),
                           Value(static_cast<long long>(edit.kodeBrg)), Trim(edit.deliveryNote), noRecord});
    writeHistory(conn, kEditCompleted, noRecord, stamp);
    tx.commit();
    return {EditOutcome::Saved, oldPlate};
}

}  // namespace vurno
