// The company entry window: adds companies one after another, each under the next key.
#pragma once

#include "vurno/core/MasterDataCompanyEditor.h"

namespace vurno {

class frmMstPerusahaan_Entry final : public MasterDataCompanyEditor {
    Q_OBJECT
public:
    frmMstPerusahaan_Entry();
};

}  // namespace vurno
