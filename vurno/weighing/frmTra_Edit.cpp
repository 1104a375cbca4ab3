// The completed-weighing editor.
#include "vurno/weighing/frmTra_Edit.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Clock.h"
#include "platform/vb/DateText.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/CetakTiket.h"
#include "vurno/weighing/CompletedWeighingChanges.h"
#include "vurno/weighing/CorrectionHistory.h"
#include "vurno/weighing/MasterChoices.h"
#include "vurno/weighing/PhotoNames.h"
#include "vurno/weighing/PhotoRename.h"
#include "vurno/weighing/TicketText.h"
#include "vurno/weighing/WeighingEditorForm.h"
#include "vurno/weighing/WeighingQueries.h"
#include "vurno/weighing/WindowTicketPrint.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Trim;

namespace {

const QString kPesan = QStringLiteral("Pesan");
const QString kReprintQuestion = QStringLiteral("Data sudah Tersimpan, Apakah anda akan mencetak ulang tiket?");
const QString kReprintTitle = QStringLiteral("konfirmasi");
// Goes to printTicketFrom as its last argument when the reprint starts from this editor. It
// carries no copy number, whereas the browser's suffix ends with the number that traceReprint
// returned.
const QString kEditReprintSuffix = QStringLiteral(" (Cetak Ulang)");
const QString kFillTail = QStringLiteral(" Hubungi Divisi IT PT KORADUN ");

const QString kCompanyRequired = QStringLiteral("Supplier belum dipilih. Pilih supplier dari daftar.");
const QString kRowGone = QStringLiteral(
    "Data tidak ditemukan: transaksi ini sudah dihapus atau dibatalkan di stasiun lain. Perubahan tidak disimpan.");
// Put in front of the error's own description when the save throws, so the operator reads first
// that the changes were not kept.
const QString kSaveFailed = QStringLiteral("Perubahan tidak disimpan. ");

const QString kWeightPattern = QStringLiteral("#,##0");
constexpr int kIconNumber = 32;

void showTrapped(const VbError& e, const QString& tail)
{
    showTrappedFailure(e, tail);
}

}  // namespace

// Each widget is created with this form as its parent, so Qt deletes it with the form and the raw
// pointers need no cleanup. Slot 0 of lblTglJam and imgTimbang is null so that index 1 means the
// first weighing and index 2 the second; code that loops over these arrays must start at 1. The
// order inside cmdEntry must match the Button enum, because SaveButton and CloseButton are used as
// its indexes.
frmTra_Edit::frmTra_Edit()
    : lblNoRecord(new QLabel(this)),
      TxtNopol(new QLineEdit(this)),
      cboPeru(new DataCombo(this)),
      cboBrg(new DataCombo(this)),
      txtNama(new QLineEdit(this)),
      TxtKet(new QLineEdit(this)),
      lblTglJam{nullptr, new QLabel(this), new QLabel(this)},
      lblBerat1(new QLabel(this)),
      lblBerat2(new QLabel(this)),
      lblNetto(new QLabel(this)),
      imgTimbang{nullptr, new QLabel(this), new QLabel(this)},
      cmdEntry{new QPushButton(QStringLiteral("Simpan"), this), new QPushButton(QStringLiteral("Tutup"), this)}
{
    setCaption(QStringLiteral(":: Edit Transaksi ::"));

    // saveSequence passes the same five widgets in the same order to correctionInputComplete. A
    // field added here has to be added there too, or its input rules and its completeness check
    // would cover different sets.
    const CorrectionFields fields{TxtNopol, cboPeru, cboBrg, txtNama, TxtKet};
    applyCorrectionInputRules(fields, cmdEntry[SaveButton]);
    QGroupBox* fieldBox = editorFieldBox(this, {
                                                   {QStringLiteral("No Record  : "), lblNoRecord},
                                                   {QStringLiteral("No Polisi  : "), TxtNopol},
                                                   {QStringLiteral("Supplier : "), cboPeru},
                                                   {QStringLiteral("Barang  : "), cboBrg},
                                                   {QStringLiteral("Nama Sopir : "), txtNama},
                                                   {QStringLiteral("Keterangan  : "), TxtKet},
                                                   {QStringLiteral("Waktu Penimbangan I   :"), lblTglJam[1]},
                                                   {QStringLiteral("Waktu Penimbangan II  :"), lblTglJam[2]},
                                                   {QStringLiteral("Berat 1 (Kg)"), lblBerat1},
                                                   {QStringLiteral("Berat 2 (Kg)"), lblBerat2},
                                                   {QStringLiteral("Netto (Kg)"), lblNetto},
                                               });
    const QString noPhoto = QStringLiteral("Foto tidak ditemukan");
    QGroupBox* photoBox =
        editorPhotoBox(this, {
                                 {QStringLiteral("Penimbangan I"), imgTimbang[1], new QLabel(noPhoto, this)},
                                 {QStringLiteral("Penimbangan II"), imgTimbang[2], new QLabel(noPhoto, this)},
                             });
    layOutEditor(this, fieldBox, photoBox, cmdEntry, [this](int index) { cmdEntry_Click(index); });
    applyFocusColours(this);
    setFixedClientSize(QSize(760, 470));
}

