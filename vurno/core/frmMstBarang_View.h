// The material list: the materials every weighing names, filtered by name, and the road to
// adding, editing, deleting and printing them.
#pragma once

#include "vurno/core/MasterDataList.h"

namespace vurno {

class frmMstBarang_View final : public MasterDataList {
    Q_OBJECT
public:
    frmMstBarang_View();

protected:
    platform::forms::Form& loadEntry() override;
    platform::forms::Form& loadEdit() override;
};

}  // namespace vurno
