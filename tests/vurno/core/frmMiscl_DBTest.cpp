// The backup window: a dated, checked copy in the backup folder, the live
// file compacted in place and never closed, and every failure leaving the
// live file and the earlier backup as they were. The restore of the program
// folder's "DB_MAIL.mdb".
#include "vurno/core/frmMiscl_DB.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/forms/FormRegistry.h"
#include "platform/vb/Clock.h"
#include "vurno/core/FilePicker.h"

#include <sys/stat.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace vurno;
using platform::db::Connection;
using platform::db::Transaction;
using platform::forms::FormRegistry;
using platform::forms::vbCritical;
using platform::forms::vbExclamation;
using platform::forms::vbInformation;
using platform::forms::vbOK;
using platform::forms::vbOKOnly;

namespace {

// An unreadable file and an empty one both give an empty array, so a match with known, non-empty
// content also proves that the file exists.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The helper returns void because ASSERT_TRUE needs that, and a failed assertion leaves only this
// function, not the test that called it. The QFile is closed on return, so the content can be read
// back at once.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

// Each test gets a fresh database, a backup folder under dir and a clock standing at 15 January
// 2026, 10:00. The fixed date makes the name of the copy known beforehand: DBBak20260115.Mdb.
class frmMiscl_DBTest : public vurno::testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        Connection::setBusyTimeoutForTests(100);  // another station's lock is seen quickly
        openFreshDatabase();
        backupDir = dir.filePath(QStringLiteral("backup"));
        ASSERT_TRUE(QDir().mkpath(backupDir));
        // Set before a test calls open(), as the window is expected to show this folder in txtBAK
        // as soon as it appears.
        mdlGlbVar::BackupPath = backupDir;
    }

    void TearDown() override
    {
        // The timeout is a static setting and outlives the fixture, so a later test in the same
        // process would otherwise inherit 100 ms, or the 1500 ms that one test chooses.
        Connection::setBusyTimeoutForTests(5000);
        CoreFixture::TearDown();
    }

    frmMiscl_DB& open() { return FormRegistry::show<frmMiscl_DB>(); }

    // Row i gets "26" and i padded to six digits as its NoRecord, so addWeighings(0, 2) writes
    // 26000000 and 26000001. Later calls go on from the next free number, as addWeighings(2, 3)
    // does, to keep the numbers distinct.
    static void addWeighings(int from, int count)
    {
        // One transaction covers the whole batch, so even the 3000 rows of the compaction test
        // cost a single commit. It is committed before the return, which leaves no write open when
        // a backup starts.
        Transaction tx(*mdlGlbVar::Conn);
        for (int i = from; i < from + count; ++i)
            mdlGlbVar::Conn->exec(
                QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, Berat1, Berat2) "
                               "VALUES (?, ?, ?, 12000, 8000)"),
                {QStringLiteral("26%1").arg(i, 6, 10, QLatin1Char('0')), QDateTime(QDate(2026, 1, 15), QTime(8, 0)),
                 QDateTime(QDate(2026, 1, 15), QTime(8, 30))});
        tx.commit();
    }

    // Opens the given file by a connection of its own, apart from mdlGlbVar::Conn, so the count
    // tells what the copy on disk really holds.
    static int weighingsIn(const QString& path)
    {
        Connection c = Connection::open(path);
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan2")).toInt();
    }

    // The program still has its connection, on the same file, and can write through it.
    static void expectLiveConnection(const QString& live, int weighings)
    {
        ASSERT_TRUE(mdlGlbVar::Conn);
        EXPECT_EQ(mdlGlbVar::Conn->path(), live);
        EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan2")).toInt(),
                  weighings);
        // Sets a column to itself: no value changes, yet the statement needs the write lock. A
        // test that lets another station hold that lock must release it before coming here.
        mdlGlbVar::Conn->exec(QStringLiteral("UPDATE TblMst_NoRec SET noRecord = noRecord"));
    }

    // Hidden and system files are listed too, so a temporary file left beside the copy would show
    // up. QDir sorts by name unless told otherwise, which puts the copies in date order; folders
    // are not listed.
    QStringList backupFolderFiles() const
    {
        return QDir(backupDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QString backupDir;
    // A member initialiser runs before SetUp, so the fixed time already holds while the database
    // and folders are prepared.
    platform::vb::ScopedClock clock{
        std::make_shared<platform::vb::FixedClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)))};
};

