// The demo folder: made by running the demo-data tool, then started as the
// program starts (the main window's checks and connection), with the rows, the
// operator's login and rights, and the settings the weighing screen and the
// ticket printer read. A folder that already holds data is never written over.
#include "tools/demo-data/DemoFolder.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/StartupChecks.h"
#include "vurno/core/UserRightsStore.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlFunction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace vurno;
using vurno::testing::ProgramEnded;

namespace {

// The exit code starts at -1, so a run that never finished cannot pass for one of the codes the
// tests expect: 0, 1 or 2.
struct ToolRun {
    int exitCode = -1;
    QString errors;
};

// Runs the built tool as a separate process and blocks until it ends, so the folder can be
// examined as soon as this returns.
ToolRun runDemoData(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(DEMO_DATA_EXE), args);
    // The limit is 60,000 ms. A process that fails to start also ends up here. The kill is
    // followed by a second wait, so that no child is still running when the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "demo-data did not finish";
        return {};
    }
    // A crash is reported by itself, since the exit code has no meaning after one.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// Reads through the program's global connection, which must already be open. Values keep the order
// of the query, so the callers that expect several rows sort in the SQL.
QStringList column(const QString& sql, const QString& name)
{
    QStringList values;
    for (const platform::db::Row& row : mdlGlbVar::Conn->select(sql))
        values << row[name].toString();
    return values;
}

// An empty result means the file could not be opened: SHA-256 of an empty file still has 32 bytes.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class DemoFolderTest : public vurno::testing::CoreFixture {
protected:
    QString setting(const char* key) const
    {
        return ReadINI(kSettingsSection, QString::fromLatin1(key), QStringLiteral("<none>"), settingsFilePath());
    }
};

