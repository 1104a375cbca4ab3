// The database layer: one connection to the weighing database file, its
// statements with bound parameters only, and write transactions.
//
// Every failure throws platform::VbError with one of the numbers in
// platform::db::err, and the driver's own text in the description.
#pragma once

#include "platform/db/Value.h"
#include "platform/vb/VbError.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace platform::db {

namespace err {
inline constexpr int Failed = 3001;         // any other database failure
inline constexpr int UniqueKey = 3022;      // a unique key clash
inline constexpr int FileNotFound = 3024;   // the database file does not exist
inline constexpr int Busy = 3260;           // another station holds the lock past the busy timeout
inline constexpr int RowReferenced = 3200;  // a master row still referred to (restrict)
inline constexpr int NotADatabase = 3343;   // not a database, damaged, or missing its tables
inline constexpr int NoCurrentRow = 3021;   // a cursor read before next() or after the last row
inline constexpr int ItemNotFound = 3265;   // a column name or index the row does not have
inline constexpr int FileExists = 3204;     // a copy's name is already taken and may not be replaced
}  // namespace err

using Params = std::initializer_list<Value>;

// One result row; columns are found by name without regard to case.
class Row {
public:
    Row(std::shared_ptr<const QStringList> names, std::vector<Value> values);

    const Value& operator[](const QString& column) const;  // throws VbError for an unknown column
    const Value& at(int index) const;                      // throws VbError for an index out of range
    int size() const { return static_cast<int>(values_.size()); }
    const QStringList& columns() const { return *names_; }

private:
    std::shared_ptr<const QStringList> names_;
    std::vector<Value> values_;
};

// A forward-only reader over a SELECT, for large results (a grid fill)
// without building every row first.
class Cursor {
public:
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;

    bool next();  // false after the last row
    Value value(int index) const;
    Value value(const QString& column) const;
    int columnIndex(const QString& column) const;  // -1 when absent; without case
    int columnCount() const;

private:
    friend class Connection;
    struct Impl;
    explicit Cursor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class Transaction;
class Session;

class Connection {
public:
    // Opens an existing database file for reading and writing; never creates
    // one. `requiredTables` are probed, so a foreign or damaged file fails here.
    static Connection open(const QString& path, const QStringList& requiredTables = {});
    // Creates a new, empty database file (first start); fails when it exists.
    static Connection create(const QString& path);

    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;

    // Runs a statement; returns the number of rows it changed.
    std::int64_t exec(const QString& sql, Params params = {});
    std::int64_t exec(const QString& sql, const std::vector<Value>& params);
    // Runs a script of several statements without parameters (schema creation).
    void execScript(const QString& sql);

    std::vector<Row> select(const QString& sql, Params params = {});
    std::vector<Row> select(const QString& sql, const std::vector<Value>& params);
    std::optional<Row> selectOne(const QString& sql, Params params = {});
    Value scalar(const QString& sql, Params params = {});  // Null when no row
    Cursor cursor(const QString& sql, Params params = {});

    std::int64_t lastInsertId() const;
    QString path() const;
    bool inTransaction() const;

    // Connections opened afterwards wait this long for another station's
    // lock (5000 ms unless changed); tests shorten it to stay fast.
    static void setBusyTimeoutForTests(int milliseconds);

private:
    friend class Transaction;
    struct Impl;
    explicit Connection(std::unique_ptr<Impl> impl);
    Session& session() const;  // throws VbError on a moved-from connection
    std::unique_ptr<Impl> impl_;
};

// A write transaction, begun IMMEDIATE so that two stations that read and
// then write wait for each other. Rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& conn_;
    bool done_ = false;
};

}  // namespace platform::db
