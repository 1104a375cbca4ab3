// The weighing screen's weigh action: the checks of the live reading, the capture of weight and
// time, the store of a first or a second weighing, and the tickets printed from the screen.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Clock.h"
#include "platform/vb/DateText.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Val.h"
#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/CetakTiket.h"
#include "vurno/weighing/CorrectionHistory.h"
#include "vurno/weighing/IndicatorLink.h"
#include "vurno/weighing/PhotoNames.h"
#include "vurno/weighing/WeighingQueries.h"
#include "vurno/weighing/WeighingReprint.h"
#include "vurno/weighing/WeighingSave.h"
#include "vurno/weighing/WindowTicketPrint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Format;
using platform::vb::Trim;

namespace {

// Takes a truck from the live scale reading to a stored weighing and its ticket. Timbang checks
// the reading, freezes weight and time in captured_ and calls SimpanData1, which asks for
// confirmation, demands a company and a material, and picks the first or second save by TransMode.
// The second save also needs loaded_, the first weighing it completes. Tickets print after the
// store but before startNextTruck, since their keys come from the screen's current state.
const QString kPesan = QStringLiteral("Pesan");
const QString kKonfirmasi = QStringLiteral("Konfirmasi");
const QString kWeight = QStringLiteral("#,##0");

const QString kTruckReady = QStringLiteral("Apakah Truck sudah siap menimbang?");
const QString kNotConnected = QStringLiteral("Timbangan tidak terkoneksi ke komputer");
const QString kNotStable = QStringLiteral("Angka Timbangan belum stabil");
const QString kBelowMinimum = QStringLiteral("Berat timbangan tidak boleh lebih kecil dari ");
const QString kSaveQuestion = QStringLiteral("Apakah anda akan menyimpan data ini?");
const QString kPressAgain = QStringLiteral("Tekan Tombol Timbang Sekali Lagi !");
const QString kSaved = QStringLiteral("Data Telah Tersimpan.");
const QString kNoCompany = QStringLiteral("Nama Supplier tidak boleh kosong");
const QString kNoMaterial = QStringLiteral("Nama material tidak boleh kosong");
const QString kPlateAlreadyOpen = QStringLiteral(
    "Truk dengan no polisi %1 sudah melakukan penimbangan pertama (dari komputer lain). Data tidak disimpan; "
    "masukkan no polisi sekali lagi untuk penimbangan kedua.");
const QString kOpenWeighingGone = QStringLiteral(
    "Penimbangan pertama truk %1 sudah tidak ada, mungkin telah diselesaikan atau dihapus dari komputer lain. "
    "Data tidak disimpan.");
const QString kNotStored = QStringLiteral("Data tidak tersimpan. ");
const QString kStoredBut = QStringLiteral("Penimbangan No Record %1 sudah tersimpan, tetapi:\r\n");
const QString kNoLoadedWeighing =
    QStringLiteral("Data penimbangan pertama belum dipanggil. Masukkan no polisi sekali lagi.");

// The weight the key BeratMinimum names, as its leading number; a number too large to read
// refuses every weight rather than none.
double minimumWeight(const QString& text)
{
    try {
        return platform::vb::Val(text);
    } catch (const VbError&) {
        return std::numeric_limits<double>::infinity();
    }
}

// Reads a switch through the same parser as the minimum weight. A number too large to read becomes
// infinity, which equals neither 0 nor 1, so a test for 1 leaves automatic printing off.
double settingNumber(const QString& key)
{
    return minimumWeight(ReadINI(kSettingsSection, key, QString(), mdlGlbVar::IniFile));
}

// The order of the weights does not matter: 12000 then 30500 and 30500 then 12000 both give 18500,
// so a truck may arrive loaded or empty.
std::int64_t netWeight(std::int64_t first, std::int64_t second)
{
    return first > second ? first - second : second - first;
}

}  // namespace

