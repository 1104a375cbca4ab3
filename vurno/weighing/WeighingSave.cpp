// Storing the first and the second weighing.
#include "vurno/weighing/WeighingSave.h"

#include "platform/vb/VbError.h"
#include "vurno/weighing/OwedLogLines.h"
#include "vurno/weighing/UnprintedTickets.h"

namespace vurno {

using platform::db::Connection;
using platform::db::Transaction;
using platform::db::Value;

namespace {

const QString kCodeInUse = QStringLiteral("SELECT 1 FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = ?");
const QString kPlateOpen = QStringLiteral("SELECT 1 FROM TblTrans_Penimbangan1 WHERE NoPolisi = ?");
const QString kInsertOpen = QStringLiteral(
    "INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, NoPolisi, Sopir, KodePeru, KodeBrg, Tgl, Berat1, DeliveryNote, "
    "Clerk1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

const QString kRecordInUse = QStringLiteral("SELECT 1 FROM TblTrans_Penimbangan2 WHERE NoRecord = ?");
const QString kInsertCompleted = QStringLiteral(
    "INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, KodePeru, KodeBrg, "
    "DeliveryNote, Berat1, Berat2, Clerk1, Clerk2, Copy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
// The loaded open row: its code, and its plate and time too, since codes are used again.
const QString kLoadedOpen =
    QStringLiteral("KodeTimb1 = ? AND NoPolisi = ? AND (Tgl = ? OR (Tgl IS NULL AND ? IS NULL))");
const QString kLoadedOpenExists = QStringLiteral("SELECT 1 FROM TblTrans_Penimbangan1 WHERE ") + kLoadedOpen;
const QString kDeleteLoadedOpen = QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE ") + kLoadedOpen;
const QString kKeepLastRecord = QStringLiteral("UPDATE TblMst_NoRec SET noRecord = ?");

Value number(std::int64_t value)
{
    return Value(static_cast<long long>(value));
}

bool isUniqueKeyClash(const platform::VbError& error)
{
    return error.number() == platform::db::err::UniqueKey;
}

}  // namespace

SaveOutcome storeFirstWeighing(Connection& conn, const FirstWeighing& w)
{
    Transaction transaction(conn);
    if (conn.selectOne(kCodeInUse, {number(w.kodeTimb1)}))
        return SaveOutcome::KeyTaken;
    // Another station may have weighed the truck in since its plate was looked up here.
    if (conn.selectOne(kPlateOpen, {w.plate}))
        return SaveOutcome::PlateAlreadyOpen;
    try {
        conn.exec(kInsertOpen, {number(w.kodeTimb1), w.plate, w.sopir, number(w.kodePeru), number(w.kodeBrg), w.tgl,
                                number(w.berat1), w.deliveryNote, w.clerk1});
    } catch (const platform::VbError& e) {
        if (isUniqueKeyClash(e))
            return SaveOutcome::KeyTaken;
        throw;
    }
    transaction.commit();
    return SaveOutcome::Stored;
}

SaveOutcome storeSecondWeighing(Connection& conn, const SecondWeighing& w, const SaveCheckpoint& checkpoint)
{
    Transaction transaction(conn);
    // The truck first: a station that lost the race for it drew the same record number as the
    // winner, and a fresh number would only send the operator to weigh a departed truck again.
    if (!conn.selectOne(kLoadedOpenExists, {number(w.kodeTimb1), w.plate, w.tglMasuk, w.tglMasuk}))
        return SaveOutcome::OpenWeighingGone;
    if (conn.selectOne(kRecordInUse, {w.noRecord}))
        return SaveOutcome::KeyTaken;
    try {
        conn.exec(kInsertCompleted,
                  {w.noRecord, w.tglMasuk, w.tglKeluar, w.plate, w.sopir, number(w.kodePeru), number(w.kodeBrg),
                   w.deliveryNote, number(w.berat1), number(w.berat2), w.clerk1, w.clerk2});
    } catch (const platform::VbError& e) {
        if (isUniqueKeyClash(e))
            return SaveOutcome::KeyTaken;
        throw;
    }
    // Exactly the loaded row goes: none means another station completed or deleted it (the
    // transaction rolls back, so the truck is not completed twice).
    if (conn.exec(kDeleteLoadedOpen, {number(w.kodeTimb1), w.plate, w.tglMasuk, w.tglMasuk}) != 1)
        return SaveOutcome::OpenWeighingGone;
    conn.exec(kKeepLastRecord, {w.noRecord});
    // Owed with the weighing itself: whatever stops the program after the commit, the weighing
    // still reaches the log, and a ticket that did not print is told at the next start.
    oweLogLine(conn, w.noRecord, weighingLogLine(logEntryOf(w)));
    if (w.ticketToPrint)
        noteTicketOwed(conn, w.noRecord);
    if (checkpoint)
        checkpoint(SaveStep::BeforeCommit);
    transaction.commit();
    return SaveOutcome::Stored;
}

WeighingLogEntry logEntryOf(const SecondWeighing& w)
{
    return {w.noRecord, w.plate, w.tglMasuk, w.tglKeluar, w.kodePeru, w.kodeBrg, w.berat1, w.berat2};
}

QString SecondWeighingResult::traceFailures() const
{
    QStringList failures;
    if (outcome == SaveOutcome::Stored && !logWritten)
        failures << logFailure;
    if (photo.status == PhotoRenameResult::Status::TargetExists || photo.status == PhotoRenameResult::Status::Failed)
        failures << photo.message();
    return failures.join(QStringLiteral("\r\n"));
}

SecondWeighingResult completeSecondWeighing(Connection& conn, const SecondWeighing& w, const SaveCheckpoint& checkpoint)
{
    SecondWeighingResult result;
    result.outcome = storeSecondWeighing(conn, w, checkpoint);
    if (result.outcome != SaveOutcome::Stored)
        return result;
    if (checkpoint)
        checkpoint(SaveStep::AfterCommit);
    const LogPayment payment = payOwedWeighingLog(conn, [&](const QString&) {
        if (checkpoint)
            checkpoint(SaveStep::AfterLogAppend);
    });
    result.logWritten = payment.complete();
    result.logFailure = payment.failure;
    if (checkpoint)
        checkpoint(SaveStep::AfterLog);
    result.photo = renameFirstWeighingPhoto(w.noRecord, w.plate);
    return result;
}

}  // namespace vurno
