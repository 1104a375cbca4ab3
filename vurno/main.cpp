// Vurno, the weighbridge station program: the program's entry.
#include "platform/forms/MsgBox.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/StartupChecks.h"
#include "vurno/reports/frmLapBelumTimbang2_View.h"
#include "vurno/reports/frmLapHarian_View.h"
#include "vurno/reports/frmLapKoreksi_View.h"
#include "vurno/reports/frmLapMaterial_View.h"
#include "vurno/reports/frmLapSupplier_View.h"
#include "vurno/reports/frmMiscl_Report.h"
#include "vurno/weighing/OwedTracesAtStart.h"
#include "vurno/weighing/frmTraBelumTimbang2_View.h"
#include "vurno/weighing/frmTraPenimbangan_Entry.h"
#include "vurno/weighing/frmTra_View.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // With TZ unset the C library looks at /etc/localtime again for every
    // local-time conversion; naming it once lets it keep the zone loaded.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vurno"));
    QApplication::setApplicationVersion(QStringLiteral(VURNO_VERSION));
    platform::forms::setProgramTitle(QStringLiteral("Vurno"));

    // Without a settings file: a new data folder, database and settings file.
    // What is wrong with an existing one the main window's load tells.
    if (!vurno::prepareFirstStart(vurno::settingsFilePath(), vurno::defaultDatabasePath()))
        return 1;

    // The screens that live outside the core, which its menus and lists open by name.
    vurno::registerScreen(vurno::Screen::WeighingEntry, vurno::showScreen<vurno::frmTraPenimbangan_Entry>);
    vurno::registerScreen(vurno::Screen::OpenWeighings, vurno::showScreen<vurno::frmTraBelumTimbang2_View>);
    vurno::registerScreen(vurno::Screen::CompletedWeighings, vurno::showScreen<vurno::frmTra_View>);
    vurno::registerScreen(vurno::Screen::ReportViewer, vurno::frmMiscl_Report::showFor);
    vurno::registerScreen(vurno::Screen::DailyReport, vurno::showScreen<vurno::frmLapHarian_View>);
    vurno::registerScreen(vurno::Screen::CorrectionsReport, vurno::showScreen<vurno::frmLapKoreksi_View>);
    vurno::registerScreen(vurno::Screen::OpenWeighingsReport, vurno::showScreen<vurno::frmLapBelumTimbang2_View>);
    vurno::registerScreen(vurno::Screen::CompanyReport, vurno::showScreen<vurno::frmLapSupplier_View>);
    vurno::registerScreen(vurno::Screen::MaterialReport, vurno::showScreen<vurno::frmLapMaterial_View>);
    vurno::registerOwedTracesAtStart();
    vurno::startProgram();
    return app.exec();
}
