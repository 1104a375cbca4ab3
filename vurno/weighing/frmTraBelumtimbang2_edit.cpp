// The open-weighing editor.
#include "vurno/weighing/frmTraBelumtimbang2_edit.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Clock.h"
#include "platform/vb/DateText.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Val.h"
#include "platform/vb/VbError.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/CorrectionHistory.h"
#include "vurno/weighing/FirstTicketReprint.h"
#include "vurno/weighing/MasterChoices.h"
#include "vurno/weighing/OpenWeighingEdits.h"
#include "vurno/weighing/PhotoNames.h"
#include "vurno/weighing/PhotoRename.h"
#include "vurno/weighing/WeighingEditorForm.h"
#include "vurno/weighing/WeighingQueries.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vurno {

using namespace platform::forms;
using platform::VbError;

namespace {

const QString kPesan = QStringLiteral("Pesan");

const QString kSaved = QStringLiteral("Data Telah Disimpan.");
const QString kReprintQuestion = QStringLiteral("Data sudah Tersimpan, Apakah anda akan mencetak ulang tiket?");
const QString kReprintTitle = QStringLiteral("konfirmasi");

const QString kCompanyRequired = QStringLiteral("Perusahaan belum dipilih. Pilih perusahaan dari daftar.");
const QString kRowGone = QStringLiteral(
    "Data tidak ditemukan: kendaraan ini sudah ditimbang atau dihapus di stasiun lain. Perubahan tidak disimpan.");
const QString kPlateStillOpen =
    QStringLiteral("No Polisi %1 masih memiliki data timbang 1 yang belum selesai. Perubahan tidak disimpan.");

// The three tails close the text shown for a trapped error and differ in what they say about the
// data: this one makes no statement, kSaveTail says the change was not stored, kSavedButSetting
// says it was. A handler must use the tail for its side of the commit, or the operator retypes a
// change that is already in.
const QString kFillTail = QStringLiteral(" Hubungi Divisi IT PT KORADUN ");
const QString kSaveTail = QStringLiteral(" Perubahan tidak disimpan. Hubungi Divisi IT PT KORADUN ");
const QString kSavedButSetting =
    QStringLiteral(" Data Telah Disimpan, tetapi setting cetakTiket1 tidak terbaca. Hubungi Divisi IT PT KORADUN ");

const QString kWeightPattern = QStringLiteral("#,##0");
constexpr int kIconNumber = 27;

void showTrapped(const VbError& e, const QString& tail)
{
    showTrappedFailure(e, tail);
}

// The caller passes the default because the two reads after a save want opposite answers from a
// missing key: "0" for the notice, "1" for the question.
QString cetakTiket1(const QString& defaultValue)
{
    return ReadINI(QStringLiteral("Vurno"), QStringLiteral("cetakTiket1"), defaultValue, mdlGlbVar::IniFile);
}

}  // namespace

// The controls are children of the window, which deletes them through Qt's parent ownership, so
// nothing here frees them. cmdEntry is filled in the order of EntryButton: slot 0 saves and slot 1
// closes, and the index handed to cmdEntry_Click relies on it.
frmTraBelumtimbang2_edit::frmTraBelumtimbang2_edit()
    : TxtNopol(new QLineEdit(this)),
      cboPeru(new DataCombo(this)),
      cboBrg(new DataCombo(this)),
      txtNama(new QLineEdit(this)),
      TxtKet(new QLineEdit(this)),
      lblTglJam1(new QLabel(this)),
      lblBerat1(new QLabel(this)),
      imgTimbang1(new QLabel(this)),
      lblNoPhoto(new QLabel(QStringLiteral("Foto tidak ditemukan"), this)),
      cmdEntry{new QPushButton(QStringLiteral("Simpan"), this), new QPushButton(QStringLiteral("Tutup"), this)}
{
    setCaption(QStringLiteral(":: Edit Transaksi belum timbang 2 ::"));

    const CorrectionFields fields{TxtNopol, cboPeru, cboBrg, txtNama, TxtKet};
    applyCorrectionInputRules(fields, cmdEntry[SaveButton]);
    QGroupBox* fieldBox = editorFieldBox(this, {
                                                   {QStringLiteral("No Polisi : "), TxtNopol},
                                                   {QStringLiteral("Perusahaan : "), cboPeru},
                                                   {QStringLiteral("Barang  : "), cboBrg},
                                                   {QStringLiteral("Nama Sopir : "), txtNama},
                                                   {QStringLiteral("Keterangan : "), TxtKet},
                                                   {QStringLiteral("Waktu Penimbangan I   :"), lblTglJam1},
                                                   {QStringLiteral("Berat 1 (Kg)"), lblBerat1},
                                               });
    QGroupBox* photoBox = editorPhotoBox(this, {{QStringLiteral("Penimbangan I"), imgTimbang1, lblNoPhoto}});
    layOutEditor(this, fieldBox, photoBox, cmdEntry, [this](int index) { cmdEntry_Click(index); });
    applyFocusColours(this);
    setFixedClientSize(QSize(720, 330));
}

void frmTraBelumtimbang2_edit::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, kIconNumber);
    // The lists come first: PanggilData picks company and material by key, which needs the rows
    // already in the combos.
    IsiCbo();
    PanggilData();
}

void frmTraBelumtimbang2_edit::IsiCbo()
{
    // Both fills share one try, materials first: if the material read fails, the company list is
    // not read either.
    try {
        fillMasterChoices(*cboBrg, materialChoices(weighingConnection()));
        fillMasterChoices(*cboPeru, companyChoices(weighingConnection()));
    } catch (const VbError& e) {
        // The window still loads its weighing; a list left short refuses nothing but its own pick.
        showTrapped(e, kFillTail);
    }
}

