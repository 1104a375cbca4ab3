// The completed-weighings browser.
#include "vurno/weighing/frmTra_View.h"

#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/ListFill.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/ListCellTexts.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/MasterDataTexts.h"
#include "vurno/core/WeighingListQueries.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/CetakTiket.h"
#include "vurno/weighing/CompletedWeighingChanges.h"
#include "vurno/weighing/CorrectionHistory.h"
#include "vurno/weighing/RecordNumbering.h"
#include "vurno/weighing/WeighingQueries.h"
#include "vurno/weighing/WindowTicketPrint.h"
#include "vurno/weighing/frmTra_Edit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Format;
using platform::vb::Trim;

namespace {

const QString kCaption = QStringLiteral(":: Lihat/ Edit data penimbangan ::");
const QString kPesan = QStringLiteral("Pesan");

const QString kEditRefused = QStringLiteral("Anda tidak memiliki otoritas untuk mengedit data");
const QString kNothingToEdit = QStringLiteral("Anda belum memilih data yang akan dirubah !");
const QString kReprintRefused = QStringLiteral("Anda tidak memiliki hak mencetak ulang tiket");
const QString kNothingToReprint = QStringLiteral("Anda belum memilih data yang akan dicetak ulang !");
const QString kNothingToCancel = QStringLiteral("Anda belum memilih data yang akan dibatalkan");
const QString kRemoved = QStringLiteral("Data telah terhapus !");
const QString kChangeErrorTail = QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Sub Hapus Data)");
// The copy number is appended when printing, so the third copy gets " - Cetak Ulang ke 3".
const QString kReprintCountSuffix = QStringLiteral(" - Cetak Ulang ke ");
// Refusals of this version, where the stored data would otherwise be damaged or misread.
const QString kRecordRangeNotNumber = QStringLiteral("No Record harus diisi dengan angka.");
// The placeholder takes the plate from the cancel result, not from the grid cell.
const QString kPlateStillOpen =
    QStringLiteral("No Polisi %1 masih memiliki data timbang 1 yang belum selesai. Timbang II tidak dapat dibatalkan.");

const QString kWeight = QStringLiteral("#,##0");
constexpr int kIconNumber = 32;
// Ten twips is less than one pixel at 96 dpi, where a pixel is 15 twips. The columns with the keys
// and the untrimmed note thus exist in the grid without showing any readable text.
constexpr int kHiddenTwips = 10;

// A failure of a change (delete, cancel): "<number> : <text> Ada Kesalahan, ...".
void reportChangeError(const VbError& e)
{
    showTrappedFailure(e, kChangeErrorTail);
}

// The time is read when the stamp is built. Callers build it after the reason dialog has closed,
// so it marks the change itself and not the moment the button was pressed.
CorrectionStamp stampWith(const QString& reason)
{
    return {mdlGlbVar::UserName, platform::vb::Now(), reason};
}

}  // namespace

