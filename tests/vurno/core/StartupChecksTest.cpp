// What the main window's start says about the settings file and the database:
// a settings file that is missing, a folder, unreadable, empty, garbage or
// without the database's path; a database that is missing, foreign, locked by
// another station, or that cannot be written. Real files, a second real
// connection for the lock, scripted boxes, and every text held as the operator
// reads it.
#include "vurno/core/StartupChecks.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <optional>

using namespace vurno;
using platform::forms::vbExclamation;
using platform::forms::vbInformation;
using platform::forms::vbOK;
using platform::forms::vbOKOnly;
using vurno::testing::ProgramEnded;

namespace {

// Puts one thing wrong with the settings file, the database or their folders, then loads frmUtama
// and compares the boxes with the text the operator should read. SetUp first completes a good
// first start, which each test then damages. startStops is for a start that must end, seen as a
// ProgramEnded exception, and startGoesOn for one that must continue; both return what was shown.
// The two tests of the first start call prepareFirstStart directly. Permissions and the busy
// timeout outlast a test, so TearDown restores them.
const QString kHint = QStringLiteral(
    " Perbaiki isi file itu, atau hapus file itu agar program membuat file pengaturan baru saat dijalankan lagi.");
// Ends each read-only warning. It begins with a line break, so it follows the specific sentence on
// a line of its own.
const QString kReadOnlyTail = QStringLiteral(
    "\r\nProgram tetap berjalan untuk melihat data, mencetak ulang tiket dan mencetak laporan. Hubungi Administrator "
    "anda.");

class StartupChecksTest : public vurno::testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // A start that meets a locked database waits this long before it gives up; the lock is
        // held by the test itself, so a longer wait would gain nothing.
        platform::db::Connection::setBusyTimeoutForTests(200);
        // Leaves a valid settings file and database, so the damage a test does is the one thing
        // wrong.
        runFirstStart(settingsFilePath(), defaultDatabasePath());
    }
    void TearDown() override
    {
        // Whatever a test took away, the temporary folder must be removable.
        QFile::setPermissions(programDataDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The data folder was restored first, since files in a folder that may not be entered
        // cannot be changed. A file the test removed just makes the call return false, which is
        // ignored.
        for (const QString& file : {settingsFilePath(), defaultDatabasePath()})
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        CoreFixture::TearDown();
        // The timeout is a static setting, so the next fixture in this process would inherit the
        // short one.
        platform::db::Connection::setBusyTimeoutForTests(5000);
    }

    // Replaces the whole file with the given bytes. The file is closed on return, so the bytes are
    // on disk before the start reads them.
    static void writeSettings(const QByteArray& bytes)
    {
        QFile file(settingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Loads the main window as the program does; the prompt of the one box the
    // start stopped with, checked to be a "Pesan" box, and no connection left.
    QString startStops()
    {
        // A test may call this several times; without the clear, the count below would include the
        // boxes of the earlier starts.
        boxes->clear();
        // One answer for the one box expected.
        boxes->answer(vbOK);
        try {
            // The start runs in the constructor, so the exception leaves it before the window
            // exists and there is nothing to close.
            frmUtama main;
            ADD_FAILURE() << "the program went on";
        } catch (const ProgramEnded& e) {
            // The exit code is not zero, so whoever launched the program can tell this from a
            // normal end.
            EXPECT_EQ(e.exitCode, 1);
        }
        EXPECT_FALSE(mdlGlbVar::Conn);
        expectBoxesSettled();  // before the next start's clear forgets it
        EXPECT_EQ(boxes->shown().size(), 1u);
        // last() needs a box to return. With none, or with too many, an empty text goes back and
        // the caller's comparison fails as well.
        if (boxes->shown().size() != 1u)
            return {};
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, vbInformation | vbOKOnly);
        return boxes->last().prompt;
    }

    // Loads the main window, which must start; the boxes it showed. A test that expects a
    // warning scripts its answer first.
    std::vector<platform::forms::Box> startGoesOn()
    {
        // The returned list then holds the boxes of this start alone.
        boxes->clear();
        try {
            // The window lives only inside this block, so it is gone again before the boxes are
            // returned and the test changes files.
            frmUtama main;
            EXPECT_TRUE(mdlGlbVar::Conn);
        } catch (const ProgramEnded&) {
            // The box that stopped the start usually gives the reason, so its text goes into the
            // failure.
            ADD_FAILURE() << "the start stopped: " << boxes->last().prompt.toStdString();
        }
        return boxes->shown();
    }

    // Permission bits do not hold root back, so a test that takes them away would see an ordinary
    // start. Such tests are skipped for root.
    static bool runningAsRoot() { return ::geteuid() == 0; }
};

TEST_F(StartupChecksTest, ASettingsFileWithoutTheDatabasesPathIsNamedWithWhatIsWrongWithIt)
{
    // A picture's first bytes, NULs included.
    static const char kGarbage[] = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe=\x01[";
    const QString s = settingsFilePath();
    // The cases follow three verdicts: nothing but white space, no [Vurno] section, and a section
    // without a usable path. "[vurno]" and " [ Vurno ] " both count as the section, since their
    // message is about AlamatDB and not about the section. An AlamatDB under [Lain] does not
    // count. The garbage is passed with its length, because a plain C string would end at its
    // first NUL; the 1 taken off is the terminator.
    const struct {
        const char* what;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral("File pengaturan \"%1\" kosong: alamat database (AlamatDB) tidak ada.")},
        {"blank lines only", QByteArray("\r\n  \r\n\t\n"),
         QStringLiteral("File pengaturan \"%1\" kosong: alamat database (AlamatDB) tidak ada.")},
        {"garbage bytes", QByteArray(kGarbage, sizeof kGarbage - 1),
         QStringLiteral("File pengaturan \"%1\" rusak atau bukan file pengaturan Vurno: bagian [Vurno] tidak "
                        "ditemukan.")},
        {"another program's settings", QByteArray("[Lain]\nAlamatDB=/srv/db.mdb\n"),
         QStringLiteral("File pengaturan \"%1\" rusak atau bukan file pengaturan Vurno: bagian [Vurno] tidak "
                        "ditemukan.")},
        {"no AlamatDB", QByteArray("[vurno]\nPerusahaan=PT Sarana\n"),
         QStringLiteral("File pengaturan \"%1\" tidak berisi alamat database (AlamatDB) di bagian [Vurno].")},
        {"an empty AlamatDB", QByteArray(" [ Vurno ] \r\nAlamatDB=\r\n"),
         QStringLiteral("File pengaturan \"%1\" tidak berisi alamat database (AlamatDB) di bagian [Vurno].")},
    };
    for (const auto& c : cases) {
        // The comparisons inside startStops do not know the case, so the trace adds its name to
        // their failures.
        SCOPED_TRACE(c.what);
        writeSettings(c.bytes);
        EXPECT_EQ(startStops(), c.expected.arg(s) + kHint);
    }
}

TEST_F(StartupChecksTest, ASettingsFolderOrAMissingFileIsNamed)
{
    const QString s = settingsFilePath();
    // The file has to go first, as a folder with the same path cannot be made while it exists.
    ASSERT_TRUE(QFile::remove(s));
    EXPECT_EQ(startStops(), QStringLiteral("File pengaturan \"%1\" tidak ditemukan.").arg(s) + kHint);
    ASSERT_TRUE(QDir().mkpath(s));
    EXPECT_EQ(startStops(), QStringLiteral("File pengaturan \"%1\" adalah folder, bukan file.").arg(s) + kHint);
}

TEST_F(StartupChecksTest, AnUnreadableSettingsFileIsNamed)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root reads any file";
    // An empty set takes the read right from everybody, the owner included.
    ASSERT_TRUE(QFile::setPermissions(settingsFilePath(), {}));
    // No kHint here: a user who may not read the file is sent to the administrator, not told to
    // repair or delete it.
    EXPECT_EQ(startStops(), QStringLiteral("File pengaturan \"%1\" tidak dapat dibaca: user komputer ini tidak "
                                           "memiliki izin membaca file itu. Hubungi Administrator anda.")
                                .arg(settingsFilePath()));
}