TEST_F(frmMiscl_DBTest, TheWindowShowsTheDatabaseAndTheBackupFolder)
{
    frmMiscl_DB& form = open();
    EXPECT_EQ(form.caption(), QStringLiteral("::  Backup & compact data ::"));
    EXPECT_EQ(form.txtCom->text(), mdlGlbVar::DBPath);
    EXPECT_EQ(form.txtBAK->text(), backupDir);
    // The box for the restore file is hidden but still in use: the restore tests put their source
    // path into it and RestoreData takes it from there.
    EXPECT_FALSE(form.TxtRes->isVisible());
}

TEST_F(frmMiscl_DBTest, TwoBackupsOnOneDay)
{
    const QString live = mdlGlbVar::DBPath;
    struct stat before {};
    // The inode number identifies the file itself and not its path. A compacted file renamed over
    // the old one would keep the path but bring another number.
    ASSERT_EQ(::stat(QFile::encodeName(live).constData(), &before), 0);
    frmMiscl_DB& form = open();

    addWeighings(0, 2);
    // The answer is laid ready before the call, because the box is shown and answered inside
    // BackupData.
    boxes->answer(vbOK);
    ASSERT_TRUE(form.BackupData());
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Database Sudah di Backup."));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().style, vbInformation);

    addWeighings(2, 3);
    boxes->answer(vbOK);
    // The second backup goes through the button, so both ways into the backup are covered. The
    // boxes are not cleared in between, hence the count of two below.
    form.cmdEntry[0]->click();
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Database Sudah di Backup."));

    // One file, under its dated name, holding the later rows; nothing else left behind.
    EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("DBBak20260115.Mdb")});
    // Two rows from before the first backup and three from after it: 5 shows that the second copy
    // took the place of the first under the same name.
    EXPECT_EQ(weighingsIn(backupDir + QStringLiteral("/DBBak20260115.Mdb")), 5);

    // The live file was compacted in place, not replaced, and is still open.
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(live).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    expectLiveConnection(live, 5);
}

TEST_F(frmMiscl_DBTest, ADeletedRowsRoomIsGivenBackByTheCompaction)
{
    addWeighings(0, 3000);
    // The rows run from 26000000 to 26002999. Those above 26000010 go, which leaves 26000000 to
    // 26000010, the 11 rows expected at the end.
    mdlGlbVar::Conn->exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2 WHERE NoRecord > '26000010'"));
    // Measured after the delete, because deleted rows leave free pages inside the file. The
    // shrinking seen below is therefore the work of the compaction and not of the delete.
    const qint64 before = QFileInfo(mdlGlbVar::DBPath).size();
    boxes->answer(vbOK);
    ASSERT_TRUE(open().BackupData());
    EXPECT_LT(QFileInfo(mdlGlbVar::DBPath).size(), before / 2);
    expectLiveConnection(mdlGlbVar::DBPath, 11);
}

