// Statements: bound values in, typed values out, rows, cursors, the statement
// cache and the errors the windows branch on.
#include "platform/db/Connection.h"
#include "platform/db/Session.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <limits>

namespace platform::db {
namespace {

using testing_support::DatabaseTest;
using testing_support::expectVbError;
using testing_support::rawText;

// Adding i / 256 shifts the pattern by one for each block of 256 bytes: byte 0 is 0, while byte
// 256 is (1792 + 1) & 0xff = 1. Without it the blocks would be identical, and a swapped or
// repeated block in a large blob would go unnoticed.
QByteArray patternBytes(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return b;
}

// Gives each test a fresh database with an open connection. The path is kept beside the connection
// so that tests can also look at the file through a raw connection, which bypasses the code under
// test.
class StatementTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        path_ = makeDatabase();
        conn_.emplace(Connection::open(path_));
    }

    // Errors from exec pass through to the caller, so tests also use this to provoke key clashes.
    void addCompany(std::int64_t id, const QString& name)
    {
        conn_->exec(QStringLiteral("INSERT INTO Perusahaan (Id, Nama) VALUES (?, ?)"), {id, name});
    }

    QString path_;
    // Optional because a Connection comes from open(), which can't run before SetUp() has made the
    // database.
    std::optional<Connection> conn_;
};

TEST_F(StatementTest, EveryKindOfValueRoundTrips)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // storedAs is SQLite's own name for the stored type. Some rows sit on limits: 2^53+1 can't be
    // held by a double, so a detour through one would return 9007199254740992. A null QString must
    // stay text and an empty blob must stay a blob, neither turning into NULL, and the text with a
    // zero inside must keep its full length.
    const struct {
        const char* name;
        Value value;
        const char* storedAs;
    } cases[] = {
        {"null", Value(), "null"},
        {"zero", Value(0), "integer"},
        {"max int64", Value(kMax), "integer"},
        {"min int64", Value(kMin), "integer"},
        {"2^53+1", Value(9007199254740993LL), "integer"},
        {"true", Value(true), "integer"},
        {"double", Value(-1234.0625), "real"},
        {"tiny double", Value(5e-324), "real"},
        {"huge double", Value(1.7976931348623157e308), "real"},
        {"empty text", Value(""), "text"},
        {"null QString as text", Value(QString()), "text"},
        {"text", Value("B 1234 XY"), "text"},
        {"unicode text", Value(QStringLiteral("Sopir: Ägüs ☃ 𝄞")), "text"},
        {"text with a zero", Value(QString::fromUtf16(u"a\0b", 3)), "text"},
        {"empty blob", Value(QByteArray()), "blob"},
        {"one-byte blob", Value(QByteArray(1, '\0')), "blob"},
        {"100000-byte blob", Value(patternBytes(100000)), "blob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn_->exec(QStringLiteral("DELETE FROM Catatan"));
        conn_->exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {c.value});
        // Asks SQLite for the type through the raw connection, so a wrong binding can't be hidden
        // by a matching mistake in reading back.
        EXPECT_EQ(rawText(path_, "SELECT typeof(Isi) FROM Catatan"), c.storedAs);
        const Value back = conn_->scalar(QStringLiteral("SELECT Isi FROM Catatan"));
        // Comparing the storage checks the type along with the value, so an integer that came back
        // as a double would fail.
        EXPECT_EQ(back.storage(), c.value.storage()) << ::testing::PrintToString(back);
    }
}

TEST_F(StatementTest, ADateTimeIsStoredAsItsIsoTextAndReadBack)
{
    // The 250 milliseconds are there to be dropped: the stored text ends at whole seconds, and the
    // value read back has none.
    const QDateTime t(QDate(2025, 3, 5), QTime(14, 7, 9, 250));
    addCompany(1, QStringLiteral("PT Maju"));
    conn_->exec(QStringLiteral("INSERT INTO Timbang (NoRecord, IdPeru, Waktu) VALUES (?, ?, ?)"), {"A0001", 1, t});
    EXPECT_EQ(rawText(path_, "SELECT Waktu FROM Timbang"), "2025-03-05 14:07:09");
    EXPECT_EQ(rawText(path_, "SELECT typeof(Waktu) FROM Timbang"), "text");
    const Value back = conn_->scalar(QStringLiteral("SELECT Waktu FROM Timbang"));
    EXPECT_EQ(back.toDateTime(), QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    // Stored text compares in time order, so a date range is a plain BETWEEN.
    const auto rows =
        conn_->select(QStringLiteral("SELECT NoRecord FROM Timbang WHERE Waktu BETWEEN ? AND ?"),
                      {QDateTime(QDate(2025, 3, 5), QTime(0, 0)), QDateTime(QDate(2025, 3, 5), QTime(23, 59, 59))});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][QStringLiteral("norecord")].toString(), QStringLiteral("A0001"));
}

