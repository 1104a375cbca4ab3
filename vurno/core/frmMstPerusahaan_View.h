// The company list: the suppliers and customers every weighing refers to, filtered by name,
// and the road to adding, editing, deleting and printing them.
#pragma once

#include "vurno/core/MasterDataList.h"

namespace vurno {

class frmMstPerusahaan_View final : public MasterDataList {
    Q_OBJECT
public:
    frmMstPerusahaan_View();

protected:
    platform::forms::Form& loadEntry() override;
    platform::forms::Form& loadEdit() override;
};

}  // namespace vurno
