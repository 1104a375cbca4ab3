// How much the database layer costs over the bare SQLite C API: N completed
// weighings inserted in one transaction, then read back by a date range, on
// the weighing database's own schema. Both sides build and read the same
// typed values (whole numbers, date-times, texts). Then the backup and the
// year-end closing of 200,000 completed weighings through the program's own
// windows, each beside the same statements (VACUUM INTO, integrity_check,
// the DELETE, VACUUM) and file steps on the bare C API. The closing lines
// give layer/raw ratios and the peak resident memory.
#include "bench/ProcessMemory.h"
#include "bench/RatioReporter.h"
#include "platform/db/Connection.h"
#include "platform/forms/ScriptedBoxes.h"
#include "platform/vb/Clock.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/frmMiscl_DB.h"
#include "vurno/core/frmMiscl_TutupTahun.h"
#include "vurno/core/mdlGlbVar.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace {

// Slot zero of the made-up data, in local time. Weighing i enters i × 300 seconds later, so the
// 200,000 rows of the maintenance benchmarks run to 26 November 2026 and cross one year boundary,
// which the year-end benchmarks need.
const QDateTime kStart(QDate(2025, 1, 1), QTime(6, 0));
constexpr int kSecondsApart = 300;  // one truck every five minutes

struct Weighing {
    std::string noRecord, noPolisi, sopir, note, clerk1, clerk2;
    QDateTime masuk, keluar;
    std::int64_t berat1, berat2;
};

// Everything is derived from i alone, so both sides get identical rows without storing them. For i
// = 0 the record is 25000001, the plate B 1000 XY, the entry 06:00 and the exit 06:30. The plate
// number stays within 1000 to 9999 and so keeps four digits, and the record number differs for
// every i.
Weighing weighing(int i)
{
    // Widened before the multiplication, so the offset in seconds is not computed in int.
    const QDateTime masuk = kStart.addSecs(std::int64_t{i} * kSecondsApart);
    char no[16];
    std::snprintf(no, sizeof no, "25%06d", i + 1);
    return {no,
            "B " + std::to_string(1000 + i % 9000) + " XY",
            "Sopir " + std::to_string(i % 97),
            "SJ/" + std::to_string(i),
            "OPERATOR1",
            "OPERATOR2",
            masuk,
            masuk.addSecs(1800),
            10000 + i % 30000,
            8000 + i % 20000};
}

// The range the read selects: the middle half of the inserted rows.
std::pair<QDateTime, QDateTime> readRange(int n)
{
    // The slots count from the first entry, but kRead filters on the exit time, which lies six
    // slots (1,800 seconds) after the entry. For n = 10,000 the bounds are slots 2,500 and 7,500,
    // which select i = 2,494 to 7,494: 5,001 rows, as both ends are included.
    return {kStart.addSecs(std::int64_t{n / 4} * kSecondsApart),
            kStart.addSecs(std::int64_t{3 * n / 4} * kSecondsApart)};
}

// Both sides bind these 13 parameters by position, so a change of column order must be made in
// insertLayer and insertRaw too.
const char* const kInsert =
    "INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, KodePeru, KodeBrg, "
    "DeliveryNote, Berat1, Berat2, Clerk1, Clerk2, Copy) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";
// The columns come in the order of kInsert, but SQLite counts result columns from 0 and parameters
// from 1: TglMasuk is parameter 2 there and column 1 here.
const char* const kRead =
    "SELECT NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, KodePeru, KodeBrg, DeliveryNote, Berat1, Berat2, "
    "Clerk1, Clerk2, Copy FROM TblTrans_Penimbangan2 WHERE TglKeluar >= ? AND TglKeluar <= ? ORDER BY TglKeluar";

// A fresh database with one company and one material for the weighings to name.
QString freshDatabase(QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    // The insert benchmarks ask for the same name on every iteration, so the previous iteration's
    // file has to go first.
    QFile::remove(path);
    vurno::createWeighingDatabase(path);
    auto conn = platform::db::Connection::open(path);
    // Every weighing is inserted with KodePeru 1 and KodeBrg 1, so the codes in these two rows
    // must agree with the constants in insertLayer and insertRaw.
    conn.exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (1, 'P1', 'PT Satu')"));
    conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (1, 'B1', 'Pasir')"));
    return path;
}

// --- through our layer ---------------------------------------------------

