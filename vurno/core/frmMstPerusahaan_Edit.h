// The company edit window: changes the company the company list picked.
#pragma once

#include "vurno/core/MasterDataCompanyEditor.h"

namespace vurno {

class frmMstPerusahaan_Edit final : public MasterDataCompanyEditor {
    Q_OBJECT
public:
    frmMstPerusahaan_Edit();
};

}  // namespace vurno
