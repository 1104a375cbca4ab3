// The connection: opening an existing file (never creating one by accident),
// creating a new one, and running statements through the session's cache.
#include "platform/db/Connection.h"

#include "platform/db/CursorImpl.h"
#include "platform/db/FileUri.h"
#include "platform/db/Session.h"
#include "platform/db/SqlScript.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>

namespace platform::db {

struct Connection::Impl {
    std::shared_ptr<Session> session;
};

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;
std::atomic<int> g_busyTimeoutMs{kDefaultBusyTimeoutMs};

std::span<const Value> span(Params params)
{
    return {params.begin(), params.size()};
}

Value firstValue(Statement& st)
{
    return st.next() ? st.value(0) : Value();
}

std::vector<Value> rowValues(const Statement& st, int columns)
{
    std::vector<Value> values;
    values.reserve(columns);
    for (int i = 0; i < columns; ++i)
        values.push_back(st.value(i));
    return values;
}

std::vector<Row> allRows(Statement& st)
{
    const auto names = st.columnNames();
    const int columns = static_cast<int>(names->size());
    std::vector<Row> rows;
    while (st.next())
        rows.emplace_back(names, rowValues(st, columns));
    return rows;
}

// The probe: a foreign or damaged file fails on its first read, and a file of
// some other program lacks our tables.
void probe(Session& s, const QStringList& requiredTables)
{
    QStringList present;
    try {
        Statement st = s.statement(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        st.execute({});
        while (st.next())
            present << st.value(0).toString();
    } catch (const VbError& e) {
        if (e.number() == err::Busy)
            throw;
        throw VbError(
            err::NotADatabase,
            QStringLiteral("The file \"%1\" is not a database or is damaged: %2").arg(s.path(), e.description()));
    }
    QStringList missing;
    for (const QString& table : requiredTables)
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    if (!missing.isEmpty())
        throw VbError(err::NotADatabase, QStringLiteral("The database \"%1\" lacks the table(s): %2")
                                             .arg(s.path(), missing.join(QStringLiteral(", "))));
}

Value valueOf(Session& s, const QString& sql)
{
    Statement st = s.statement(sql);
    st.execute({});
    return firstValue(st);
}

// The same settings on every connection, checked, since SQLite ignores a
// pragma it does not know.
void configure(Session& s)
{
    valueOf(s, QStringLiteral("PRAGMA foreign_keys = ON"));
    if (valueOf(s, QStringLiteral("PRAGMA foreign_keys")).toInt() != 1)
        throw VbError(err::Failed, QStringLiteral("Foreign keys cannot be enforced on \"%1\"").arg(s.path()));
    // A rollback journal, never WAL: stations share the file over a network folder.
    const QString mode = valueOf(s, QStringLiteral("PRAGMA journal_mode = DELETE")).toString();
    if (mode.compare(u"delete", Qt::CaseInsensitive) != 0)
        throw VbError(err::Failed,
                      QStringLiteral("The journal of \"%1\" stays in mode \"%2\", not \"delete\"").arg(s.path(), mode));
    // A page cache that holds a few years of weighings: the lists read a
    // table in name order through its index, and a cache smaller than the
    // table turns that walk into reads from the file for every row.
    valueOf(s, QStringLiteral("PRAGMA cache_size = -65536"));
}

}  // namespace

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::~Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

Connection Connection::open(const QString& path, const QStringList& requiredTables)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw VbError(err::FileNotFound, QStringLiteral("Could not find the database file \"%1\".").arg(path));
    if (!info.isFile())
        throw VbError(err::NotADatabase,
                      QStringLiteral("\"%1\" is a folder or a device, not a database file.").arg(path));

    std::shared_ptr<Session> session;
    try {
        session = std::make_shared<Session>(path, fileUri(path, "rw"), g_busyTimeoutMs.load());
    } catch (const VbError& e) {
        if (!QFileInfo::exists(path))  // removed since the check above
            throw VbError(err::FileNotFound, QStringLiteral("Could not find the database file \"%1\".").arg(path));
        throw VbError(e.number(), QStringLiteral("Cannot open \"%1\": %2").arg(path, e.description()));
    }
    probe(*session, requiredTables);
    configure(*session);
    return Connection(std::make_unique<Impl>(Impl{std::move(session)}));
}

Connection Connection::create(const QString& path)
{
    if (QFileInfo::exists(path))
        throw VbError(err::Failed, QStringLiteral("The database file \"%1\" already exists.").arg(path));
    {
        // Claims the name first (an empty file is an empty database), so two
        // stations starting together cannot both believe they created it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw VbError(err::Failed,
                          QStringLiteral("Cannot create the database file \"%1\": %2").arg(path, file.errorString()));
    }
    try {
        auto session = std::make_shared<Session>(path, fileUri(path, "rwc"), g_busyTimeoutMs.load());
        configure(*session);
        return Connection(std::make_unique<Impl>(Impl{std::move(session)}));
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

void Connection::setBusyTimeoutForTests(int milliseconds)
{
    g_busyTimeoutMs.store(milliseconds);
}

Session& Connection::session() const
{
    if (!impl_)
        throw VbError(err::Failed, QStringLiteral("The database connection is closed."));
    return *impl_->session;
}

std::int64_t Connection::exec(const QString& sql, Params params)
{
    Statement st = session().statement(sql);
    st.execute(span(params));
    return st.rowsAffected();
}

std::int64_t Connection::exec(const QString& sql, const std::vector<Value>& params)
{
    Statement st = session().statement(sql);
    st.execute(params);
    return st.rowsAffected();
}

void Connection::execScript(const QString& sql)
{
    Session& s = session();
    const QStringList statements = splitStatements(sql);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        try {
            s.oneOff(statements[i]).execute({});
        } catch (const VbError& e) {
            throw VbError(e.number(), QStringLiteral("%1 (statement %2 of the script: %3)")
                                          .arg(e.description())
                                          .arg(i + 1)
                                          .arg(statements[i].left(80)));
        }
    }
}

std::vector<Row> Connection::select(const QString& sql, Params params)
{
    Statement st = session().statement(sql);
    st.execute(span(params));
    return allRows(st);
}

std::vector<Row> Connection::select(const QString& sql, const std::vector<Value>& params)
{
    Statement st = session().statement(sql);
    st.execute(params);
    return allRows(st);
}

std::optional<Row> Connection::selectOne(const QString& sql, Params params)
{
    Statement st = session().statement(sql);
    st.execute(span(params));
    if (!st.next())
        return std::nullopt;
    const auto names = st.columnNames();
    return Row(names, rowValues(st, static_cast<int>(names->size())));
}

Value Connection::scalar(const QString& sql, Params params)
{
    Statement st = session().statement(sql);
    st.execute(span(params));
    return firstValue(st);
}

Cursor Connection::cursor(const QString& sql, Params params)
{
    Session& s = session();
    auto impl = std::make_unique<Cursor::Impl>(impl_->session, std::vector<Value>(params), s.statement(sql));
    // Bound from the cursor's own copy: the caller's values go before the rows are read.
    impl->statement.execute(impl->params);
    impl->names = impl->statement.columnNames();
    return Cursor(std::move(impl));
}

std::int64_t Connection::lastInsertId() const
{
    return session().lastInsertId();
}

QString Connection::path() const
{
    return session().path();
}

bool Connection::inTransaction() const
{
    return session().inTransaction();
}

}  // namespace platform::db
