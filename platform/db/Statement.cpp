// Binding, stepping and reading one lent prepared statement.
#include "platform/db/Statement.h"

#include "platform/db/Connection.h"
#include "platform/db/ErrorMapping.h"
#include "platform/db/SqliteValues.h"

#include <sqlite3.h>

namespace platform::db {

Statement::Statement(PreparedStatement& cached) : stmt_(&cached)
{
    stmt_->lent = true;
}

Statement::Statement(std::unique_ptr<PreparedStatement> owned) : stmt_(owned.get()), owned_(std::move(owned))
{
    stmt_->lent = true;
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      owned_(std::move(other.owned_)),
      state_(other.state_),
      changed_(other.changed_)
{
}

Statement::~Statement()
{
    if (!stmt_)
        return;
    finish();
    // Drops the pointers into the caller's values, which are about to go.
    sqlite3_clear_bindings(stmt_->handle);
    stmt_->lent = false;
}

void Statement::execute(std::span<const Value> params)
{
    sqlite3_stmt* h = stmt_->handle;
    finish();
    const int expected = sqlite3_bind_parameter_count(h);
    if (static_cast<int>(params.size()) != expected)
        throw VbError(err::Failed, QStringLiteral("Parameter count mismatch: the statement takes %1 value(s), %2 given")
                                       .arg(expected)
                                       .arg(params.size()));
    for (int i = 0; i < expected; ++i)
        if (const int rc = bindValue(h, i + 1, params[i]); rc != SQLITE_OK)
            fail(rc);

    sqlite3* db = sqlite3_db_handle(h);
    // Compared around the step, so that a statement that changes nothing
    // (a SELECT, a CREATE) does not report the previous statement's count.
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    const int rc = sqlite3_step(h);
    if (rc == SQLITE_ROW) {
        state_ = State::FirstRowPending;
    } else if (rc == SQLITE_DONE) {
        sqlite3_reset(h);
    } else {
        fail(rc);
    }
    changed_ = sqlite3_total_changes64(db) != before ? sqlite3_changes64(db) : 0;
}

bool Statement::next()
{
    switch (state_) {
        case State::Idle:
            return false;
        case State::FirstRowPending:
            state_ = State::OnRow;
            return true;
        case State::OnRow:
            break;
    }
    const int rc = sqlite3_step(stmt_->handle);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(rc);
    finish();
    return false;
}

Value Statement::value(int index) const
{
    return columnValue(stmt_->handle, index);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_->handle);
}

std::shared_ptr<const QStringList> Statement::columnNames() const
{
    const int n = columnCount();
    auto names = std::make_shared<QStringList>();
    names->reserve(n);
    for (int i = 0; i < n; ++i)
        names->append(QString::fromUtf8(sqlite3_column_name(stmt_->handle, i)));
    return names;
}

void Statement::finish()
{
    if (stmt_->handle)
        sqlite3_reset(stmt_->handle);
    state_ = State::Idle;
}

void Statement::fail(int rc)
{
    sqlite3* db = sqlite3_db_handle(stmt_->handle);
    // The extended code and message are read before the reset, which keeps
    // them, but a later call on the connection would not.
    const int code = sqlite3_extended_errcode(db);
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    finish();
    throw sqliteError(code != SQLITE_OK ? code : rc, text);
}

}  // namespace platform::db