void frmTraPenimbangan_Entry::Timbang()
{
    QPushButton* weighButton = cmdEntry[WeighButton];
    if (ApiMsgBox(kTruckReady, vbYesNo | vbQuestion, kKonfirmasi) != vbYes) {
        weighButton->setFocus();
        return;
    }
    // The link's values, never the labels that show them.
    const LiveReading reading = link_->reading();
    // The reading was copied once, after the operator's answer, so time spent in the question box
    // does not make it old. All checks below use that copy.
    if (!reading.connected) {
        MsgBox(kNotConnected, vbOKOnly, kPesan);
        weighButton->setFocus();
        return;
    }
    if (!reading.stable) {
        MsgBox(kNotStable, vbCritical, kPesan);
        return;
    }
    const QString minimumText =
        ReadINI(kSettingsSection, QStringLiteral("BeratMinimum"), QString(), mdlGlbVar::IniFile);
    // A weight equal to the setting is refused as well: with 100, a reading of 100 stops here and
    // 101 goes on. An unreadably large setting is infinity and stops every reading.
    if (minimumWeight(minimumText) >= static_cast<double>(reading.weight)) {
        MsgBox(kBelowMinimum + minimumText + QStringLiteral(" kg"), vbCritical, kPesan);
        return;
    }

    // What was checked is what is stored: the reading is captured once, here.
    captured_ = CapturedWeighing{reading.weight, platform::vb::Now()};
    if (TransMode == kTransMode1) {
        lblBerat1->setText(Format(captured_->weight, kWeight));
        lblTglJam.at(1)->setText(platform::vb::generalDateTime(captured_->time));
    } else {
        // Without a loaded first weighing the net shown is just the new weight. That affects the
        // display only, as saveSecondWeighing refuses to store in that case.
        const std::int64_t first = loaded_ ? loaded_->berat1 : 0;
        lblBerat2->setText(Format(captured_->weight, kWeight));
        lblNetto->setText(Format(netWeight(first, captured_->weight), kWeight));
        lblTglJam.at(2)->setText(platform::vb::generalDateTime(captured_->time));
    }
    SimpanData1();
    TxtNopol[1]->setFocus();
}

void frmTraPenimbangan_Entry::SimpanData1()
{
    if (MsgBox(kSaveQuestion, vbYesNo | vbQuestion, kKonfirmasi) != vbYes)
        return;  // the captured weight and time stay on the screen
    // Both saves read captured_ without testing it, so this check is their guard. It is empty once
    // startNextTruck has run, until Timbang captures again.
    if (!captured_) {
        MsgBox(kPressAgain, vbInformation, kPesan);
        return;
    }
    // Stored by the keys of the chosen rows, never by the names shown.
    const std::optional<std::int64_t> company = cboPeru->selectedKey();
    const std::optional<std::int64_t> material = cboBrg->selectedKey();
    if (!company) {
        MsgBox(kNoCompany, vbInformation, kPesan);
        cboPeru->setFocus();
        return;
    }
    if (!material) {
        MsgBox(kNoMaterial, vbInformation, kPesan);
        cboBrg->setFocus();
        return;
    }
    if (TransMode == kTransMode2)
        saveSecondWeighing(*company, *material);
    else
        saveFirstWeighing(*company, *material);
}

// Stores an open weighing from the captured values and the screen's fields. A database error or a
// taken number leaves the capture and fields in place for another try; a plate that is already
// open resets the screen. Call it only with captured_ set.
void frmTraPenimbangan_Entry::saveFirstWeighing(std::int64_t kodePeru, std::int64_t kodeBrg)
{
    const QString plate = Trim(TxtNopol[0]->text());
    FotoNama = firstWeighingPhotoBase(plate);
    // Without a number nothing can be stored, so this press only tries to draw one. The operator
    // is asked to press again only if NoAkhir1 set it, and the next press weighs afresh.
    if (!kodeTimb1_) {
        NoAkhir1();
        if (kodeTimb1_)
            MsgBox(kPressAgain, vbInformation, kPesan);
        return;
    }
    const FirstWeighing weighing{*kodeTimb1_,
                                 plate,
                                 Trim(txtSopir->text()),
                                 kodePeru,
                                 kodeBrg,
                                 captured_->time,
                                 captured_->weight,
                                 Trim(TxtKet->text()),
                                 Trim(mdlGlbVar::UserName)};
    SaveOutcome outcome;
    try {
        outcome = storeFirstWeighing(weighingConnection(), weighing);
    } catch (const VbError& e) {
        MsgBox(kNotStored + e.description(), vbCritical, kPesan);
        return;
    }
    switch (outcome) {
        // The number has been used in the meantime. Nothing is reset here; a new number is drawn,
        // so the next press does not fail on the same one.
        case SaveOutcome::KeyTaken:
            MsgBox(kPressAgain, vbInformation, kPesan);
            NoAkhir1();
            return;
        case SaveOutcome::PlateAlreadyOpen:
            MsgBox(kPlateAlreadyOpen.arg(plate), vbExclamation, kPesan);
            startNextTruck();
            return;
        case SaveOutcome::OpenWeighingGone:
        case SaveOutcome::Stored:
            break;
    }
    stop_capture();
    MsgBox(kSaved, vbInformation, kPesan);
    // Only the value 1 prints by itself. The ticket must come before startNextTruck, which calls
    // NoAkhir1 and so may replace the number that the ticket is looked up by.
    if (settingNumber(QStringLiteral("cetakTiket1")) == 1)
        CetakTiketOtomatis(1);
    startNextTruck();
}

