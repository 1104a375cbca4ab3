// The weighing database: its eight tables, and the making of a new file with
// them and the first administrator (first start).
#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {
class Connection;
}

namespace vurno {

// The tables every opened file must have.
const QStringList& weighingTables();

// The administrator the first start creates, and the password it starts with.
inline const QString kFirstAdminName = QStringLiteral("ADMIN");
inline const QString kFirstAdminPassword = QStringLiteral("admin");

// Adds the tables this version keeps beside the eight (owed log lines, unprinted tickets) where
// the file lacks them; runs inside a caller's transaction too. Throws platform::VbError.
void addLaterTables(platform::db::Connection& conn);

// Creates a new database file at `path` with the schema and the first
// administrator. The file appears whole or not at all: it is built beside
// `path` under a fresh name of its own (no other file there is touched) and
// renamed into place, never over an existing file. Throws platform::VbError,
// with an Indonesian description, when `path` already exists or anything fails.
void createWeighingDatabase(const QString& path);

}  // namespace vurno