TEST_F(StartupChecksTest, AMissingDatabaseOrAFolderPointsToTheSettingsFile)
{
    // Neither the file nor its folder "gone" exists.
    const QString missing = dir.filePath(QStringLiteral("gone/dbVurno.mdb"));
    // Only the path is changed and the settings file stays valid, so the start gets as far as the
    // database.
    ASSERT_TRUE(WriteINI(kSettingsSection, QStringLiteral("AlamatDB"), missing, settingsFilePath()));
    // arg() with two values fills both places in one step, so a percent sign in the first path
    // cannot be taken for a place of its own.
    EXPECT_EQ(startStops(), QStringLiteral("File database \"%1\" tidak ditemukan. Periksa alamat database (AlamatDB) "
                                           "di file pengaturan \"%2\".")
                                .arg(missing, settingsFilePath()));

    // The temporary folder exists, so this must be told apart from a path that leads nowhere.
    ASSERT_TRUE(WriteINI(kSettingsSection, QStringLiteral("AlamatDB"), dir.path(), settingsFilePath()));
    EXPECT_EQ(startStops(), QStringLiteral("\"%1\" adalah folder, bukan file database. Periksa alamat database "
                                           "(AlamatDB) di file pengaturan \"%2\".")
                                .arg(dir.path(), settingsFilePath()));
}