// Completes the loaded open weighing under the record number on the screen. Unlike the first save,
// it has two preconditions besides the capture: loaded_ must be set and lblNoRec must hold a
// number.
void frmTraPenimbangan_Entry::saveSecondWeighing(std::int64_t kodePeru, std::int64_t kodeBrg)
{
    const QString plate = Trim(TxtNopol[0]->text());
    if (!loaded_) {
        MsgBox(kNoLoadedWeighing, vbExclamation, kPesan);
        return;
    }
    const QString noRecord = Trim(lblNoRec->text());
    if (noRecord.isEmpty()) {
        // No number could be drawn at the lookup; NoRecord says why when it still cannot.
        if (NoRecord())
            MsgBox(kPressAgain, vbInformation, kPesan);
        return;
    }
    FotoNama = secondWeighingPhotoBase(noRecord, plate);
    // Read once: what is noted as owed is what is then printed.
    const bool printTicket = settingNumber(QStringLiteral("cetakTiket2")) == 1;
    // The first weight, its time and its key come from loaded_, not from the labels, so what is
    // stored does not depend on display formatting. printTicket goes along so that the store knows
    // whether a ticket is owed.
    const SecondWeighing weighing{noRecord,
                                  loaded_->kodeTimb1,
                                  loaded_->tgl,
                                  captured_->time,
                                  plate,
                                  Trim(txtSopir->text()),
                                  kodePeru,
                                  kodeBrg,
                                  Trim(TxtKet->text()),
                                  loaded_->berat1,
                                  captured_->weight,
                                  Trim(txtClerk1->text()),
                                  Trim(mdlGlbVar::UserName),
                                  printTicket};
    SecondWeighingResult result;
    // A failure keeps captured_ and loaded_ as they are and skips the printing, so the operator
    // can try again with the same truck.
    try {
        result = completeSecondWeighing(weighingConnection(), weighing);
    } catch (const VbError& e) {
        MsgBox(kNotStored + e.description(), vbCritical, kPesan);
        return;
    }
    switch (result.outcome) {
        // Only the record number was refused, so the loaded first weighing is still good. Drawing
        // another number is enough for the next press.
        case SaveOutcome::KeyTaken:
            MsgBox(kPressAgain, vbInformation, kPesan);
            NoRecord();
            return;
        // loaded_ now describes a weighing that no longer exists, so a retry could not succeed.
        // The screen is reset and the plate has to be looked up again.
        case SaveOutcome::OpenWeighingGone:
            MsgBox(kOpenWeighingGone.arg(plate), vbExclamation, kPesan);
            startNextTruck();
            return;
        case SaveOutcome::PlateAlreadyOpen:
        case SaveOutcome::Stored:
            break;
    }
    // Stored and committed: what follows is reported, never undone, and the screen moves on
    // to the next truck whatever happens, so the truck cannot be stored twice.
    const QString failures = result.traceFailures();
    if (!failures.isEmpty())
        MsgBox(kStoredBut.arg(noRecord) + failures, vbExclamation, kPesan);
    if (printTicket)
        CetakTiketOtomatis(2);
    startNextTruck();
}

// Common end of a stored weighing and of one that another computer overtook. Dropping captured_
// comes first: from then on SimpanData1 refuses to save until Timbang has taken a new reading, so
// an old weight cannot be stored for the next truck.
void frmTraPenimbangan_Entry::startNextTruck()
{
    captured_.reset();
    KosongTxt();
    NoAkhir1();
    refresh_data();
}

// Prints the ticket of the weighing just stored, with an empty title suffix since this is not a
// reprint. Kind 1 is looked up by the open weighing's number, any other kind by the record number
// in lblNoRec, so it must run while these still belong to that weighing.
void frmTraPenimbangan_Entry::CetakTiketOtomatis(int kind)
{
    QString key;
    if (kind == 1) {
        // Stops a first ticket when the setting is 0, even if the caller did not look at it. For a
        // completed ticket the caller alone decides.
        if (settingNumber(QStringLiteral("cetakTiket1")) == 0)
            return;
        // The number held in memory comes first; the text box is used only when there is none.
        key = kodeTimb1_ ? QString::number(*kodeTimb1_) : Trim(txtKode->text());
    } else {
        key = Trim(lblNoRec->text());
    }
    printTicketFrom(this, key, kind, QString());
}

// Prints the selected completed weighing again, with a suffix that marks the title as a reprint.
// The selection and reprintReason_ must be set beforehand, as neither is asked for here.
void frmTraPenimbangan_Entry::CetakUlangTiket()
{
    const QString noRecord = mdlGlbVar::SelectedNoRecord;
    // The reason is kept before anything prints: a reprint without its trace is refused.
    try {
        storeCorrection(weighingConnection(), kReprintCompleted.jenis, noRecord, mdlGlbVar::UserName,
                        platform::vb::Now(), reprintReason_);
    } catch (const VbError& e) {
        reportError(e);
        return;
    }
    printTicketFrom(this, noRecord, kCompletedTicket, kReprintSuffix);
}

}  // namespace vurno
