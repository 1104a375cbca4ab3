// The open-weighings browser.
#include "vurno/weighing/frmTraBelumTimbang2_View.h"

#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/ListFill.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Val.h"
#include "platform/vb/VbError.h"
#include "vurno/core/ListCellTexts.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/WeighingListQueries.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/CorrectionHistory.h"
#include "vurno/weighing/FirstTicketReprint.h"
#include "vurno/weighing/OpenWeighingEdits.h"
#include "vurno/weighing/WeighingGrids.h"
#include "vurno/weighing/WeighingQueries.h"
#include "vurno/weighing/frmTraBelumtimbang2_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Format;

namespace {

const QString kPesan = QStringLiteral("Pesan");

const QString kEditRefused = QStringLiteral("Anda tidak memiliki otoritas untuk mengedit data");
const QString kNothingToEdit = QStringLiteral("Anda Belum Memilih data yang akan dirubah !");
const QString kDeleteRefused = QStringLiteral("Anda tidak memiliki otoritas untuk menghapus data");
const QString kNothingToDelete = QStringLiteral("Anda belum memilih data yang akan dihapus");
const QString kNothingToReprint = QStringLiteral("Anda Belum Memilih data yang akan dicetak ulang !");
const QString kReprintRefused = QStringLiteral("Anda tidak memiliki hak mencetak ulang tiket");
const QString kDeleted = QStringLiteral("Data telah terhapus !");
const QString kDeleteMissing = QStringLiteral(
    "Data tidak ditemukan: kendaraan ini sudah ditimbang atau dihapus di stasiun lain. "
    "Tidak ada data yang dihapus.");

// These texts are passed to showTrapped as the tail of its message, hence the leading space.
const QString kErrRefresh = QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Sub Refresh_Data)");
const QString kErrDelete = QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Sub Hapus Data)");
const QString kErrLoad = QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Simpan Data)");
const QString kErrReprintHistory =
    QStringLiteral(" Alasan cetak ulang tidak tersimpan, tiket tidak dicetak. Harap Hubungi PT Koradun");

// Shows 12500 as "12,500" and 0 as "0", unlike the log's "###", which leaves a zero weight empty.
const QString kWeightPattern = QStringLiteral("#,##0");

constexpr int kIconNumber = 27;

// Built on the first call and kept. The constructor looks up all four indexes with at(), so each
// needs its entry here. The keys named in brackets have to agree with buttonForKey, except Esc,
// which the constructor binds separately.
const std::map<int, QString>& captions()
{
    static const std::map<int, QString> texts = {
        {ListEdit, QStringLiteral("View/Edit [Enter]")},
        {ListDelete, QStringLiteral("Hapus [Del]")},
        {ListPrint, QStringLiteral("Cetak [^P]")},
        {ListClose, QStringLiteral("Tutup [Esc]")},
    };
    return texts;
}

void showTrapped(const VbError& e, const QString& tail)
{
    showTrappedFailure(e, tail);
}

// The browser's own keys: Delete, Ctrl+P and Ctrl+E as the captions and the keys of the list
// windows say, and Enter for "View/Edit [Enter]" unless a button has the focus (Enter presses it).
std::optional<int> buttonForKey(const QKeyEvent& event)
{
    // The keypad flag is masked out because the Ctrl tests below compare for equality. That
    // equality also means Ctrl+Shift+P is not taken for Ctrl+P.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Tested without the modifiers, so Shift+Delete counts as Delete too.
    if (event.key() == Qt::Key_Delete)
        return ListDelete;
    if (modifiers == Qt::ControlModifier && event.key() == Qt::Key_P)
        return ListPrint;
    if (modifiers == Qt::ControlModifier && event.key() == Qt::Key_E)
        return ListEdit;
    // With no focused widget the cast gives null, so Enter then means edit as well.
    if (isEnterKey(event) && !qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
        return ListEdit;
    return std::nullopt;
}

}  // namespace