TEST_F(frmMiscl_DBTest, AFailureAtAnyStepLeavesTheLiveFileAndTheEarlierBackup)
{
    const QString live = mdlGlbVar::DBPath;
    const QString aFile = dir.filePath(QStringLiteral("not-a-folder"));
    writeFile(aFile, "x");
    // Holds the write lock as a station in the middle of a weighing does.
    std::optional<Connection> otherStation;
    // The transaction works on otherStation, so it is declared after it and destroyed before it.
    // The resets inside the loop keep the same order.
    std::optional<Transaction> otherWrite;

    // The folder and the arrangement are functions, so they run inside the loop and not when the
    // table is built. The lock of the third case is thus taken only in its own round.
    const struct {
        const char* name;
        std::function<QString()> folder;  // what the backup-folder box holds
        std::function<void()> arrange;
        QString prompt;
        int style;
    } cases[] = {
        {"an empty folder", [] { return QStringLiteral("   "); }, [] {}, QStringLiteral("Lokasi Backup belum diisi !"),
         vbExclamation},
        {"a folder that names a file", [&] { return aFile; }, [] {},
         QStringLiteral("Lokasi Backup \"%1\" bukan folder yang ada !").arg(aFile), vbExclamation},
        {"another station writing", [&] { return backupDir; },
         [&] {
             otherStation.emplace(Connection::open(live));
             otherWrite.emplace(*otherStation);
         },
         QStringLiteral("Backup tidak berhasil, ada komputer lain yang sedang mengakses database"), vbCritical},
    };

    frmMiscl_DB& form = open();
    addWeighings(0, 2);
    // A successful backup comes first, so that each failure has an earlier copy it could spoil.
    boxes->answer(vbOK);
    ASSERT_TRUE(form.BackupData());
    const QString earlier = backupDir + QStringLiteral("/DBBak20260115.Mdb");
    const QByteArray earlierBytes = bytesOf(earlier);
    int weighings = 2;
    for (const auto& c : cases) {
        // One more row in each round makes the live file differ from the earlier copy, so a failed
        // backup that still wrote its copy would change the bytes compared below. After three
        // rounds the live file has 5 rows and the copy still 2.
        addWeighings(weighings, 1);
        ++weighings;
        // Read anew in each round, since both the added row and the write test in
        // expectLiveConnection may alter the file.
        const QByteArray liveBefore = bytesOf(live);
        boxes->clear();
        form.txtBAK->setText(c.folder());
        // Comes after addWeighings, because the lock of the other station would keep this
        // connection from adding its row.
        c.arrange();
        boxes->answer(vbOK);
        EXPECT_FALSE(form.BackupData()) << c.name;
        // The lock has to go before expectLiveConnection writes through the program's own
        // connection.
        otherWrite.reset();
        otherStation.reset();

        ASSERT_EQ(boxes->shown().size(), 1u) << c.name;
        EXPECT_EQ(boxes->last().prompt, c.prompt) << c.name;
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan")) << c.name;
        EXPECT_EQ(boxes->last().style, c.style) << c.name;
        EXPECT_EQ(bytesOf(live), liveBefore) << c.name;
        EXPECT_EQ(bytesOf(earlier), earlierBytes) << c.name;
        EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("DBBak20260115.Mdb")}) << c.name;
        // An empty folder joined with the file name would give a path in the root of the file
        // system, so the blank entry must not lead to a copy there.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/DBBak20260115.Mdb"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(aFile + QStringLiteral("/DBBak20260115.Mdb"))) << c.name;
        expectLiveConnection(live, weighings);
    }
    EXPECT_EQ(weighingsIn(earlier), 2);
}

// A failure of the copy's file is told in the operator's words with the system's text after it,
// never as the system's English text alone.
TEST_F(frmMiscl_DBTest, AFailedCopyIsToldByItsCause)
{
    const QString taken = backupDir + QStringLiteral("/DBBak20260115.Mdb");
    // A folder already standing under the copy's dated name lets the backup folder pass as valid
    // and makes the failure come from the copy's own file.
    ASSERT_TRUE(QDir().mkpath(taken));
    frmMiscl_DB& form = open();
    boxes->answer(vbOK);
    EXPECT_FALSE(form.BackupData());
    ASSERT_EQ(boxes->shown().size(), 1u);
    const QString prompt = boxes->last().prompt;
    // Only the beginning and the end of the message are compared, because the text between them
    // comes from the system and may differ from one machine to another.
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Backup tidak berhasil. Nama \"%1\" sudah dipakai oleh sebuah folder "
                                                 "atau perangkat, bukan file.\r\nKeterangan sistem: ")
                                      .arg(taken)))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("(3001)"))) << prompt.toStdString();
    // The title sets this failure apart from the refusals in the test above, which appear under
    // "Pesan".
    EXPECT_EQ(boxes->last().title, QStringLiteral("Critical Error"));
    EXPECT_EQ(boxes->last().style, vbCritical);
    EXPECT_TRUE(QFileInfo(taken).isDir());
    expectLiveConnection(mdlGlbVar::DBPath, 0);
}

