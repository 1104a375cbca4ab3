// One open QSQLITE connection under its own unique connection name, with its
// cache of prepared statements. Shared by a Connection and its live cursors,
// so the database closes only after the last of them is gone.
#pragma once

#include "platform/db/Statement.h"

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>

struct sqlite3;

namespace platform::db {

class Session {
public:
    // Opens `uri` (a file: URI with its mode); throws VbError.
    Session(const QString& path, const QString& uri, int busyTimeoutMs);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const QString& path() const { return path_; }
    // Asked of SQLite, which also knows of a transaction it ended by itself.
    bool inTransaction() const;
    std::int64_t lastInsertId() const;

    // The prepared statement for `sql`, from the cache unless the cached one
    // is still lent to a live cursor; throws VbError when it does not prepare.
    Statement statement(const QString& sql);
    // A statement that is prepared for one run only (a script's statements).
    Statement oneOff(const QString& sql);

    // Statements prepared by every session of the process, for tests of the cache.
    static std::uint64_t preparedCount();

private:
    // Removes the connection name last, after every handle on it is gone.
    struct Registration {
        QString name;
        ~Registration();
    };

    std::unique_ptr<PreparedStatement> prepare(const QString& sql);

    QString path_;
    Registration registration_;
    QSqlDatabase db_;
    sqlite3* handle_ = nullptr;
    std::unordered_map<QString, std::unique_ptr<PreparedStatement>> cache_;
};

}  // namespace platform::db
