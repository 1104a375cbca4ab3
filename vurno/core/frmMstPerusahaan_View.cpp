// The company list.
#include "vurno/core/frmMstPerusahaan_View.h"

#include "platform/forms/FormRegistry.h"
#include "vurno/core/frmMstPerusahaan_Edit.h"
#include "vurno/core/frmMstPerusahaan_Entry.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportNames.h"

namespace vurno {

using namespace platform::forms;

namespace {

// Everything the shared list needs to become the company list is gathered here as data; the class
// below adds just its two editor windows.
MasterListSetup companyList()
{
    MasterListSetup setup;
    setup.caption = QStringLiteral(":: Data Perusahaan ::");
    setup.filterLabel = QStringLiteral("Cari Perusahaan :");
    setup.iconNumber = 57;
    // The setup holds addresses, so what companyTable() and companyTexts() return must outlive it.
    setup.table = &companyTable();
    setup.texts = &companyTexts();
    // Each row pairs a database field with its heading, width in twips and alignment. AlamatPeru2
    // has an empty heading, so it reads as a continuation of Alamat.
    setup.columns = {
        {QStringLiteral("NoPeru"), {QStringLiteral("Kode"), 1500, flexAlignCenterCenter}},
        {QStringLiteral("NamaPeru"), {QStringLiteral("Nama"), 4000, flexAlignLeftCenter}},
        {QStringLiteral("AlamatPeru1"), {QStringLiteral("Alamat"), 3500, flexAlignLeftCenter}},
        {QStringLiteral("AlamatPeru2"), {QString(), 1500, flexAlignLeftCenter}},
        {QStringLiteral("KotaPeru"), {QStringLiteral("Kota"), 1500, flexAlignLeftCenter}},
        {QStringLiteral("TelpPeru"), {QStringLiteral("Telp"), 1500, flexAlignLeftCenter}},
        {QStringLiteral("FaxPeru"), {QStringLiteral("Fax"), 1500, flexAlignLeftCenter}},
        // 2 twips: not seen, it carries the key the buttons act on.
        {QStringLiteral("KodePeru"), {QStringLiteral("KodePeru"), 2, flexAlignLeftCenter}},
    };
    // Pointers to the rights, not copies: a value changed after this setup is built is still seen
    // through them.
    setup.canAdd = &mdlGlbVar::HA_FPI;
    setup.canEdit = &mdlGlbVar::HA_FPE;
    setup.canDelete = &mdlGlbVar::HA_FPH;
    // The material list uses SelectedKodeBrg instead, so a pick there leaves this key alone.
    setup.selectedKey = &mdlGlbVar::SelectedKey;
    setup.reportName = kLaporanPerusahaan;
    // The company list shows a failed fill plainly; its buttons use the support box.
    setup.fillErrors = ListErrorStyle::Plain;
    // The column widths add up to 15002 twips, about 1000 pixels at 96 dpi, which fits within
    // 1040.
    setup.clientSize = QSize(1040, 520);
    return setup;
}

}  // namespace

frmMstPerusahaan_View::frmMstPerusahaan_View() : MasterDataList(companyList()) {}

Form& frmMstPerusahaan_View::loadEntry()
{
    return FormRegistry::load<frmMstPerusahaan_Entry>();
}

Form& frmMstPerusahaan_View::loadEdit()
{
    return FormRegistry::load<frmMstPerusahaan_Edit>();
}

}  // namespace vurno