// Builds the controls and wires them, but reads no data; that waits for Form_Load. The widgets get
// this window as parent, so Qt deletes them with it.
frmTraBelumTimbang2_View::frmTraBelumTimbang2_View()
    : Flex(new FlexGrid(this)),
      pgbLoad(new QProgressBar(this)),
      Label1(new QLabel(QStringLiteral("Jumlah Data :"), this)),
      txtJml(new QLineEdit(this)),
      cmdCust(makeListButtons(this, captions()))
{
    setCaption(QStringLiteral("::: Daftar kendaraan belum timbang dua :::"));
    pgbLoad->setTextVisible(false);
    pgbLoad->hide();
    txtJml->setReadOnly(true);
    txtJml->setAlignment(Qt::AlignRight);
    // Keeps the count out of the tab chain and away from clicks, so the focus stays on the list or
    // its buttons.
    txtJml->setFocusPolicy(Qt::NoFocus);
    txtJml->setMaximumWidth(90);

    auto* count = new QHBoxLayout;
    count->addWidget(pgbLoad, 1);
    count->addWidget(Label1);
    count->addWidget(txtJml);

    auto* buttons = new QHBoxLayout;
    for (int index : {ListEdit, ListDelete, ListPrint})
        buttons->addWidget(cmdCust.at(index));
    buttons->addStretch();
    buttons->addWidget(cmdCust.at(ListClose));

    auto* page = new QVBoxLayout(this);
    page->addWidget(Flex, 1);
    page->addLayout(count);
    page->addLayout(buttons);

    // The index is copied into each lambda: the loop variable is gone by the time a button is
    // clicked.
    for (const auto& [index, button] : cmdCust)
        connect(button, &QPushButton::clicked, this, [this, index = index] { cmdCust_Click(index); });
    connect(Flex, &FlexGrid::DblClick, this, &frmTraBelumTimbang2_View::Flex_DblClick);

    // Each call places its second widget right after its first, so the chain has to be built from
    // the grid onwards.
    setTabOrder(Flex, cmdCust.at(ListEdit));
    setTabOrder(cmdCust.at(ListEdit), cmdCust.at(ListDelete));
    setTabOrder(cmdCust.at(ListDelete), cmdCust.at(ListPrint));
    setTabOrder(cmdCust.at(ListPrint), cmdCust.at(ListClose));

    // Form_KeyDown depends on this: the window has to see the keys while the grid or a button has
    // the focus.
    setKeyPreview(true);
    bindEscapeToCaption(*this);
    applyFocusColours(this);
    setFixedClientSize(QSize(700, 460));
}

// The columns are set up before the fill, which writes into them, and the row is chosen after it,
// when the number of rows is known.
void frmTraBelumTimbang2_View::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, kIconNumber);
    initgrid();
    refresh_data(0);
    // Rows counts the heading, so 2 means one weighing. An empty list leaves the heading current,
    // which rowKey refuses.
    Flex->setRow(Flex->Rows() >= 2 ? 1 : 0);
    Flex->setCol(ColKode);
    // Without first tickets there is nothing to reprint from the button; Ctrl+P still asks.
    const QString cetakTiket1 =
        ReadINI(QStringLiteral("Vurno"), QStringLiteral("cetakTiket1"), QStringLiteral("0"), mdlGlbVar::IniFile);
    try {
        // "1" shows the button; "0" or a text without a leading number hides it.
        cmdCust.at(ListPrint)->setVisible(platform::vb::Val(cetakTiket1) != 0);
    } catch (const VbError& e) {
        // A setting too large to read ends the load in its box; the list stays as filled.
        showTrapped(e, kErrLoad);
    }
}

// The order of the entries is the column order that refresh_data writes its texts in, so both must
// change together. The code column has width 1 against 1000 or more for the others: the actions
// take the code from RowData, not from this cell.
void frmTraBelumTimbang2_View::initgrid()
{
    initSizedGrid(*Flex, {
                             {{QStringLiteral("Kode"), 1, flexAlignLeftCenter}, QString()},
                             {{QStringLiteral("No.Polisi"), 1300, flexAlignLeftCenter}, kWidestPlate},
                             {{QStringLiteral("Waktu"), 1500, flexAlignLeftCenter}, kWidestDateTime},
                             {{QStringLiteral("Perusahaan"), 2000, flexAlignLeftCenter}, QString()},
                             {{QStringLiteral("Material"), 2000, flexAlignLeftCenter}, QString()},
                             {{QStringLiteral("Sopir"), 1500, flexAlignLeftCenter}, QString()},
                             {{QStringLiteral("Berat 1"), 1000, flexAlignRightCenter}, kWidestWeight},
                         });
}