TEST_F(StatementTest, ColumnsReadBackByWhatSQLiteStored)
{
    // A column's declared type decides what it keeps: the text "42" goes into the INTEGER column
    // as 42, 3 becomes 3.0 in the REAL column and 7 becomes "7" in the TEXT column. The BLOB
    // column leaves its bytes as they are.
    conn_->execScript(QStringLiteral("CREATE TABLE Typed (i INTEGER, r REAL, t TEXT, b BLOB)"));
    // Column affinity turns "42" into an integer and 3 into a real.
    conn_->exec(QStringLiteral("INSERT INTO Typed VALUES (?, ?, ?, ?)"), {"42", 3, 7, QByteArray("\x01\x02", 2)});
    const auto row = conn_->selectOne(QStringLiteral("SELECT i, r, t, b, NULL AS n FROM Typed"));
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[QStringLiteral("i")].storage(), Value::Storage(std::int64_t{42}));
    EXPECT_EQ((*row)[QStringLiteral("r")].storage(), Value::Storage(3.0));
    EXPECT_EQ((*row)[QStringLiteral("t")].storage(), Value::Storage(QStringLiteral("7")));
    EXPECT_EQ((*row)[QStringLiteral("b")].storage(), Value::Storage(QByteArray("\x01\x02", 2)));
    EXPECT_TRUE((*row)[QStringLiteral("n")].isNull());
    // Reading converts on request, whatever the stored type: the text "7" as a number and the
    // integer 42 as text.
    EXPECT_EQ((*row)[QStringLiteral("t")].toInt(), 7);
    EXPECT_EQ((*row)[QStringLiteral("i")].toString(), QStringLiteral("42"));
}

TEST_F(StatementTest, SelectSelectOneAndScalar)
{
    for (int i = 1; i <= 3; ++i)
        addCompany(i, QStringLiteral("PT %1").arg(i));
    const auto all = conn_->select(QStringLiteral("SELECT Id, Nama FROM Perusahaan ORDER BY Id DESC"));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0][QStringLiteral("ID")].toInt(), 3);
    EXPECT_EQ(all[2][QStringLiteral("nama")].toString(), QStringLiteral("PT 1"));
    EXPECT_EQ(all[1].columns(), (QStringList{"Id", "Nama"}));

    // Parameters are passed here as an existing vector, where other calls use a braced list.
    const std::vector<Value> params{Value(2)};
    EXPECT_EQ(conn_->select(QStringLiteral("SELECT Nama FROM Perusahaan WHERE Id >= ?"), params).size(), 2u);

    // Ids 2 and 3 both match; selectOne returns the first in the query's order and doesn't treat
    // further rows as an error.
    const auto one = conn_->selectOne(QStringLiteral("SELECT Nama FROM Perusahaan WHERE Id > ? ORDER BY Id"), {1});
    ASSERT_TRUE(one);
    EXPECT_EQ((*one)[QStringLiteral("Nama")].toString(), QStringLiteral("PT 2"));
    // No match gives an empty optional here, but a null Value from scalar. A stored NULL also
    // reads as null, so a caller who must tell the two apart needs selectOne.
    EXPECT_FALSE(conn_->selectOne(QStringLiteral("SELECT Nama FROM Perusahaan WHERE Id > ?"), {9}));

    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT count(*) FROM Perusahaan")).toInt(), 3);
    EXPECT_TRUE(conn_->scalar(QStringLiteral("SELECT Nama FROM Perusahaan WHERE Id = ?"), {9}).isNull());
    // Text compares without case (COLLATE NOCASE), as the stations expect.
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT Id FROM Perusahaan WHERE Nama = ?"), {"pt 2"}).toInt(), 2);
}

