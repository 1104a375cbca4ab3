// Shared pieces of the database tests.
#include "TestDatabase.h"

#include <sqlite3.h>
#include <QFile>

namespace platform::db {

// Lets the database tests set up and inspect a file through SQLite's own API, and prints a Value
// by its stored kind. makeDatabase builds the schema through Connection, while rawExec and rawText
// each open a RawDb on the path for one call and close it on return. Failed raw calls go to
// ADD_FAILURE, which marks the test failed but lets it run on.
void PrintTo(const Value& v, std::ostream* os)
{
    const auto& s = v.storage();
    if (std::holds_alternative<std::monostate>(s))
        *os << "Null";
    else if (const auto* i = std::get_if<std::int64_t>(&s))
        *os << "int " << *i;
    else if (const auto* d = std::get_if<double>(&s))
        *os << "double " << *d;
    else if (const auto* t = std::get_if<QString>(&s))
        *os << "text \"" << t->toStdString() << '"';
    else if (const auto* b = std::get_if<QByteArray>(&s))
        *os << "blob of " << b->size() << " bytes";
}

namespace testing_support {

namespace {

// NOCASE on the unique Nama makes "PT Maju" and "pt maju" collide. Isi has no declared type, so
// SQLite keeps what is bound without converting it.
const char* kSchema = R"SQL(
CREATE TABLE Perusahaan (
    Id   INTEGER PRIMARY KEY,
    Nama VARCHAR(50) COLLATE NOCASE NOT NULL UNIQUE
);
CREATE TABLE Timbang (
    NoRecord   VARCHAR(8) PRIMARY KEY,
    IdPeru     INTEGER REFERENCES Perusahaan (Id) ON DELETE RESTRICT,
    Bruto      INTEGER,
    Waktu      VARCHAR(19)
);
CREATE TABLE Catatan (
    Id  INTEGER PRIMARY KEY AUTOINCREMENT,
    Isi
);
)SQL";

struct RawDb {
    explicit RawDb(const QString& path, int flags)
    {
        // SQLite normally hands back a handle even when opening fails, so db can still supply the
        // message and the destructor still has to close it.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "raw open failed: " << sqlite3_errmsg(db);
        sqlite3_busy_timeout(db, 5000);
    }
    ~RawDb() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

}  // namespace

std::string rawText(const QString& path, const char* sql)
{
    RawDb raw(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw.db, sql, -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "raw prepare failed: " << sqlite3_errmsg(raw.db);
        return {};
    }
    std::string out = "<no row>";
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(st, 0);
        out = text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, 0)) : "<null>";
    }
    // Must come before raw is destroyed: sqlite3_close refuses a connection that still has
    // unfinalized statements.
    sqlite3_finalize(st);
    return out;
}

void rawExec(const QString& path, const char* sql)
{
    RawDb raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char* message = nullptr;
    if (sqlite3_exec(raw.db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        ADD_FAILURE() << "raw exec failed: " << (message ? message : "?");
    sqlite3_free(message);
}

void DatabaseTest::SetUp()
{
    // A fatal failure in SetUp makes GoogleTest skip the test body.
    ASSERT_TRUE(dir_.isValid());
}

QString DatabaseTest::makeDatabase(const QString& name)
{
    const QString path = pathOf(name);
    auto conn = Connection::create(path);
    conn.execScript(QString::fromUtf8(kSchema));
    return path;
}

}  // namespace testing_support
}  // namespace platform::db