// Refills the list and handles its own VbError with a box, so callers carry on after a failed
// refresh and must not take its return as success. The argument is ignored.
void frmTraBelumTimbang2_View::refresh_data(int /*Index*/)
{
    try {
        platform::db::Connection& conn = weighingConnection();
        // Everything that can fail before a row arrives fails here, leaving the grid as it was.
        const std::int64_t expected = countOpenWeighings(conn);
        platform::db::Cursor rows = openWeighingsByCode(conn);
        // Both lambdas use the cursor by reference, so it has to outlive the fill. The count shown
        // afterwards is the number of rows really filled, since stations may add or remove
        // weighings between the count query and this one.
        const int filled = fillList(
            *Flex, *pgbLoad, expected, [&rows] { return rows.next(); },
            [&](int row) {
                namespace c = opencol;
                const std::int64_t code = rows.value(c::KodeTimb1).toInt();
                // Stored as a qint64, which rowKey reads back with toLongLong; this is the value
                // that edit, delete and reprint go by.
                Flex->setRowData(row, QVariant::fromValue<qint64>(code));
                // One text for each column, from ColKode on, in the order of initgrid.
                const QString texts[] = {
                    QString::number(code),
                    trimmedText(rows.value(c::NoPolisi)),
                    shortDateTimeText(rows.value(c::Tgl)),
                    trimmedText(rows.value(c::NamaPeru)),
                    trimmedText(rows.value(c::NamaBrg)),
                    trimmedText(rows.value(c::Sopir)),
                    Format(rows.value(c::Berat1).toInt(), kWeightPattern),
                };
                setRowTexts(*Flex, row, ColKode, texts);
            });
        txtJml->setText(QString::number(filled));
        Flex->setCol(ColNoPolisi);
    } catch (const VbError& e) {
        // Counts what the grid still holds, less the heading: 13 rows after a broken fill show as
        // 12. If the failure came before the fill, this is the old list's count.
        txtJml->setText(QString::number(Flex->Rows() - 1));
        showTrapped(e, kErrRefresh);
    }
}

// The code of a weighing's row, or none for the heading, a row outside the grid or a row without
// data. The actions test this, not the globals, to learn whether something is selected.
std::optional<std::int64_t> frmTraBelumTimbang2_View::rowKey(int row) const
{
    if (row < 1 || row >= Flex->Rows())
        return std::nullopt;
    const QVariant key = Flex->RowData(row);
    // Without this test an invalid value would convert to 0 and pass for a real code.
    if (!key.isValid())
        return std::nullopt;
    return key.toLongLong();
}

// Clicks and keys both end here, so the row is picked and the rights are checked the same way for
// either.
void frmTraBelumTimbang2_View::cmdCust_Click(int Index)
{
    trapListButton([this, Index] {
        // Before any action, because backToGrid later returns to the row noted here.
        pickCurrentRow();
        switch (Index) {
            case ListEdit:
                editRow();
                break;
            case ListDelete:
                HapusData();
                break;
            case ListPrint:
                reprintRow();
                break;
            case ListClose:
                unload();
                break;
            default:
                break;
        }
    });
}

void frmTraBelumTimbang2_View::Form_KeyDown(QKeyEvent* event)
{
    // Keys are dropped while the window is disabled, as its buttons are.
    if (!isEnabled())
        return;
    if (const std::optional<int> button = buttonForKey(*event)) {
        // Accepted before the action runs, so the key is not passed on; a key without a button
        // stays unaccepted and goes its usual way.
        event->accept();
        cmdCust_Click(*button);
    }
}

// A double click only picks the row; the edit button (or Enter) opens it.
void frmTraBelumTimbang2_View::Flex_DblClick()
{
    pickCurrentRow();
}

