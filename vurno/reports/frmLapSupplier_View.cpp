// The per-company report screen.
#include "vurno/reports/frmLapSupplier_View.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/KeyNavigation.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/CompletedWeighingGrid.h"
#include "vurno/reports/ReportNameFilter.h"
#include "vurno/reports/ReportNames.h"

#include <QPushButton>

namespace vurno {

namespace {

// Adds one company combo box above the frame's period and lists the completed weighings that match
// both. The list is filled through afterInitgrid, and the combo's text is then read anew at each
// fill and each report request.
const QString kCaption = QStringLiteral(":: Laporan  penimbangan per Perusahaan::");
const QString kComboHint = QStringLiteral("Tekan F4 untuk menampilkan list data");
const QString kPerusahaanLabel = QStringLiteral("Perusahaan : ");
constexpr int kIcon = 14;

ReportScreen::Setup setup()
{
    ReportScreen::Setup s;
    s.caption = kCaption;
    s.reportName = kLaporanHarianPerusahaan;
    s.icon = kIcon;
    s.columns = completedReportColumns(CompletedGridLook::PerCompany);
    return s;
}

}  // namespace

frmLapSupplier_View::frmLapSupplier_View() : ReportScreen(setup())
{
    setObjectName(QStringLiteral("frmLapSupplier_View"));
    cboPeru = new platform::forms::DataCombo(this);
    cboPeru->setObjectName(QStringLiteral("cboPeru"));
    cboPeru->setToolTip(kComboHint);
    addFilterRow(kPerusahaanLabel, cboPeru);
    // Replaces the chain the frame's constructor set, so Enter starts at the company. It has to
    // come after cboPeru is created.
    platform::forms::setEnterOrder({cboPeru, dtPickerFrom, dtPickerTo, cmdCust.at(BtnFilter)});
}

void frmLapSupplier_View::IsiCbo()
{
    fillNameList(*cboPeru, mdlGlbVar::Conn.get(), NameList::Companies);
}

void frmLapSupplier_View::afterInitgrid()
{
    // The grid is laid out by now but the first refresh has not run, so the query finds the
    // company list ready.
    IsiCbo();
}

ReportRequestInput frmLapSupplier_View::reportRequestInput() const
{
    ReportRequestInput input = ReportScreen::reportRequestInput();
    // Only the company is added; the material field stays as the frame's input left it.
    input.cboPeru = cboPeru->text();
    return input;
}

void frmLapSupplier_View::refresh_data()
{
    CompletedWeighingFilter filter;
    filter.exitFrom = dtPickerFrom->Value();
    filter.exitTo = dtPickerTo->Value();
    // The text goes through chosenName first; materialName is left unset, so this screen narrows
    // by company and days alone.
    filter.companyName = chosenName(cboPeru->text());
    fillCompletedReportGrid(*this, filter);
}

}  // namespace vurno
