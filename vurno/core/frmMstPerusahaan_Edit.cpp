// The company edit window: changes the company the company list picked.
#include "vurno/core/frmMstPerusahaan_Edit.h"

namespace vurno {

frmMstPerusahaan_Edit::frmMstPerusahaan_Edit() : MasterDataCompanyEditor(EditorMode::Edit)
{
    setCaption(QStringLiteral(":: Edit Perusahaan  ::"));
}

}  // namespace vurno
