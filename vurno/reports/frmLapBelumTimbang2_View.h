// The open-weighings report screen: every truck weighed in and not yet weighed out, newest code
// first, with their number, as the list stood when the screen opened (it has no period, no filter
// and no refresh); its print hands the report "Laporan Belum Timbang 2" to the viewer.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/ListWindow.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace platform::forms {
class FlexGrid;
}

namespace vurno {

class frmLapBelumTimbang2_View : public platform::forms::Form {
    Q_OBJECT
public:
    enum Column : int {
        ColKode = 0,
        ColNoPolisi,
        ColWaktu,
        ColPerusahaan,
        ColMaterial,
        ColSopir,
        ColBerat1,
        ColOperator1,
        ColumnCount
    };

    frmLapBelumTimbang2_View();

    platform::forms::FlexGrid* Flex;
    QProgressBar* pgbLoad;
    QLabel* SRow;    // the frame's row label; this screen leaves it empty
    QLabel* Label1;  // "Jumlah Data :"
    QLineEdit* txtJml;
    platform::forms::ListButtons cmdCust;  // 4 print, 6 close

    void initgrid();
    void refresh_data();
    void cmdCust_Click(int Index);

protected:
    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event) override;

private:
    void print();
};

}  // namespace vurno
