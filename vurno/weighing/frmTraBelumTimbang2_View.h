// The open-weighings browser: the trucks weighed in and not yet weighed out, newest code first,
// with their count; from here an authorised user opens the open-weighing editor, deletes an open
// weighing or reprints its first ticket, each correction under a reason kept in the history.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/ListWindow.h"

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace platform::forms {
class FlexGrid;
}

namespace vurno {

class frmTraBelumTimbang2_View : public platform::forms::Form {
    Q_OBJECT
public:
    // Grid columns: the hidden code column, and the columns the rows are filled into.
    enum Column : int { ColKode = 0, ColNoPolisi, ColWaktu, ColPerusahaan, ColMaterial, ColSopir, ColBerat1 };

    frmTraBelumTimbang2_View();

    platform::forms::FlexGrid* Flex;
    QProgressBar* pgbLoad;
    QLabel* Label1;  // "Jumlah Data :"
    QLineEdit* txtJml;
    platform::forms::ListButtons cmdCust;  // 2 edit, 3 delete, 4 reprint, 6 close

    void initgrid();
    void refresh_data(int Index);
    void cmdCust_Click(int Index);

    // The open weighing a data row carries; none for the heading or a row outside the grid.
    std::optional<std::int64_t> rowKey(int row) const;

protected:
    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event) override;

private:
    void Flex_DblClick();

    void pickCurrentRow();
    void editRow();
    void HapusData();
    void reprintRow();
    void backToGrid();
    void backFromEdit();
};

}  // namespace vurno