// While another station keeps the backup waiting, a progress box stands over the window and the
// program goes on answering; then the backup stops with its message.
TEST_F(frmMiscl_DBTest, WaitingForAnotherStationShowsAProgressBox)
{
    // The wait must last longer than the 800 ms of the timer below. With the 100 ms from SetUp the
    // backup would have given up before the timer looked for the box.
    Connection::setBusyTimeoutForTests(1500);
    frmMiscl_DB& form = open();
    Connection otherStation = Connection::open(mdlGlbVar::DBPath);
    // The optional lets the lock be released in the middle of the test, and std::in_place builds
    // the transaction directly inside it.
    std::optional<Transaction> otherWrite(std::in_place, otherStation);
    QString shown;
    // Started before BackupData, which does not return until the wait is over. The timer can fire
    // only if events are handled during that wait; otherwise shown stays empty and the comparison
    // fails.
    QTimer::singleShot(800, [&] {
        if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
            shown = box->labelText();
    });
    boxes->answer(vbOK);
    EXPECT_FALSE(form.BackupData());
    EXPECT_EQ(shown, QStringLiteral("Backup database sedang berjalan, harap tunggu ..."))
        << "the event loop ran and the box was up while the backup waited";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "and it is gone afterwards";
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt,
              QStringLiteral("Backup tidak berhasil, ada komputer lain yang sedang mengakses database"));
    otherWrite.reset();
    expectLiveConnection(mdlGlbVar::DBPath, 0);
}

TEST_F(frmMiscl_DBTest, ABackupOnAnotherDayKeepsTheEarlierOne)
{
    frmMiscl_DB& form = open();
    addWeighings(0, 1);
    boxes->answer(vbOK);
    ASSERT_TRUE(form.BackupData());
    auto later = std::make_shared<platform::vb::FixedClock>(QDateTime(QDate(2026, 1, 16), QTime(7, 0)));
    // The window stays open from one day to the next, so the date in the name has to be taken when
    // the backup runs and not when the window was loaded.
    platform::vb::ScopedClock nextDay(later);
    addWeighings(1, 1);
    boxes->answer(vbOK);
    ASSERT_TRUE(form.BackupData());
    EXPECT_EQ(backupFolderFiles(),
              (QStringList{QStringLiteral("DBBak20260115.Mdb"), QStringLiteral("DBBak20260116.Mdb")}));
    // The first copy keeps its single row although the live file has grown, and the second holds
    // both rows.
    EXPECT_EQ(weighingsIn(backupDir + QStringLiteral("/DBBak20260115.Mdb")), 1);
    EXPECT_EQ(weighingsIn(backupDir + QStringLiteral("/DBBak20260116.Mdb")), 2);
}

TEST_F(frmMiscl_DBTest, TheBackupNameJoinsFolderAndDate)
{
    // Month and day are padded to two digits: 5 March 2025 becomes 20250305. The second case ends
    // its folder with a slash, which must not be doubled.
    EXPECT_EQ(backupFileName(QStringLiteral("/mnt/bak"), QDate(2025, 3, 5)),
              QStringLiteral("/mnt/bak/DBBak20250305.Mdb"));
    EXPECT_EQ(backupFileName(QStringLiteral("/mnt/bak/"), QDate(2025, 12, 31)),
              QStringLiteral("/mnt/bak/DBBak20251231.Mdb"));
}

// Adds a program folder under dir, which the tests hand to RestoreData, so the restore works on
// files of the test's own. The weighing database of the base fixture plays no part in it.
class RestoreDataTest : public frmMiscl_DBTest {
protected:
    void SetUp() override
    {
        frmMiscl_DBTest::SetUp();
        program = dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(program));
        target = program + QStringLiteral("/DB_MAIL.mdb");
        // Its folder BackupRestoreDB is not created here. The first restore test therefore also
        // shows that RestoreData makes it when a file has to be kept.
        restorePoint = program + QStringLiteral("/BackupRestoreDB/DB_MAILRest.mdb");
    }

    // Lists files only, so the BackupRestoreDB folder does not count, while a temporary file left
    // beside the target would.
    QStringList programFiles() const { return QDir(program).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QString program, target, restorePoint;
};

TEST_F(RestoreDataTest, RestoreDataReplacesTheFileAndKeepsTheOneItReplaced)
{
    writeFile(target, "current");
    const QString picked = dir.filePath(QStringLiteral("picked.mdb"));
    writeFile(picked, "picked");

    frmMiscl_DB& form = open();
    form.TxtRes->setText(picked);
    EXPECT_TRUE(form.RestoreData(program));
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(bytesOf(target), "picked");
    EXPECT_EQ(bytesOf(restorePoint), "current");
    // The picked file is copied and not moved, so it is still there with its content.
    EXPECT_EQ(bytesOf(picked), "picked");
    EXPECT_EQ(programFiles(), QStringList{QStringLiteral("DB_MAIL.mdb")});
    expectLiveConnection(mdlGlbVar::DBPath, 0);  // the weighing database is not involved
}

