// The open-weighing editor: corrects the plate, company, material, driver and delivery note of one
// open first weighing picked in the open-weighings browser. The weight and the time stay as
// weighed. A save asks for a reason and keeps it in the correction history with the change, moves
// the truck photo to a corrected plate, and may offer the first ticket again.
#pragma once

#include "platform/forms/Form.h"

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::forms {
class DataCombo;
}

namespace vurno {

class frmTraBelumtimbang2_edit : public platform::forms::Form {
    Q_OBJECT
public:
    enum EntryButton : int { SaveButton = 0, CloseButton = 1 };

    frmTraBelumtimbang2_edit();

    QLineEdit* TxtNopol;
    platform::forms::DataCombo* cboPeru;
    platform::forms::DataCombo* cboBrg;
    QLineEdit* txtNama;
    QLineEdit* TxtKet;
    QLabel* lblTglJam1;  // the time of the first weighing
    QLabel* lblBerat1;
    QLabel* imgTimbang1;  // the first weighing's photo; hidden, it uncovers lblNoPhoto
    QLabel* lblNoPhoto;
    std::array<QPushButton*, 2> cmdEntry;

    void IsiCbo();
    // Loads the open weighing SelectedKodeTimb1 names; false (and the window unloads) when there is none.
    bool PanggilData();
    void cmdEntry_Click(int Index);

    // The open weighing the window edits.
    std::int64_t kodeTimb1() const { return kodeTimb1_; }

protected:
    void Form_Load() override;

private:
    void saveSequence();
    void showPhoto(const QString& plate);
    void renamePhotoAfterSave(const QString& previousPlate, const QString& plate);

    std::int64_t kodeTimb1_ = 0;
};

}  // namespace vurno