TEST_F(StartupChecksTest, AForeignFileIsNamedWithTheSystemsReasonBelow)
{
    const QString foreign = dir.filePath(QStringLiteral("catatan.mdb"));
    {
        // The inner block closes the file, so its content is written out before the start opens
        // it.
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file with content that is no database, which differs from one that is empty or
        // missing.
        f.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(WriteINI(kSettingsSection, QStringLiteral("AlamatDB"), foreign, settingsFilePath()));
    const QString prompt = startStops();
    // Only the beginning is compared. The reason after it comes from the database layer, and its
    // wording is not the program's own.
    EXPECT_TRUE(prompt.startsWith(
        QStringLiteral("File \"%1\" bukan database Vurno atau rusak.\r\nKeterangan sistem: ").arg(foreign)))
        << prompt.toStdString();
}

TEST_F(StartupChecksTest, ADatabaseLockedByAnotherStationIsNamed)
{
    auto station = platform::db::Connection::open(defaultDatabasePath());
    // An exclusive lock keeps out readers too, so the start is stopped although it may have
    // nothing to write yet.
    station.exec(QStringLiteral("BEGIN EXCLUSIVE"));

    EXPECT_EQ(startStops(), QStringLiteral("File database \"%1\" sedang dikunci oleh komputer atau program lain "
                                           "(misalnya saat backup). Tunggu sebentar, lalu jalankan program lagi.")
                                .arg(defaultDatabasePath()));

    station.exec(QStringLiteral("ROLLBACK"));
    // The same file starts without a box once the lock is released, so the message was about a
    // passing state and nothing was damaged.
    EXPECT_TRUE(startGoesOn().empty());
}

TEST_F(StartupChecksTest, AnUnreadableDatabaseIsNamed)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root reads any file";
    // The file is still there, so the message must speak of the missing right and not of a missing
    // file.
    ASSERT_TRUE(QFile::setPermissions(defaultDatabasePath(), {}));
    EXPECT_EQ(startStops(), QStringLiteral("File database \"%1\" tidak dapat dibaca: user komputer ini tidak memiliki "
                                           "izin membaca file itu. Hubungi Administrator anda.")
                                .arg(defaultDatabasePath()));
}

TEST_F(StartupChecksTest, AReadOnlyDatabaseStartsWithAWarningSoTheFirstSaveIsNoSurprise)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root writes to read-only files";
    // Reading stays allowed, so the program can go on; that is why a warning comes here and not a
    // stop.
    ASSERT_TRUE(QFile::setPermissions(defaultDatabasePath(), QFile::ReadOwner));
    // Scripted before the start, since the box appears while the window loads.
    boxes->answer(vbOK);
    const auto shown = startGoesOn();
    // Must hold before shown[0] is used, so it ends the test when it fails.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Peringatan"));
    // An exclamation mark and the title "Peringatan" set a warning apart from the "Pesan" boxes
    // that end the program.
    EXPECT_EQ(shown[0].style, vbExclamation | vbOKOnly);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("File database \"%1\" hanya dapat dibaca (read-only): penimbangan dan "
                                              "perubahan data tidak dapat disimpan.")
                                       .arg(defaultDatabasePath()) +
                                   kReadOnlyTail);
}

