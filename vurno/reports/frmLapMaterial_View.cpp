// The per-material report screen. Both names are matched whole, in the grid as in the printout,
// so the two always list the same weighings.
#include "vurno/reports/frmLapMaterial_View.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/DatePicker.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/CompletedWeighingGrid.h"
#include "vurno/reports/ReportNameFilter.h"
#include "vurno/reports/ReportNames.h"

namespace vurno {

namespace {

// Adds two combo boxes, material and company, to the frame's period and lists the completed
// weighings that match. The lists are filled through beforeInitgrid, ahead of the first refresh.
// After that the combo texts are read afresh for each fill and each report request, so no copy of
// the choice is kept.
const QString kCaption = QStringLiteral(":: Laporan  penimbangan Material ::");
const QString kComboHint = QStringLiteral("Tekan F4 untuk menampilkan list data");
const QString kMaterialLabel = QStringLiteral("nama Material : ");
const QString kPerusahaanLabel = QStringLiteral("Perusahaan : ");
constexpr int kIcon = 14;

ReportScreen::Setup setup()
{
    ReportScreen::Setup s;
    s.caption = kCaption;
    s.reportName = kLaporanHarianMaterial;
    s.icon = kIcon;
    s.columns = completedReportColumns(CompletedGridLook::PerMaterial);
    return s;
}

platform::forms::DataCombo* nameCombo(QWidget* parent, const char* name)
{
    // The parent owns the combo box, so the screen never deletes it.
    auto* combo = new platform::forms::DataCombo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setToolTip(kComboHint);
    return combo;
}

}  // namespace

frmLapMaterial_View::frmLapMaterial_View() : ReportScreen(setup())
{
    setObjectName(QStringLiteral("frmLapMaterial_View"));
    cboBrg = nameCombo(this, "cboBrg");
    cboPeru = nameCombo(this, "cboPeru");
    // The call order is the order on screen: material in row 0, company in row 1, and the period
    // pushed down to row 2.
    addFilterRow(kMaterialLabel, cboBrg);
    addFilterRow(kPerusahaanLabel, cboPeru);
    // The lists take no part in the Enter chain: the frame's own (pickers, refresh button) stays.
}

void frmLapMaterial_View::IsiCbo()
{
    // The raw pointer is passed on without being dereferenced here, so it may be null when there
    // is no connection.
    fillNameList(*cboBrg, mdlGlbVar::Conn.get(), NameList::Materials);
    fillNameList(*cboPeru, mdlGlbVar::Conn.get(), NameList::Companies);
}

void frmLapMaterial_View::beforeInitgrid()
{
    IsiCbo();
}

ReportRequestInput frmLapMaterial_View::reportRequestInput() const
{
    // Starts from the frame's input, which already holds the pickers' days.
    ReportRequestInput input = ReportScreen::reportRequestInput();
    input.cboBrg = cboBrg->text();
    input.cboPeru = cboPeru->text();
    return input;
}

void frmLapMaterial_View::refresh_data()
{
    CompletedWeighingFilter filter;
    filter.exitFrom = dtPickerFrom->Value();
    filter.exitTo = dtPickerTo->Value();
    // The combo texts pass through chosenName before they become filter names, whereas
    // reportRequestInput hands them over as they stand.
    filter.materialName = chosenName(cboBrg->text());
    filter.companyName = chosenName(cboPeru->text());
    fillCompletedReportGrid(*this, filter);
}

}  // namespace vurno
