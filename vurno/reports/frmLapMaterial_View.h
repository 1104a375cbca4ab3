// The per-material report screen: the completed weighings of a period narrowed to one material,
// one company, both or neither (each by its whole name), with their count and netto total,
// printed as "Laporan Harian Material".
#pragma once

#include "vurno/reports/ReportScreen.h"

namespace platform::forms {
class DataCombo;
}

namespace vurno {

class frmLapMaterial_View : public ReportScreen {
    Q_OBJECT
public:
    frmLapMaterial_View();

    platform::forms::DataCombo* cboBrg;
    platform::forms::DataCombo* cboPeru;

    // Fills the material list, then the company list, and chooses "[ALL]" in both.
    void IsiCbo();

    ReportRequestInput reportRequestInput() const override;

protected:
    void refresh_data() override;
    void beforeInitgrid() override;
};

}  // namespace vurno
