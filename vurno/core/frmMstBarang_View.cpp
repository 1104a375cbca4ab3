// The material list.
#include "vurno/core/frmMstBarang_View.h"

#include "platform/forms/FormRegistry.h"
#include "vurno/core/frmMstBarang_Edit.h"
#include "vurno/core/frmMstBarang_Entry.h"
#include "vurno/core/mdlGlbVar.h"

namespace vurno {

using namespace platform::forms;

namespace {

MasterListSpec materialList()
{
    MasterListSpec spec;
    spec.caption = QStringLiteral(":: Data Material ::");
    spec.filterLabel = QStringLiteral("Cari material :");
    spec.iconNumber = 2;
    spec.table = &materialTable();
    spec.texts = &materialTexts();
    spec.columns = {
        {QStringLiteral("NoBrg"), {QStringLiteral("Kode"), 1500, flexAlignCenterCenter}},
        {QStringLiteral("NamaBrg"), {QStringLiteral("Nama"), 3000, flexAlignLeftCenter}},
        {QStringLiteral("Keterangan"), {QStringLiteral("Keterangan"), 4500, flexAlignLeftCenter}},
        // 2 twips: not seen, it carries the key the buttons act on.
        {QStringLiteral("KodeBrg"), {QStringLiteral("KodeBrg"), 2, flexAlignLeftCenter}},
    };
    spec.canAdd = &mdlGlbVar::HA_FMI;
    spec.canEdit = &mdlGlbVar::HA_FME;
    spec.canDelete = &mdlGlbVar::HA_FMH;
    spec.selectedKey = &mdlGlbVar::SelectedKodeBrg;
    spec.reportName = QStringLiteral("Laporan Barang");
    // Unlike the company list, a failed fill here gets the support box of the buttons.
    spec.fillErrors = ListErrorStyle::Support;
    spec.clientSize = QSize(660, 480);
    return spec;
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
