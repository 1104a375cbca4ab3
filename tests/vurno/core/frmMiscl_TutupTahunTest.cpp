// The year-end window: the archive of the year just ended holds everything,
// that year's completed weighings then leave the live file (and nothing
// else does), and the closing runs once a year.
#include "vurno/core/frmMiscl_TutupTahun.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/forms/FormRegistry.h"
#include "platform/vb/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

using namespace vurno;
using platform::db::Connection;
using platform::db::Transaction;
using platform::forms::FormRegistry;
using platform::forms::vbCritical;
using platform::forms::vbInformation;
using platform::forms::vbOK;

namespace {

// Runs the year-end closing against a fresh database with the clock fixed in January 2026, so the
// year that closes is 2025. A test fills the live file, queues the answer to the message box, and
// starts the closing through the window's first button or TutupTahun(). It then compares the box
// shown, the rows left in the live file and the archive written beside it. Other computers are
// played by a second Connection that holds a lock on the same file. The archive name is also
// tested alone through yearEndArchiveName.
const QString kAlreadyDone = QStringLiteral(
    "Proses tutup tahun 2025 sudah pernah dilakukan \r\nProses ini hanya dapat dilakukan sekali setahun");

// A file that cannot be opened gives an empty array, the same as an empty file. The caller below
// has already read tables from the archive by then, so its comparison is over real contents.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class frmMiscl_TutupTahunTest : public vurno::testing::CoreFixture {
protected:
    // The busy timeout is cut to 100 so that a closing blocked by a second connection gives up
    // quickly instead of waiting out the usual 5000.
    void SetUp() override
    {
        CoreFixture::SetUp();
        Connection::setBusyTimeoutForTests(100);
        openFreshDatabase();
        // DBPath is read only after openFreshDatabase. The name is written out here and not taken
        // from yearEndArchiveName, so an archive saved under a wrong name fails the tests.
        archive = QFileInfo(mdlGlbVar::DBPath).absolutePath() + QStringLiteral("/dbVurno2025.mdb");
    }

    // The timeout is set through a static call and belongs to no single connection, so it is put
    // back here or the short value would carry over into later tests.
    void TearDown() override
    {
        Connection::setBusyTimeoutForTests(5000);
        CoreFixture::TearDown();
    }

    frmMiscl_TutupTahun& open() { return FormRegistry::show<frmMiscl_TutupTahun>(); }

