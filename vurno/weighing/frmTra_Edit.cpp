// The completed-weighing editor.
#include "vurno/weighing/frmTra_Edit.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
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
#include "vurno/weighing/PlateNumber.h"
#include "vurno/weighing/TicketText.h"
#include "vurno/weighing/WeighingQueries.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Trim;

namespace {

const QString kPesan = QStringLiteral("Pesan");
const QString kReprintQuestion = QStringLiteral("Data sudah Tersimpan, Apakah anda akan mencetak ulang tiket?");
const QString kReprintTitle = QStringLiteral("konfirmasi");
const QString kEditReprintSuffix = QStringLiteral(" (Cetak Ulang)");
const QString kComboHint = QStringLiteral("Tekan F4 untuk menampilkan list data");
const QString kFillTail = QStringLiteral(" Hubungi Divisi IT PT KORADUN ");

const QString kPlateRequired = QStringLiteral("No Polisi harus diisi");
const QString kCompanyRequired = QStringLiteral("Supplier belum dipilih. Pilih supplier dari daftar.");
const QString kMaterialRequired = QStringLiteral("Barang belum dipilih. Pilih barang dari daftar.");
const QString kRowGone = QStringLiteral(
    "Data tidak ditemukan: transaksi ini sudah dihapus atau dibatalkan di stasiun lain. Perubahan tidak disimpan.");
const QString kSaveFailed = QStringLiteral("Perubahan tidak disimpan. ");

const QString kWeightPattern = QStringLiteral("#,##0");
const QSize kPhotoSize(240, 180);
constexpr int kIconNumber = 32;

void showTrapped(const VbError& e, const QString& tail)
{
    showTrappedFailure(e, tail);
}

void showPhoto(QLabel* image, const QString& file)
{
    QPixmap photo;
    if (QFileInfo::exists(file) && photo.load(file)) {
        image->setPixmap(photo.scaled(kPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        image->show();
    } else {
        image->clear();
        image->hide();
    }
}

}  // namespace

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

    // The plate names the truck's photo files: plate characters only, upper case.
    TxtNopol->setValidator(new PlateValidator(kPlateLength, TxtNopol));
    TxtNopol->setMaxLength(kPlateLength);
    txtNama->setMaxLength(50);
    TxtKet->setMaxLength(100);
    cboPeru->setToolTip(kComboHint);
    cboBrg->setToolTip(kComboHint);

    auto* fields = new QGridLayout;
    int at = 0;
    const auto addField = [&](const QString& label, QWidget* field) {
        fields->addWidget(new QLabel(label, this), at, 0);
        fields->addWidget(field, at, 1);
        ++at;
    };
    addField(QStringLiteral("No Record  : "), lblNoRecord);
    addField(QStringLiteral("No Polisi  : "), TxtNopol);
    addField(QStringLiteral("Supplier : "), cboPeru);
    addField(QStringLiteral("Barang  : "), cboBrg);
    addField(QStringLiteral("Nama Sopir : "), txtNama);
    addField(QStringLiteral("Keterangan  : "), TxtKet);
    addField(QStringLiteral("Waktu Penimbangan I   :"), lblTglJam[1]);
    addField(QStringLiteral("Waktu Penimbangan II  :"), lblTglJam[2]);
    addField(QStringLiteral("Berat 1 (Kg)"), lblBerat1);
    addField(QStringLiteral("Berat 2 (Kg)"), lblBerat2);
    addField(QStringLiteral("Netto (Kg)"), lblNetto);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(at, 1);
    auto* fieldBox = new QGroupBox(this);
    fieldBox->setLayout(fields);

    // Each photo, or the notice that there is none, in one fixed slot.
    auto* photos = new QVBoxLayout;
    const QString titles[] = {QString(), QStringLiteral("Penimbangan I"), QStringLiteral("Penimbangan II")};
    for (int i : {1, 2}) {
        auto* slot = new QWidget(this);
        slot->setFixedSize(kPhotoSize);
        auto* none = new QLabel(QStringLiteral("Foto tidak ditemukan"), slot);
        for (QLabel* shown : {none, imgTimbang[static_cast<std::size_t>(i)]}) {
            shown->setParent(slot);
            shown->setGeometry(QRect(QPoint(0, 0), kPhotoSize));
            shown->setAlignment(Qt::AlignCenter);
        }
        photos->addWidget(new QLabel(titles[i], this));
        photos->addWidget(slot);
    }
    photos->addStretch();
    auto* photoBox = new QGroupBox(this);
    photoBox->setLayout(photos);

    auto* top = new QHBoxLayout;
    top->addWidget(fieldBox, 1);
    top->addWidget(photoBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEntry[SaveButton]);
    buttons->addWidget(cmdEntry[CloseButton]);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top, 1);
    page->addLayout(buttons);

