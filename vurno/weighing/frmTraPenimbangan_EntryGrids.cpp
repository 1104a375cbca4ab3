// The weighing screen's list boxes and grids: their fill and refresh (a picked row stays picked
// by its key), and the actions on a picked row: deleting or picking an open weighing, and the
// reprint of a completed weighing's ticket.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "platform/db/Connection.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/MasterDataTexts.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/MasterChoices.h"
#include "vurno/weighing/WeighingGrids.h"
#include "vurno/weighing/WeighingQueries.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Trim;

namespace {

const QString kPesan = QStringLiteral("Pesan");
const QString kKonfirmasi = QStringLiteral("Konfirmasi");

const QString kDeleteRefused = QStringLiteral("Anda tidak memiliki otoritas untuk menghapus data");
const QString kDeleteQuestion = QStringLiteral("Apakah Anda yakin ingin menghapus data transaksi ini ?");

const QString kReprintRefused = QStringLiteral("Anda tidak memiliki hak mencetak ulang tiket");
const QString kReprintNothingPicked = QStringLiteral("Anda belum memilih data yang akan dicetak ulang !");
const QString kReprintReasonPrompt = QStringLiteral("Alasan Cetak ulang ");
const QString kReprintNoReason = QStringLiteral("Anda harus mengisi alasan Mencetak ulang");

}  // namespace

void frmTraPenimbangan_Entry::IsiCbo()
{
    try {
        fillMasterChoices(*cboBrg, materialChoices(weighingConnection()));
        fillMasterChoices(*cboPeru, companyChoices(weighingConnection()));
    } catch (const VbError& e) {
        // The list stays as far as it was filled.
        reportError(e);
    }
}

void frmTraPenimbangan_Entry::initgrid()
{
    initOpenWeighingsGrid(*Flex);
    initCompletedWeighingsGrid(*FlexDataSelesai);
}

void frmTraPenimbangan_Entry::refresh_data()
{
    refreshOpenWeighings();
    refreshCompletedWeighings();
}

// A refresh keeps the weighing that was picked picked, by its key, wherever the new rows put
// it; a weighing that is gone leaves the heading current (nothing picked).
void frmTraPenimbangan_Entry::refreshOpenWeighings()
{
    const std::optional<std::int64_t> picked = openWeighingKey(*Flex, Flex->Row());
    try {
        fillOpenWeighings(*Flex, weighingConnection());
    } catch (const VbError& e) {
        reportError(e);
    }
    Flex->setRow(picked ? findRow(*Flex, QVariant::fromValue<qint64>(*picked)) : 0);
}

void frmTraPenimbangan_Entry::refreshCompletedWeighings()
{
    const QString picked = completedWeighingKey(*FlexDataSelesai, FlexDataSelesai->Row());
    try {
        fillCompletedWeighingsOfDay(*FlexDataSelesai, weighingConnection(), platform::vb::Date());
    } catch (const VbError& e) {
        reportError(e);
    }
    FlexDataSelesai->setRow(picked.isEmpty() ? 0 : findRow(*FlexDataSelesai, picked));
}

void frmTraPenimbangan_Entry::timerRefreshData_Timer()
{
    refresh_data();
}

void frmTraPenimbangan_Entry::reprintTicket()
{
    const int row = FlexDataSelesai->Row();
    FlexDataSelesai->setCol(kCompletedKeyColumn);
    mdlGlbVar::SelectedNoRecord = completedWeighingKey(*FlexDataSelesai, row);
    mdlGlbVar::SelectedRow = row;
    // The right is checked before anything is asked.
    if (!mdlGlbVar::HA_TransCU) {
        MsgBox(kReprintRefused, vbCritical, kPesan);
        return;
    }
    if (row == 0 || mdlGlbVar::SelectedNoRecord.isEmpty()) {
        MsgBox(kReprintNothingPicked, vbInformation, kPesan);
        return;
    }
    // The record is named now: a refresh while the reason is typed may move the rows.
    const QString noRecord = mdlGlbVar::SelectedNoRecord;
    const QString reason = InputBox(kReprintReasonPrompt, kPesan);
    if (reason.isEmpty()) {
        MsgBox(kReprintNoReason, vbExclamation, kPesan);
        FlexDataSelesai->setFocus();
        FlexDataSelesai->setRow(findRow(*FlexDataSelesai, noRecord));
        return;
    }
    // CetakUlangTiket keeps it in the correction history before the ticket prints.
    reprintReason_ = reason;
    mdlGlbVar::SelectedNoRecord = noRecord;
    CetakUlangTiket();
}

void frmTraPenimbangan_Entry::Flex_RowColChange()
{
    SRow->setText(QString::number(Flex->Row()));
}

void frmTraPenimbangan_Entry::Flex_DblClick()
{
    const std::optional<std::int64_t> picked = openWeighingKey(*Flex, Flex->Row());
    if (!picked)
        return;
    const std::int64_t key = *picked;
    Flex->setCol(kOpenPlateColumn);
    std::optional<QString> plate;
    try {
        plate = plateOfOpenWeighing(weighingConnection(), key);
    } catch (const VbError& e) {
        reportError(e);
        return;
    }
    if (!plate) {
        MsgBox(kRowGone, vbExclamation, kPesan);
        refreshOpenWeighings();
        return;
    }
    picked_ = key;
    showPlate(Trim(*plate));
    start_capture();
    CekNopol();
}

void frmTraPenimbangan_Entry::Flex_KeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete)
        return;
    event->accept();
    // The weighing is named by its key now, before any box: a refresh while a box is open may
    // move the rows.
    const std::optional<std::int64_t> picked = openWeighingKey(*Flex, Flex->Row());
    if (!picked)
        return;
    const std::int64_t key = *picked;
    Flex->setCol(kOpenPlateColumn);
    if (!mdlGlbVar::HA_TransH) {
        MsgBox(kDeleteRefused, vbCritical, kPesan);
        return;
    }
    if (MsgBox(kDeleteQuestion, vbYesNo | vbQuestion, kKonfirmasi) != vbYes)
        return;
    try {
        if (!deleteOpenWeighing(weighingConnection(), key))
            MsgBox(kRowGone, vbExclamation, kPesan);
    } catch (const VbError& e) {
        reportError(e);
    }
    refreshOpenWeighings();
}

}  // namespace vurno
