// The about window: the program's title, its version and a few fixed lines
// about what the program is for.
#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QPushButton;

namespace vurno {

// "Version " and the three version numbers as plain whole numbers: 2, 0, 15
// give "Version 2.0.15".
QString versionText(int major, int minor, int patch);

class frmHelp_About : public platform::forms::Form {
    Q_OBJECT

public:
    explicit frmHelp_About(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;
    QLabel* Label1 = nullptr;  // the program's title
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label2 = nullptr;  // where to ask for help
    QLabel* Label3 = nullptr;  // heading of the disclaimer
    QLabel* lblDisclaimer = nullptr;
    // The window's default button: Enter anywhere in the window presses it.
    QPushButton* cmdOK = nullptr;

    void cmdOK_Click();

protected:
    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event) override;
};

}  // namespace vurno
