// The year-end window: once a year the whole database is kept as an archive
// file named after the year just ended, and that year's completed weighings
// then leave the live database.
#pragma once

#include "platform/forms/Form.h"

#include <array>

class QLabel;
class QPushButton;

namespace vurno {

// The archive of `year` beside the database `databasePath`: the path without
// its last four characters (the extension), then the year and ".mdb".
QString yearEndArchiveName(const QString& databasePath, int year);

class frmMiscl_TutupTahun : public platform::forms::Form {
    Q_OBJECT

public:
    explicit frmMiscl_TutupTahun(QWidget* parent = nullptr);

    // 0 names the year that closes; 1 and 2 are the warnings.
    std::array<QLabel*, 3> Label1{};
    // 0 closes the year, 1 closes the window.
    std::array<QPushButton*, 2> cmdEntry{};

    void cmdEntry_Click(int Index);

    // Closes the year before the clock's and says how it went in a message
    // box. True when the weighings of that year left the live database.
    bool TutupTahun();

protected:
    void Form_Load() override;

private:
    void showYear(int closing);
};

}  // namespace vurno
