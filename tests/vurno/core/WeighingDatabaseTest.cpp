// The weighing database's schema and the first database a start creates.
#include "vurno/core/WeighingDatabase.h"

#include "platform/db/Connection.h"
#include "vurno/core/Passwords.h"
#include "vurno/core/mdlGlbVar.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using platform::VbError;
using platform::db::Connection;
namespace dberr = platform::db::err;

namespace {

// Checks the schema of a weighing database against a real SQLite file: its tables, first login
// row, unique and foreign keys, defaults, case-blind text and the tables added later. Each test
// gets a new file in its own temporary folder from SetUp and reaches it through open(), so no test
// sees another's rows. Calls meant to fail run inside errorOf, whose result is compared with the
// dberr codes. Where a test opens the file twice, an inner block prepares it and a second
// connection does the checking.
class WeighingDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("dbVurno.mdb"));
        vurno::createWeighingDatabase(path);
    }

    Connection open() { return Connection::open(path, vurno::weighingTables()); }

    // Gives the number of the VbError that f throws, or 0 if it throws nothing, so a comparison
    // with a dberr code also fails when the call unexpectedly succeeds. Other exception types are
    // not caught here.
    int errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const VbError& e) {
            return e.number();
        }
        return 0;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(WeighingDatabaseTest, NewFileHasEveryTableAndOneRecordNumberRow)
{
    auto conn = open();
    // sqlite_master is SQLite's own list of the schema, so a missing table gives a count of 0 and
    // a failure with its name, not an SQL error.
    for (const QString& table : vurno::weighingTables())
        EXPECT_EQ(
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"), {table})
                .toInt(),
            1)
            << table.toStdString();
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_NoRec")).toInt(), 1);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new")));
}

TEST_F(WeighingDatabaseTest, FirstAdministratorHasEveryRightAndTheScrambledFirstPassword)
{
    auto conn = open();
    const auto rows = conn.select(QStringLiteral("SELECT * FROM TblMst_Login"));
    ASSERT_EQ(rows.size(), 1u);
    const auto& admin = rows.front();
    EXPECT_EQ(admin[QStringLiteral("Nama")].toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(vurno::DecryptPassword(admin[QStringLiteral("pwd")].toString()), vurno::kFirstAdminPassword);
    // The stored text must differ from the password; the check above would also pass if both the
    // column and DecryptPassword left it plain.
    EXPECT_NE(admin[QStringLiteral("pwd")].toString(), vurno::kFirstAdminPassword);
    for (const char* right : vurno::kRightNames)
        EXPECT_TRUE(admin[QString::fromLatin1(right)].toBool()) << right;
}

TEST_F(WeighingDatabaseTest, ExistingFileIsNeverOverwritten)
{
    {
        auto conn = open();
        conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (1, 'B1', 'Pasir')"));
    }
    // Creating over an existing path must throw, and the material row added above must survive it:
    // a recreated file would count 0.
    EXPECT_EQ(errorOf([&] { vurno::createWeighingDatabase(path); }), dberr::Failed);
    auto conn = open();
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Barang")).toInt(), 1);
}

TEST_F(WeighingDatabaseTest, TextComparesWithoutCase)
{
    auto conn = open();
    conn.exec(
        QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (1, 'p01', 'PT Maju')"));
    // SQLite compares text byte by byte unless a column or the query names another collation. This
    // query names none, so the match rests on how the column is declared.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT KodePeru FROM TblMst_Perusahaan WHERE NamaPeru = ?"),
                          {QStringLiteral("pt maju")})
                  .toInt(),
              1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Login WHERE Nama = 'admin'")).toInt(), 1);
}

TEST_F(WeighingDatabaseTest, UniqueKeysRefuseASecondRowDifferingOnlyInCase)
{
    auto conn = open();
    conn.exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru) VALUES (1, 'P01')"));
    conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg) VALUES (1, 'B01')"));
    conn.exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, KodePeru, KodeBrg) VALUES (1, 1, 1)"));
    conn.exec(
        QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, KodePeru, KodeBrg) VALUES ('25000001', 1, 1)"));

    // Each row breaks one key only. For companies and materials the first statement has a new code
    // but a number differing in case (p01 against P01), the second a new number but a used code.
    // The login clashes with the ADMIN row that creation put in.
    const struct {
        const char* sql;
    } clashes[] = {
        {"INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru) VALUES (2, 'p01')"},
        {"INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru) VALUES (1, 'P02')"},
        {"INSERT INTO TblMst_Barang (KodeBrg, NoBrg) VALUES (2, 'b01')"},
        {"INSERT INTO TblMst_Barang (KodeBrg, NoBrg) VALUES (1, 'B02')"},
        {"INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, KodePeru, KodeBrg) VALUES (1, 1, 1)"},
        {"INSERT INTO TblTrans_Penimbangan2 (NoRecord, KodePeru, KodeBrg) VALUES ('25000001', 1, 1)"},
        {"INSERT INTO TblMst_Login (Nama) VALUES ('Admin')"},
    };
    for (const auto& c : clashes)
        EXPECT_EQ(errorOf([&] { conn.exec(QString::fromLatin1(c.sql)); }), dberr::UniqueKey) << c.sql;
}

