// The corrections report screen: the corrections of the weighings (edits, deletions, cancelled
// second weighings, reprints) recorded in a period with their reasons, printed as "Laporan Koreksi".
#pragma once

#include "vurno/reports/ReportScreen.h"

namespace vurno {

class frmLapKoreksi_View : public ReportScreen {
    Q_OBJECT
public:
    frmLapKoreksi_View();

protected:
    void refresh_data() override;
};

}  // namespace vurno