TEST_F(StatementTest, ACursorStreamsRowsAndFindsColumnsWithoutCase)
{
    for (int i = 1; i <= 4; ++i)
        addCompany(i, QStringLiteral("PT %1").arg(i));
    // The parameter is the text "1", yet the comparison is numeric because SQLite applies the
    // integer affinity of Id to it. Rows 2 to 4 match.
    auto cursor = conn_->cursor(QStringLiteral("SELECT Id AS NoUrut, Nama FROM Perusahaan WHERE Id > ? ORDER BY Id"),
                                {QStringLiteral("1")});
    EXPECT_EQ(cursor.columnCount(), 2);
    EXPECT_EQ(cursor.columnIndex(QStringLiteral("NOURUT")), 0);
    EXPECT_EQ(cursor.columnIndex(QStringLiteral("nama")), 1);
    // columnIndex answers -1 for an unknown name, whereas value() throws ItemNotFound for it.
    EXPECT_EQ(cursor.columnIndex(QStringLiteral("Bruto")), -1);
    // A new cursor stands before its first row, so next() has to be called before any value is
    // read.
    expectVbError(err::NoCurrentRow, [&] { (void)cursor.value(0); });

    QStringList names;
    while (cursor.next()) {
        names << cursor.value(QStringLiteral("NAMA")).toString();
        expectVbError(err::ItemNotFound, [&] { (void)cursor.value(QStringLiteral("Bruto")); });
        expectVbError(err::ItemNotFound, [&] { (void)cursor.value(2); });
    }
    EXPECT_EQ(names, (QStringList{"PT 2", "PT 3", "PT 4"}));
    // Calling next() again after the end is allowed and stays false, and the last row can no
    // longer be read.
    EXPECT_FALSE(cursor.next());
    expectVbError(err::NoCurrentRow, [&] { (void)cursor.value(0); });
}

TEST_F(StatementTest, CursorsOfTheSameTextRunSideBySide)
{
    for (int i = 1; i <= 3; ++i)
        addCompany(i, QStringLiteral("PT %1").arg(i));
    // One text for three uses at once: the outer cursor, the inner cursor and the select in the
    // loop. If they shared one prepared statement, starting the inner one would reset the outer
    // one and lose its place.
    const QString sql = QStringLiteral("SELECT Id FROM Perusahaan WHERE Id >= ? ORDER BY Id");
    auto outer = conn_->cursor(sql, {1});
    QStringList pairs;
    while (outer.next()) {
        auto inner = conn_->cursor(sql, {outer.value(0)});
        while (inner.next())
            pairs << QStringLiteral("%1-%2").arg(outer.value(0).toInt()).arg(inner.value(0).toInt());
        // The same text once more while both are open.
        EXPECT_EQ(conn_->select(sql, {3}).size(), 1u);
    }
    // The inner query starts at the outer Id, so 1 pairs with 1, 2 and 3, then 2 with 2 and 3, and
    // 3 with itself. A disturbed outer cursor would drop or repeat pairs.
    EXPECT_EQ(pairs, (QStringList{"1-1", "1-2", "1-3", "2-2", "2-3", "3-3"}));
}

TEST_F(StatementTest, ACursorKeepsItsOwnCopyOfTheParameters)
{
    addCompany(1, QStringLiteral("PT Satu"));
    addCompany(2, QStringLiteral("PT Dua"));
    addCompany(3, QStringLiteral("PT Tiga"));
    // The blob is read again for every row; the caller's own bytes change
    // (in place, once nothing else shares them) before the later rows are read.
    QByteArray wanted("PT Satu|PT Dua|");
    // instr looks for the bytes of each name within the parameter, which is why Nama is cast to a
    // blob. Ids 1 and 2 are found; "PT Tiga" isn't in the list.
    auto cursor = conn_->cursor(
        QStringLiteral("SELECT Id FROM Perusahaan WHERE instr(?, CAST(Nama AS BLOB)) > 0 ORDER BY Id"), {wanted});
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value(0).toInt(), 1);
    // If the cursor still read the caller's buffer, row 2 would now be looked for among z's and
    // not be found.
    wanted.fill('z');
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value(0).toInt(), 2);
    EXPECT_FALSE(cursor.next());
}

