// The core tests' common fixture.
#include "CoreFixture.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/FormTimer.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/ProgramEnd.h"
#include "vurno/core/mdlFunction.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace vurno::testing {

// Gives a core test its own data folder and puts the process-wide state back afterwards. SetUp
// redirects the data path, the program's end, the hash cost and the timers before any program code
// runs. TearDown closes windows first, checks the boxes, then resets the globals and may keep the
// files. A test that needs a database calls openFreshDatabase, and only after that addUser, which
// writes through the open Conn.
void CoreFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    qputenv("VURNO_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
    setEndHandler([](int code) { throw ProgramEnded{code}; });
    usePasswordHashCostForTests();
    platform::forms::FormTimer::setManualForTests(true);
}

void CoreFixture::TearDown()
{
    platform::forms::FormRegistry::unloadAll();
    // No event loop runs here, so windows waiting for deletion go only when their DeferredDelete
    // events are sent by hand, while Conn is still open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the windows closed, so a box asked on the way out counts too.
    if (checkBoxesAtEnd)
        expectBoxesSettled();
    // These globals outlive the test object, so a value left here would reach the next test in the
    // same process.
    mdlGlbVar::Conn.reset();
    mdlGlbVar::DBPath.clear();
    mdlGlbVar::IniFile.clear();
    mdlGlbVar::FotoPath.clear();
    mdlGlbVar::BackupPath.clear();
    clearSession();
    setEndHandler({});
    qunsetenv("VURNO_DATA_DIR");
    keepTemporaryFolder();
}

void CoreFixture::expectBoxesSettled() const
{
    std::string seen;
    for (const platform::forms::Box& box : boxes->shown())
        seen += "\n  [" + box.title.toStdString() + "] " + box.prompt.toStdString();
    if (seen.empty())
        seen = " none";
    EXPECT_EQ(boxes->unexpected(), 0) << "boxes with no scripted answer; boxes shown:" << seen;
    EXPECT_EQ(boxes->pending(), 0) << "scripted answers left unused; boxes shown:" << seen;
}

void CoreFixture::keepTemporaryFolder()
{
    const QString keep = qEnvironmentVariable("VURNO_TEST_KEEP");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (keep.isEmpty() || !test)
        return;
    const QString target =
        QDir(keep).filePath(QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name()));
    // QFile::copy refuses to overwrite, so the copy kept by an earlier run has to go first.
    QDir(target).removeRecursively();
    QDirIterator files(dir.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = QDir(target).filePath(QDir(dir.path()).relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).absolutePath());
        EXPECT_TRUE(QFile::copy(from, to)) << "cannot keep " << to.toStdString();
    }
}

void CoreFixture::openFreshDatabase()
{
    runFirstStart(settingsFilePath(), defaultDatabasePath());
    mdlGlbVar::IniFile = settingsFilePath();
    mdlGlbVar::DBPath = defaultDatabasePath();
    OpenConnection();
}

void CoreFixture::addUser(const QString& name, const QString& password, const QString& bagian,
                          const QStringList& rights)
{
    // Column names cannot be bound as parameters, so the rights go into the SQL text while the
    // values stay bound. With one right R the statement ends in "(Nama, pwd, Bagian, R) VALUES (?,
    // ?, ?, 1)".
    QString columns = QStringLiteral("Nama, pwd, Bagian");
    QString marks = QStringLiteral("?, ?, ?");
    for (const QString& right : rights) {
        columns += QStringLiteral(", ") + right;
        marks += QStringLiteral(", 1");
    }
    mdlGlbVar::Conn->exec(QStringLiteral("INSERT INTO TblMst_Login (%1) VALUES (%2)").arg(columns, marks),
                          {name, storedPasswordFor(password), bagian});
}

}  // namespace vurno::testing
