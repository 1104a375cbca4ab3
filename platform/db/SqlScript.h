// Splits a script of several SQL statements (a schema) into single
// statements, since SQLite prepares one statement at a time.
#pragma once

#include <QStringList>

namespace platform::db {

// Splits on ';' outside quotes, bracketed names and comments; a CREATE
// TRIGGER body runs up to its "END;". Statements come back trimmed, without
// the ';', and text that holds only comments or blanks is dropped.
QStringList splitStatements(const QString& script);

}  // namespace platform::db
