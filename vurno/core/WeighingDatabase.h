// The weighing database: its eight tables, and the making of a new file with
// them and the first administrator (first start).
#pragma once

#include <QString>
#include <QStringList>

namespace vurno {

// The tables every opened file must have.
const QStringList& weighingTables();

// The administrator the first start creates, and the password it starts with.
inline const QString kFirstAdminName = QStringLiteral("ADMIN");
inline const QString kFirstAdminPassword = QStringLiteral("admin");

// Creates a new database file at `path` with the schema and the first
// administrator. The file appears whole or not at all: it is built under a
// temporary name and renamed into place. Throws platform::VbError when `path`
// already exists or anything fails.
void createWeighingDatabase(const QString& path);

}  // namespace vurno