TEST_F(StatementTest, RepeatingAStatementPreparesItOnce)
{
    const QString sql = QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)");
    // One transaction around the inserts spares a commit to disk for each of them.
    Transaction tx(*conn_);
    // Prepares the insert before the count is taken, so that the runs below have to reuse it.
    conn_->exec(sql, {0});
    // The counter is static and not tied to this connection, so just the difference means
    // anything.
    const auto before = Session::preparedCount();
    for (int i = 1; i <= 1000; ++i)
        conn_->exec(sql, {i});
    // The first insert stored 0 under Id 1, so Id i + 1 holds the value i.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT Isi FROM Catatan WHERE Id = ?"), {i + 1}).toInt(), i);
    // The insert was prepared before; only the SELECT is new.
    EXPECT_EQ(Session::preparedCount() - before, 1u);
    // The first insert and the 1000 in the loop make 1001 rows.
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT count(*) FROM Catatan")).toInt(), 1001);
    tx.commit();
}

TEST_F(StatementTest, TheParameterCountMustMatchEveryTime)
{
    const QString sql = QStringLiteral("INSERT INTO Perusahaan (Id, Nama) VALUES (?, ?)");
    // The second round repeats the wrong counts after the same text has already run well, when a
    // reused statement could still hold the earlier values.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Two values are needed: one, three and none must each be refused, not filled up with NULL
        // or cut down.
        expectVbError(err::Failed, [&] { conn_->exec(sql, {5}); });
        expectVbError(err::Failed, [&] { conn_->exec(sql, {5, "PT", 7}); });
        expectVbError(err::Failed, [&] { conn_->exec(sql); });
        // A good run in between: an earlier run's values are never reused.
        conn_->exec(sql, {round + 1, QStringLiteral("PT %1").arg(round)});
    }
    // Just the two good runs, with Ids 1 and 2, left a row; the refused calls inserted nothing.
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT count(*) FROM Perusahaan")).toInt(), 2);
}

TEST_F(StatementTest, ExecCountsTheRowsItChanged)
{
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(conn_->exec(QStringLiteral("INSERT INTO Perusahaan (Id, Nama) VALUES (?, ?)"),
                              {i, QStringLiteral("PT %1").arg(i)}),
                  1);
    // Ids 2, 3 and 4 match, so three rows are counted.
    EXPECT_EQ(conn_->exec(QStringLiteral("UPDATE Perusahaan SET Nama = Nama || '!' WHERE Id > ?"), {1}), 3);
    // SQLite's own change counter keeps the result of the last INSERT, UPDATE or DELETE, which
    // would still be 3 here. A SELECT or CREATE TABLE must report 0 instead.
    EXPECT_EQ(conn_->exec(QStringLiteral("SELECT * FROM Perusahaan")), 0);
    EXPECT_EQ(conn_->exec(QStringLiteral("CREATE TABLE Kosong (x)")), 0);
    EXPECT_EQ(conn_->exec(QStringLiteral("DELETE FROM Perusahaan WHERE Id = ?"), {99}), 0);
    EXPECT_EQ(conn_->exec(QStringLiteral("DELETE FROM Perusahaan")), 4);
}

TEST_F(StatementTest, LastInsertIdIsTheNewRowsKey)
{
    conn_->exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"a"});
    const auto first = conn_->lastInsertId();
    conn_->exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"b"});
    // Nothing else writes to the table in between, so the second key follows directly on the
    // first.
    EXPECT_EQ(conn_->lastInsertId(), first + 1);
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT Isi FROM Catatan WHERE Id = ?"), {conn_->lastInsertId()}).toString(),
              QStringLiteral("b"));
}

TEST_F(StatementTest, AUniqueKeyClashIsUniqueKey)
{
    addCompany(1, QStringLiteral("PT Maju"));
    // The name is unique without regard to case; the key is unique too.
    const QString byName = expectVbError(err::UniqueKey, [&] { addCompany(2, QStringLiteral("pt maju")); });
    EXPECT_TRUE(byName.contains("UNIQUE constraint failed")) << byName.toStdString();
    // Here the name is new and the Id is taken, so the clash comes from the key and not from the
    // name.
    expectVbError(err::UniqueKey, [&] { addCompany(1, QStringLiteral("PT Lain")); });
    conn_->exec(QStringLiteral("INSERT INTO Timbang (NoRecord) VALUES (?)"), {"A0001"});
    expectVbError(err::UniqueKey,
                  [&] { conn_->exec(QStringLiteral("INSERT INTO Timbang (NoRecord) VALUES (?)"), {"A0001"}); });
    // Neither refused company was stored.
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT count(*) FROM Perusahaan")).toInt(), 1);
}

