// The daily report screen.
#include "vurno/reports/frmLapHarian_View.h"

#include "platform/forms/DatePicker.h"
#include "vurno/reports/CompletedWeighingGrid.h"
#include "vurno/reports/ReportNames.h"

namespace vurno {

namespace {

// Lists completed weighings by exit day: setup hands the frame its columns and report name, and
// refresh_data turns the two pickers into the filter that fillCompletedReportGrid runs.
ReportScreen::Setup setup()
{
    ReportScreen::Setup s;
    s.caption = QStringLiteral(":: Laporan Harian Penimbangan ::");
    s.reportName = kLaporanHarian;
    s.icon = 1;
    s.columns = completedReportColumns(CompletedGridLook::Daily);
    return s;
}

}  // namespace

frmLapHarian_View::frmLapHarian_View() : ReportScreen(setup()) {}

void frmLapHarian_View::refresh_data()
{
    // Only the days are set, so no material or company name is asked for.
    CompletedWeighingFilter filter;
    filter.exitFrom = dtPickerFrom->Value();
    filter.exitTo = dtPickerTo->Value();
    fillCompletedReportGrid(*this, filter);
}

}  // namespace vurno
