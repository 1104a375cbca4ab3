// The login window: checks a user's name and password, loads the user's
// division and rights, and opens the main menus by those rights. The fourth
// wrong password of one login window ends the program.
#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vurno {

class frmLogin : public platform::forms::Form {
    Q_OBJECT
public:
    frmLogin();

    QLineEdit* txtUser;
    QLineEdit* txtPwd;
    QPushButton* cmdCek;
    QLabel* txtOtorisasi;
    QPushButton* cmdEntry;
    QPushButton* cmdKeluar;

    void CheckPassword();
    void cmdEntry_Click();
    void cmdKeluar_Click();

    int wrongPasswords() const { return counter_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void txtUser_Change();

    int counter_ = 0;
};

}  // namespace vurno
