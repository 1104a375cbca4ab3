// The user-rights screen: the list of users, each user's 17 rights, deleting a user, giving a user a new
// password, and the door to the new-user window.
#pragma once

#include "platform/forms/Form.h"
#include "vurno/core/UserRightsStore.h"

#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace platform::forms {
class FlexGrid;
}

namespace vurno {

class frmMiscl_HakAkses : public platform::forms::Form {
    Q_OBJECT

public:
    explicit frmMiscl_HakAkses(QWidget* parent = nullptr);

    // Fills the grid with every user. The user on show stays current with his check boxes as they
    // are, changes not yet saved included; only when the grid no longer has him is the user of the
    // current row loaded, so the boxes never show a user the grid no longer has.
    void refresh_data();
    // Fills the user combo, by name, after one empty entry; an empty table leaves it as it was.
    void IsiCboUser();
    // Loads the user of the grid's current row into the division label and the check boxes.
    void PanggilData();
    // Writes the check boxes into the row of the user they were loaded from; true when stored.
    bool SimpanData();

    // The user whose rights the check boxes show; empty when none is loaded.
    const QString& loadedUser() const { return loadedUser_; }

    void cmdEntry_Click(int Index);
    void Flex_Click();
    void Flex_RowColChange();
    void cboUser_KeyPress(int KeyAscii);

    platform::forms::FlexGrid* Flex = nullptr;
    QComboBox* cboUser = nullptr;
    QLabel* lblDivisi = nullptr;
    QGroupBox* FraDM = nullptr;

    QCheckBox* chkFPV = nullptr;
    QCheckBox* chkFPI = nullptr;
    QCheckBox* chkFPE = nullptr;
    QCheckBox* chkFPH = nullptr;
    QCheckBox* chkFMV = nullptr;
    QCheckBox* chkFMI = nullptr;
    QCheckBox* chkFME = nullptr;
    QCheckBox* chkFMH = nullptr;
    QCheckBox* chkTransV = nullptr;
    QCheckBox* chkTransI = nullptr;
    QCheckBox* chkTransE = nullptr;
    QCheckBox* chkTransH = nullptr;
    QCheckBox* chkTransCU = nullptr;
    QCheckBox* chkLap = nullptr;
    QCheckBox* chkTHA = nullptr;
    QCheckBox* chkTBD = nullptr;
    QCheckBox* chkTOpt = nullptr;

    // 0 "Simpan", 1 "Tutup [Esc]", 2 "Entry User", 3 "Hapus", 6 "Edit Password", 7 "Kosong Semua",
    // 8 "Isi Semua"; there are no buttons 4 and 5 (null).
    std::array<QPushButton*, 9> cmdEntry{};

    // The check boxes in kRightNames' order.
    std::array<QCheckBox*, userrights::kRightCount> rightBoxes() const;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildUserList();
    QWidget* buildRightsFrame();
    QWidget* buildButtons();

    void initgrid();
    void fillGrid();
    void fillUserCombo();
    // Row 0 is the heading: the user of a data row (the name the row carries as its RowData), or
    // "" when the heading is current.
    QString currentRowUser() const;
    int gridRowOf(const QString& name) const;
    // Makes a row current without the row change loading it (the caller loads).
    void selectRow(int row);
    void showRowUser();
    void forgetUser();

    userrights::Rights checkedRights() const;
    void showRights(const userrights::Rights& rights);
    void setAllRights(bool on);

    void deleteCurrentUser();
    void resetCurrentPassword();

    QString loadedUser_;
    // The window moves the current row itself (a refill, a name picked in the combo) and loads after.
    bool movingRow_ = false;
    // A mouse click first changes the row, which loads it, then reports the click: load once. A row
    // reached by keyboard and then clicked loads again, as a click always does.
    int rowLoadedByMove_ = -1;
};

}  // namespace vurno
