// The material list.
#include "vurno/core/frmMstBarang_View.h"

#include "platform/forms/FormRegistry.h"
#include "vurno/core/frmMstBarang_Edit.h"
#include "vurno/core/frmMstBarang_Entry.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportNames.h"

namespace vurno {

using namespace platform::forms;

namespace {

MasterListSetup materialList()
{
    MasterListSetup setup;
    setup.caption = QStringLiteral(":: Data Material ::");
    setup.filterLabel = QStringLiteral("Cari material :");
    setup.iconNumber = 2;
    setup.table = &materialTable();
    setup.texts = &materialTexts();
    setup.columns = {
        {QStringLiteral("NoBrg"), {QStringLiteral("Kode"), 1500, flexAlignCenterCenter}},
        {QStringLiteral("NamaBrg"), {QStringLiteral("Nama"), 3000, flexAlignLeftCenter}},
        {QStringLiteral("Keterangan"), {QStringLiteral("Keterangan"), 4500, flexAlignLeftCenter}},
        // 2 twips: not seen, it carries the key the buttons act on.
        {QStringLiteral("KodeBrg"), {QStringLiteral("KodeBrg"), 2, flexAlignLeftCenter}},
    };
    setup.canAdd = &mdlGlbVar::HA_FMI;
    setup.canEdit = &mdlGlbVar::HA_FME;
    setup.canDelete = &mdlGlbVar::HA_FMH;
    setup.selectedKey = &mdlGlbVar::SelectedKodeBrg;
    setup.reportName = kLaporanBarang;
    // Unlike the company list, a failed fill here gets the support box of the buttons.
    setup.fillErrors = ListErrorStyle::Support;
    setup.clientSize = QSize(660, 480);
    return setup;
}

}  // namespace

frmMstBarang_View::frmMstBarang_View() : MasterDataList(materialList()) {}

Form& frmMstBarang_View::loadEntry()
{
    return FormRegistry::load<frmMstBarang_Entry>();
}

Form& frmMstBarang_View::loadEdit()
{
    return FormRegistry::load<frmMstBarang_Edit>();
}

}  // namespace vurno
