// The material entry window: adds materials one after another, each under the next key.
#pragma once

#include "vurno/core/MasterDataMaterialEditor.h"

namespace vurno {

class frmMstBarang_Entry final : public MasterDataMaterialEditor {
    Q_OBJECT
public:
    frmMstBarang_Entry();
};

}  // namespace vurno