TEST_F(RestoreDataTest, RestoringTheRestorePointSwapsTheTwoFiles)
{
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/BackupRestoreDB")));
    writeFile(target, "current");
    // The source is the very file that the replaced one is kept in. Saving "current" there before
    // "earlier" has been read would lose "earlier", and both files would end up with the same
    // content.
    writeFile(restorePoint, "earlier");
    frmMiscl_DB& form = open();
    form.TxtRes->setText(restorePoint);
    EXPECT_TRUE(form.RestoreData(program));
    EXPECT_EQ(bytesOf(target), "earlier");
    EXPECT_EQ(bytesOf(restorePoint), "current");
    EXPECT_EQ(programFiles(), QStringList{QStringLiteral("DB_MAIL.mdb")});
}

TEST_F(RestoreDataTest, ARefusedRestoreChangesNothing)
{
    writeFile(target, "current");
    // The second case spells the path of the target differently, so comparing the two paths as
    // text would miss that they are one file. The last two give no file at all: an empty box and a
    // folder.
    const struct {
        const char* name;
        QString source;
    } cases[] = {
        {"the file itself", target},
        {"the file itself by another path", program + QStringLiteral("/../program/./DB_MAIL.mdb")},
        {"a file that is not there", dir.filePath(QStringLiteral("missing.mdb"))},
        {"nothing picked", QString()},
        {"a folder", dir.path()},
    };
    frmMiscl_DB& form = open();
    for (const auto& c : cases) {
        boxes->clear();
        form.TxtRes->setText(c.source);
        boxes->answer(vbOK);
        EXPECT_FALSE(form.RestoreData(program)) << c.name;
        ASSERT_EQ(boxes->shown().size(), 1u) << c.name;
        EXPECT_EQ(boxes->last().style, vbOKOnly) << c.name;
        EXPECT_EQ(boxes->last().title, platform::forms::programTitle()) << c.name;
        EXPECT_EQ(bytesOf(target), "current") << c.name;
        // No restore point may appear either, so the source has to be judged before the current
        // file is put aside.
        EXPECT_FALSE(QFileInfo::exists(restorePoint)) << c.name;
        EXPECT_EQ(programFiles(), QStringList{QStringLiteral("DB_MAIL.mdb")}) << c.name;
    }
}

TEST_F(RestoreDataTest, WithoutAFileToReplaceThePickedOneIsPutInPlace)
{
    const QString picked = dir.filePath(QStringLiteral("picked.mdb"));
    writeFile(picked, "picked");
    frmMiscl_DB& form = open();
    form.TxtRes->setText(picked);
    EXPECT_TRUE(form.RestoreData(program));
    EXPECT_EQ(bytesOf(target), "picked");
    // With nothing replaced there is nothing to keep, so no restore point is made.
    EXPECT_FALSE(QFileInfo::exists(restorePoint));
}

TEST_F(RestoreDataTest, TheDatabaseIsChosenThroughTheFilePickerAndConfirmedFirst)
{
    writeFile(target, "current");
    const QString picked = dir.filePath(QStringLiteral("picked.mdb"));
    writeFile(picked, "picked");
    QString filterAsked;
    QString answer;
    // The picker returns whatever answer holds at that moment: empty at first, which stands for a
    // cancelled choice, and the picked path later on.
    setFilePicker([&](QWidget*, const QString&, const QString& filter) {
        filterAsked = filter;
        return answer;
    });
    frmMiscl_DB& form = open();

    form.PilihDatabase();  // cancelled
    EXPECT_EQ(filterAsked, QStringLiteral("All files |*.mdb;"));
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(form.TxtRes->text(), QString());

    answer = picked;
    // With No as the answer the path still goes into TxtRes, but the target keeps its content.
    boxes->answer(platform::forms::vbNo);
    form.PilihDatabase();
    EXPECT_EQ(form.TxtRes->text(), picked);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Apakah anda yakin akan mengubah database?"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Konfirmasi"));
    EXPECT_EQ(bytesOf(target), "current");
    // The picker refers to local variables of this test, so it must not stay installed after they
    // are gone.
    setFilePicker({});
}

}  // namespace
