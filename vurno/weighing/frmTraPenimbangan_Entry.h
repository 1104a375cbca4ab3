// The weighing screen, the operator's main screen: the live weight from the indicator, the
// entry fields of the truck being weighed, the open first weighings and today's completed
// weighings. It owns the indicator link and draws the weighing code and the record number.
#pragma once

#include "platform/forms/Form.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class VbError;
}

namespace platform::forms {
class DataCombo;
class FlexGrid;
class FormTimer;
}  // namespace platform::forms

namespace vurno {

class IndicatorLabels;
class IndicatorLink;
struct IndicatorWidgets;

// The mode of the weighing in hand.
inline const QString kTransMode1 = QStringLiteral("Trans 1");  // a first weighing
inline const QString kTransMode2 = QStringLiteral("Trans 2");  // an open first weighing is loaded

// The values of the open first weighing that panggil_data loaded, as values: the labels only
// show them.
struct LoadedFirstWeighing {
    std::int64_t kodeTimb1 = 0;
    std::int64_t berat1 = 0;
    QDateTime tgl;
};

// The weight and time the weigh action checked and captured: what is stored, whatever the
// indicator shows once the save question is answered.
struct CapturedWeighing {
    std::int64_t weight = 0;
    QDateTime time;

    bool operator==(const CapturedWeighing&) const = default;
};

class frmTraPenimbangan_Entry : public platform::forms::Form {
    Q_OBJECT

public:
    // Indexes of the button array cmdEntry.
    enum Button : int {
        WeighButton = 0,             // "Timbang"
        CloseButton = 1,             // "Tutup"
        CancelButton = 2,            // "Batal [Esc]"
        RefreshOpenButton = 3,       // "Refresh" under the open weighings
        RefreshCompletedButton = 4,  // "Refresh" under the completed weighings
        ReprintButton = 5,           // "Cetak Ulang Tiket"
    };

    frmTraPenimbangan_Entry();
    ~frmTraPenimbangan_Entry() override;

    // Company identity.
    QLabel* picLogo;
    QLabel* lblNamaPerusahaan;
    QLabel* lblAlamat1;
    QLabel* LblAlamat2;

    // Entry fields. TxtNopol[0] is the whole plate, hidden while empty; 1 to 3 its segments.
    std::array<QLineEdit*, 4> TxtNopol;
    QLineEdit* txtKode;    // the weighing code; the program's, never typed
    QLineEdit* txtClerk1;  // the user of the first weighing
    platform::forms::DataCombo* cboPeru;
    platform::forms::DataCombo* cboBrg;
    QLineEdit* txtSopir;
    QLineEdit* TxtKet;
    QLabel* lblNoRec;
    QLabel* lblSequence;
    QLabel* lblJenisTruck;
    QLineEdit* Text2;
    QLineEdit* Text4;

    // Live weight, shown by the indicator link.
    QLabel* lblBeratTim;
    QLabel* Label17;
    QLabel* lblStatusTim;
    QLabel* lblIndicatorStatus;
    QFrame* fraComError;
    QPlainTextEdit* txtComError;
    QLabel* lblComError;
    QLabel* lblBackComError;
    QLineEdit* txtbalikangka;  // not shown: the external display's text

    // Weights and times of the weighing in hand; lblTglJam by index 1 and 2.
    QLabel* lblBerat1;
    QLabel* lblBerat2;
    QLabel* lblNetto;
    std::map<int, QLabel*> lblTglJam;

    std::array<QPushButton*, 6> cmdEntry;

    // Open first weighings.
    QGroupBox* Frame4;
    platform::forms::FlexGrid* Flex;
    QLabel* SRow;
    QProgressBar* pgbLoad;

    // Completed today.
    platform::forms::FlexGrid* FlexDataSelesai;
    QProgressBar* ProgressBar1;

    // The first weighing's photo of a loaded open weighing, and the notice shown without one.
    QLabel* imgTimbang1;
    QLabel* lblNoPhoto;