// The buttons are kept by their Btn number and fetched with at(), so their place on the page does
// not depend on the order in this list. A number used in the layout but absent here would throw
// while the form is being built.
frmTra_View::frmTra_View()
    : TxtNopol(new QLineEdit(this)),
      txtTahunAwal(new QLineEdit(this)),
      txtNoRecordawal(new QLineEdit(this)),
      txtTahunAkhir(new QLineEdit(this)),
      txtNoRecordAkhir(new QLineEdit(this)),
      dtPickerFrom(new DatePicker(this)),
      dtPickerTo(new DatePicker(this)),
      Flex(new FlexGrid(this)),
      pgbLoad(new QProgressBar(this)),
      sRow(new QLabel(this)),
      cmdCust(makeListButtons(this, {{BtnFilter, QStringLiteral("Filter")},
                                     {BtnEdit, QStringLiteral("View/Edit [^E]")},
                                     {BtnHapus, QStringLiteral("Hapus [Del]")},
                                     {BtnCetak, QStringLiteral("Cetak [^P]")},
                                     {BtnTutup, QStringLiteral("Tutup [Esc]")},
                                     {BtnBatal, QStringLiteral("Batal Timbang II")}}))
{
    setCaption(kCaption);
    // The year is typed as its own short part of a record number. refresh_data joins it with the
    // number beside it through recordBound.
    for (QLineEdit* year : {txtTahunAwal, txtTahunAkhir}) {
        year->setMaxLength(2);
        year->setFixedWidth(36);
    }
    for (QLineEdit* number : {txtNoRecordawal, txtNoRecordAkhir})
        number->setFixedWidth(80);
    TxtNopol->setFixedWidth(140);
    pgbLoad->setTextVisible(false);
    pgbLoad->hide();
    sRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* filterBox = new QGroupBox(this);
    auto* filter = new QGridLayout(filterBox);
    filter->addWidget(new QLabel(QStringLiteral("No Polisi : "), filterBox), 0, 0);
    filter->addWidget(TxtNopol, 0, 1, 1, 4, Qt::AlignLeft);
    filter->addWidget(new QLabel(QStringLiteral("No Record : "), filterBox), 1, 0);
    filter->addWidget(txtTahunAwal, 1, 1);
    filter->addWidget(txtNoRecordawal, 1, 2);
    filter->addWidget(new QLabel(QStringLiteral("s/d"), filterBox), 1, 3);
    filter->addWidget(txtTahunAkhir, 1, 4);
    filter->addWidget(txtNoRecordAkhir, 1, 5);
    filter->addWidget(new QLabel(QStringLiteral("Tanggal Keluar : "), filterBox), 2, 0);
    filter->addWidget(dtPickerFrom, 2, 1, 1, 2);
    filter->addWidget(new QLabel(QStringLiteral("s/d"), filterBox), 2, 3);
    filter->addWidget(dtPickerTo, 2, 4, 1, 2);
    filter->addWidget(cmdCust.at(BtnFilter), 2, 6);
    filter->setColumnStretch(7, 1);

    auto* gridBox = new QGroupBox(this);
    auto* grid = new QVBoxLayout(gridBox);
    grid->addWidget(Flex, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(pgbLoad, 1);
    status->addWidget(sRow);
    grid->addLayout(status);

    auto* buttonBox = new QGroupBox(this);
    auto* buttons = new QHBoxLayout(buttonBox);
    for (int index : {BtnEdit, BtnHapus, BtnCetak, BtnBatal})
        buttons->addWidget(cmdCust.at(index));
    buttons->addStretch();
    buttons->addWidget(cmdCust.at(BtnTutup));

    auto* page = new QVBoxLayout(this);
    page->addWidget(filterBox);
    page->addWidget(gridBox, 1);
    page->addWidget(buttonBox);

    // The init-capture copies the button number into the handler. The loop's binding is gone by
    // the time a click arrives, so it must not be captured by reference.
    for (const auto& [index, button] : cmdCust)
        connect(button, &QPushButton::clicked, this, [this, index = index] { cmdCust_Click(index); });
    connect(Flex, &FlexGrid::DblClick, this, &frmTra_View::Flex_DblClick);
    connect(Flex, &FlexGrid::RowColChange, this, &frmTra_View::Flex_RowColChange);
    // editingFinished fires on Enter and when the field loses focus, so a typed number is normally
    // padded before the filter reads it. The handler captures the field pointer by value, which
    // stays valid because the form owns both fields.
    for (QLineEdit* number : {txtNoRecordawal, txtNoRecordAkhir}) {
        connect(number, &QLineEdit::editingFinished, this,
                [number] { number->setText(padRecordNumber(number->text())); });
    }

    setEnterOrder({TxtNopol, txtTahunAwal, txtNoRecordawal, txtTahunAkhir, txtNoRecordAkhir, dtPickerFrom, dtPickerTo,
                   cmdCust.at(BtnFilter)});
    // Form_KeyDown relies on this to see the shortcuts while the grid or a filter field has the
    // focus.
    setKeyPreview(true);
    bindEscapeToCaption(*this);
    applyFocusColours(this);
    setFixedClientSize(QSize(1180, 540));
}

// The grid columns and the filter fields are set up before the first refresh_data, which reads the
// fields and fills the columns. The default period reaches back 30 days: opened on 31 March, it
// starts on 1 March.
void frmTra_View::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, kIconNumber);
    initgrid();
    const QDate today = platform::vb::Now().date();
    txtTahunAwal->setText(noRecordYear(today));
    txtTahunAkhir->setText(noRecordYear(today));
    dtPickerFrom->setValue(today.addDays(-30));
    dtPickerTo->setValue(today);
    // The first load runs inside the same wrapper as the button clicks, so a query failure is
    // handled in the same way in both cases.
    trapListButton([this] { refresh_data(); });
    // Rows counts the heading, so a value above 1 means there is at least one weighing, and row 1
    // is selected. An empty list leaves the position on row 0, which the handlers treat as nothing
    // picked.
    Flex->setRow(Flex->Rows() > 1 ? 1 : 0);
    Flex->setCol(0);
    // Called directly so that sRow shows the row number even if setting the position raised no
    // change signal.
    Flex_RowColChange();
}

