// Checked copies and in-place compaction of a database file that stays open.
#include "TestDatabase.h"
#include "platform/db/Backup.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>

namespace platform::db {
namespace {

using namespace testing_support;

// Makes checked copies, compactions and plain file copies in a test folder and compares the files
// before and after. The fixture keeps one connection open on the live database during the work, as
// a running station would. Rows are added through that connection, while count and bytes look at
// the files by path, apart from it. Failure tests take the bytes first, provoke the error, and
// then expect identical bytes and, for copies, no leftover files.
class BackupTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        live = makeDatabase();
        conn.emplace(Connection::open(live));
        // Company 1 is the one the weighing rows refer to through IdPeru.
        conn->exec(QStringLiteral("INSERT INTO Perusahaan (Id, Nama) VALUES (1, 'PT Satu')"));
    }

    // Bruto takes the running number, so tests can pick rows by it: addRows(0, 3) gives R000000 to
    // R000002 with Bruto 0 to 2. Later calls continue with the next free number. All rows go in as
    // one transaction.
    void addRows(int from, int count)
    {
        Transaction tx(*conn);
        for (int i = from; i < from + count; ++i)
            conn->exec(
                QStringLiteral("INSERT INTO Timbang (NoRecord, IdPeru, Bruto, Waktu) VALUES (?, 1, ?, ?)"),
                {QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')), i, QStringLiteral("2025-06-01 08:00:00")});
        tx.commit();
    }

    static std::string count(const QString& path) { return rawText(path, "SELECT COUNT(*) FROM Timbang"); }

    // A file that cannot be opened gives empty bytes, just like an empty file.
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Files of the folder other than the live database and `expected`.
    QStringList strayFiles(const QStringList& expected = {}) const
    {
        QStringList stray;
        // Hidden files are listed too, so a temporary file with a leading dot would also be found.
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
            if (name != QStringLiteral("station.db") && !expected.contains(name))
                stray << name;
        return stray;
    }

    // The inode identifies the file itself and not its name: a new file renamed over the old one
    // would have another number. If stat fails, the zeroed struct gives 0.
    static ino_t inode(const QString& path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_ino;
    }

    QString live;
    // Optional, so that a test can close the connection and open it again under other conditions.
    std::optional<Connection> conn;
};

TEST_F(BackupTest, TheCopyHoldsEveryRowAndPassesItsCheck)
{
    addRows(0, 500);
    const QString copy = pathOf(QStringLiteral("copy.db"));
    // The live connection stays open during the copy, and the insert afterwards shows it is still
    // usable.
    writeCheckedCopy(live, copy, Replace::Never);
    EXPECT_EQ(count(copy), "500");
    EXPECT_EQ(rawText(copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(rawText(copy, "SELECT Nama FROM Perusahaan"), "PT Satu");
    EXPECT_TRUE(strayFiles({QStringLiteral("copy.db")}).isEmpty()) << strayFiles().join(u' ').toStdString();
    // The live side goes on as before.
    addRows(500, 1);
    EXPECT_EQ(count(live), "501");
}

TEST_F(BackupTest, ACopyThatMayNotReplaceLeavesTheExistingFileAsItWas)
{
    const QString copy = pathOf(QStringLiteral("copy.db"));
    addRows(0, 10);
    writeCheckedCopy(live, copy, Replace::Never);
    const QByteArray before = bytes(copy);
    // The live database now differs from the copy, so a replacement made in spite of the refusal
    // would change the bytes.
    addRows(10, 10);
    expectVbError(err::FileExists, [&] { writeCheckedCopy(live, copy, Replace::Never); });
    EXPECT_EQ(bytes(copy), before);
    EXPECT_TRUE(strayFiles({QStringLiteral("copy.db")}).isEmpty());
}

TEST_F(BackupTest, AReplacingCopyHoldsTheLaterRows)
{
    const QString copy = pathOf(QStringLiteral("copy.db"));
    addRows(0, 10);
    // Replace::Existing also works when there is no target yet. The second call then replaces that
    // copy, giving 10 + 5 = 15 rows.
    writeCheckedCopy(live, copy, Replace::Existing);
    addRows(10, 5);
    writeCheckedCopy(live, copy, Replace::Existing);
    EXPECT_EQ(count(copy), "15");
    EXPECT_TRUE(strayFiles({QStringLiteral("copy.db")}).isEmpty());
}

TEST_F(BackupTest, AFailedCopyLeavesTheEarlierCopyAndNoTemporaryFile)
{
    const QString copy = pathOf(QStringLiteral("copy.db"));
    addRows(0, 10);
    writeCheckedCopy(live, copy, Replace::Existing);
    const QByteArray before = bytes(copy);

    // A source that is no database fails while the copy is made.
    const QString foreign = pathOf(QStringLiteral("foreign.db"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' do not begin with a database header, so the file exists and can be
        // read but cannot be copied as a database.
        f.write(QByteArray(8192, 'x'));
    }
    EXPECT_THROW(writeCheckedCopy(foreign, copy, Replace::Existing), VbError);
    EXPECT_EQ(bytes(copy), before);
    EXPECT_TRUE(strayFiles({QStringLiteral("copy.db"), QStringLiteral("foreign.db")}).isEmpty())
        << strayFiles().join(u' ').toStdString();

    // A folder that is a file.
    EXPECT_THROW(writeCheckedCopy(live, foreign + QStringLiteral("/copy.db"), Replace::Existing), VbError);
    // A copy onto its own source.
    expectVbError(err::Failed, [&] { writeCheckedCopy(live, live, Replace::Existing); });
    // After both refusals the source still has its 10 rows and the earlier copy is unchanged.
    EXPECT_EQ(count(live), "10");
    EXPECT_EQ(bytes(copy), before);
}

TEST_F(BackupTest, ACopyMadeUnderTheCallersWriteLockHoldsOnlyCommittedRows)
{
    addRows(0, 3);
    const QString copy = pathOf(QStringLiteral("copy.db"));
    // The insert stays uncommitted while the copy is made, so the copy has 3 rows. The live file
    // shows 4 once the transaction is committed.
    Transaction tx(*conn);
    conn->exec(QStringLiteral("INSERT INTO Timbang (NoRecord, IdPeru, Bruto) VALUES ('OPEN', 1, 1)"));
    writeCheckedCopy(live, copy, Replace::Never);
    EXPECT_EQ(count(copy), "3");
    tx.commit();
    EXPECT_EQ(count(live), "4");
}

TEST_F(BackupTest, CompactionRebuildsTheSameFileAndFreesTheRoomOfDeletedRows)
{
    // Bruto runs from 0 to 4999, so the delete leaves the 100 rows from 0 to 99.
    addRows(0, 5000);
    conn->exec(QStringLiteral("DELETE FROM Timbang WHERE Bruto >= 100"));
    // Measured after the delete, so the shrinking is the work of the compaction alone. With one
    // row in fifty left, less than a quarter of the size is expected.
    const qint64 before = QFileInfo(live).size();
    const ino_t node = inode(live);
    // Another station with the file open but idle does not stand in the way.
    Connection other = Connection::open(live);
    compactInPlace(*conn);
    EXPECT_LT(QFileInfo(live).size(), before / 4);
    EXPECT_EQ(inode(live), node);  // rebuilt in place, never replaced
    EXPECT_EQ(count(live), "100");
    // This connection was opened before the rebuild and must read the rebuilt file without being
    // reopened.
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT COUNT(*) FROM Timbang")).toInt(), 100);
    conn->exec(QStringLiteral("INSERT INTO Timbang (NoRecord, IdPeru, Bruto) VALUES ('AFTER', 1, 1)"));
    EXPECT_EQ(count(live), "101");
}

TEST_F(BackupTest, CompactionBesideAnotherStationsLockIsBusyAndChangesNothing)
{
    addRows(0, 50);
    // The connection is closed and opened again while shortWait is in force, so that the busy
    // answer comes soon.
    conn.reset();
    BusyTimeout shortWait(50);
    conn.emplace(Connection::open(live));
    Connection other = Connection::open(live);
    const QByteArray before = bytes(live);
    {
        // This transaction is never committed. It holds the lock during the attempt and drops its
        // row at the end of the block, which is why the file still has 50 rows and the same bytes.
        Transaction writing(other);
        other.exec(QStringLiteral("INSERT INTO Timbang (NoRecord, IdPeru, Bruto) VALUES ('OTHER', 1, 1)"));
        expectVbError(err::Busy, [&] { compactInPlace(*conn); });
    }
    EXPECT_EQ(bytes(live), before);
    EXPECT_EQ(count(live), "50");
    compactInPlace(*conn);  // once the lock is gone
    EXPECT_EQ(count(live), "50");
}

TEST_F(BackupTest, AFileCopyReplacesTheTargetOnlyWhenWholeAndNeverCopiesOntoItself)
{
    const QString from = pathOf(QStringLiteral("from.bin"));
    const QString to = pathOf(QStringLiteral("to.bin"));
    // Three mebibytes and 17 bytes do not divide evenly into blocks of the usual sizes, so a copy
    // made in blocks has to handle a short last one.
    QByteArray content(3 * 1024 * 1024 + 17, '\0');
    // Only the low byte is kept: position 9 gives 279, stored as 23. The changing values make
    // dropped or swapped bytes show.
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31);
    {
        // The block closes both files at its end, which writes out buffered data before the copy
        // reads it.
        QFile f(from);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        QFile t(to);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("earlier");
    }
    copyFileReplacing(from, to);
    EXPECT_EQ(bytes(to), content);

    expectVbError(err::Failed, [&] { copyFileReplacing(to, to); });
    expectVbError(err::FileNotFound, [&] { copyFileReplacing(pathOf(QStringLiteral("missing.bin")), to); });
    // Neither the copy onto itself nor the source that does not exist may have emptied or
    // shortened the target.
    EXPECT_EQ(bytes(to), content);
    EXPECT_TRUE(strayFiles({QStringLiteral("from.bin"), QStringLiteral("to.bin")}).isEmpty())
        << strayFiles().join(u' ').toStdString();
}

}  // namespace
}  // namespace platform::db
