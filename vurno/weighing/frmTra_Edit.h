// The completed-weighing editor: corrects the plate, company, material, driver and delivery note
// of one completed weighing under a reason, renames its two photos when the plate changes, and
// offers to reprint its ticket. Opened by the completed-weighings browser on SelectedNoRecord.
#pragma once

#include "platform/forms/Form.h"

#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::forms {
class DataCombo;
}

namespace vurno {

class frmTra_Edit : public platform::forms::Form {
    Q_OBJECT
public:
    enum Button : int { SaveButton = 0, CloseButton = 1 };

    frmTra_Edit();

    QLabel* lblNoRecord;
    QLineEdit* TxtNopol;
    platform::forms::DataCombo* cboPeru;
    platform::forms::DataCombo* cboBrg;
    QLineEdit* txtNama;
    QLineEdit* TxtKet;
    std::array<QLabel*, 3> lblTglJam;  // 1 and 2 are used
    QLabel* lblBerat1;
    QLabel* lblBerat2;
    QLabel* lblNetto;
    std::array<QLabel*, 3> imgTimbang;  // 1 and 2 are used
    std::array<QPushButton*, 2> cmdEntry;

    void IsiCbo();
    // Loads the weighing; false (and the window unloads) when no completed weighing has the number.
    bool PanggilData();
    void cmdEntry_Click(int Index);

protected:
    void Form_Load() override;

private:
    void saveSequence();
    void renamePhotos(const QString& oldPlate, const QString& newPlate);
    void showPhotos();

    QString noRecord_;  // the weighing loaded, as a value
};

}  // namespace vurno