// The column order here must match the texts array in refresh_data, which is written from
// kNoRecordColumn onwards. There are 16 columns: the tick column, then 15 that receive the 15
// texts. The last three hold the company key, the material key and the untrimmed note.
void frmTra_View::initgrid()
{
    initListGrid(*Flex, {
                            {QString(), 600, flexAlignLeftCenter},
                            {QStringLiteral("No. Record"), 1200, flexAlignCenterCenter},
                            {QStringLiteral("Masuk"), 1500, flexAlignLeftCenter},
                            {QStringLiteral("Keluar"), 1500, flexAlignLeftCenter},
                            {QStringLiteral("No Polisi"), 1200, flexAlignLeftCenter},
                            {QStringLiteral("Perusahaan"), 1500, flexAlignLeftCenter},
                            {QStringLiteral("Barang"), 1500, flexAlignLeftCenter},
                            {QStringLiteral("Keterangan"), 1500, flexAlignLeftCenter},
                            {QStringLiteral("Berat1"), 1500, flexAlignRightCenter},
                            {QStringLiteral("Berat 2"), 1500, flexAlignRightCenter},
                            {QStringLiteral("Netto"), 1500, flexAlignRightCenter},
                            {QStringLiteral("Clerk 1"), 1500, flexAlignLeftCenter},
                            {QStringLiteral("Clerk 2"), 1200, flexAlignLeftCenter},
                            {QString(), kHiddenTwips, flexAlignLeftCenter},
                            {QString(), kHiddenTwips, flexAlignLeftCenter},
                            {QString(), kHiddenTwips, flexAlignLeftCenter},
                        });
    // Only the headings of the shown columns are centred; the tick column has none.
    Flex->setCellAlignment(0, kTickColumn, flexAlignLeftCenter);
}

