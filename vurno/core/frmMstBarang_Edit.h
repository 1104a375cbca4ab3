// The material edit window: changes the material the material list picked.
#pragma once

#include "vurno/core/MasterDataMaterialEditor.h"

namespace vurno {

class frmMstBarang_Edit final : public MasterDataMaterialEditor {
    Q_OBJECT
public:
    frmMstBarang_Edit();
};

}  // namespace vurno
