// Transactions: all or nothing, and stations (threads, processes) that wait
// for each other's write lock instead of failing.
#include "platform/db/Connection.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <future>
#include <thread>

namespace platform::db {
namespace {

using testing_support::BusyTimeout;
using testing_support::DatabaseTest;
using testing_support::expectVbError;
using testing_support::rawText;

class TransactionTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        path_ = makeDatabase();
    }

    std::int64_t count(Connection& conn, const char* table)
    {
        return conn.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    }

    QString path_;
};

TEST_F(TransactionTest, ACommittedTransactionKeepsItsRows)
{
    auto conn = Connection::open(path_);
    EXPECT_FALSE(conn.inTransaction());
    {
        Transaction tx(conn);
        EXPECT_TRUE(conn.inTransaction());
        conn.exec(QStringLiteral("INSERT INTO Perusahaan (Id, Nama) VALUES (?, ?)"), {1, "PT Maju"});
        conn.exec(QStringLiteral("INSERT INTO Timbang (NoRecord, IdPeru) VALUES (?, ?)"), {"A0001", 1});
        tx.commit();
        EXPECT_FALSE(conn.inTransaction());
        expectVbError(err::Failed, [&] { tx.commit(); });
    }
    EXPECT_EQ(rawText(path_, "SELECT count(*) FROM Timbang"), "1");
    EXPECT_EQ(rawText(path_, "SELECT Nama FROM Perusahaan"), "PT Maju");
}

TEST_F(TransactionTest, ATransactionDestroyedWithoutCommitRollsBack)
{
    auto conn = Connection::open(path_);
    {
        Transaction tx(conn);
        conn.exec(QStringLiteral("INSERT INTO Perusahaan (Id, Nama) VALUES (?, ?)"), {1, "PT Maju"});
        EXPECT_EQ(count(conn, "Perusahaan"), 1);
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(count(conn, "Perusahaan"), 0);
    EXPECT_EQ(rawText(path_, "SELECT count(*) FROM Perusahaan"), "0");
}

// Two steps of one change: the second fails on a unique key.
void secondWeighing(Connection& conn)
{
    Transaction tx(conn);
    conn.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"second weighing of A0001"});
    conn.exec(QStringLiteral("INSERT INTO Perusahaan (Id, Nama) VALUES (?, ?)"), {2, "pt maju"});
    tx.commit();
}

TEST_F(TransactionTest, AChangeThatFailsHalfWayLeavesNoTrace)
{
    auto conn = Connection::open(path_);
    conn.exec(QStringLiteral("INSERT INTO Perusahaan (Id, Nama) VALUES (?, ?)"), {1, "PT Maju"});
    expectVbError(err::UniqueKey, [&] { secondWeighing(conn); });
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(count(conn, "Catatan"), 0);
    EXPECT_EQ(count(conn, "Perusahaan"), 1);
    EXPECT_EQ(rawText(path_, "SELECT count(*) FROM Catatan"), "0");
}

TEST_F(TransactionTest, TransactionsDoNotNest)
{
    auto conn = Connection::open(path_);
    Transaction outer(conn);
    conn.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"outer"});
    expectVbError(err::Failed, [&] { Transaction inner(conn); });
    // The refused inner one neither committed nor rolled back the outer one.
    EXPECT_TRUE(conn.inTransaction());
    EXPECT_EQ(count(conn, "Catatan"), 1);
    outer.commit();
    EXPECT_EQ(rawText(path_, "SELECT Isi FROM Catatan"), "outer");
}

TEST_F(TransactionTest, TheBusyTimeoutIsFiveSecondsUnlessShortenedForTests)
{
    EXPECT_EQ(Connection::open(path_).scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    {
        BusyTimeout shortened(150);
        EXPECT_EQ(Connection::open(path_).scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 150);
    }
    EXPECT_EQ(Connection::open(path_).scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
}

TEST_F(TransactionTest, BeginTakesTheWriteLockAtOnce)
{
    BusyTimeout shortened(100);
    auto a = Connection::open(path_);
    auto b = Connection::open(path_);
    Transaction tx(a);  // has written nothing yet
    // A plain BEGIN would let B write first and fail A's later write.
    expectVbError(err::Busy, [&] { b.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"b"}); });
    expectVbError(err::Busy, [&] { Transaction other(b); });
    EXPECT_FALSE(b.inTransaction());
    // Readers are not held up by the lock.
    EXPECT_EQ(count(b, "Catatan"), 0);
}

TEST_F(TransactionTest, AWriterPastTheBusyTimeoutGetsBusy)
{
    BusyTimeout shortened(150);
    auto a = Connection::open(path_);
    auto b = Connection::open(path_);
    Transaction tx(a);
    a.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"a"});
    const QString description =
        expectVbError(err::Busy, [&] { b.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"b"}); });
    EXPECT_TRUE(description.contains("database is locked")) << description.toStdString();
    tx.commit();
    // Once A is done, B writes as usual.
    b.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"b"});
    EXPECT_EQ(rawText(path_, "SELECT group_concat(Isi) FROM (SELECT Isi FROM Catatan ORDER BY Id)"), "a,b");
}