    platform::forms::FormTimer* capturetmr;
    platform::forms::FormTimer* timerRefreshData;

    QString TransMode;

    IndicatorLink& link() { return *link_; }

    // The window's procedures.
    void refresh_data();
    void panggil_data();
    void IsiCbo();
    void KosongTxt();
    void initgrid();
    void BukaNopol();
    void KunciNopol();
    // The next weighing code into txtKode.
    void NoAkhir1();
    // The next record number into lblNoRec; false (and lblNoRec emptied) when none could be
    // drawn, so that no second weighing is stored under an empty or stale number.
    bool NoRecord();
    void SetComm();

    // The weigh action, run by "Timbang" once its field checks pass: checks the live reading,
    // captures weight and time, then SimpanData1.
    void Timbang();
    // Stores the weighing in hand with the captured weight and time, once the operator agrees.
    void SimpanData1();
    // Prints the ticket of what was just stored: kind 1 the first weighing (txtKode), 2 the
    // completed one (lblNoRec). The screen takes no input while the ticket prints.
    void CetakTiketOtomatis(int kind);
    // The plate lookup, run for the plate in TxtNopol[0] (typed, or picked from Flex).
    void CekNopol();
    // Prints the ticket of SelectedNoRecord again, once a reason was given; the reason is kept
    // in the correction history first.
    void CetakUlangTiket();

    // The base name of the photo of the weighing in hand.
    QString FotoNama;

    // Camera hooks; no camera component is part of this program.
    void start_capture();
    void stop_capture();

    // Handlers.
    void cmdEntry_Click(int Index);
    void Flex_DblClick();
    void Flex_KeyDown(QKeyEvent* event);
    void Flex_RowColChange();
    // The plate boxes, by index: segment moves, Enter joins and looks the plate up.
    void TxtNopol_KeyDown(int Index, QKeyEvent* event);
    void TxtNopol_GotFocus(int Index);
    // A typed, pasted or dropped text too long for a segment was refused whole; the operator is told.
    void TxtNopol_Rejected();
    void timerRefreshData_Timer();
    void capturetmr_Timer();

    // The values behind the labels.
    std::optional<std::int64_t> kodeTimb1() const { return kodeTimb1_; }
    const std::optional<LoadedFirstWeighing>& loadedWeighing() const { return loaded_; }
    // The open weighing the last double click on Flex picked.
    std::optional<std::int64_t> pickedKodeTimb1() const { return picked_; }
    // The reason given for the last ticket reprint.
    const QString& reprintReason() const { return reprintReason_; }
    // The weight and time the last weigh action captured, until stored or cleared.
    const std::optional<CapturedWeighing>& capturedWeighing() const { return captured_; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    // The link's view on this window's own labels.
    IndicatorWidgets indicatorWidgets();
    void buildLayout();
    // Inside the main window, the screen takes no more room than the main window has to give.
    void fitIntoMdiArea();
    void refreshOpenWeighings();
    void refreshCompletedWeighings();
    void reprintTicket();
    void showPlate(const QString& plate);
    void showFirstPhoto();
    void loadLogo();
    void checkCamera();
    void setPanel1(const QString& text);
    void reportError(const platform::VbError& error);
    void connectPlateBoxes();
    void joinPlate();
    void saveFirstWeighing(std::int64_t kodePeru, std::int64_t kodeBrg);
    void saveSecondWeighing(std::int64_t kodePeru, std::int64_t kodeBrg);
    void startNextTruck();

    std::unique_ptr<IndicatorLabels> labels_;
    // Declared after the labels it writes to, so that it goes first.
    std::unique_ptr<IndicatorLink> link_;

    std::optional<std::int64_t> kodeTimb1_;
    std::optional<LoadedFirstWeighing> loaded_;
    std::optional<std::int64_t> picked_;
    std::optional<CapturedWeighing> captured_;
    QString reprintReason_;
    bool cameraOn_ = false;
    quintptr imageHandle_ = 0;
    bool closing_ = false;
};

}  // namespace vurno