TEST_F(StartupChecksTest, AReadOnlyDataFolderStartsWithAWarning)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    // The right to enter the folder stays, so the files in it can still be opened; what is gone is
    // making or replacing files there.
    ASSERT_TRUE(QFile::setPermissions(programDataDir(), QFile::ReadOwner | QFile::ExeOwner));
    boxes->answer(vbOK);
    const auto shown = startGoesOn();
    // One box names everything that cannot be saved, instead of one for the data and another for
    // the settings.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Peringatan"));
    EXPECT_EQ(shown[0].prompt,
              QStringLiteral("Folder data program \"%1\" hanya dapat dibaca (read-only): penimbangan, perubahan data, "
                             "log penimbangan (TimbangLog.csv) dan pengaturan tidak dapat disimpan.")
                      .arg(programDataDir()) +
                  kReadOnlyTail);
}

TEST_F(StartupChecksTest, ADatabaseInAReadOnlyFolderElsewhereIsToldApartFromTheDataFolder)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    const QString elsewhere = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString database = elsewhere + QStringLiteral("/dbVurno.mdb");
    // Moves the database rather than copying it, so a start that ignored AlamatDB would find
    // nothing in the old place.
    ASSERT_TRUE(QFile::rename(defaultDatabasePath(), database));
    ASSERT_TRUE(WriteINI(kSettingsSection, QStringLiteral("AlamatDB"), database, settingsFilePath()));
    // The data folder stays writable, so the warning must name the other folder and leave out the
    // log and the settings.
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::ExeOwner));

    boxes->answer(vbOK);
    const auto shown = startGoesOn();
    // TearDown does not know this folder, so its rights come back here, and before the assertion
    // that could leave the test early.
    QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Folder database \"%1\" hanya dapat dibaca (read-only): penimbangan dan "
                                              "perubahan data tidak dapat disimpan.")
                                       .arg(elsewhere) +
                                   kReadOnlyTail);
}

TEST_F(StartupChecksTest, AWritableStationStartsWithoutAWord)
{
    EXPECT_TRUE(startGoesOn().empty());
    // Asks for the warnings directly as well: the list itself is empty, so the start did not
    // merely fail to show one.
    EXPECT_TRUE(readOnlyWarnings(defaultDatabasePath(), programDataDir()).isEmpty());
}

TEST_F(StartupChecksTest, AFirstStartThatCannotBeMadeSaysWhyInIndonesian)
{
    // Another data folder, with a plain file where the database's folder must go.
    const QString other = dir.filePath(QStringLiteral("baru"));
    // A folder cannot be made where a plain file already has the name, and unlike missing
    // permissions this stops root too, so the test needs no skip.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    boxes->clear();
    boxes->answer(vbOK);
    // False tells the caller not to go on with the start.
    EXPECT_FALSE(prepareFirstStart(other + QStringLiteral("/Vurno.conf"), blocker + QStringLiteral("/dbVurno.mdb")));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Program tidak dapat disiapkan untuk dipakai pertama kali.\r\n"
                                                   "Folder database \"%1\" tidak dapat dibuat.")
                                        .arg(blocker));
    // Settings left behind would make the next start believe the first one was done, as the call
    // with existing settings below shows, and the database would never be made.
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/Vurno.conf")));
    expectBoxesSettled();  // before the clear below forgets it

    // With settings in place there is nothing to prepare, and nothing is said.
    boxes->clear();
    // True without a box: the program can simply continue.
    EXPECT_TRUE(prepareFirstStart(settingsFilePath(), defaultDatabasePath()));
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(StartupChecksTest, AFirstStartInAReadOnlyFolderSaysSoBeforeMakingAnything)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    const QString other = dir.filePath(QStringLiteral("terkunci"));
    ASSERT_TRUE(QDir().mkpath(other));
    // The folder exists but nothing can be created in it, so the first write would fail.
    ASSERT_TRUE(QFile::setPermissions(other, QFile::ReadOwner | QFile::ExeOwner));
    boxes->clear();
    boxes->answer(vbOK);
    // The result is kept and checked later, so the rights are restored before an assertion can end
    // the test; otherwise the temporary folder could not be removed.
    const bool prepared =
        prepareFirstStart(other + QStringLiteral("/Vurno.conf"), other + QStringLiteral("/dbVurno.mdb"));
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(prepared);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Program tidak dapat disiapkan untuk dipakai pertama kali.\r\n"
                                                   "Folder data program \"%1\" hanya dapat dibaca (read-only): file "
                                                   "pengaturan tidak dapat dibuat.")
                                        .arg(other));
    // Nothing half made stays behind, neither a database nor settings. The rights are back by now,
    // so the folder can be listed.
    EXPECT_TRUE(QDir(other).isEmpty());
}

}  // namespace
