// The station program's start: first start, screen registrations, owed traces, main window.
#include "Station.h"

#include "vurno/core/AppPaths.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/StartupChecks.h"
#include "vurno/core/frmMiscl_DB.h"
#include "vurno/core/frmMiscl_Options.h"
#include "vurno/core/frmMiscl_TutupTahun.h"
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

namespace vurno {

bool startStation()
{
    // Without a settings file: a new data folder, database and settings file.
    // What is wrong with an existing one the main window's load tells.
    if (!prepareFirstStart(settingsFilePath(), defaultDatabasePath()))
        return false;

    // Every screen the menus and lists open by name, the core's own tool screens too.
    registerScreen(Screen::WeighingEntry, showScreen<frmTraPenimbangan_Entry>);
    registerScreen(Screen::OpenWeighings, showScreen<frmTraBelumTimbang2_View>);
    registerScreen(Screen::CompletedWeighings, showScreen<frmTra_View>);
    registerScreen(Screen::ReportViewer, frmMiscl_Report::showFor);
    registerScreen(Screen::DailyReport, showScreen<frmLapHarian_View>);
    registerScreen(Screen::CorrectionsReport, showScreen<frmLapKoreksi_View>);
    registerScreen(Screen::OpenWeighingsReport, showScreen<frmLapBelumTimbang2_View>);
    registerScreen(Screen::CompanyReport, showScreen<frmLapSupplier_View>);
    registerScreen(Screen::MaterialReport, showScreen<frmLapMaterial_View>);
    registerScreen(Screen::Settings, showScreen<frmMiscl_Options>);
    registerScreen(Screen::Backup, showScreen<frmMiscl_DB>);
    registerScreen(Screen::YearEnd, showScreen<frmMiscl_TutupTahun>);
    registerOwedTracesAtStart();
    startProgram();
    return true;
}

}  // namespace vurno
