// The first start and the main window's start-up: settings file, database,
// and the one connection.
#include "vurno/core/FirstStart.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlFunction.h"

#include <QDir>
#include <QFile>

using namespace vurno;
using vurno::testing::ProgramEnded;

namespace {

// Exercises how the program comes to have a settings file, a database and an open connection. The
// early tests call runFirstStart or createWeighingDatabase directly and look at the files left on
// disk. The later ones construct frmUtama, which reads the settings and fills the mdlGlbVar
// globals, or ends the program through the fixture's handler. Databases are reopened through a
// separate connection, so the checks see what was really stored.
class FirstStartTest : public vurno::testing::CoreFixture {};

// A file that cannot be opened reads as empty, the same as an empty file. The callers compare with
// non-empty contents, so a missing file still fails their check.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(FirstStartTest, MakesFolderDatabaseAndASettingsFileWithOnlyTheDatabasePath)
{
    // The fixture only names the data folder and does not create it, so making it is left to
    // runFirstStart.
    ASSERT_FALSE(QDir(programDataDir()).exists());
    ASSERT_TRUE(isFirstStart(settingsFilePath()));

    runFirstStart(settingsFilePath(), defaultDatabasePath());

    EXPECT_FALSE(isFirstStart(settingsFilePath()));
    // The comparison is byte for byte: one section, one key and a final newline. Another key
    // written at the first start would fail here.
    EXPECT_EQ(readAll(settingsFilePath()), QByteArray("[Vurno]\nAlamatDB=" + defaultDatabasePath().toUtf8() + "\n"));
    auto conn = platform::db::Connection::open(defaultDatabasePath(), weighingTables());
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Nama FROM TblMst_Login")).toString(), QStringLiteral("ADMIN"));
}

TEST_F(FirstStartTest, KeepsADatabaseThatIsAlreadyThere)
{
    QDir().mkpath(programDataDir());
    createWeighingDatabase(defaultDatabasePath());
    {
        // The inner scope closes this connection before the first start runs on the same file.
        auto conn = platform::db::Connection::open(defaultDatabasePath(), weighingTables());
        conn.exec(QStringLiteral("INSERT INTO TblMst_Login (Nama) VALUES ('BUDI')"));
    }

    runFirstStart(settingsFilePath(), defaultDatabasePath());

    auto conn = platform::db::Connection::open(defaultDatabasePath(), weighingTables());
    // Two rows are the ADMIN that comes with a new database plus BUDI. A database made anew would
    // hold one.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Login")).toInt(), 2);
}

TEST_F(FirstStartTest, AFileLeftBesideTheDatabaseUnderAnyNameSurvivesTheFirstStart)
{
    QDir().mkpath(programDataDir());
    const QByteArray notes("catatan operator, bukan database\n");
    // The names sit close to the database's own, where a temporary or journal file could be
    // placed, so a clash with the making of the database would show as changed contents.
    const QStringList theirs = {QStringLiteral("dbVurno.mdb.new"), QStringLiteral("dbVurno.mdb.new-journal"),
                                QStringLiteral("dbVurno.mdb-journal.bak")};
    for (const QString& name : theirs) {
        QFile f(QDir(programDataDir()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(notes);
    }

    runFirstStart(settingsFilePath(), defaultDatabasePath());

    for (const QString& name : theirs)
        EXPECT_EQ(readAll(QDir(programDataDir()).filePath(name)), notes) << name.toStdString();
    auto conn = platform::db::Connection::open(defaultDatabasePath(), weighingTables());
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Nama FROM TblMst_Login")).toString(), QStringLiteral("ADMIN"));
    // Nothing of the making is left behind.
    QStringList expected = theirs + QStringList{QStringLiteral("Vurno.conf"), QStringLiteral("dbVurno.mdb")};
    // entryList returns names in case-sensitive order, so the expected list is sorted the same
    // way: Vurno.conf comes before the dbVurno names.
    expected.sort();
    EXPECT_EQ(QDir(programDataDir()).entryList(QDir::Files, QDir::Name), expected);
}

TEST_F(FirstStartTest, MakingADatabaseNeverReplacesAFileAtItsName)
{
    QDir().mkpath(programDataDir());
    {
        QFile f(defaultDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isi lama");
    }
    try {
        createWeighingDatabase(defaultDatabasePath());
        ADD_FAILURE() << "a database was made over an existing file";
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("File database \"%1\" sudah ada.").arg(defaultDatabasePath()));
    }
    // The refusal must come before anything is written: the old contents are intact, and the next
    // check finds no second file in the folder.
    EXPECT_EQ(readAll(defaultDatabasePath()), QByteArray("isi lama"));
    EXPECT_EQ(QDir(programDataDir()).entryList(QDir::Files), QStringList{QStringLiteral("dbVurno.mdb")});
}

TEST_F(FirstStartTest, AFailedStartLeavesNoSettingsFileSoTheNextStartIsFirstAgain)
{
    // A database path whose folder cannot be made: a plain file stands in the way.
    QDir().mkpath(programDataDir());
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_THROW(runFirstStart(settingsFilePath(), blocker + QStringLiteral("/dbVurno.mdb")), platform::VbError);
    // The settings file is what marks the first start as done, so it must not exist when the
    // database could not be made.
    EXPECT_TRUE(isFirstStart(settingsFilePath()));
}

TEST_F(FirstStartTest, MainWindowOpensTheDatabaseTheSettingsName)
{
    runFirstStart(settingsFilePath(), defaultDatabasePath());

    // The test sets none of the globals itself, so the values checked below come from the window's
    // construction.
    frmUtama main;

    EXPECT_EQ(mdlGlbVar::IniFile, settingsFilePath());
    EXPECT_EQ(mdlGlbVar::DBPath, defaultDatabasePath());
    EXPECT_EQ(mdlGlbVar::FotoPath, QString());  // not in a first settings file
    ASSERT_TRUE(mdlGlbVar::Conn);
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Login")).toInt(), 1);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(FirstStartTest, PhotoAndBackupFoldersAreReadAtStartUp)
{
    runFirstStart(settingsFilePath(), defaultDatabasePath());
    // Both keys are added to the file the first start wrote, and AlamatDB has to survive the two
    // writes for the window to find its database.
    ASSERT_TRUE(
        WriteINI(kSettingsSection, QStringLiteral("AlamatFoto"), QStringLiteral("/srv/foto/"), settingsFilePath()));
    ASSERT_TRUE(
        WriteINI(kSettingsSection, QStringLiteral("alamatbak"), QStringLiteral("/srv/bak"), settingsFilePath()));

    frmUtama main;

    EXPECT_EQ(mdlGlbVar::FotoPath, QStringLiteral("/srv/foto/"));
    EXPECT_EQ(mdlGlbVar::BackupPath, QStringLiteral("/srv/bak"));
}

TEST_F(FirstStartTest, SettingsNamingAMissingOrForeignDatabaseEndTheProgramAfterSayingWhy)
{
    const QString foreign = dir.filePath(QStringLiteral("notes.mdb"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, only some text that happens to have the name\n");
    }
    const QString missing = dir.filePath(QStringLiteral("gone/dbVurno.mdb"));

    // Three bad settings: a path with no file, a file that is not a database, and an empty path.
    for (const QString& target : {missing, foreign, QString()}) {
        // No first start ran in this test, so the folder for the settings file has to be made
        // here.
        QDir().mkpath(programDataDir());
        ASSERT_TRUE(WriteINI(kSettingsSection, QStringLiteral("AlamatDB"), target, settingsFilePath()));
        // Forgets the boxes of the case before, so that exactly one shown box can be expected for
        // each target.
        boxes->clear();
        boxes->answer(platform::forms::vbOK);

        try {
            // The end handler throws out of the constructor, so the next line is reached only if
            // the window came up despite the bad setting.
            frmUtama main;
            ADD_FAILURE() << "the program went on with " << target.toStdString();
        } catch (const ProgramEnded& e) {
            EXPECT_NE(e.exitCode, 0);
        }
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, platform::forms::vbInformation);
        EXPECT_FALSE(boxes->last().prompt.isEmpty());
        EXPECT_FALSE(mdlGlbVar::Conn);
        expectBoxesSettled();  // before the next case's clear forgets it
    }
    // Trying to open the missing database must not have created it.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(FirstStartTest, ReopenReplacesTheConnection)
{
    runFirstStart(settingsFilePath(), defaultDatabasePath());
    mdlGlbVar::DBPath = defaultDatabasePath();
    OpenConnection();
    mdlGlbVar::Conn->exec(QStringLiteral("INSERT INTO TblMst_Login (Nama) VALUES ('BUDI')"));

    OpenConnection();

    EXPECT_NE(mdlGlbVar::Conn.get(), nullptr);
    // BUDI was written through the first connection, so counting him through the second shows that
    // the row was stored and that the new connection works on the same file.
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Login")).toInt(), 2);
}

}  // namespace