TEST_F(TransactionTest, AFinishedCursorHoldsNoReadLock)
{
    BusyTimeout shortened(100);
    auto reader = Connection::open(path_);
    auto writer = Connection::open(path_);
    writer.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"x"});
    auto cursor = reader.cursor(QStringLiteral("SELECT Isi FROM Catatan"));
    ASSERT_TRUE(cursor.next());
    // Mid-read, the reader's lock keeps a writer from committing.
    expectVbError(err::Busy, [&] { writer.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"y"}); });
    EXPECT_FALSE(cursor.next());
    // Read to the end but still alive, the cursor no longer holds the file.
    writer.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"z"});
    EXPECT_EQ(rawText(path_, "SELECT group_concat(Isi) FROM (SELECT Isi FROM Catatan ORDER BY Id)"), "x,z");
}

TEST_F(TransactionTest, AWriterInAnotherThreadWaitsForTheLockAndSucceeds)
{
    auto a = Connection::open(path_);
    Transaction tx(a);
    a.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"A"});

    std::atomic<bool> aCommitting{false};
    std::promise<void> bReady;
    std::string bFailure;
    bool bReturnedAfterCommitBegan = false;
    std::thread b([&] {
        try {
            // Qt SQL connections belong to the thread that opens them.
            auto conn = Connection::open(path_);
            bReady.set_value();
            conn.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"), {"B"});
            bReturnedAfterCommitBegan = aCommitting.load();
        } catch (const VbError& e) {
            bFailure = e.description().toStdString();
        }
    });
    bReady.get_future().wait();
    // Gives B time to reach its write and wait on the lock; the outcome does
    // not depend on it, only how much of the waiting the test exercises.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    aCommitting = true;
    tx.commit();
    b.join();

    EXPECT_EQ(bFailure, "");
    EXPECT_TRUE(bReturnedAfterCommitBegan);
    EXPECT_EQ(rawText(path_, "SELECT group_concat(Isi) FROM (SELECT Isi FROM Catatan ORDER BY Id)"), "A,B");
}

// One station: open, wait for the start signal, then read and write in one
// transaction. Runs in a forked child and reports through its exit code.
int stationProcess(const QString& path, int station, int rows, int startSignal)
{
    try {
        auto conn = Connection::open(path);
        char go = 0;
        if (read(startSignal, &go, 1) < 0)
            return 3;
        Transaction tx(conn);
        const auto seen = conn.scalar(QStringLiteral("SELECT count(*) FROM Catatan")).toInt();
        for (int i = 0; i < rows; ++i)
            conn.exec(QStringLiteral("INSERT INTO Catatan (Isi) VALUES (?)"),
                      {QStringLiteral("%1:%2:%3").arg(station).arg(seen).arg(i)});
        tx.commit();
        return 0;
    } catch (const VbError& e) {
        fprintf(stderr, "station %d: %d %s\n", station, e.number(), qPrintable(e.description()));
        return 1;
    } catch (...) {
        return 2;
    }
}

TEST_F(TransactionTest, TwoProcessesWritingAtOnceBothSucceed)
{
    constexpr int kRows = 400;
    int startPipe[2];
    ASSERT_EQ(pipe(startPipe), 0);
    // No connection of this process is open on the file across the fork.
    std::vector<pid_t> children;
    for (int station = 1; station <= 2; ++station) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(startPipe[1]);
            _exit(stationProcess(path_, station, kRows, startPipe[0]));
        }
        children.push_back(pid);
    }
    close(startPipe[0]);
    // Both start together: one byte each.
    ASSERT_EQ(write(startPipe[1], "gg", 2), 2);
    close(startPipe[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    auto conn = Connection::open(path_);
    EXPECT_EQ(count(conn, "Catatan"), 2 * kRows);
    // Each read the count before writing: one saw nothing, the other saw all
    // of the first one's rows, never a part of them.
    const auto seen = conn.select(QStringLiteral(
        "SELECT DISTINCT substr(Isi, instr(Isi, ':') + 1, instr(substr(Isi, instr(Isi, ':') + 1), ':') - 1) AS Seen "
        "FROM Catatan ORDER BY 0 + Seen"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0][QStringLiteral("Seen")].toInt(), 0);
    EXPECT_EQ(seen[1][QStringLiteral("Seen")].toInt(), kRows);
    for (int station = 1; station <= 2; ++station)
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM Catatan WHERE Isi LIKE ?"),
                              {QStringLiteral("%1:%").arg(station)})
                      .toInt(),
                  kRows);
}

}  // namespace
}  // namespace platform::db
