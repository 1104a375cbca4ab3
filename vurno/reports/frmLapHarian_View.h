// The daily report screen: the completed weighings that left in a period, newest record first,
// with their count and netto total, printed as "Laporan Harian".
#pragma once

#include "vurno/reports/ReportScreen.h"

namespace vurno {

class frmLapHarian_View : public ReportScreen {
    Q_OBJECT
public:
    frmLapHarian_View();

protected:
    void refresh_data() override;
};

}  // namespace vurno
