// The change-password window: the logged-in user proves the current password,
// types the new one twice, and the new one is stored as a salted hash.
#pragma once

#include "platform/forms/Form.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vurno {

class frmMiscl_GP : public platform::forms::Form {
    Q_OBJECT

public:
    explicit frmMiscl_GP(QWidget* parent = nullptr);

    QLabel* lblGP = nullptr;
    QLineEdit* txtPassLama = nullptr;
    QLineEdit* txtPassBaru = nullptr;
    QLineEdit* txtPassConf = nullptr;
    // 0 saves the new password, 1 closes the window.
    std::array<QPushButton*, 2> cmdEntry{};

    void cmdEntry_Click(int Index);

protected:
    void Form_Load() override;

private:
    void simpanPassword();
    // Refuses what was typed: a "Pesan" box with the exclamation icon, then the
    // focus goes to the box that must be typed again.
    void refuse(const QString& prompt, QLineEdit* retype);
};

}  // namespace vurno