// The lists are filled before the record is loaded because PanggilData selects the company and the
// material by key, which needs the entries to be there already. PanggilData may also unload the
// form, so it comes last.
void frmTra_Edit::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, kIconNumber);
    IsiCbo();
    PanggilData();
}

void frmTra_Edit::IsiCbo()
{
    // Both lists share one try block: if the company query throws, the material list is not filled
    // either. The failure is shown and does not leave this method, so Form_Load goes on to
    // PanggilData.
    try {
        fillMasterChoices(*cboPeru, companyChoices(weighingConnection()));
        fillMasterChoices(*cboBrg, materialChoices(weighingConnection()));
    } catch (const VbError& e) {
        showTrapped(e, kFillTail);
    }
}

bool frmTra_Edit::PanggilData()
{
    // Copied because the browser rewrites SelectedNoRecord at each of its button clicks. Saving,
    // photo names and reprinting all use this copy, so they stay on the weighing that was opened.
    noRecord_ = mdlGlbVar::SelectedNoRecord;
    std::optional<platform::db::Row> row;
    // A query that throws leaves row empty. After the error is shown, it therefore takes the same
    // exit as a weighing that no longer exists.
    try {
        row = loadCompletedWeighing(weighingConnection(), noRecord_);
    } catch (const VbError& e) {
        showTrapped(e, kFillTail);
    }
    if (!row) {
        // Gone meanwhile (or unreadable): nothing to edit; the browser refreshes as the window closes.
        unload();
        return false;
    }
    const platform::db::Row& r = *row;
    lblNoRecord->setText(Trim(r[QStringLiteral("NoRecord")].toString()));
    TxtNopol->setText(Trim(r[QStringLiteral("NoPolisi")].toString()));
    // Chosen by the stored key: two companies may share a name.
    cboPeru->setSelectedKey(r[QStringLiteral("KodePeru")].toInt());
    cboBrg->setSelectedKey(r[QStringLiteral("KodeBrg")].toInt());
    // Driver and note go into their boxes as stored, unlike the record number and plate, which are
    // trimmed.
    txtNama->setText(r[QStringLiteral("Sopir")].toString());
    TxtKet->setText(r[QStringLiteral("DeliveryNote")].toString());
    lblTglJam[1]->setText(platform::vb::generalDateTime(r[QStringLiteral("TglMasuk")].toDateTime()));
    lblTglJam[2]->setText(platform::vb::generalDateTime(r[QStringLiteral("TglKeluar")].toDateTime()));
    const std::int64_t berat1 = r[QStringLiteral("Berat1")].toInt();
    const std::int64_t berat2 = r[QStringLiteral("Berat2")].toInt();
    lblBerat1->setText(platform::vb::Format(berat1, kWeightPattern));
    lblBerat2->setText(platform::vb::Format(berat2, kWeightPattern));
    // The net weight is the distance between the two weights, so it does not matter whether the
    // vehicle came in full or empty: 12000 and 30500 give 18500, and so do 30500 and 12000. It is
    // for display only; CompletedEdit carries no weights.
    lblNetto->setText(platform::vb::Format(std::llabs(berat1 - berat2), kWeightPattern));
    showPhotos();
    return true;
}

