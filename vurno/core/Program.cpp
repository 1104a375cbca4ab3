// The program's life: start, logout and the end.
#include "vurno/core/Program.h"

#include "platform/forms/FormRegistry.h"
#include "vurno/core/frmLogin.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlGlbVar.h"

#include <QCoreApplication>

namespace vurno {

namespace {
QPointer<frmUtama>& mainSlot()
{
    static QPointer<frmUtama> main;
    return main;
}

// Screens first, while the connection they may still use is alive; then the
// connection; then the frame.
void closeEverything()
{
    platform::forms::FormRegistry::unloadAll();
    mdlGlbVar::Conn.reset();
    clearSession();
    if (QPointer<frmUtama> main = mainSlot()) {
        mainSlot() = nullptr;
        platform::forms::FormRegistry::setMdiArea(nullptr);
        main->hide();
        main->deleteLater();
    }
}
}  // namespace

void startProgram()
{
    auto* main = new frmUtama;  // deletes itself when closed
    mainSlot() = main;
    platform::forms::FormRegistry::setMdiArea(main->mdiArea());
    main->showMaximized();  // the operator's screen all day
    platform::forms::FormRegistry::show<frmLogin>();
}

void logout()
{
    closeEverything();
    startProgram();
}

void quitProgram()
{
    closeEverything();
    QCoreApplication::quit();
}

QPointer<frmUtama> mainWindow()
{
    return mainSlot();
}

}  // namespace vurno
