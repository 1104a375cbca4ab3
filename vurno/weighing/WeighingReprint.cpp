// The history row of a reprinted ticket.
#include "vurno/weighing/WeighingReprint.h"

namespace vurno {

namespace {

// One placeholder for each named column, in the same order.
const QString kInsertHistory = QStringLiteral(
    "INSERT INTO TblMisc_History (jenis, NoRecord, Operator, Waktu, Description) VALUES (?, ?, ?, ?, ?)");

}  // namespace

void storeReprintReason(platform::db::Connection& conn, const QString& noRecord, const QString& operatorName,
                        const QDateTime& when, const QString& reason)
{
    // The values must follow the column order of kInsertHistory: they are bound by position, so a
    // swapped pair would land in each other's column.
    conn.exec(kInsertHistory, {kReprintHistoryKind, noRecord, operatorName, when, reason});
}

}  // namespace vurno