void frmTra_View::refresh_data()
{
    // Each bound joins a year field with its number field. Both are checked before the database is
    // used, so a number that cannot be read brings a message and leaves the current list in place.
    const RecordBound lo = recordBound(txtTahunAwal->text(), txtNoRecordawal->text());
    const RecordBound hi = recordBound(txtTahunAkhir->text(), txtNoRecordAkhir->text());
    if (!lo.valid || !hi.valid) {
        MsgBox(kRecordRangeNotNumber, vbExclamation, kPesan);
        return;
    }
    // The last two criteria stay unset because this form has no field for them.
    CompletedWeighingFilter filter{dtPickerFrom->Value(),  dtPickerTo->Value(), lo.number,   hi.number,
                                   Trim(TxtNopol->text()), std::nullopt,        std::nullopt};

    platform::db::Connection& conn = weighingConnection();
    // Everything that can fail before a row arrives fails here, leaving the list as it was.
    const std::int64_t expected = countCompletedWeighingList(conn, filter);
    platform::db::Cursor rows = completedWeighingList(conn, filter);

    namespace c = completedcol;
    // The few master keys repeat on every row: their texts are made once and shared.
    std::map<std::int64_t, QString> keyTexts;
    // try_emplace adds an empty text only for a key not seen before, and added tells whether it
    // still has to be made. With key 7 on 200 rows, "7" is converted once and the other 199 rows
    // share it. The returned reference stays valid because std::map does not move its entries when
    // it grows.
    const auto keyText = [&keyTexts](std::int64_t key) -> const QString& {
        auto [at, added] = keyTexts.try_emplace(key);
        if (added)
            at->second = QString::number(key);
        return at->second;
    };
    // The first callback advances the cursor and the second reads the record it then stands on, so
    // values must be taken inside the second callback. Both use rows by reference, which holds
    // because the cursor outlives this call.
    fillList(
        *Flex, *pgbLoad, expected, [&rows] { return rows.next(); },
        [&](int row) {
            const QString noRecord = Trim(rows.value(c::NoRecord).toString());
            const std::int64_t berat1 = rows.value(c::Berat1).toInt();
            const std::int64_t berat2 = rows.value(c::Berat2).toInt();
            // Kept untrimmed because it is used twice: trimmed for the visible column and in full
            // for the last hidden one.
            const QString note = rows.value(c::DeliveryNote).toString();
            const QString texts[] = {
                noRecord,
                shortDateTimeText(rows.value(c::TglMasuk)),
                shortDateTimeText(rows.value(c::TglKeluar)),
                Trim(rows.value(c::NoPolisi).toString()),
                Trim(rows.value(c::NamaPeru).toString()),
                Trim(rows.value(c::NamaBrg).toString()),
                Trim(note),
                Format(berat1, kWeight),
                Format(berat2, kWeight),
                Format(std::llabs(berat2 - berat1), kWeight),
                Trim(rows.value(c::Clerk1).toString()),
                Trim(rows.value(c::Clerk2).toString()),
                keyText(rows.value(c::KodePeru).toInt()),
                keyText(rows.value(c::KodeBrg).toInt()),
                note,
            };
            setRowTexts(*Flex, row, kNoRecordColumn, texts);
            // Refilling clears the ticks, so a selection made for deletion does not survive a new
            // filter or a refresh.
            Flex->setCellChecked(row, kTickColumn, Qt::Unchecked);
            // The record number is also attached to the row itself. tickedRecords and
            // pickCurrentRow read it from there and so do not depend on the cell text or the
            // column order.
            Flex->setRowData(row, noRecord);
        });
}

QStringList frmTra_View::tickedRecords() const
{
    QStringList ticked;
    // Starts at 1 because row 0 is the heading. The result follows the grid order and is empty
    // when nothing is ticked.
    for (int row = 1; row < Flex->Rows(); ++row) {
        if (Flex->cellChecked(row, kTickColumn) == Qt::Checked)
            ticked << Flex->RowData(row).toString();
    }
    return ticked;
}

// Buttons, shortcuts and the double click all come through here, so each action gets the same
// error handling and the same fresh pick of the current row. The pick must come before the switch,
// because editing, cancelling and reprinting take their record from SelectedNoRecord.
void frmTra_View::cmdCust_Click(int Index)
{
    trapListButton([this, Index] {
        pickCurrentRow();
        switch (Index) {
            case BtnFilter:
                refresh_data();
                break;
            case BtnEdit:
                editRow();
                break;
            case BtnHapus:
                // The right is checked here for deleting and again for cancelling the second
                // weighing; both need HA_TransH. Editing and reprinting check their own rights
                // inside editRow and reprintRow.
                if (!mdlGlbVar::HA_TransH)
                    refuseRight();
                else
                    HapusData();
                break;
            case BtnCetak:
                reprintRow();
                break;
            case BtnTutup:
                unload();
                break;
            case BtnBatal:
                // The right is tested before the row, so a user without it gets the refusal even
                // when nothing is selected.
                if (!mdlGlbVar::HA_TransH)
                    refuseRight();
                else if (Flex->Row() == 0)
                    MsgBox(kNothingToCancel, vbCritical, kPesan);
                else
                    BatalTimbang2();
                break;
            default:
                break;
        }
    });
}

