// Opening, statement caching and closing of one QSQLITE connection.
#include "platform/db/Session.h"

#include "platform/db/Connection.h"
#include "platform/db/ErrorMapping.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <atomic>

namespace platform::db {

namespace {

// Beyond this many texts (SQL built on the fly) the idle ones are dropped.
constexpr std::size_t kCacheLimit = 256;

std::atomic<std::uint64_t> g_prepared{0};

QString nextConnectionName()
{
    // A fresh name per open, so a reopen never meets the old connection's
    // name while its queries are still alive.
    static std::atomic<std::uint64_t> counter{0};
    return QStringLiteral("platform_db_%1").arg(++counter);
}

// QSQLITE hands out its SQLite handles as QVariants holding the pointer,
// named by type; anything else means a driver we cannot run statements on.
template <class T>
T* sqliteHandle(const QVariant& v, const char* typeName)
{
    if (!v.isValid() || qstrcmp(v.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<T* const*>(v.constData());
}

}  // namespace

Session::Registration::~Registration()
{
    QSqlDatabase::removeDatabase(name);
}

Session::Session(const QString& path, const QString& uri, int busyTimeoutMs)
    : path_(path),
      registration_{nextConnectionName()},
      db_(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), registration_.name))
{
    if (!db_.isValid())
        throw VbError(err::Failed, QStringLiteral("The SQLite driver of Qt (QSQLITE) is not available."));
    db_.setDatabaseName(uri);
    db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db_.open())
        throw toVbError(db_.lastError());
    handle_ = sqliteHandle<sqlite3>(db_.driver()->handle(), "sqlite3*");
    if (!handle_)
        throw VbError(err::Failed, QStringLiteral("The QSQLITE driver gives no SQLite handle."));
}

Session::~Session()
{
    // Every statement goes before the close and before the name is removed,
    // or Qt warns that the connection is still in use.
    cache_.clear();
    db_.close();
    db_ = QSqlDatabase();
}

bool Session::inTransaction() const
{
    return sqlite3_get_autocommit(handle_) == 0;
}

std::int64_t Session::lastInsertId() const
{
    return sqlite3_last_insert_rowid(handle_);
}

Statement Session::statement(const QString& sql)
{
    const auto it = cache_.find(sql);
    if (it != cache_.end()) {
        if (!it->second->lent)
            return Statement(*it->second);
        return Statement(prepare(sql));
    }
    auto prepared = prepare(sql);
    if (cache_.size() >= kCacheLimit)
        std::erase_if(cache_, [](const auto& entry) { return !entry.second->lent; });
    PreparedStatement& kept = *cache_.emplace(sql, std::move(prepared)).first->second;
    return Statement(kept);
}

Statement Session::oneOff(const QString& sql)
{
    return Statement(prepare(sql));
}

std::unique_ptr<PreparedStatement> Session::prepare(const QString& sql)
{
    auto p = std::make_unique<PreparedStatement>(db_);
    // Forward-only: were Qt ever to fetch, it would not keep every row read.
    p->query.setForwardOnly(true);
    if (!p->query.prepare(sql))
        throw toVbError(p->query.lastError());
    p->handle = sqliteHandle<sqlite3_stmt>(p->query.result()->handle(), "sqlite3_stmt*");
    if (!p->handle)
        throw VbError(err::Failed, QStringLiteral("The SQL text holds no statement: \"%1\"").arg(sql.left(80)));
    ++g_prepared;
    return p;
}

std::uint64_t Session::preparedCount()
{
    return g_prepared.load();
}

}  // namespace platform::db