    // keluar becomes TglKeluar, and TglMasuk is set 1800 seconds earlier. A weighing that ends at
    // 2025-01-01 00:00 therefore began at 23:30 on 31 December 2024, which makes the edge rows
    // prove that the year is taken from TglKeluar and not from TglMasuk.
    static void completed(const char* noRecord, QDateTime keluar)
    {
        mdlGlbVar::Conn->exec(
            QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, Berat1, Berat2) "
                           "VALUES (?, ?, ?, 15000, 6000)"),
            {QString::fromLatin1(noRecord), keluar.addSecs(-1800), keluar});
    }

    // The completed weighings of a file, in record order.
    static QStringList completedIn(Connection& c)
    {
        QStringList records;
        // The order must come from the query: 25000004 is inserted last in one test but expected
        // between 24000002 and 26000001.
        for (const auto& row : c.select(QStringLiteral("SELECT NoRecord FROM TblTrans_Penimbangan2 ORDER BY NoRecord")))
            records << row.at(0).toString();
        return records;
    }

    // SQL placeholders stand for values and not for table names, so the name goes into the text
    // itself; callers pass fixed literals.
    static int countIn(Connection& c, const char* table)
    {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }

    // Weighings on both sides of each year's edges, an open weighing and a correction of last year.
    static void fillThreeYears()
    {
        // Seven weighings: two of 2024, three of 2025 and two of 2026. The counts of 7 before a
        // closing and 4 after it in the tests below rest on these rows.
        completed("24000001", QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
        // The last second of 2024 and, in the next row, the first moment of 2025: one must stay
        // and the other must go.
        completed("24000002", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        completed("25000001", QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        completed("25000002", QDateTime(QDate(2025, 7, 17), QTime(13, 5)));
        completed("25000003", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
        completed("26000001", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        completed("26000002", QDateTime(QDate(2026, 1, 14), QTime(16, 0)));
        // Dated inside the year that closes, yet it has to stay in the live file, because only
        // completed weighings are removed.
        mdlGlbVar::Conn->exec(
            QStringLiteral(
                "INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, Tgl, NoPolisi, Berat1) VALUES (1, ?, ?, 14000)"),
            {QDateTime(QDate(2025, 12, 30), QTime(17, 0)), QStringLiteral("B 1234 XY")});
        // This row points at 25000002, which the closing deletes; the history row itself must
        // remain in the live file.
        mdlGlbVar::Conn->exec(
            QStringLiteral("INSERT INTO TblMisc_History (Operator, Waktu, NoRecord, jenis, Description) "
                           "VALUES ('ADMIN', ?, '25000002', 'Edit', 'Berat dikoreksi')"),
            {QDateTime(QDate(2025, 7, 18), QTime(8, 0))});
    }

    QString archive;
    // As a member it is in place before SetUp runs. With today at 15 January 2026, the year to
    // close is 2026 - 1 = 2025.
    platform::vb::ScopedClock clock{
        std::make_shared<platform::vb::FixedClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)))};
};

// The year and file name in the labels come from the clock and the database path. The first label
// ends in a blank after the file name, and the comparison includes it.
TEST_F(frmMiscl_TutupTahunTest, TheWindowNamesTheYearThatCloses)
{
    frmMiscl_TutupTahun& form = open();
    EXPECT_EQ(form.caption(), QStringLiteral(":: Tutup Tahun ::"));
    // The file the closing writes, by its real name; no other program is named.
    EXPECT_EQ(form.Label1[0]->text(),
              QStringLiteral("Proses tutup tahun akan memindahkan data tahun 2025 ke file dbVurno2025.mdb "));
    EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("dbVurno2025.mdb"));
    EXPECT_EQ(form.Label1[1]->text(),
              QStringLiteral("Pada saat proses ini dilakukan, komputer lain tidak boleh membuka Vurno software"));
    EXPECT_EQ(form.Label1[2]->text(),
              QStringLiteral("Setelah proses ini dilakukan, maka untuk melihat data tahun 2025 pilih file "
                             "dbVurno2025.mdb sebagai File Database di menu Tools, Pengaturan"));
    EXPECT_EQ(form.cmdEntry[0]->text(), QStringLiteral("Proses"));
    EXPECT_EQ(form.cmdEntry[1]->text(), QStringLiteral("Tutup"));
}

