// Turns a SQLite failure into the layer's one exception, with the number the
// windows branch on (unique key, row referenced, busy, ...) and the database's
// own text in the description.
#pragma once

#include "platform/vb/VbError.h"

#include <QSqlError>

namespace platform::db {

// `code` is SQLite's result code, extended or primary (-1 when unknown);
// `text` is its message, consulted when the code alone does not decide.
int errorNumber(int code, const QString& text);

// A failure reported by SQLite itself, e.g.
// "UNIQUE constraint failed: t.k (SQLite result code 2067)".
VbError sqliteError(int code, const QString& text);
// A failure reported through Qt (opening, preparing): QSQLITE puts SQLite's
// code in nativeErrorCode, its message in databaseText, its own in driverText.
VbError toVbError(const QSqlError& error);

}  // namespace platform::db
