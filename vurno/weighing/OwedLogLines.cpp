// Owed log lines.
#include "vurno/weighing/OwedLogLines.h"

#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/weighing/StationName.h"
#include "vurno/weighing/WeighingLog.h"

namespace vurno {

using platform::db::Connection;
using platform::db::Value;

namespace {

// The next number is taken inside the weighing's write transaction, so two stations never draw
// the same one.
const QString kOwe = QStringLiteral(
    "INSERT INTO TblMisc_LogTertunda (Id, Stasiun, NoRecord, Baris) "
    "SELECT COALESCE(MAX(Id), 0) + 1, ?, ?, ? FROM TblMisc_LogTertunda");
const QString kOwedHere =
    QStringLiteral("SELECT Id, NoRecord, Baris FROM TblMisc_LogTertunda WHERE Stasiun = ? ORDER BY Id");
const QString kCountOwedHere = QStringLiteral("SELECT COUNT(*) FROM TblMisc_LogTertunda WHERE Stasiun = ?");
const QString kForget = QStringLiteral("DELETE FROM TblMisc_LogTertunda WHERE Id = ?");

const QString kStillOwed = QStringLiteral(
    " Baris log tetap disimpan dan akan ditulis pada penimbangan berikutnya atau saat program dibuka lagi.");

}  // namespace

void oweLogLine(Connection& conn, const QString& noRecord, const QString& line)
{
    conn.exec(kOwe, {stationName(), noRecord, line});
}

LogPayment payOwedLogLines(Connection& conn, const QString& folder, const QString& fileName,
                           const AfterAppend& afterAppend)
{
    LogPayment payment;
    const QString station = stationName();
    try {
        const std::vector<platform::db::Row> owed = conn.select(kOwedHere, {station});
        bool first = true;
        for (const platform::db::Row& debt : owed) {
            const QString noRecord = debt[QStringLiteral("NoRecord")].toString();
            const QString line = debt[QStringLiteral("Baris")].toString();
            // Only the oldest debt can already be in the log: every append is followed by the
            // forgetting of its debt, and paying stops at the first failure, so a line whose debt
            // survived is the last thing this station wrote.
            LogTail tail;
            if (first && !readLogTail(folder, fileName, tail, &payment.failure))
                break;
            first = false;
            const bool alreadyThere = !tail.endsMidLine && !tail.lastLine.isEmpty() && tail.lastLine == line.toUtf8();
            if (!alreadyThere) {
                // A line cut short by a kill stays as it is; the owed line starts on a line of its own.
                const QString text = tail.endsMidLine ? QStringLiteral("\r\n") + line : line;
                if (!TulisLog(text, folder, fileName, &payment.failure))
                    break;
                if (afterAppend)
                    afterAppend(noRecord);
            }
            conn.exec(kForget, {debt[QStringLiteral("Id")]});
            ++payment.paid;
        }
    } catch (const platform::VbError& e) {
        payment.failure =
            QStringLiteral("Catatan baris log yang tertunda tidak dapat dibaca atau dihapus: ") + e.description();
    }
    try {
        payment.owed = static_cast<int>(conn.scalar(kCountOwedHere, {station}).toInt());
    } catch (const platform::VbError& e) {
        if (payment.failure.isEmpty())
            payment.failure = QStringLiteral("Catatan baris log yang tertunda tidak dapat dibaca: ") + e.description();
    }
    if (!payment.failure.isEmpty())
        payment.failure += kStillOwed;
    return payment;
}

LogPayment payOwedWeighingLog(Connection& conn, const AfterAppend& afterAppend)
{
    return payOwedLogLines(conn, programDataDir(), kWeighingLogFileName, afterAppend);
}

}  // namespace vurno