    for (int index : {SaveButton, CloseButton}) {
        cmdEntry[static_cast<std::size_t>(index)]->setAutoDefault(true);
        connect(cmdEntry[static_cast<std::size_t>(index)], &QPushButton::clicked, this,
                [this, index] { cmdEntry_Click(index); });
    }
    setEnterOrder({TxtNopol, cboPeru, cboBrg, txtNama, TxtKet, cmdEntry[SaveButton]});
    applyFocusColours(this);
    setFixedClientSize(QSize(760, 470));
}

void frmTra_Edit::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, kIconNumber);
    IsiCbo();
    PanggilData();
}

void frmTra_Edit::IsiCbo()
{
    try {
        fillMasterChoices(*cboPeru, companyChoices(weighingConnection()));
        fillMasterChoices(*cboBrg, materialChoices(weighingConnection()));
    } catch (const VbError& e) {
        showTrapped(e, kFillTail);
    }
}

bool frmTra_Edit::PanggilData()
{
    noRecord_ = mdlGlbVar::SelectedNoRecord;
    std::optional<platform::db::Row> row;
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
    txtNama->setText(r[QStringLiteral("Sopir")].toString());
    TxtKet->setText(r[QStringLiteral("DeliveryNote")].toString());
    lblTglJam[1]->setText(platform::vb::generalDateTime(r[QStringLiteral("TglMasuk")].toDateTime()));
    lblTglJam[2]->setText(platform::vb::generalDateTime(r[QStringLiteral("TglKeluar")].toDateTime()));
    const std::int64_t berat1 = r[QStringLiteral("Berat1")].toInt();
    const std::int64_t berat2 = r[QStringLiteral("Berat2")].toInt();
    lblBerat1->setText(platform::vb::Format(berat1, kWeightPattern));
    lblBerat2->setText(platform::vb::Format(berat2, kWeightPattern));
    lblNetto->setText(platform::vb::Format(std::llabs(berat1 - berat2), kWeightPattern));
    showPhotos();
    return true;
}

void frmTra_Edit::showPhotos()
{
    const QString plate = Trim(TxtNopol->text());
    showPhoto(imgTimbang[1], fotoFileName(completedFirstPhotoName(noRecord_, plate)));
    showPhoto(imgTimbang[2], fotoFileName(secondPhotoName(noRecord_, plate)));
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

// Checked before the reason is asked, so the operator never types a reason for a save that
// cannot be made.
bool frmTra_Edit::inputComplete()
{
    const auto refuse = [](const QString& text, QWidget* field) {
        MsgBox(text, vbExclamation, kPesan);
        field->setFocus();
        return false;
    };
    if (filterPlateText(Trim(TxtNopol->text())).isEmpty())
        return refuse(kPlateRequired, TxtNopol);
    if (!cboPeru->selectedKey())
        return refuse(kCompanyRequired, cboPeru);
    if (!cboBrg->selectedKey())
        return refuse(kMaterialRequired, cboBrg);
    return true;
}

void frmTra_Edit::saveSequence()
{
    if (!inputComplete())
        return;
    const std::optional<QString> reason = askCorrectionReason(kEditCompleted);
    if (!reason) {
        cmdEntry[SaveButton]->setFocus();
        return;
    }
    const QString newPlate = filterPlateText(Trim(TxtNopol->text()));
    const CompletedEdit edit{newPlate, *cboPeru->selectedKey(), *cboBrg->selectedKey(), txtNama->text(),
                             TxtKet->text()};
    EditResult result;
    try {
        result = saveCompletedEdit(weighingConnection(), noRecord_, edit,
                                   {mdlGlbVar::UserName, platform::vb::Now(), *reason});
    } catch (const VbError& e) {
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
        const QPointer<frmTra_Edit> self(this);
        setEnabled(false);
        CetakTiket(noRecord_, kCompletedTicket, nullptr, kEditReprintSuffix);
        if (self)
            setEnabled(true);
    }
    unload();
}

void frmTra_Edit::renamePhotos(const QString& oldPlate, const QString& newPlate)
{
    const PhotoRenameResult results[] = {
        renamePhoto(fotoFileName(secondPhotoName(noRecord_, oldPlate)),
                    fotoFileName(secondPhotoName(noRecord_, newPlate))),
        renamePhoto(fotoFileName(completedFirstPhotoName(noRecord_, oldPlate)),
                    fotoFileName(completedFirstPhotoName(noRecord_, newPlate))),
    };
    for (const PhotoRenameResult& r : results) {
        if (r.status == PhotoRenameResult::Status::TargetExists || r.status == PhotoRenameResult::Status::Failed)
            MsgBox(r.message(), vbExclamation, kPesan);
    }
}

}  // namespace vurno
