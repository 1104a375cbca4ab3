// The completed-weighings browser: the weighings that left in a period, narrowed to a range of
// record numbers and a plate, and the corrections an authorised user makes from the list (edit,
// delete the ticked ones, cancel a second weighing, reprint a ticket), each under a reason.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/ListWindow.h"

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace platform::forms {
class DatePicker;
class FlexGrid;
}  // namespace platform::forms

namespace vurno {

class frmTra_View : public platform::forms::Form {
    Q_OBJECT
public:
    // The button array's indexes; there is no button 0 or 5.
    enum Button : int { BtnFilter = 1, BtnEdit = 2, BtnHapus = 3, BtnCetak = 4, BtnTutup = 6, BtnBatal = 7 };
    // The grid's tick column and the column that shows the record number.
    static constexpr int kTickColumn = 0;
    static constexpr int kNoRecordColumn = 1;

    frmTra_View();

    QLineEdit* TxtNopol;
    QLineEdit* txtTahunAwal;
    QLineEdit* txtNoRecordawal;
    QLineEdit* txtTahunAkhir;
    QLineEdit* txtNoRecordAkhir;
    platform::forms::DatePicker* dtPickerFrom;
    platform::forms::DatePicker* dtPickerTo;
    platform::forms::FlexGrid* Flex;
    QProgressBar* pgbLoad;
    QLabel* sRow;
    platform::forms::ListButtons cmdCust;

    void initgrid();
    // Refills the list from the filter fields; throws platform::VbError when the database fails.
    // A record range with anything but digits is refused with a message and leaves the list as it was.
    void refresh_data();
    void cmdCust_Click(int Index);

    // The record numbers of the ticked rows, top to bottom.
    QStringList tickedRecords() const;

protected:
    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event) override;

private:
    void Flex_DblClick();
    void Flex_RowColChange();
    void pickCurrentRow();
    void backToGrid();
    void editRow();
    void HapusData();
    void BatalTimbang2();
    void reprintRow();
    void CetakUlangTiket(const QString& noRecord, const QString& reason);
};

}  // namespace vurno
