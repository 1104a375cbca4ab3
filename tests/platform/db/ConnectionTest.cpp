// Connection: opening only real, complete database files, creating new ones,
// and the settings every connection gets.
#include "platform/db/Connection.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <mutex>

namespace platform::db {
namespace {

using testing_support::DatabaseTest;
using testing_support::expectVbError;
using testing_support::rawExec;
using testing_support::rawText;

// A failed open marks the test as failed but doesn't stop it, and the caller then gets an empty
// array. ASSERT_TRUE can't be used here because it needs a function that returns void.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// WriteOnly truncates, so old content is replaced. The ASSERT leaves just this helper, not the
// calling test. The bytes are flushed and the file closed when f goes out of scope, before the
// caller opens the path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ConnectionTest : public DatabaseTest {};

TEST_F(ConnectionTest, OpeningAMissingFileIsRefusedAndCreatesNothing)
{
    const QString path = pathOf(QStringLiteral("missing.db"));
    const QString description = expectVbError(err::FileNotFound, [&] { Connection::open(path); });
    EXPECT_TRUE(description.contains(path)) << description.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // Hidden entries are listed too, so a stray file under another name, such as a journal, would
    // also fail the test.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(ConnectionTest, OpeningAFolderIsRefused)
{
    // A folder does exist, so the refusal must come as NotADatabase and not as FileNotFound.
    expectVbError(err::NotADatabase, [&] { Connection::open(dir_.path()); });
}

TEST_F(ConnectionTest, FilesThatAreNotDatabasesAreRefusedAndLeftAlone)
{
    QByteArray random(8192, '\0');
    // The fixed seed gives the same 8192 bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(20250305);
    for (auto& byte : random)
        byte = static_cast<char>(generator.bounded(256));
    // Starts from a valid database so that the damage below begins after a genuine 100-byte SQLite
    // header; a check of the header alone would accept this file.
    QByteArray damaged = readAll(makeDatabase(QStringLiteral("good.db")));
    // Makes sure there is content behind the header to overwrite, and keeps the length computed
    // below positive.
    ASSERT_GT(damaged.size(), 1024);
    // A real header, then pages of garbage where the schema should be.
    damaged.replace(100, damaged.size() - 100, QByteArray(damaged.size() - 100, '\xA5'));

    const struct {
        const char* name;
        QByteArray content;
    } files[] = {
        {"random bytes", random},
        {"a text file", QByteArray("[Setting]\nDBPath=c:\\data\\dbVurno.mdb\n").repeated(40)},
        {"a damaged database", damaged},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = pathOf(QString::fromLatin1(f.name) + QStringLiteral(".db"));
        writeFile(path, f.content);
        const QString description = expectVbError(err::NotADatabase, [&] { Connection::open(path); });
        EXPECT_TRUE(description.contains(path)) << description.toStdString();
        // The refused open must not have written to the file: its bytes are compared with what was
        // put there, and no rollback journal may remain beside it.
        EXPECT_EQ(readAll(path), f.content);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    }
}

TEST_F(ConnectionTest, ADatabaseWithoutTheRequiredTablesIsRefused)
{
    const QString path = makeDatabase();
    const QString description = expectVbError(err::NotADatabase, [&] {
        // Timbang exists in the test database and the other two don't, so the error has to
        // separate missing tables from present ones.
        Connection::open(path, {QStringLiteral("Timbang"), QStringLiteral("TblMst_Login"), QStringLiteral("Logo")});
    });
    // Both missing names are expected, so the check can't stop at the first table it fails to
    // find.
    EXPECT_TRUE(description.contains("TblMst_Login")) << description.toStdString();
    EXPECT_TRUE(description.contains("Logo"));
    // The description also carries the path, so this holds only while the path itself doesn't
    // contain "Timbang".
    EXPECT_FALSE(description.contains("Timbang"));
    EXPECT_TRUE(description.contains(path));
}

TEST_F(ConnectionTest, RequiredTablesAreMatchedWithoutRegardToCase)
{
    const QString path = makeDatabase();
    // The three names differ in case from one another. A table that wasn't matched would make open
    // throw, so getting a connection at all is the main proof.
    auto conn =
        Connection::open(path, {QStringLiteral("TIMBANG"), QStringLiteral("perusahaan"), QStringLiteral("Catatan")});
    EXPECT_EQ(conn.path(), path);
}

TEST_F(ConnectionTest, EveryConnectionEnforcesForeignKeysAndUsesARollbackJournal)
{
    const QString path = makeDatabase();
    auto conn = Connection::open(path);
    // SQLite keeps foreign_keys and busy_timeout per connection and not in the file, so they have
    // to be set again on each open. The timeout is in milliseconds: 5000 means a locked database
    // is waited for up to five seconds.
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);

    // The same three settings are checked again for create, which is a separate way to get a
    // connection.
    auto created = Connection::create(pathOf(QStringLiteral("new.db")));
    EXPECT_EQ(created.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(created.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(created.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
}

TEST_F(ConnectionTest, AFileLeftInWalModeIsTurnedBackToARollbackJournal)
{
    const QString path = makeDatabase();
    // WAL mode is recorded in the database file, so it outlives the raw connection that set it.
    // The next line makes sure the file really is in that state before open is tried on it.
    rawExec(path, "PRAGMA journal_mode = WAL");
    ASSERT_EQ(rawText(path, "PRAGMA journal_mode"), "wal");
    {
        auto conn = Connection::open(path);
        EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }
    // Read through a separate connection after conn has closed, which shows that the change
    // reached the file and wasn't just the state of one connection.
    EXPECT_EQ(rawText(path, "PRAGMA journal_mode"), "delete");
}

TEST_F(ConnectionTest, CreateMakesANewDatabaseAndNeverReusesAFile)
{
    const QString path = pathOf(QStringLiteral("first.db"));
    {
        // The inner scope closes the connection before the file is read from outside and its bytes
        // are compared.
        auto conn = Connection::create(path);
        conn.execScript(QStringLiteral("CREATE TABLE Logo (Data BLOB)"));
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(rawText(path, "SELECT count(*) FROM sqlite_master WHERE name = 'Logo'"), "1");

    // The bytes are taken before the second create, so a create that truncated or reopened the
    // file would show as a difference even though it reported an error.
    const QByteArray before = readAll(path);
    const QString description = expectVbError(err::Failed, [&] { Connection::create(path); });
    EXPECT_TRUE(description.contains(path));
    EXPECT_EQ(readAll(path), before);
}

TEST_F(ConnectionTest, CreateInAMissingFolderFailsAndLeavesNothing)
{
    const QString path = pathOf(QStringLiteral("no/such/folder/new.db"));
    expectVbError(err::Failed, [&] { Connection::create(path); });
    EXPECT_FALSE(QFile::exists(path));
    // Checks the topmost missing folder: if create made parent folders on the way to failing, "no"
    // would be the first to appear.
    EXPECT_FALSE(QDir(pathOf(QStringLiteral("no"))).exists());
}

TEST_F(ConnectionTest, PathsWithCharactersSpecialInUrisAreTakenLiterally)
{
    // In a URI a '?' starts the query, a '#' starts the fragment and "%20" decodes to a blank, so
    // each of these names would lead to another path if it were passed on unescaped.
    const char* folders[] = {"with blank", "quest?ion", "hash#mark", "per%20cent", "ümlaut ☃", "semi;colon&amp"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const QString name = QString::fromUtf8(folder);
        ASSERT_TRUE(QDir(dir_.path()).mkdir(name));
        const QString path = pathOf(name + QStringLiteral("/dbVurno.mdb"));
        {
            auto conn = Connection::create(path);
            conn.execScript(QStringLiteral("CREATE TABLE t (x)"));
            // The folder's own name is stored as data. Reading it back after the reopen shows that
            // create and open reached the same file.
            conn.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {name});
        }
        // The connection is closed by now, so the database must be the one file in the folder,
        // with no journal left and no second file under a shortened name.
        EXPECT_EQ(QDir(pathOf(name)).entryList(QDir::Files), QStringList{QStringLiteral("dbVurno.mdb")});
        auto conn = Connection::open(path, {QStringLiteral("t")});
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT x FROM t")).toString(), name);
    }
    // Nothing was created beside the folders (a '?' or '#' cutting the path short).
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList());
}

TEST_F(ConnectionTest, AMovedFromConnectionRefusesWork)
{
    auto conn = Connection::open(makeDatabase());
    Connection other = std::move(conn);
    // conn is used after the move on purpose: an emptied Connection must throw Failed, while the
    // session lives on in other.
    expectVbError(err::Failed, [&] { conn.exec(QStringLiteral("SELECT 1")); });
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// Qt warns (and would break a reopen) when a connection name is reused or
// removed while still in use; these tests fail on any such warning.
class QtWarningCatcher {
public:
    // The message handler is process-wide, so the previous one is kept and put back by the
    // destructor. Catchers must therefore be destroyed in reverse order of creation, and they
    // share one message list.
    QtWarningCatcher() { previous_ = qInstallMessageHandler(&QtWarningCatcher::handle); }
    ~QtWarningCatcher() { qInstallMessageHandler(previous_); }
    // Returns the messages and empties the list in one step under the lock. The constructor
    // doesn't clear the list, so messages nobody takes are still there for the next catcher.
    static QStringList take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(messages_, {});
    }

private:
    // Static because Qt takes a plain function pointer, which can't carry an object; that is also
    // why the list and its mutex are static. Messages kept here are not passed on to the previous
    // handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        // Qt calls the handler on whichever thread logs the message, so the list needs the lock.
        std::lock_guard lock(mutex_);
        messages_ << message;
    }
    static inline std::mutex mutex_;
    static inline QStringList messages_;
    QtMessageHandler previous_;
};

TEST_F(ConnectionTest, ReopeningWhileCursorsAreAliveDoesNotFight)
{
    QtWarningCatcher catcher;
    const QString path = makeDatabase();
    {
        auto writer = Connection::open(path);
        // Stores 10, 20, 30, 40 and 50 in Id order, the sequence the cursors are checked against
        // below.
        for (int i = 1; i <= 5; ++i)
            writer.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {i * 10});
    }
    auto first = Connection::open(path);
    auto second = Connection::open(path);
    std::vector<Cursor> cursors;
    // Twenty rounds with two cursors each leave 40 cursors open, each of them on its first row.
    for (int round = 0; round < 20; ++round) {
        // Each reopen replaces a connection whose cursor is still half-way.
        cursors.push_back(first.cursor(QStringLiteral("SELECT Isi FROM Catatan ORDER BY Id")));
        ASSERT_TRUE(cursors.back().next());
        cursors.push_back(second.cursor(QStringLiteral("SELECT Isi FROM Catatan ORDER BY Id DESC")));
        ASSERT_TRUE(cursors.back().next());
        // The assignment drops the old Connection while its cursor is still reading, so the cursor
        // itself has to keep alive what it reads from.
        first = Connection::open(path);
        second = Connection::open(path);
        EXPECT_EQ(first.scalar(QStringLiteral("SELECT count(*) FROM Catatan")).toInt(), 5);
    }
    // The old connections' cursors read on to the end, each in its order.
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        Cursor& c = cursors[i];
        // The cursors were pushed in pairs, first and then second, so even positions read
        // ascending and odd ones descending.
        const bool ascending = i % 2 == 0;
        // The loop above already moved each cursor to its first row. That value has to be
        // collected before next() is called, or it would be lost.
        QList<std::int64_t> seen{c.value(0).toInt()};
        while (c.next())
            seen << c.value(QStringLiteral("isi")).toInt();
        EXPECT_EQ(seen,
                  ascending ? QList<std::int64_t>({10, 20, 30, 40, 50}) : QList<std::int64_t>({50, 40, 30, 20, 10}));
    }
    // In rollback journal mode an open reader holds a shared lock that keeps a writer from
    // committing, so the old cursors go before the DELETE.
    cursors.clear();
    // With every old reader gone, the new connections write and read as usual.
    EXPECT_EQ(second.exec(QStringLiteral("DELETE FROM Catatan WHERE Isi > ?"), {25}), 3);
    // The DELETE removed 30, 40 and 50. Counting the remaining two through the other connection
    // shows that the change was committed.
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT count(*) FROM Catatan")).toInt(), 2);
    EXPECT_EQ(QtWarningCatcher::take(), QStringList());
}

TEST_F(ConnectionTest, ClosingLeavesNoConnectionBehind)
{
    QtWarningCatcher catcher;
    const QString path = makeDatabase();
    // Compares with a baseline and not with an empty list, since other connection names may
    // already be registered in the process.
    const QStringList before = QSqlDatabase::connectionNames();
    {
        auto conn = Connection::open(path);
        auto cursor = conn.cursor(QStringLiteral("SELECT name FROM sqlite_master"));
        ASSERT_TRUE(cursor.next());
        // An open cursor adds no name of its own: connection and cursor together account for one.
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before.size() + 1);
    }
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    // A failed open leaves nothing registered either.
    writeFile(pathOf(QStringLiteral("text.db")), QByteArray("not a database, just some words ").repeated(64));
    expectVbError(err::NotADatabase, [&] { Connection::open(pathOf(QStringLiteral("text.db"))); });
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    EXPECT_EQ(QtWarningCatcher::take(), QStringList());
}

}  // namespace
}  // namespace platform::db