void insertLayer(platform::db::Connection& conn, int n)
{
    // One transaction spans all n rows, as in insertRaw. Without it SQLite would commit each row
    // on its own, and the time would mostly measure commits.
    platform::db::Transaction tx(conn);
    const QString sql = QString::fromLatin1(kInsert);
    for (int i = 0; i < n; ++i) {
        const Weighing w = weighing(i);
        conn.exec(sql, {QString::fromStdString(w.noRecord), w.masuk, w.keluar, QString::fromStdString(w.noPolisi),
                        QString::fromStdString(w.sopir), 1, 1, QString::fromStdString(w.note), w.berat1, w.berat2,
                        QString::fromStdString(w.clerk1), QString::fromStdString(w.clerk2), 0});
    }
    tx.commit();
}

// Every column is converted to its type and feeds the sum, so no conversion can be dropped as
// unused. readRaw adds up the same terms. Row i = 2,494 gives 2 for the two codes, 2,000 for the
// weights (12,494 and 10,494), 0 for Copy, 50 for the text lengths and 1,800 for the stay, 3,852
// in all.
std::int64_t readLayer(platform::db::Connection& conn, int n)
{
    const auto [from, to] = readRange(n);
    std::int64_t sum = 0;
    auto cursor = conn.cursor(QString::fromLatin1(kRead), {from, to});
    while (cursor.next()) {
        const QString no = cursor.value(0).toString();
        const QDateTime masuk = cursor.value(1).toDateTime();
        const QDateTime keluar = cursor.value(2).toDateTime();
        const QString plate = cursor.value(3).toString();
        const QString sopir = cursor.value(4).toString();
        sum += cursor.value(5).toInt() + cursor.value(6).toInt();
        const QString note = cursor.value(7).toString();
        // The second weight can be the larger one: i = 30,000 has 10,000 and 18,000. The absolute
        // value keeps such a row from lowering the sum.
        sum += std::abs(cursor.value(8).toInt() - cursor.value(9).toInt());
        const QString c1 = cursor.value(10).toString(), c2 = cursor.value(11).toString();
        sum += cursor.value(12).toInt() + no.size() + plate.size() + sopir.size() + note.size() + c1.size() + c2.size();
        sum += masuk.secsTo(keluar);
    }
    return sum;
}

// --- the bare C API ------------------------------------------------------