// On a row without a code SelectedKodeTimb1 keeps its earlier value while SelectedRow still moves,
// so the two may name different weighings. That is why each action checks rowKey first.
void frmTraBelumTimbang2_View::pickCurrentRow()
{
    const int row = Flex->Row();
    if (const std::optional<std::int64_t> key = rowKey(row))
        mdlGlbVar::SelectedKodeTimb1 = *key;
    mdlGlbVar::SelectedRow = row;
}

void frmTraBelumTimbang2_View::editRow()
{
    if (!mdlGlbVar::HA_TransE) {
        MsgBox(kEditRefused, vbOKOnly, kPesan);
        backToGrid();
        return;
    }
    if (!rowKey(Flex->Row())) {
        MsgBox(kNothingToEdit, vbInformation, kPesan);
        return;
    }
    // No code is passed along: pickCurrentRow has just put it in mdlGlbVar. The callback refills
    // the list once the edit window is done.
    FormRegistry::openFrom<frmTraBelumtimbang2_edit>(*this, [this] { backFromEdit(); });
}

// Right, selection, confirmation and reason come in this order, and each can end the deletion; the
// database is not touched before all four are passed.
void frmTraBelumTimbang2_View::HapusData()
{
    if (!mdlGlbVar::HA_TransH) {
        MsgBox(kDeleteRefused, vbOKOnly, kPesan);
        backToGrid();
        return;
    }
    // Held as a value before the dialogs open, so the weighing deleted is the one the operator was
    // asked about.
    const std::optional<std::int64_t> key = rowKey(Flex->Row());
    if (!key) {
        MsgBox(kNothingToDelete, vbCritical, kPesan);
        return;
    }
    if (!confirmCorrection(kDeleteOpen)) {
        backToGrid();
        return;
    }
    const std::optional<QString> reason = askCorrectionReason(kDeleteOpen);
    if (!reason) {
        backToGrid();
        return;
    }
    try {
        const bool deleted = deleteOpenWeighingCorrected(weighingConnection(), *key,
                                                         {mdlGlbVar::UserName, platform::vb::Now(), *reason});
        // Refilled whether or not a row was deleted, and before the message: if another station
        // took the weighing, the list behind the box no longer shows it.
        refresh_data(0);
        if (deleted)
            MsgBox(kDeleted, vbInformation, kPesan);
        else
            MsgBox(kDeleteMissing, vbExclamation, kPesan);
    } catch (const VbError& e) {
        // Reports a missing connection or a failed delete; a failed refill has already been told
        // by refresh_data under its own text.
        showTrapped(e, kErrDelete);
    }
}

// The selection is checked before the right here, unlike the other buttons.
void frmTraBelumTimbang2_View::reprintRow()
{
    const std::optional<std::int64_t> key = rowKey(Flex->Row());
    if (!key) {
        MsgBox(kNothingToReprint, vbInformation, kPesan);
        return;
    }
    if (!mdlGlbVar::HA_TransCU) {
        MsgBox(kReprintRefused, vbCritical, kPesan);
        return;
    }
    const std::optional<QString> reason = askCorrectionReason(kReprintOpen);
    if (!reason) {
        backToGrid();
        return;
    }
    // The reason is kept before the ticket prints, whatever the printer then does; without it
    // no ticket prints.
    try {
        storeOpenReprint(weighingConnection(), {mdlGlbVar::UserName, platform::vb::Now(), *reason});
    } catch (const VbError& e) {
        // Returning here is what makes the message true that no ticket was printed.
        showTrapped(e, kErrReprintHistory);
        return;
    }
    reprintFirstTicket(this, *key);
}

// Goes back by row number, not by code. With the heading and four weighings, row 4 is current;
// once it is deleted Rows is 4, so row 3 is taken. When the only weighing goes, Rows is 1 and the
// heading becomes current.
void frmTraBelumTimbang2_View::backToGrid()
{
    Flex->setFocus();
    const int row = mdlGlbVar::SelectedRow;
    // A row the list no longer has (deleted meanwhile) leaves the last one current.
    Flex->setRow(row < Flex->Rows() ? row : Flex->Rows() - 1);
}

void frmTraBelumTimbang2_View::backFromEdit()
{
    // Refilled first, since backToGrid checks the remembered row against the new number of rows.
    refresh_data(0);
    backToGrid();
}

}  // namespace vurno