// Photo file names are built from the record number and the plate, so noRecord_ and TxtNopol must
// be set before this runs. This is also why a corrected plate makes the files need new names.
void frmTra_Edit::showPhotos()
{
    const QString plate = Trim(TxtNopol->text());
    showEditorPhoto(imgTimbang[1], fotoFileName(completedFirstPhotoName(noRecord_, plate)));
    showEditorPhoto(imgTimbang[2], fotoFileName(secondPhotoName(noRecord_, plate)));
}

void frmTra_Edit::cmdEntry_Click(int Index)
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

void frmTra_Edit::saveSequence()
{
    // Checked before the reason is asked, so an incomplete form costs the operator no extra
    // dialog. The two selected keys are dereferenced below without a test of their own, so this
    // check must let the form through only when both are chosen.
    if (!correctionInputComplete({TxtNopol, cboPeru, cboBrg, txtNama, TxtKet}, kCompanyRequired))
        return;
    const std::optional<QString> reason = askCorrectionReason(kEditCompleted);
    // No reason means the save is abandoned. The window stays open with the typed values, and the
    // focus returns to Save for another try.
    if (!reason) {
        cmdEntry[SaveButton]->setFocus();
        return;
    }
    // Taken once, so that the plate stored, the plate compared with the old one and the plate in
    // the new photo names are the same text.
    const QString newPlate = correctedPlate(*TxtNopol);
    const CompletedEdit edit{newPlate, *cboPeru->selectedKey(), *cboBrg->selectedKey(), txtNama->text(),
                             TxtKet->text()};
    EditResult result;
    try {
        result = saveCompletedEdit(weighingConnection(), noRecord_, edit,
                                   {mdlGlbVar::UserName, platform::vb::Now(), *reason});
    } catch (const VbError& e) {
        // The window stays open after a failed save, so the input can be sent again. Returning
        // here also skips the photo renaming and the reprint question.
        MsgBox(kSaveFailed + e.description(), vbCritical, kPesan);
        return;
    }
    if (result.outcome == EditOutcome::Missing) {
        // Nothing was written, so there is nothing to reprint either.
        MsgBox(kRowGone, vbExclamation, kPesan);
        unload();
        return;
    }
    // The photos follow the stored row, after its commit: a refused rename leaves the files under
    // their old names and says so, and the row stays corrected.
    if (result.oldPlate != newPlate)
        renamePhotos(result.oldPlate, newPlate);
    cmdEntry[CloseButton]->setFocus();

    // Reprinting needs the reprint right here as everywhere else.
    if (mdlGlbVar::HA_TransCU && MsgBox(kReprintQuestion, vbYesNo | vbQuestion, kReprintTitle) == vbYes) {
        // The result is not looked at: the window closes whether or not the ticket printed, since
        // the correction is already stored.
        printTicketFrom(this, noRecord_, kCompletedTicket, kEditReprintSuffix);
    }
    unload();
}

// The old plate comes from the save result and not from the text first loaded into the form, so
// the rename starts from the plate that the save reported as replaced.
void frmTra_Edit::renamePhotos(const QString& oldPlate, const QString& newPlate)
{
    // Both renames run while the array is being filled, before any message appears. A failure on
    // one photo therefore does not keep the other from being tried.
    const PhotoRenameResult results[] = {
        renamePhoto(fotoFileName(secondPhotoName(noRecord_, oldPlate)),
                    fotoFileName(secondPhotoName(noRecord_, newPlate))),
        renamePhoto(fotoFileName(completedFirstPhotoName(noRecord_, oldPlate)),
                    fotoFileName(completedFirstPhotoName(noRecord_, newPlate))),
    };
    for (const PhotoRenameResult& r : results) {
        // Only these two statuses are reported, each with its own message, so the operator may see
        // none, one or two boxes. Any other status passes silently.
        if (r.status == PhotoRenameResult::Status::TargetExists || r.status == PhotoRenameResult::Status::Failed)
            MsgBox(r.message(), vbExclamation, kPesan);
    }
}

}  // namespace vurno