void frmTra_View::Form_KeyDown(QKeyEvent* event)
{
    // A disabled form must not start an action from the keyboard, since its buttons could not be
    // clicked either.
    if (!isEnabled())
        return;
    std::optional<int> button;
    // The keypad flag is removed because the tests below compare the modifiers for equality. Other
    // modifiers still count, so Ctrl+Shift+P does not print.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Delete && Flex->hasFocus())
        button = BtnHapus;  // in the filter fields Delete edits the text
    else if (mods == Qt::ControlModifier && event->key() == Qt::Key_P)
        button = BtnCetak;
    else if (mods == Qt::ControlModifier && event->key() == Qt::Key_E)
        button = BtnEdit;
    if (button) {
        // Accepted before the action starts, which marks the key as handled so that it is not
        // passed on as ordinary input.
        event->accept();
        cmdCust_Click(*button);
    }
}

void frmTra_View::Flex_DblClick()
{
    // A double click while the heading row is current is ignored silently, without the message
    // that the Edit button gives.
    if (Flex->Row() >= 1)
        cmdCust_Click(BtnEdit);
}

void frmTra_View::Flex_RowColChange()
{
    sRow->setText(QString::number(Flex->Row()));
}

// The row's key travels with the row; the heading row picks nothing.
void frmTra_View::pickCurrentRow()
{
    const int row = Flex->Row();
    // The heading row stores an empty number, so no earlier pick stays behind. The editor reads
    // this global when it loads, which makes it the link between the two forms.
    mdlGlbVar::SelectedNoRecord = row >= 1 ? Flex->RowData(row).toString() : QString();
    mdlGlbVar::SelectedRow = row;
}

void frmTra_View::backToGrid()
{
    Flex->setFocus();
    // A refill may have left fewer rows than before. If row 12 was picked and Rows is now 8, the
    // position is left where the refill put it.
    if (mdlGlbVar::SelectedRow < Flex->Rows())
        Flex->setRow(mdlGlbVar::SelectedRow);
}

void frmTra_View::editRow()
{
    if (!mdlGlbVar::HA_TransE) {
        MsgBox(kEditRefused, vbOKOnly, kPesan);
        backToGrid();
        return;
    }
    // Both tests are needed: the row test catches the heading, and the second one catches a data
    // row that carries no record number.
    if (Flex->Row() == 0 || mdlGlbVar::SelectedNoRecord.isEmpty()) {
        MsgBox(kNothingToEdit, vbInformation, kPesan);
        return;
    }
    // The row to come back to is the one picked now, whatever another list picks meanwhile.
    const int row = mdlGlbVar::SelectedRow;
    // The callback is for the editor's closing and runs whether or not anything was saved. The
    // refresh comes first because it replaces the rows; only then can the old position be
    // restored. A failed refresh is handled by the inner wrapper, because the click's own wrapper
    // no longer covers this later call.
    FormRegistry::openFrom<frmTra_Edit>(*this, [this, row] {
        mdlGlbVar::SelectedRow = row;
        trapListButton([this] { refresh_data(); });
        backToGrid();
    });
}

// Deletes the ticked weighings and not the highlighted one. The current row only has to be
// something other than the heading; which weighing it shows plays no part in what is deleted.
void frmTra_View::HapusData()
{
    const QStringList ticked = tickedRecords();
    // Nothing ticked is refused before anything is asked: the question would delete nothing.
    if (Flex->Row() == 0 || ticked.isEmpty()) {
        MsgBox(kNothingToDelete, vbCritical, kPesan);
        backToGrid();
        return;
    }
    if (!confirmCorrection(kDeleteCompleted)) {
        backToGrid();
        return;
    }
    // The reason is asked only after the confirmation, and one reason covers all ticked weighings.
    // Leaving either dialog returns to the grid with the ticks untouched.
    const std::optional<QString> reason = askCorrectionReason(kDeleteCompleted);
    if (!reason) {
        backToGrid();
        return;
    }
    QStringList deleted;
    try {
        // Returns the numbers actually deleted, which may be fewer than were ticked. One deleted
        // out of three still brings the success message; the message that the row is gone appears
        // only when the returned list is empty.
        deleted = deleteCompletedWeighings(weighingConnection(), ticked, stampWith(*reason));
    } catch (const VbError& e) {
        reportChangeError(e);
        // The list is not refreshed after a failure, so the ticks remain and the deletion can be
        // tried again.
        return;
    }
    // Refreshed before the message, so the list behind the box already shows the new state.
    refresh_data();
    if (deleted.isEmpty())
        MsgBox(kRowGone, vbExclamation, kPesan);
    else
        MsgBox(kRemoved, vbInformation, kPesan);
}

