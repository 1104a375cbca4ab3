// The main window.
#include "vurno/core/frmUtama.h"

#include "vurno/core/AppPaths.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QMdiArea>
#include <QStatusBar>

namespace vurno {

frmUtama::frmUtama(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this))
{
    setCentralWidget(mdi_);
    statusBar()->showMessage(QStringLiteral("Ready..."));
    resize(1024, 700);
    MDIForm_Load();
}

void frmUtama::MDIForm_Load()
{
    mdlGlbVar::IniFile = settingsFilePath();
    mdlGlbVar::DBPath = ReadINI(kSettingsSection, QStringLiteral("AlamatDB"), QString(), mdlGlbVar::IniFile);
    OpenConnection();
    setWindowTitle(QStringLiteral(":: Vurno Software %1 :: ").arg(QStringLiteral(VURNO_VERSION)));
}

}  // namespace vurno