sqlite3* openRaw(const QString& path)
{
    sqlite3* db = nullptr;
    // There is no create flag, so the file must already exist; callers pass a path from
    // freshDatabase or a finished copy. The caller owns the handle and closes it.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite keeps this setting per connection, not in the file, so it is switched on at each
    // open.
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Gives local time as 2025-01-01 06:00:00. The fixed width and leading zeros make text order equal
// time order, on which the range conditions and ORDER BY rely. BM_ReadRaw compares these texts
// with dates written by insertLayer, so the two forms must stay comparable.
std::string isoText(const QDateTime& t)
{
    const std::time_t secs = t.toSecsSinceEpoch();
    std::tm tm{};
    localtime_r(&secs, &tm);
    // The text takes 19 characters and its terminator, which fits in 24.
    char buf[24];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The inverse of isoText under the same time zone. It expects a complete, non-null date and time,
// which holds for the rows inserted here.
std::time_t parseIso(const unsigned char* text)
{
    std::tm tm{};
    std::sscanf(reinterpret_cast<const char*>(text), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
    // The tm structure counts years from 1900 and months from 0, so 2025-01 becomes 125 and 0.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // A negative value lets mktime work out whether daylight saving applies, since the text does
    // not say.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void insertRaw(sqlite3* db, int n)
{
    // IMMEDIATE takes the write lock now instead of at the first insert.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &st, nullptr);
    for (int i = 0; i < n; ++i) {
        const Weighing w = weighing(i);
        const std::string masuk = isoText(w.masuk), keluar = isoText(w.keluar);
        // The strings die at the end of each iteration while the bindings outlive sqlite3_reset,
        // so SQLite is told to take its own copy.
        sqlite3_bind_text(st, 1, w.noRecord.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, masuk.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, keluar.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, w.noPolisi.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, w.sopir.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 6, 1);
        sqlite3_bind_int64(st, 7, 1);
        sqlite3_bind_text(st, 8, w.note.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 9, w.berat1);
        sqlite3_bind_int64(st, 10, w.berat2);
        sqlite3_bind_text(st, 11, w.clerk1.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 12, w.clerk2.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 13, 0);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::abort();
        // A stepped statement must be reset before it can be bound again. The old bindings survive
        // the reset, but all 13 are overwritten for the next row.
        sqlite3_reset(st);
    }
    // sqlite3_close refuses a connection that still has an unfinalized statement, so each
    // statement is finalized by the function that prepared it.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

std::int64_t readRaw(sqlite3* db, int n)
{
    const auto [from, to] = readRange(n);
    const std::string a = isoText(from), b = isoText(to);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kRead, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
    std::int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // SQLite's pointer is valid only until the next step, and the layer builds an owned string
        // as well, so the text is copied. None of the columns read here may be NULL, as
        // std::string cannot be built from a null pointer; the inserts fill all of them.
        const std::string no = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::time_t masuk = parseIso(sqlite3_column_text(st, 1));
        const std::time_t keluar = parseIso(sqlite3_column_text(st, 2));
        const std::string plate = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        const std::string sopir = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
        sum += sqlite3_column_int64(st, 5) + sqlite3_column_int64(st, 6);
        const std::string note = reinterpret_cast<const char*>(sqlite3_column_text(st, 7));
        sum += std::abs(sqlite3_column_int64(st, 8) - sqlite3_column_int64(st, 9));
        const std::string c1 = reinterpret_cast<const char*>(sqlite3_column_text(st, 10));
        const std::string c2 = reinterpret_cast<const char*>(sqlite3_column_text(st, 11));
        sum += sqlite3_column_int64(st, 12) +
               std::int64_t(no.size() + plate.size() + sopir.size() + note.size() + c1.size() + c2.size());
        sum += keluar - masuk;
    }
    sqlite3_finalize(st);
    return sum;
}

// --- the benchmarks ------------------------------------------------------

void BM_InsertLayer(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Creating the schema and opening the connection stay outside the time. Each iteration
        // starts from an empty table, so rows of earlier ones cannot slow it.
        state.PauseTiming();
        const QString path = freshDatabase(dir, "layer.mdb");
        auto conn = platform::db::Connection::open(path);
        state.ResumeTiming();
        insertLayer(conn, n);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_InsertRaw(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = openRaw(freshDatabase(dir, "raw.mdb"));
        state.ResumeTiming();
        insertRaw(db, n);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReadLayer(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    const QString path = freshDatabase(dir, "read.mdb");
    auto conn = platform::db::Connection::open(path);
    insertLayer(conn, n);
    for (auto _ : state)
        benchmark::DoNotOptimize(readLayer(conn, n));
    // Half of n stands for the rows read; the exact number is one more (5,001 for n = 10,000).
    state.SetItemsProcessed(state.iterations() * n / 2);
}

void BM_ReadRaw(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    const QString path = freshDatabase(dir, "read.mdb");
    {
        // The rows are written through the layer, as in BM_ReadLayer, so both sides read the same
        // data. The block ends the layer's connection before the raw one opens.
        auto conn = platform::db::Connection::open(path);
        insertLayer(conn, n);
    }
    sqlite3* db = openRaw(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(readRaw(db, n));
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * n / 2);
}

// --- backup and year-end ---------------------------------------------------

constexpr int kMaintenanceRows = 200000;

// The 200,000 weighings (2025-01-01 to late 2026), made once and copied for each run that changes them.
const QString& maintenanceSource()
{
    // Declared before path, whose initializer uses it, and static so that the folder lasts for all
    // later copies. The four benchmarks first call this before their loop or with the timer
    // paused, so building the source is not timed.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = freshDatabase(dir, "source.mdb");
        sqlite3* db = openRaw(p);
        insertRaw(db, kMaintenanceRows);
        // Closed before the path is handed out, because copyFile copies this one file and the
        // database must be complete in it.
        sqlite3_close(db);
        return p;
    }();
    return path;
}

void copyFile(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        std::abort();
}

// Accepts the success codes of both sqlite3_exec (OK) and sqlite3_step (DONE or ROW). Call it
// straight after the call it checks, as sqlite3_errmsg describes the connection's latest one.
void rawOk(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void rawRun(sqlite3* db, const char* sql)
{
    rawOk(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

// The flags let the same steps serve a file and, with O_DIRECTORY, a folder.
void fsyncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags);
    ::fsync(fd);
    ::close(fd);
}

// The copy's steps on the bare API, as the layer takes them: VACUUM INTO a temporary file from a
// connection of its own, flushed, checked with integrity_check, renamed, the folder flushed.
void rawCheckedCopy(const std::string& source, const std::string& folder, const std::string& target, bool replace)
{
    // Placed in the target's folder so that the rename stays within one file system. A leftover is
    // unlinked first, because VACUUM INTO refuses a file that already has content.
    const std::string temporary = folder + "/.copy.tmp";
    ::unlink(temporary.c_str());
    // SQLite cannot VACUUM inside a transaction, and the callers hold one open on their own
    // connection. That lock shuts out other writers but still lets this connection read.
    sqlite3* src = nullptr;
    sqlite3_open_v2(source.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(src, 5000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(src, "VACUUM INTO ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, temporary.c_str(), -1, SQLITE_TRANSIENT);
    rawOk(sqlite3_step(st), src);
    sqlite3_finalize(st);
    sqlite3_close(src);
    // Flushed before the rename, so the final name never refers to data that has not reached the
    // disk.
    fsyncPath(temporary, O_RDONLY);

    sqlite3* copy = nullptr;
    sqlite3_open_v2(temporary.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_prepare_v2(copy, "PRAGMA integrity_check", -1, &st, nullptr);
    // A sound database yields a single row reading ok. Anything else aborts while the target is
    // still untouched.
    if (sqlite3_step(st) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != "ok")
        std::abort();
    sqlite3_finalize(st);
    sqlite3_close(copy);
    // With replace, an existing target is swapped in one step. Without it, RENAME_NOREPLACE makes
    // the call fail if the target exists, so an archive is never overwritten.
    if (replace ? std::rename(temporary.c_str(), target.c_str()) != 0
                : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        std::abort();
    // The new name is an entry in the folder, so the folder needs a flush of its own for the
    // rename to last.
    fsyncPath(folder, O_RDONLY | O_DIRECTORY);
}

// The program's state for the windows: its connection on `live`, the clock at 1 March 2026.
struct Program {
    // Sets the process-wide path and connection, so only one Program may live at a time. The
    // members are built before this body runs, so the scripted boxes and the fixed clock are in
    // place when the connection opens.
    explicit Program(const QString& live)
    {
        vurno::mdlGlbVar::DBPath = live;
        vurno::mdlGlbVar::Conn =
            std::make_unique<platform::db::Connection>(platform::db::Connection::open(live, vurno::weighingTables()));
    }
    // The body runs before the members are destroyed, so the connection goes while the boxes and
    // clock are still installed.
    ~Program() { vurno::mdlGlbVar::Conn.reset(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    platform::forms::ScriptedBoxes::Guard boxes = platform::forms::ScriptedBoxes::install();
    // This date matches the names written out on the raw side: the backup file DBBak20260301.Mdb
    // and the closing of 2025.
    platform::vb::ScopedClock clock{
        std::make_shared<platform::vb::FixedClock>(QDateTime(QDate(2026, 3, 1), QTime(10, 0)))};
};

void BM_BackupLayer(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("dbVurno.mdb"));
    copyFile(maintenanceSource(), live);
    const QString folder = dir.filePath(QStringLiteral("backup"));
    QDir().mkpath(folder);
    Program program(live);
    vurno::frmMiscl_DB form;
    form.txtBAK->setText(folder);
    for (auto _ : state) {
        // Each run gets its own OK answer in advance. It counts as done only if BackupData returns
        // true and the last box shown was an information box.
        program.boxes->answer(platform::forms::vbOK);
        if (!form.BackupData() || program.boxes->last().style != platform::forms::vbInformation)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kMaintenanceRows);
}

void BM_BackupRaw(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("dbVurno.mdb"));
    copyFile(maintenanceSource(), live);
    const std::string folder = QFile::encodeName(dir.filePath(QStringLiteral("backup"))).toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    const std::string livePath = QFile::encodeName(live).toStdString();
    sqlite3* db = openRaw(live);
    for (auto _ : state) {
        // Nothing is written in this transaction. It only holds the write lock while the copy is
        // made, and the rollback releases it; VACUUM has to wait until then because it cannot run
        // inside a transaction.
        rawRun(db, "BEGIN IMMEDIATE");
        // The target name is the same in every iteration, hence the replacing rename.
        rawCheckedCopy(livePath, folder, folder + "/DBBak20260301.Mdb", true);
        rawRun(db, "ROLLBACK");
        rawRun(db, "VACUUM");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kMaintenanceRows);
}

void BM_YearEndLayer(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("dbVurno.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        // The closing changes the live file and leaves an archive, so each run removes the old
        // archive and starts from a new copy, all outside the time.
        QFile::remove(dir.filePath(QStringLiteral("dbVurno2025.mdb")));
        copyFile(maintenanceSource(), live);
        auto program = std::make_unique<Program>(live);
        auto form = std::make_unique<vurno::frmMiscl_TutupTahun>();
        program->boxes->answer(platform::forms::vbOK);
        state.ResumeTiming();
        if (!form->TutupTahun())
            std::abort();
        state.PauseTiming();
        // The form goes first, since destroying the program drops the shared connection and
        // restores the boxes and clock.
        form.reset();
        program.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMaintenanceRows);
}

void BM_YearEndRaw(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("dbVurno.mdb"));
    const std::string livePath = QFile::encodeName(live).toStdString();
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string archive = folder + "/dbVurno2025.mdb";
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(archive.c_str());
        copyFile(maintenanceSource(), live);
        sqlite3* db = openRaw(live);
        // A negative size is in KiB, so this is a 64 MiB cache. It belongs to the connection and
        // is set again after each open.
        rawRun(db, "PRAGMA cache_size = -65536");
        state.ResumeTiming();
        // The lock is held from before the copy until the commit, so no other connection can add a
        // row that the DELETE would remove without its being in the archive.
        rawRun(db, "BEGIN IMMEDIATE");
        rawCheckedCopy(livePath, folder, archive, false);
        sqlite3_stmt* st = nullptr;
        // The range is half-open: an exit at exactly 2026-01-01 00:00:00 stays. Row 105,042 falls
        // on that second, so rows 0 to 105,041 are deleted and 94,958 remain.
        sqlite3_prepare_v2(db, "DELETE FROM TblTrans_Penimbangan2 WHERE TglKeluar >= ? AND TglKeluar < ?", -1, &st,
                           nullptr);
        // The literals last as long as the program, so SQLite need not copy them.
        sqlite3_bind_text(st, 1, "2025-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
        rawOk(sqlite3_step(st), db);
        sqlite3_finalize(st);
        rawRun(db, "COMMIT");
        // Rebuilds the file without the pages the DELETE freed; it must follow the COMMIT.
        rawRun(db, "VACUUM");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMaintenanceRows);
}

// main builds its lookup names from these function names and arguments, such as
// BM_InsertLayer/10000, so a change here must be made there too.
BENCHMARK(BM_InsertLayer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsertRaw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadLayer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadRaw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// A fixed count of five, as every run handles all 200,000 rows.
BENCHMARK(BM_BackupLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BackupRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_YearEndLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_YearEndRaw)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // As the program does: the zone file is loaded once, not looked at again
    // for every local-time conversion.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // The backup and year-end run through their windows, which need no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform while this object is built, so the variable above must be set
    // earlier, and the windows can only be made afterwards.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nlayer / raw SQLite (goal: insert <= 1.5, read <= 2.0)\n");
    for (const char* what : {"Insert", "Read"})
        for (const char* n : {"10000", "100000"}) {
            const auto layer = reporter.times.find(std::string("BM_") + what + "Layer/" + n);
            const auto raw = reporter.times.find(std::string("BM_") + what + "Raw/" + n);
            // A pair is printed only if both sides ran, so a filtered run leaves out the line.
            if (layer != reporter.times.end() && raw != reporter.times.end())
                std::printf("  %-6s N=%-6s  layer %9.2f ms  raw %9.2f ms  ratio %.2f\n", what, n, layer->second,
                            raw->second, layer->second / raw->second);
        }
    std::printf("\nwindows / raw SQLite on %d completed weighings (goal: <= 1.3)\n", kMaintenanceRows);
    for (const char* what : {"Backup", "YearEnd"}) {
        const double layer = reporter.time(std::string("BM_") + what + "Layer");
        const double raw = reporter.time(std::string("BM_") + what + "Raw");
        // Requiring both times to be positive also keeps the ratio from dividing by zero.
        if (layer > 0 && raw > 0)
            std::printf("  %-8s  ours %9.2f ms  raw %9.2f ms  ratio %.2f\n", what, layer, raw, layer / raw);
    }
    // Read after all benchmarks have run, so the peak covers the whole process, the raw side and
    // the building of the source data included.
    std::printf("\npeak resident memory: %.1f MiB (goal: < 200)\n", bench::peakMiB());
    benchmark::Shutdown();
    return 0;
}