void frmTra_View::BatalTimbang2()
{
    // Named now: a refill while the boxes are open may move the rows.
    const QString noRecord = mdlGlbVar::SelectedNoRecord;
    // Confirmation and reason both come before the database call, so giving up at either one
    // changes nothing.
    if (!confirmCorrection(kCancelSecond)) {
        backToGrid();
        return;
    }
    const std::optional<QString> reason = askCorrectionReason(kCancelSecond);
    if (!reason) {
        backToGrid();
        return;
    }
    CancelResult result;
    try {
        result = cancelSecondWeighing(weighingConnection(), noRecord, stampWith(*reason));
    } catch (const VbError& e) {
        reportChangeError(e);
        return;
    }
    // Cancelled and Missing both mean the weighing no longer belongs in this list, so they refresh
    // it. PlateOpen is a refusal: the plate still has an unfinished first weighing. The list is
    // kept as it was and the row stays selected.
    switch (result.outcome) {
        case CancelOutcome::Cancelled:
            refresh_data();
            MsgBox(kRemoved, vbInformation, kPesan);
            break;
        case CancelOutcome::Missing:
            refresh_data();
            MsgBox(kRowGone, vbExclamation, kPesan);
            break;
        case CancelOutcome::PlateOpen:
            MsgBox(kPlateStillOpen.arg(result.plate), vbExclamation, kPesan);
            backToGrid();
            break;
    }
}

// Checks the right, then the row, then asks for the reason, so the dialog appears only when a
// reprint is possible. Nothing is traced or printed without a reason.
void frmTra_View::reprintRow()
{
    if (!mdlGlbVar::HA_TransCU) {
        MsgBox(kReprintRefused, vbCritical, kPesan);
        return;
    }
    if (Flex->Row() == 0) {
        MsgBox(kNothingToReprint, vbInformation, kPesan);
        return;
    }
    // Copied before the dialog opens, because the global may be overwritten by another list while
    // the operator is typing the reason.
    const QString noRecord = mdlGlbVar::SelectedNoRecord;
    const std::optional<QString> reason = askCorrectionReason(kReprintCompleted);
    if (!reason) {
        backToGrid();
        return;
    }
    CetakUlangTiket(noRecord, *reason);
}

// The reason is traced before the ticket prints; the copy counts once it printed.
void frmTra_View::CetakUlangTiket(const QString& noRecord, const QString& reason)
{
    // The returned value is the copy number that goes into the ticket's suffix; no value means the
    // weighing is gone. An exception is not caught here: it passes through reprintRow to the
    // wrapper in cmdCust_Click, whereas deleting and cancelling report their own errors.
    const std::optional<std::int64_t> copy = traceReprint(weighingConnection(), noRecord, stampWith(reason));
    // Without a traced record nothing is printed. The refresh then removes the outdated row from
    // the list.
    if (!copy) {
        MsgBox(kRowGone, vbExclamation, kPesan);
        refresh_data();
        return;
    }
    // The count is raised only if printTicketFrom reports success, so a failed or abandoned print
    // does not reach countPrintedReprint.
    if (printTicketFrom(this, noRecord, kCompletedTicket, kReprintCountSuffix + QString::number(*copy)))
        countPrintedReprint(weighingConnection(), noRecord);
}

}  // namespace vurno
