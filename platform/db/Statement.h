// A prepared statement lent out of a connection's cache for one run: binds
// the parameters, steps through the rows, and on release resets the statement
// so that no read lock outlives its reader.
#pragma once

#include "platform/db/Value.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <span>

struct sqlite3_stmt;

namespace platform::db {

// One prepared statement as the cache keeps it. Qt prepared it and owns it
// (finalizes it with the query); it runs through SQLite's own calls on the
// handle Qt exposes, because Qt's bind-and-exec path adds about three
// quarters to the cost of an insert in SQLite itself.
struct PreparedStatement {
    explicit PreparedStatement(const QSqlDatabase& db) : query(db) {}

    QSqlQuery query;
    sqlite3_stmt* handle = nullptr;
    bool lent = false;
};

class Statement {
public:
    explicit Statement(PreparedStatement& cached);                 // lent from the cache
    explicit Statement(std::unique_ptr<PreparedStatement> owned);  // one-off, while the cached one is busy
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    // Binds and runs up to the first row; throws VbError. Text and blob
    // values are not copied: `params` must live until the last next().
    void execute(std::span<const Value> params);
    // Moves to the next row (the first one after execute); false after the last.
    bool next();
    Value value(int index) const;
    int columnCount() const;
    std::shared_ptr<const QStringList> columnNames() const;
    // Rows changed by the run; 0 for a statement that changes nothing.
    std::int64_t rowsAffected() const { return changed_; }
    // Resets the statement (ends the read) ahead of the release.
    void finish();

private:
    enum class State { Idle, FirstRowPending, OnRow };
    [[noreturn]] void fail(int rc);

    PreparedStatement* stmt_;
    std::unique_ptr<PreparedStatement> owned_;
    State state_ = State::Idle;
    std::int64_t changed_ = 0;
};

}  // namespace platform::db