// Copies the browser's pick into kodeTimb1_ once; the save and the reprint then use that copy, so
// a later change of SelectedKodeTimb1 cannot turn them to another weighing.
bool frmTraBelumtimbang2_edit::PanggilData()
{
    kodeTimb1_ = mdlGlbVar::SelectedKodeTimb1;
    // Stays empty both when no open weighing has this code and when the read throws, so one test
    // below covers the two; a failed read has shown its error first.
    std::optional<OpenWeighing> weighing;
    try {
        weighing = loadOpenWeighing(weighingConnection(), kodeTimb1_);
    } catch (const VbError& e) {
        showTrapped(e, kFillTail);
    }
    if (!weighing) {
        // Gone meanwhile (or unreadable): nothing to edit; the browser refreshes as the window closes.
        unload();
        return false;
    }
    TxtNopol->setText(weighing->plate);
    // Chosen by the stored key: two companies may share a name.
    cboPeru->setSelectedKey(weighing->kodePeru);
    cboBrg->setSelectedKey(weighing->kodeBrg);
    txtNama->setText(weighing->sopir);
    TxtKet->setText(weighing->deliveryNote);
    lblTglJam1->setText(platform::vb::generalDateTime(weighing->tgl));
    lblBerat1->setText(platform::vb::Format(weighing->berat1, kWeightPattern));
    showPhoto(weighing->plate);
    return true;
}

// The photo file is named from the plate, not from the weighing's code, which is why a corrected
// plate needs its file renamed.
void frmTraBelumtimbang2_edit::showPhoto(const QString& plate)
{
    showEditorPhoto(imgTimbang1, fotoFileName(openFirstPhotoName(plate)));
}

void frmTraBelumtimbang2_edit::cmdEntry_Click(int Index)
{
    switch (Index) {
        case SaveButton:
            saveSequence();
            break;
        case CloseButton:
            unload();
            break;
        default:
            break;
    }
}

// Runs in the order check, reason, commit, photo, ticket. Up to the commit, every way out except a
// vanished weighing leaves the window open for another try; after it the window closes whatever
// the photo or the setting does.
void frmTraBelumtimbang2_edit::saveSequence()
{
    if (!correctionInputComplete({TxtNopol, cboPeru, cboBrg, txtNama, TxtKet}, kCompanyRequired))
        return;
    const std::optional<QString> reason = askCorrectionReason(kEditOpen);
    if (!reason) {
        cmdEntry[SaveButton]->setFocus();
        return;
    }

    // selectedKey is dereferenced without a test here, so correctionInputComplete must already
    // have turned away a combo with no chosen row; without that check this would be undefined
    // behaviour.
    const OpenWeighingChange change{correctedPlate(*TxtNopol), *cboPeru->selectedKey(), *cboBrg->selectedKey(),
                                    txtNama->text(), TxtKet->text()};
    OpenWeighingSave saved;
    try {
        saved = saveOpenWeighingChange(weighingConnection(), kodeTimb1_, change,
                                       {mdlGlbVar::UserName, platform::vb::Now(), *reason});
    } catch (const VbError& e) {
        showTrapped(e, kSaveTail);
        cmdEntry[SaveButton]->setFocus();
        return;
    }
    // Missing closes the window because there is no row left to correct, while PlateOpen keeps it
    // open on the plate box so another plate can be typed. Only Saved goes on below the switch.
    switch (saved.outcome) {
        case OpenWeighingSave::Outcome::Missing:
            MsgBox(kRowGone, vbExclamation, kPesan);
            unload();
            return;
        case OpenWeighingSave::Outcome::PlateOpen:
            MsgBox(kPlateStillOpen.arg(change.plate), vbExclamation, kPesan);
            TxtNopol->setFocus();
            return;
        case OpenWeighingSave::Outcome::Saved:
            break;
    }

    // The photo follows the stored plate once the change is committed.
    renamePhotoAfterSave(saved.previousPlate, change.plate);

    // Two reads with two defaults: with the key missing the notice and the question both come.
    // The change is committed by now: a setting too large to read says so and offers nothing.
    try {
        // Worked through: a setting of 0 gives the notice and no question; 1 gives the question
        // without the notice, provided HA_TransCU is true; 2 gives neither and the window just
        // closes.
        if (platform::vb::Val(cetakTiket1(QStringLiteral("0"))) == 0)
            MsgBox(kSaved, vbInformation, kPesan);
        cmdEntry[CloseButton]->setFocus();
        if (platform::vb::Val(cetakTiket1(QStringLiteral("1"))) == 1 && mdlGlbVar::HA_TransCU &&
            MsgBox(kReprintQuestion, vbYesNo | vbQuestion, kReprintTitle) == vbYes)
            reprintFirstTicket(this, kodeTimb1_);
    } catch (const VbError& e) {
        showTrapped(e, kSavedButSetting);
    }
    unload();
}

// An unchanged plate returns at once, since source and target would be the same file. Both plates
// go through the same naming calls as in showPhoto, so the renamed file is the one the editor
// looks for next time.
void frmTraBelumtimbang2_edit::renamePhotoAfterSave(const QString& previousPlate, const QString& plate)
{
    if (previousPlate == plate)
        return;
    const PhotoRenameResult result =
        renamePhoto(fotoFileName(openFirstPhotoName(previousPlate)), fotoFileName(openFirstPhotoName(plate)));
    // The change is already stored, so a rename that fails only warns and undoes nothing; the
    // remaining statuses pass in silence.
    if (result.status == PhotoRenameResult::Status::TargetExists || result.status == PhotoRenameResult::Status::Failed)
        MsgBox(result.message(), vbExclamation, kPesan);
}

}  // namespace vurno