TEST_F(frmMiscl_TutupTahunTest, JanuaryClosesLastYearOnly)
{
    fillThreeYears();
    // What a run killed half-way leaves: its temporary copy beside the archive's name.
    const QString leftOver = QFileInfo(archive).absolutePath() + QStringLiteral("/.dbVurno2025.mdb.0badf00d.tmp");
    {
        QFile f(leftOver);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes are no database, so an archive built on top of the leftover would fail the
        // reads and the integrity check below. The inner block closes the file before the closing
        // starts.
        f.write(QByteArray(4096, 'z'));
    }

    frmMiscl_TutupTahun& form = open();
    // The answer is queued first because the box comes up while click() is still running.
    boxes->answer(vbOK);
    form.cmdEntry[0]->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("proses tutup tahun telah selesai"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().style, vbInformation);

    {
        Connection archived = Connection::open(archive);
        // The archive is a copy of the whole live file, so the 2024 and 2026 weighings are in it
        // too, not just the three of 2025.
        EXPECT_EQ(completedIn(archived),
                  (QStringList{"24000001", "24000002", "25000001", "25000002", "25000003", "26000001", "26000002"}));
        EXPECT_EQ(countIn(archived, "TblTrans_Penimbangan1"), 1);
        EXPECT_EQ(countIn(archived, "TblMisc_History"), 1);
        EXPECT_EQ(archived.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // The live file, still open, keeps the other years, the open weighing and the history.
    ASSERT_TRUE(mdlGlbVar::Conn);
    // The closing must leave the program connected to the live file and not switched over to the
    // archive.
    EXPECT_EQ(mdlGlbVar::Conn->path(), mdlGlbVar::DBPath);
    EXPECT_EQ(completedIn(*mdlGlbVar::Conn), (QStringList{"24000001", "24000002", "26000001", "26000002"}));
    EXPECT_EQ(countIn(*mdlGlbVar::Conn, "TblTrans_Penimbangan1"), 1);
    EXPECT_EQ(countIn(*mdlGlbVar::Conn, "TblMisc_History"), 1);

    // A second run in the same year deletes nothing, not even a late 2025 weighing.
    completed("25000004", QDateTime(QDate(2025, 11, 2), QTime(10, 0)));
    const QByteArray archived = bytesOf(archive);
    // Forgets the first run's box, so the count of one below belongs to the second run alone.
    boxes->clear();
    boxes->answer(vbOK);
    EXPECT_FALSE(form.TutupTahun());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, kAlreadyDone);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().style, vbInformation);
    EXPECT_EQ(completedIn(*mdlGlbVar::Conn), (QStringList{"24000001", "24000002", "25000004", "26000001", "26000002"}));
    // Comparing bytes also catches an archive rewritten with the same rows, or one that took in
    // 25000004.
    EXPECT_EQ(bytesOf(archive), archived);
}

// A row stored with its date alone (as older and hand-made rows are) closes with its own year:
// the first day of the year closed goes, the first day of the next stays.
TEST_F(frmMiscl_TutupTahunTest, RowsStoredWithoutATimeCloseWithTheirOwnYear)
{
    // Compared as text, 2025-01-01 sorts before the same date followed by a time. A lower bound
    // written with a time would therefore miss the first day of the closing year, and an upper
    // bound would take in 2026-01-01.
    for (const auto& [record, day] : {std::pair{"24000009", "2024-12-31"}, std::pair{"25000008", "2025-01-01"},
                                      std::pair{"25000009", "2025-12-31"}, std::pair{"26000008", "2026-01-01"}})
        mdlGlbVar::Conn->exec(
            QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, Berat1, Berat2) "
                           "VALUES (?, ?, ?, 15000, 6000)"),
            {QString::fromLatin1(record), QString::fromLatin1(day), QString::fromLatin1(day)});
    // Rows with a full time on the same two edges, so both ways of storing a date are checked in
    // one closing.
    completed("25000001", QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    completed("26000001", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));

    boxes->answer(vbOK);
    EXPECT_TRUE(open().TutupTahun());
    EXPECT_EQ(completedIn(*mdlGlbVar::Conn), (QStringList{"24000009", "26000001", "26000008"}));
}

TEST_F(frmMiscl_TutupTahunTest, AnotherStationWritingStopsTheClosingBeforeAnythingIsWritten)
{
    fillThreeYears();
    {
        Connection otherStation = Connection::open(mdlGlbVar::DBPath);
        // The open transaction keeps the file locked against other writers until the block ends.
        // It must outlive the TutupTahun call, and it is destroyed before its connection because
        // it was declared after it.
        Transaction weighing(otherStation);
        boxes->answer(vbOK);
        EXPECT_FALSE(open().TutupTahun());
    }
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt,
              QStringLiteral("Proses tutup tahun tidak berhasil, ada komputer lain yang sedang mengakses database"));
    EXPECT_EQ(boxes->last().style, vbCritical);
    // The lock has to be noticed before the copy is made, since a leftover archive would stand in
    // the way of the next try.
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(completedIn(*mdlGlbVar::Conn).size(), 7);

    // Once the station is done, the closing runs.
    boxes->answer(vbOK);
    EXPECT_TRUE(open().TutupTahun());
    EXPECT_EQ(completedIn(*mdlGlbVar::Conn).size(), 4);
}

