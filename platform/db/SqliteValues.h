// Value in and out of a prepared SQLite statement: the one place that knows
// how each kind is bound and how each column kind reads back.
#pragma once

#include "platform/db/Value.h"

struct sqlite3_stmt;

namespace platform::db {

// Binds `v` at 1-based `position`; returns SQLite's result code. Text and
// blobs are bound without a copy: `v` must outlive the statement's run.
int bindValue(sqlite3_stmt* stmt, int position, const Value& v);
// Column `index` of the current row: INTEGER as an int64, REAL as a double,
// TEXT as a QString, BLOB as a QByteArray, NULL as Null.
Value columnValue(sqlite3_stmt* stmt, int index);

}  // namespace platform::db