TEST_F(WeighingDatabaseTest, MasterRowsReferredToByWeighingsCannotBeDeletedAfterAReopen)
{
    {
        // SQLite keeps foreign key enforcement as a setting of the connection, not of the file.
        // The deletes below therefore run on a second connection, which must have it switched on
        // again.
        auto conn = open();
        conn.exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru) VALUES (1, 'P01'), (2, 'P02')"));
        conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg) VALUES (1, 'B01'), (2, 'B02')"));
        // Weighing table 1 refers to company and material 1, table 2 to company and material 2, so
        // each delete below is blocked by one table alone.
        conn.exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, KodePeru, KodeBrg) VALUES (1, 1, 1)"));
        conn.exec(QStringLiteral(
            "INSERT INTO TblTrans_Penimbangan2 (NoRecord, KodePeru, KodeBrg) VALUES ('25000001', 2, 2)"));
    }
    auto conn = open();
    for (const char* sql :
         {"DELETE FROM TblMst_Perusahaan WHERE KodePeru = 1", "DELETE FROM TblMst_Barang WHERE KodeBrg = 1",
          "DELETE FROM TblMst_Perusahaan WHERE KodePeru = 2", "DELETE FROM TblMst_Barang WHERE KodeBrg = 2"})
        EXPECT_EQ(errorOf([&] { conn.exec(QString::fromLatin1(sql)); }), dberr::RowReferenced) << sql;
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Perusahaan")).toInt(), 2);

    // A weighing cannot name a company that does not exist either.
    EXPECT_EQ(errorOf([&] {
                  // Material 1 exists and code 2 is free, so only the company 99 can cause the
                  // refusal.
                  conn.exec(QStringLiteral(
                      "INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, KodePeru, KodeBrg) VALUES (2, 99, 1)"));
              }),
              dberr::RowReferenced);

    // An unreferenced master row goes.
    conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg) VALUES (3, 'B03')"));
    EXPECT_EQ(conn.exec(QStringLiteral("DELETE FROM TblMst_Barang WHERE KodeBrg = 3")), 1);
}

TEST_F(WeighingDatabaseTest, RightsAndReprintCountDefaultToZero)
{
    auto conn = open();
    conn.exec(QStringLiteral("INSERT INTO TblMst_Login (Nama, pwd, Bagian) VALUES ('BUDI', '', 'TIMBANG')"));
    const auto budi = conn.selectOne(QStringLiteral("SELECT * FROM TblMst_Login WHERE Nama = 'BUDI'"));
    ASSERT_TRUE(budi);
    for (const char* right : vurno::kRightNames) {
        // Null is checked apart from the value, so a right left without a default fails even if it
        // would read as false.
        EXPECT_FALSE((*budi)[QString::fromLatin1(right)].isNull()) << right;
        EXPECT_FALSE((*budi)[QString::fromLatin1(right)].toBool()) << right;
    }

    conn.exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru) VALUES (1, 'P01')"));
    conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg) VALUES (1, 'B01')"));
    conn.exec(
        QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, KodePeru, KodeBrg) VALUES ('25000001', 1, 1)"));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Copy FROM TblTrans_Penimbangan2")).toInt(), 0);
}

TEST_F(WeighingDatabaseTest, LaterTablesAreInANewFileAndAddedToAnOlderOneWithoutTouchingIt)
{
    const auto tableCount = [](Connection& conn, const char* table) {
        return conn
            .scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"),
                    {QString::fromLatin1(table)})
            .toInt();
    };
    {
        auto conn = open();
        EXPECT_EQ(tableCount(conn, "TblMisc_LogTertunda"), 1);
        EXPECT_EQ(tableCount(conn, "TblMisc_TiketTertunda"), 1);
        // A file of an older version: the eight tables only, with its rows.
        conn.exec(QStringLiteral("DROP TABLE TblMisc_LogTertunda"));
        conn.exec(QStringLiteral("DROP TABLE TblMisc_TiketTertunda"));
        conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg) VALUES (1, 'B01')"));
    }
    // Opening must succeed with the two tables gone, since addLaterTables needs an open connection
    // to put them back.
    auto conn = open();
    vurno::addLaterTables(conn);
    vurno::addLaterTables(conn);  // again, at every start: nothing changes
    EXPECT_EQ(tableCount(conn, "TblMisc_LogTertunda"), 1);
    EXPECT_EQ(tableCount(conn, "TblMisc_TiketTertunda"), 1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Barang")).toInt(), 1);

    conn.exec(
        QStringLiteral("INSERT INTO TblMisc_LogTertunda (Id, Stasiun, NoRecord, Baris) VALUES (1, 'a', "
                       "'26000001', 'x')"));
    // With a row in place, a further call shows that an existing table keeps its content; dropping
    // and creating it again would count 0.
    vurno::addLaterTables(conn);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_LogTertunda")).toInt(), 1);
    // One note per station and record; the line is never missing.
    conn.exec(QStringLiteral("INSERT INTO TblMisc_TiketTertunda (Stasiun, NoRecord) VALUES ('a', '26000001')"));
    EXPECT_EQ(
        errorOf([&] {
            // Only the station's case differs from the row above, so the key must cover station
            // and record together and ignore case.
            conn.exec(QStringLiteral("INSERT INTO TblMisc_TiketTertunda (Stasiun, NoRecord) VALUES ('A', '26000001')"));
        }),
        dberr::UniqueKey);
    EXPECT_NE(errorOf([&] {
                  // Id and record are new here, so the missing Baris is the only cause of failure.
                  // The test asks for some error, not a particular code.
                  conn.exec(QStringLiteral(
                      "INSERT INTO TblMisc_LogTertunda (Id, Stasiun, NoRecord) VALUES (2, 'a', '26000002')"));
              }),
              0);
}

TEST_F(WeighingDatabaseTest, AForeignFileIsRefusedAtOpen)
{
    const QString other = dir.filePath(QStringLiteral("other.db"));
    // This is a valid SQLite file with one unrelated table, so the refusal comes from comparing
    // the tables, not from an unreadable file.
    Connection::create(other).exec(QStringLiteral("CREATE TABLE Something (x INTEGER)"));
    EXPECT_EQ(errorOf([&] { Connection::open(other, vurno::weighingTables()); }), dberr::NotADatabase);
}

}  // namespace
