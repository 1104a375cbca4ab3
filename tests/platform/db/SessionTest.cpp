// Session: how a file is handed to the driver (its URI and open mode), below
// the existence check that Connection::open makes first.
#include "platform/db/FileUri.h"
#include "platform/db/Session.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace platform::db {
namespace {

using testing_support::DatabaseTest;
using testing_support::expectVbError;

TEST(FileUriTest, EncodesEverythingButUnreservedCharactersAndSlashes)
{
    const struct {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/data/dbVurno.mdb", "file:///data/dbVurno.mdb?mode=rw"},
        {"/a b/c.db", "file:///a%20b/c.db?mode=rw"},
        {"/q?x=1/c.db", "file:///q%3Fx%3D1/c.db?mode=rw"},
        {"/h#1/c.db", "file:///h%231/c.db?mode=rw"},
        {"/p%20/c.db", "file:///p%2520/c.db?mode=rw"},
        {"/ü/c.db", "file:///%C3%BC/c.db?mode=rw"},
        {"/x~y_z-1.2/c.db", "file:///x~y_z-1.2/c.db?mode=rw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileUri(QString::fromUtf8(c.path), "rw"), QString::fromLatin1(c.uri)) << c.path;
    EXPECT_EQ(fileUri(QStringLiteral("/d/c.db"), "rwc"), QStringLiteral("file:///d/c.db?mode=rwc"));
    // A relative path is made absolute first.
    EXPECT_EQ(fileUri(QStringLiteral("c.db"), "rw"), QStringLiteral("file://%1/c.db?mode=rw").arg(QDir::currentPath()));
}

class SessionTest : public DatabaseTest {};

TEST_F(SessionTest, ReadWriteModeNeverCreatesAMissingFile)
{
    // Even when the file vanishes after the existence check, the driver
    // refuses rather than creating an empty database in its place.
    const QString path = pathOf(QStringLiteral("vanished.db"));
    expectVbError(err::Failed, [&] { Session(path, fileUri(path, "rw"), 100); });
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    Session created(path, fileUri(path, "rwc"), 100);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SessionTest, AStatementIsLentOutOnlyOnceAtATime)
{
    const QString path = makeDatabase();
    Session s(path, fileUri(path, "rw"), 100);
    const QString sql = QStringLiteral("SELECT Id FROM Perusahaan");
    const auto before = Session::preparedCount();
    {
        Statement first = s.statement(sql);
        Statement second = s.statement(sql);  // the cached one is lent: a one-off
        EXPECT_EQ(Session::preparedCount() - before, 2u);
    }
    Statement again = s.statement(sql);  // back from the cache
    EXPECT_EQ(Session::preparedCount() - before, 2u);
}

}  // namespace
}  // namespace platform::db
