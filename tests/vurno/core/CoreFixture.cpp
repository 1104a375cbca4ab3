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

namespace vurno::testing {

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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mdlGlbVar::Conn.reset();
    mdlGlbVar::DBPath.clear();
    mdlGlbVar::IniFile.clear();
    mdlGlbVar::FotoPath.clear();
    mdlGlbVar::BackupPath.clear();
    clearSession();
    setEndHandler({});
    qunsetenv("VURNO_DATA_DIR");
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