TEST_F(StatementTest, DeletingAReferencedMasterRowIsRowReferenced)
{
    addCompany(1, QStringLiteral("PT Maju"));
    addCompany(2, QStringLiteral("PT Jaya"));
    // Company 1 is now referenced by a Timbang row and company 2 isn't, which is what separates
    // the refused delete from the allowed one below.
    conn_->exec(QStringLiteral("INSERT INTO Timbang (NoRecord, IdPeru) VALUES (?, ?)"), {"A0001", 1});
    const QString description = expectVbError(
        err::RowReferenced, [&] { conn_->exec(QStringLiteral("DELETE FROM Perusahaan WHERE Id = ?"), {1}); });
    EXPECT_TRUE(description.contains("FOREIGN KEY constraint failed")) << description.toStdString();
    // A row that points at no master row is refused too: the keys are enforced.
    expectVbError(err::RowReferenced, [&] {
        // No company has Id 7. SQLite reports this with the same foreign key failure as the delete
        // above, so both arrive as RowReferenced.
        conn_->exec(QStringLiteral("INSERT INTO Timbang (NoRecord, IdPeru) VALUES (?, ?)"), {"A0002", 7});
    });
    // An unreferenced company can still be deleted, so the refusal depends on the reference and
    // not on the table.
    EXPECT_EQ(conn_->exec(QStringLiteral("DELETE FROM Perusahaan WHERE Id = ?"), {2}), 1);
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT count(*) FROM Perusahaan")).toInt(), 1);
}

TEST_F(StatementTest, OtherFailuresCarryTheDatabasesText)
{
    // The last two rows expect no particular wording. They show that exec takes exactly one
    // statement: two in one text are refused, and so is a text of blanks.
    const struct {
        const char* sql;
        const char* text;
    } cases[] = {
        {"SELECT * FROM TidakAda", "no such table: TidakAda"},
        {"SELEKT 1", "syntax error"},
        {"INSERT INTO Perusahaan (Id, Nama) VALUES (1, NULL)", "NOT NULL constraint failed"},
        {"SELECT 1; SELECT 2", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString description = expectVbError(err::Failed, [&] { conn_->exec(QString::fromUtf8(c.sql)); });
        EXPECT_TRUE(description.contains(QString::fromUtf8(c.text))) << description.toStdString();
        // Any description contains the empty text, so for those last two rows this is the check
        // that asks for a message.
        EXPECT_FALSE(description.isEmpty());
    }
    // The connection carries on after each failure.
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT 40 + 2")).toInt(), 42);
}

TEST_F(StatementTest, AScriptRunsEveryStatementInOrder)
{
    // The script goes through the splitter, so the semicolons in the comments, in the trigger body
    // and in 'PT A;B' must not cut a statement. The trigger has to exist before the company is
    // inserted, or nothing is logged.
    conn_->execScript(QStringLiteral(R"SQL(
        -- a log of every new company; the trigger body has its own semicolons
        CREATE TABLE Jejak (Isi TEXT);
        CREATE TRIGGER PerusahaanBaru AFTER INSERT ON Perusahaan BEGIN
            INSERT INTO Jejak VALUES ('new; ' || NEW.Nama);
            INSERT INTO Jejak VALUES ('end');
        END;
        /* data with a quoted ; inside */
        INSERT INTO Perusahaan (Id, Nama) VALUES (1, 'PT A;B');
    )SQL"));
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT Nama FROM Perusahaan")).toString(), QStringLiteral("PT A;B"));
    // Jejak has no key column of its own; rowid gives the order in which the trigger wrote the
    // rows.
    const auto log = conn_->select(QStringLiteral("SELECT Isi FROM Jejak ORDER BY rowid"));
    // One inserted company gives two log rows, one for each INSERT in the trigger body. A body cut
    // at its first semicolon couldn't produce both.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].at(0).toString(), QStringLiteral("new; PT A;B"));

    const QString description = expectVbError(err::Failed, [&] {
        // The second statement fails because Dua already exists, with one good statement before it
        // and another after it.
        conn_->execScript(QStringLiteral("CREATE TABLE Dua (x); CREATE TABLE Dua (y); CREATE TABLE Tiga (z)"));
    });
    // Statements are counted from 1, so the failing one is named as the second.
    EXPECT_TRUE(description.contains("statement 2")) << description.toStdString();
    EXPECT_TRUE(description.contains("already exists"));
    // Statements before the failure ran; the ones after did not.
    EXPECT_EQ(conn_->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('Dua', 'Tiga')")).toInt(),
              1);
}

}  // namespace
}  // namespace platform::db
