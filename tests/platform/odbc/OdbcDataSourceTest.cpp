// The data source the settings screen makes: written into a test folder's odbc.ini and then
// queried through the driver manager, as an ODBC tool would.
#include "platform/db/Connection.h"
#include "platform/odbc/OdbcDataSource.h"
#include "platform/vb/VbError.h"
#include "tests/support/OdbcTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using platform::odbc::dataSourceAttribute;
using platform::odbc::writeDataSource;

namespace {

// Writes data sources into an odbc.ini inside a temporary folder and checks them from two sides:
// attribute by attribute, and by running a query through the source against a real database file.
// Each test gets its own folder and ODBC environment, so sources from one do not show up in
// another. A test that queries first makes a database with one known row, then writes the source
// that points to it, and expects that row back.
class OdbcDataSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A database file with one row to find.
    QString makeDatabase(const QString& name, const QString& value)
    {
        const QString file = path(name);
        auto conn = platform::db::Connection::create(file);
        conn.execScript(QStringLiteral("CREATE TABLE t (Nama TEXT);"));
        conn.exec(QStringLiteral("INSERT INTO t (Nama) VALUES (?)"), {value});
        return file;
    }

    QString odbcIniText() const
    {
        // A file that cannot be opened gives an empty text, so a check that something is absent
        // also holds when no file was written.
        QFile file(odbc.odbcIni());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The folder must be declared before the environment: members are built in this order, and
    // odbc takes its path from dir. They are destroyed in reverse, so the folder outlasts the
    // environment.
    QTemporaryDir dir;
    testsupport::OdbcTestEnvironment odbc{dir.filePath(QStringLiteral("odbc"))};
};

TEST_F(OdbcDataSourceTest, WritesASourceThatTheDriverManagerOpens)
{
    const QString db = makeDatabase(QStringLiteral("dbVurno.mdb"), QStringLiteral("PT Maju"));

    writeDataSource(QStringLiteral("odbcVurno"), QStringLiteral("SQLite3"), {{QStringLiteral("Database"), db}});

    EXPECT_EQ(dataSourceAttribute(QStringLiteral("odbcVurno"), QStringLiteral("Driver")), QStringLiteral("SQLite3"));
    EXPECT_EQ(dataSourceAttribute(QStringLiteral("odbcVurno"), QStringLiteral("Database")), db);
    // Reading the attributes back shows just what was stored; the query shows that driver name and
    // path together lead to the right file.
    EXPECT_EQ(testsupport::queryDataSource(QStringLiteral("odbcVurno"), QStringLiteral("SELECT Nama FROM t")),
              QStringLiteral("PT Maju"));
}

TEST_F(OdbcDataSourceTest, ReplacesAnEarlierSourceOfThatNameAndKeepsTheOthers)
{
    {
        // The inner block closes the file, so the old entries are on disk before writeDataSource
        // works on it.
        QFile file(odbc.odbcIni());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[Gudang]\nDriver=SQLite3\nDatabase=/srv/gudang.db\n\n"
            "[odbcVurno]\nDriver=SQLite3\nDatabase=/tmp/lama.mdb\nPWD=rahasia\n");
    }
    const QString db = makeDatabase(QStringLiteral("baru.mdb"), QStringLiteral("baris baru"));

    writeDataSource(QStringLiteral("odbcVurno"), QStringLiteral("SQLite3"), {{QStringLiteral("Database"), db}});

    EXPECT_EQ(dataSourceAttribute(QStringLiteral("odbcVurno"), QStringLiteral("Database")), db);
    // The new source names no PWD, so an empty result shows that the old section was replaced as a
    // whole and not merged key by key.
    EXPECT_EQ(dataSourceAttribute(QStringLiteral("odbcVurno"), QStringLiteral("PWD")), QString())
        << odbcIniText().toStdString();
    EXPECT_EQ(dataSourceAttribute(QStringLiteral("Gudang"), QStringLiteral("Database")),
              QStringLiteral("/srv/gudang.db"));
    // A second section of the same name would leave it to the reader which one counts.
    EXPECT_EQ(odbcIniText().count(QStringLiteral("[odbcVurno]")), 1);
    EXPECT_EQ(testsupport::queryDataSource(QStringLiteral("odbcVurno"), QStringLiteral("SELECT Nama FROM t")),
              QStringLiteral("baris baru"));
}

TEST_F(OdbcDataSourceTest, KeepsBlanksAndNonAsciiInThePath)
{
    const QString db = makeDatabase(QStringLiteral("data timbang é.mdb"), QStringLiteral("x"));
    writeDataSource(QStringLiteral("odbcVurno"), QStringLiteral("SQLite3"), {{QStringLiteral("Database"), db}});
    // The stored path must come back character for character, with its blanks and the é, which
    // takes two bytes in UTF-8.
    EXPECT_EQ(dataSourceAttribute(QStringLiteral("odbcVurno"), QStringLiteral("Database")), db);
}

TEST_F(OdbcDataSourceTest, RefusesANameTheInstallerCannotWrite)
{
    try {
        // Square brackets mark the section headings in odbc.ini, so a name containing them could
        // not be told from the heading's own.
        writeDataSource(QStringLiteral("odbc[Vurno]"), QStringLiteral("SQLite3"), {});
        FAIL() << "no error";
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.number(), platform::odbc::ErrDataSource);
    }
    // The refusal must come before anything is written: no part of the name may be left in the
    // file.
    EXPECT_FALSE(odbcIniText().contains(QStringLiteral("Vurno")));
}

TEST_F(OdbcDataSourceTest, AnUnwritableDataSourceFileIsAnError)
{
    // A folder stands where the file should be: no user can write it.
    ASSERT_TRUE(QDir().mkpath(odbc.odbcIni()));
    EXPECT_THROW(writeDataSource(QStringLiteral("odbcVurno"), QStringLiteral("SQLite3"),
                                 {{QStringLiteral("Database"), path(QStringLiteral("x.mdb"))}}),
                 platform::VbError);
}

}  // namespace
