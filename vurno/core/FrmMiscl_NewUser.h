// The new-user window: a name, a division and a password; the user starts with no rights, which the
// user-rights screen then grants.
#pragma once

#include "platform/forms/Form.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vurno {

class FrmMiscl_NewUser : public platform::forms::Form {
    Q_OBJECT

public:
    explicit FrmMiscl_NewUser(QWidget* parent = nullptr);

    // Fills the division combo with the divisions users already have, after one empty entry.
    void IsiCboDivisi();
    // Stores the typed user; true when the row was stored. A name already taken, even by another
    // station a moment ago, is refused with its message; any other failure shows the error box.
    bool SimpanData();

    void cmdEntry_Click(int Index);

    QLineEdit* txtNama = nullptr;
    QComboBox* cboDiv = nullptr;
    QLineEdit* txtPwd = nullptr;
    // Digits only; its value is stored nowhere.
    QLineEdit* txtLevel = nullptr;
    // 0 "Simpan", 1 "Tutup".
    std::array<QPushButton*, 2> cmdEntry{};

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void saveNewUser();
    // A key typed into txtLevel that is neither a digit nor Backspace: beeps and is dropped.
    bool txtLevel_KeyPress(QKeyEvent* event);
};

}  // namespace vurno
