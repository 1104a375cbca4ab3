// A reprinted ticket leaves a trace: the reason the operator gave is kept as a row of the
// correction history (TblMisc_History), written before the ticket prints.
#pragma once

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>

namespace vurno {

// The history kind of a reprinted ticket.
inline const QString kReprintHistoryKind = QStringLiteral("cetak ulang");
// The title suffix of a reprinted ticket from the weighing screen.
inline const QString kReprintSuffix = QStringLiteral("- Cetak Ulang");

// Writes the history row: jenis "cetak ulang", the record number, the operator, the time and the
// reason. Throws platform::VbError when the database fails.
void storeReprintReason(platform::db::Connection& conn, const QString& noRecord, const QString& operatorName,
                        const QDateTime& when, const QString& reason);

}  // namespace vurno