TEST_F(DemoFolderTest, TheToolsFolderStartsAsTheProgramStartsWithTheDemosRowsAndSettings)
{
    // The tool finishes before the main window is made, so the window meets the folder as a user's
    // first start would. The port comes back below as IPPort.
    const ToolRun run = runDemoData({programDataDir(), QStringLiteral("17109")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    // The start the program makes: the settings file names the database, which opens
    // with every table and can be written.
    try {
        // The window lives only to the end of the try block; the global connection it opened
        // serves the queries that follow.
        frmUtama main;
        ASSERT_TRUE(mdlGlbVar::Conn);
    } catch (const ProgramEnded&) {
        FAIL() << "the start stopped: " << boxes->last().prompt.toStdString();
    }
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(mdlGlbVar::DBPath, programDataDir() + QStringLiteral("/dbVurno.mdb"));
    EXPECT_TRUE(readOnlyWarnings(mdlGlbVar::DBPath, programDataDir()).isEmpty());

    EXPECT_EQ(
        column(QStringLiteral("SELECT NamaPeru FROM TblMst_Perusahaan ORDER BY KodePeru"), QStringLiteral("NamaPeru")),
        (QStringList{QStringLiteral("PT Sumber Makmur"), QStringLiteral("CV Tani Jaya"),
                     QStringLiteral("UD Agro Sentosa")}));
    // Both company queries sort by KodePeru, so the names above and the keys 1, 2, 3 pair up by
    // position.
    EXPECT_EQ(
        column(QStringLiteral("SELECT KodePeru FROM TblMst_Perusahaan ORDER BY KodePeru"), QStringLiteral("KodePeru")),
        (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(column(QStringLiteral("SELECT NamaBrg FROM TblMst_Barang ORDER BY KodeBrg"), QStringLiteral("NamaBrg")),
              (QStringList{QStringLiteral("Jagung"), QStringLiteral("Kedelai"), QStringLiteral("Pupuk")}));

    // The first administrator is still there beside the operator, who logs in with his
    // password and holds the weighing and report rights only.
    EXPECT_EQ(userrights::userNames(*mdlGlbVar::Conn),
              (QStringList{QStringLiteral("ADMIN"), QStringLiteral("OPERATOR")}));
    const QStringList stored =
        column(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = 'OPERATOR'"), QStringLiteral("pwd"));
    // Exactly one row must match before front() is used, which an empty list does not allow.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(checkPassword(stored.front(), QStringLiteral("operator")).matches);
    // A second, wrong password must be refused, so a check that accepts everything does not pass.
    EXPECT_FALSE(checkPassword(stored.front(), QStringLiteral("admin")).matches);
    const auto user = userrights::findUser(*mdlGlbVar::Conn, QStringLiteral("OPERATOR"));
    ASSERT_TRUE(user);
    // Goes through the whole list of rights, so one granted in excess fails just as a missing one
    // does.
    for (int i = 0; i < userrights::kRightCount; ++i) {
        const QString name = QLatin1String(kRightNames[i]);
        const bool expected = name == u"HA_TransV" || name == u"HA_TransI" || name == u"HA_Lap";
        EXPECT_EQ(user->rights[static_cast<std::size_t>(i)], expected) << name.toStdString();
    }

    // The weighing screen's link: TCP to the simulator on this machine; text tickets on
    // both weighings; photos and backups inside the folder, which exist.
    EXPECT_EQ(setting("Protokol"), QStringLiteral("IP"));
    EXPECT_EQ(setting("IPAddress"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(setting("IPPort"), QStringLiteral("17109"));
    EXPECT_EQ(setting("cetakTiketDraft"), QStringLiteral("1"));
    EXPECT_EQ(setting("CetakTiket1"), QStringLiteral("1"));
    EXPECT_EQ(setting("CetakTiket2"), QStringLiteral("1"));
    EXPECT_EQ(setting("ExtDisplayPort"), QString());
    EXPECT_EQ(setting("AlamatFoto"), programDataDir() + QStringLiteral("/foto"));
    EXPECT_EQ(setting("AlamatBAK"), programDataDir() + QStringLiteral("/backup"));
    EXPECT_TRUE(QFileInfo(programDataDir() + QStringLiteral("/foto")).isDir());
    EXPECT_TRUE(QFileInfo(programDataDir() + QStringLiteral("/backup")).isDir());
}

TEST_F(DemoFolderTest, AFolderThatHoldsDataIsLeftAsItIs)
{
    ASSERT_EQ(runDemoData({programDataDir(), QStringLiteral("7109")}).exitCode, 0);
    const QString database = programDataDir() + QStringLiteral("/dbVurno.mdb");
    const QByteArray databaseBefore = fileHash(database);
    const QByteArray settingsBefore = fileHash(settingsFilePath());
    // Two unreadable files would both hash to nothing and compare equal below, so the first hash
    // must be real.
    ASSERT_FALSE(databaseBefore.isEmpty());

    // The second run asks for port 7200 where the first had 7109, so a rewritten settings file
    // would show in its hash.
    const ToolRun again = runDemoData({programDataDir(), QStringLiteral("7200")});
    // Code 1 means the tool understood its arguments and refused the work; wrong usage gives 2, as
    // the next test checks.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("already holds a data folder"))) << again.errors.toStdString();
    EXPECT_EQ(fileHash(database), databaseBefore);
    EXPECT_EQ(fileHash(settingsFilePath()), settingsBefore);

    // A database alone (its settings file lost) is data too.
    ASSERT_TRUE(QFile::remove(settingsFilePath()));
    // Called in this process instead of through the tool, so the type of the exception can be
    // checked.
    EXPECT_THROW(demo::makeDemoFolder(programDataDir(), 7200), platform::VbError);
    EXPECT_EQ(fileHash(database), databaseBefore);
    // The refusal must come before the settings are written, or the removed file would be back.
    EXPECT_FALSE(QFileInfo::exists(settingsFilePath()));
}

TEST_F(DemoFolderTest, WrongArgumentsMakeNothing)
{
    const QString folder = programDataDir();
    // In turn: no arguments, the port left out, a port that is not a number, and one argument too
    // many.
    const QList<QStringList> cases = {
        {},
        {folder},
        {folder, QStringLiteral("port")},
        {folder, QStringLiteral("7109"), QStringLiteral("extra")},
    };
    for (const QStringList& args : cases) {
        const ToolRun run = runDemoData(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("Usage: demo-data FOLDER PORT")));
    }
    // These lie just outside the ports 1 to 65535. They are numbers, so the tool gets past its
    // usage check and ends with 1 instead of 2.
    for (const int port : {0, -1, 65536}) {
        EXPECT_THROW(demo::makeDemoFolder(folder, port), platform::VbError) << port;
        EXPECT_EQ(runDemoData({folder, QString::number(port)}).exitCode, 1) << port;
    }
    // The folder must also be absent when the test begins; its presence here is taken as something
    // a rejected call made.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
