// The settings screen: the station's settings file (link to the indicator, database, backup
// and photo folders, company, tickets, logo), the ODBC data source on the database, and the
// company logo. Saved settings take effect when the program starts again.
#pragma once

#include "platform/forms/Form.h"

#include <QByteArray>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vurno {

class frmMiscl_Options : public platform::forms::Form {
    Q_OBJECT

public:
    explicit frmMiscl_Options(QWidget* parent = nullptr);

    // Tabs: 0 "Komunikasi timbangan", 1 "Lokasi Database", 2 "General".
    QTabWidget* tabOption = nullptr;

    // 0 "RS-232 Communication", 1 "TCP/IP Ethernet".
    std::array<QRadioButton*, 2> Option1{};
    QGroupBox* Frame3 = nullptr;  // the serial line
    QComboBox* cboComm = nullptr;
    QLineEdit* txtPort = nullptr;  // a second port field nothing reads; kept out of sight
    QLineEdit* txtBaud = nullptr;
    QLineEdit* txtParity = nullptr;
    QLineEdit* txtStop = nullptr;
    QGroupBox* Frame4 = nullptr;  // TCP
    QLineEdit* txtIPAddress = nullptr;
    QLineEdit* txtIPPort = nullptr;
    QCheckBox* chkExtDisplay = nullptr;
    QLineEdit* txtPortExtDisplay = nullptr;

    QLineEdit* txtDB = nullptr;
    QLineEdit* txtBAK = nullptr;
    QLineEdit* txtFoto = nullptr;
    // 0 database file, 1 backup folder, 2 photo folder, 3 "Browse Logo...".
    std::array<QPushButton*, 4> cmdBrowse{};

    QLineEdit* txtNama = nullptr;
    QLineEdit* txtAlamat1 = nullptr;
    QLineEdit* txtAlamat2 = nullptr;
    QLineEdit* txtBeratMinimum = nullptr;
    QLineEdit* txtIndicator = nullptr;
    QLineEdit* txtIndicatorsn = nullptr;
    QLineEdit* txtLoadcell = nullptr;
    QLineEdit* txtLoadcellqty = nullptr;
    QCheckBox* chkTimbang2Cepat = nullptr;
    QCheckBox* chkCetakTiket1 = nullptr;
    QCheckBox* chkCetakTiket2 = nullptr;
    QCheckBox* chkCetakTiketDraft = nullptr;
    QLineEdit* txtJarakTiket = nullptr;
    std::array<QLabel*, 2> lbljaraktiket{};
    QCheckBox* chkEditPassword = nullptr;
    QCheckBox* chkLogoPerusahaan = nullptr;
    QLineEdit* txtAlamatLogo = nullptr;  // a logo picture chosen since the window opened
    QLabel* picLogo = nullptr;

    // 0 "Simpan", 1 "Tutup".
    std::array<QPushButton*, 2> cmdEntry{};

    void IsiCbo();
    void PanggilData();
    // True when everything was saved and the closing notice shown.
    bool SimpanData();
    // Writes the data source on the database path; false (after a message) when it failed.
    bool BuatDSN();

    void cmdEntry_Click(int Index);
    void cmdBrowse_Click(int Index);
    void Option1_Click(int Index);
    void chkCetakTiketDraft_Click();
    void chkExtDisplay_Click();
    void chkLogoPerusahaan_Click();

protected:
    void Form_Load() override;

private:
    QString iniFile() const;
    // The checks before anything is written; the picture of a chosen logo, read whole, goes
    // to `logo`. False after the message that says what to mend.
    bool validate(std::optional<QByteArray>& logo);
    bool writeKeys();
    // The photo and backup folders as typed, with their parents, so that the camera's pictures
    // and the first backup find them; false after the message naming the one that failed.
    bool makeFolders();
    bool storeLogo(const QByteArray& picture);
    // Shows the message, brings the field's tab forward and gives it the focus.
    void refuse(const QString& prompt, QWidget* field);
    void showLogo(const QString& path);
};

}  // namespace vurno
