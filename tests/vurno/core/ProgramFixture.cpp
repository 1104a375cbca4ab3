// The fixture and steps of the tests that run the program.
#include "ProgramFixture.h"

#include "platform/forms/FormRegistry.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/Program.h"
#include "vurno/core/frmLogin.h"
#include "vurno/core/frmUtama.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace vurno::testing {

// Starts and ends a whole program around each test and logs in through the real login window.
// SetUp makes the settings and database with the first start before startProgram needs them.
// Closed windows are deleted later by Qt, so the steps that close one also send the pending
// deletions; otherwise a test could still find the old window.
void ProgramFixture::SetUp()
{
    CoreFixture::SetUp();
    runFirstStart(settingsFilePath(), defaultDatabasePath());
    startProgram();
    ASSERT_TRUE(mainWindow());
}

void ProgramFixture::TearDown()
{
    endProgram();
    CoreFixture::TearDown();
}

void ProgramFixture::flush()
{
    // Deferred deletions are asked for by type, because without a running event loop Qt would
    // leave them pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void endProgram()
{
    // A test may have ended the program itself, and quitting needs a main window.
    if (mainWindow())
        quitProgram();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void checkLogin(const QString& name, const QString& password)
{
    // The registry gives an empty pointer when no login window is open, so it is checked before
    // its fields are used.
    QPointer<frmLogin> login = platform::forms::FormRegistry::instance<frmLogin>();
    ASSERT_TRUE(login) << "the login window is open";
    login->txtUser->setText(name);
    login->txtPwd->setText(password);
    login->CheckPassword();
}

void logIn(const QString& name, const QString& password)
{
    // A failed ASSERT leaves only the function it stands in. Without this wrapper the next line
    // would use a login window that is not there.
    ASSERT_NO_FATAL_FAILURE(checkLogin(name, password));
    platform::forms::FormRegistry::instance<frmLogin>()->cmdEntry->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace vurno::testing
