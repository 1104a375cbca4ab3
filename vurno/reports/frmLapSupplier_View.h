// The per-company report screen: the completed weighings of a period for one company (by its
// whole name) or for all, with their count and netto total, printed as "Laporan Harian Perusahaan".
#pragma once

#include "vurno/reports/ReportScreen.h"

namespace platform::forms {
class DataCombo;
}

namespace vurno {

class frmLapSupplier_View : public ReportScreen {
    Q_OBJECT
public:
    frmLapSupplier_View();

    platform::forms::DataCombo* cboPeru;

    // Fills the company list and chooses "[ALL]".
    void IsiCbo();

    ReportRequestInput reportRequestInput() const override;

protected:
    void refresh_data() override;
    void afterInitgrid() override;
};

}  // namespace vurno