// While another station keeps the closing waiting, a progress box stands over the window.
TEST_F(frmMiscl_TutupTahunTest, WaitingForAnotherStationShowsAProgressBox)
{
    fillThreeYears();
    // Longer than the 800 milliseconds of the timer below, so the closing is still waiting when
    // the timer looks for the progress box.
    Connection::setBusyTimeoutForTests(1500);
    frmMiscl_TutupTahun& form = open();
    QString shown;
    // TutupTahun does not return until the wait is over, so the look is scheduled beforehand and
    // runs from the event loop during the wait. It only records the text; shown stays empty if no
    // progress box is the active modal window.
    QTimer::singleShot(800, [&] {
        if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
            shown = box->labelText();
    });
    {
        Connection otherStation = Connection::open(mdlGlbVar::DBPath);
        Transaction weighing(otherStation);
        boxes->answer(vbOK);
        EXPECT_FALSE(form.TutupTahun());
    }
    EXPECT_EQ(shown, QStringLiteral("Proses tutup tahun sedang berjalan, harap tunggu ..."));
    // The progress box must be gone once the closing has given up, or it would go on blocking the
    // window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes->last().prompt,
              QStringLiteral("Proses tutup tahun tidak berhasil, ada komputer lain yang sedang mengakses database"));
    EXPECT_FALSE(QFileInfo::exists(archive));
}

TEST_F(frmMiscl_TutupTahunTest, ADeleteThatCannotCommitTakesItsArchiveBack)
{
    fillThreeYears();
    // A station in the middle of a read: our commit cannot get the file to itself.
    Connection otherStation = Connection::open(mdlGlbVar::DBPath);
    // In SQLite a plain BEGIN takes no lock yet. The SELECT after it takes the read lock, and the
    // open transaction holds that until COMMIT. Unlike a writing station, this lets the closing
    // start and stops it only at its own commit.
    otherStation.exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(otherStation.scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan2")).toInt(), 7);

    boxes->answer(vbOK);
    EXPECT_FALSE(open().TutupTahun());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt,
              QStringLiteral("Proses tutup tahun tidak berhasil, ada komputer lain yang sedang mengakses database"));
    EXPECT_FALSE(QFileInfo::exists(archive));  // so the closing can run again
    // The deletes were rolled back: all seven weighings are there again, the three of 2025
    // included.
    EXPECT_EQ(completedIn(*mdlGlbVar::Conn).size(), 7);

    // Ends the read and releases its lock, so the same closing can now commit.
    otherStation.exec(QStringLiteral("COMMIT"));
    boxes->clear();
    boxes->answer(vbOK);
    EXPECT_TRUE(open().TutupTahun());
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("proses tutup tahun telah selesai"));
    EXPECT_EQ(completedIn(*mdlGlbVar::Conn).size(), 4);
}

// The last four characters go, whatever they are, and the year and .mdb follow. For
// /data/timbang.sqlite that cuts lite and gives /data/timbang.sq2025.mdb; /data/db has no
// extension, so the cut reaches into the folder name and leaves /dat. An upper-case .MDB comes
// back in lower case.
TEST_F(frmMiscl_TutupTahunTest, TheArchiveNameDropsTheLastFourCharactersOfThePath)
{
    const struct {
        const char* path;
        int year;
        const char* archive;
    } cases[] = {
        {"/data/dbVurno.mdb", 2025, "/data/dbVurno2025.mdb"},
        {"/data/dbVurno.MDB", 1999, "/data/dbVurno1999.mdb"},
        {"/data/timbang.sqlite", 2025, "/data/timbang.sq2025.mdb"},
        {"/data/db", 2025, "/dat2025.mdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(yearEndArchiveName(QString::fromLatin1(c.path), c.year), QString::fromLatin1(c.archive)) << c.path;
}

}  // namespace
