// The open-weighings report screen.
#include "vurno/reports/frmLapBelumTimbang2_View.h"

#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/ListFill.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Format.h"
#include "platform/vb/VbError.h"
#include "vurno/core/ListCellTexts.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/WeighingListQueries.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportNames.h"
#include "vurno/reports/frmMiscl_Report.h"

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
using platform::db::Value;
using platform::vb::Format;

namespace {

const QString kErrRefresh = QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Sub Refresh_Data)");

const QString kWeightPattern = QStringLiteral("#,##0");

// The widest texts of the sized columns, so that today's fonts never cut a plate, time or weight.
const QString kWidestPlate = QStringLiteral("WW-0000-WWW");
const QString kWidestDateTime = QStringLiteral("00/00/00 00:00");
const QString kWidestWeight = QStringLiteral("000,000");

constexpr int kIconNumber = 58;

platform::db::Connection& connection()
{
    if (!mdlGlbVar::Conn)
        throw VbError(platform::db::err::Failed, QStringLiteral("Tidak ada koneksi ke database."));
    return *mdlGlbVar::Conn;
}

// A Null shows as an empty cell; texts are written as stored, blanks included.
QString text(const Value& value)
{
    return value.isNull() ? QString() : value.toString();
}

QString weight(const Value& value)
{
    return value.isNull() ? QString() : Format(value.toInt(), kWeightPattern);
}

}  // namespace

frmLapBelumTimbang2_View::frmLapBelumTimbang2_View()
    : Flex(new FlexGrid(this)),
      pgbLoad(new QProgressBar(this)),
      SRow(new QLabel(this)),
      Label1(new QLabel(QStringLiteral("Jumlah Data :"), this)),
      txtJml(new QLineEdit(QStringLiteral("0"), this)),
      cmdCust(makeListButtons(this,
                              {{ListPrint, QStringLiteral("Cetak [^P]")}, {ListClose, QStringLiteral("Tutup [Esc]")}}))
{
    setCaption(QStringLiteral(":::Laporan kendaraan belum timbang dua :::"));
    pgbLoad->setTextVisible(false);
    pgbLoad->hide();
    txtJml->setReadOnly(true);
    txtJml->setAlignment(Qt::AlignRight);
    txtJml->setFocusPolicy(Qt::NoFocus);
    txtJml->setMaximumWidth(90);

    auto* count = new QHBoxLayout;
    count->addWidget(SRow);
    count->addWidget(pgbLoad, 1);
    count->addWidget(Label1);
    count->addWidget(txtJml);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCust.at(ListPrint));
    buttons->addStretch();
    buttons->addWidget(cmdCust.at(ListClose));

    auto* page = new QVBoxLayout(this);
    page->addWidget(Flex, 1);
    page->addLayout(count);
    page->addLayout(buttons);

    for (const auto& [index, button] : cmdCust)
        connect(button, &QPushButton::clicked, this, [this, index = index] { cmdCust_Click(index); });

    setTabOrder(Flex, cmdCust.at(ListPrint));
    setTabOrder(cmdCust.at(ListPrint), cmdCust.at(ListClose));

    setKeyPreview(true);
    // The close button names Esc, as in every other window of the program.
    bindEscapeToCaption(*this);
    applyFocusColours(this);
    setFixedClientSize(QSize(980, 480));
}

// A failure of a step outside the fill (which reports its own) skips the steps after it; the
// window stays open with what it has.
void frmLapBelumTimbang2_View::Form_Load()
{
    try {
        CenterForm(this);
        SetFormIcon(this, kIconNumber);
        initgrid();
        refresh_data();
        Flex->setRow(0);
    } catch (const VbError& e) {
        showTrappedFailure(e);
    }
}

void frmLapBelumTimbang2_View::initgrid()
{
    initSizedGrid(*Flex, {
                             {{QStringLiteral("Kode"), 1, flexAlignLeftCenter}, QString()},
                             {{QStringLiteral("No.Polisi"), 1300, flexAlignLeftCenter}, kWidestPlate},
                             {{QStringLiteral("Waktu"), 1500, flexAlignLeftCenter}, kWidestDateTime},
                             {{QStringLiteral("Perusahaan"), 2000, flexAlignLeftCenter}, QString()},
                             {{QStringLiteral("Material"), 2000, flexAlignLeftCenter}, QString()},
                             {{QStringLiteral("Sopir"), 2000, flexAlignLeftCenter}, QString()},
                             {{QStringLiteral("Berat 1"), 700, flexAlignRightCenter}, kWidestWeight},
                             {{QStringLiteral("Operator 1"), 2000, flexAlignLeftCenter}, QString()},
                         });
    for (int col = 0; col < ColumnCount; ++col)
        Flex->setCellFontBold(0, col, true);
}

// Fills the grid once. The rows are counted first with the same join, so every failure before
// the first row leaves the grid as it was; a failure half-way keeps the rows read so far. Either
// way the grid comes back on screen and the count says what it shows.
void frmLapBelumTimbang2_View::refresh_data()
{
    namespace col = opencol;
    try {
        platform::db::Connection& conn = connection();
        const std::int64_t expected = countOpenWeighings(conn);
        platform::db::Cursor rows = openWeighingsByCode(conn);
        fillList(
            *Flex, *pgbLoad, expected, [&rows] { return rows.next(); },
            [&](int row) {
                const QString texts[ColumnCount] = {
                    text(rows.value(col::KodeTimb1)),        text(rows.value(col::NoPolisi)),
                    shortDateTimeText(rows.value(col::Tgl)), text(rows.value(col::NamaPeru)),
                    text(rows.value(col::NamaBrg)),          text(rows.value(col::Sopir)),
                    weight(rows.value(col::Berat1)),         text(rows.value(col::Clerk1)),
                };
                setRowTexts(*Flex, row, 0, texts);
                Flex->setCellFontBold(row, ColNoPolisi, true);
            });
        txtJml->setText(QString::number(Flex->Rows() - 1));
        Flex->setCol(ColNoPolisi);
    } catch (const VbError& e) {
        txtJml->setText(QString::number(Flex->Rows() - 1));
        showTrappedFailure(e, kErrRefresh);
    }
}

void frmLapBelumTimbang2_View::cmdCust_Click(int Index)
{
    trapListButton([this, Index] {
        switch (Index) {
            case ListPrint:
                print();
                break;
            case ListClose:
                unload();
                break;
            default:
                break;
        }
    });
}

// Ctrl+P (Ctrl alone as modifier) acts as the print button.
void frmLapBelumTimbang2_View::Form_KeyDown(QKeyEvent* event)
{
    if (!isEnabled())
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_P) {
        event->accept();
        cmdCust_Click(ListPrint);
    }
}

// The report has no period: ReportPeriod stays as an earlier report left it. The viewer gives
// this screen back, shown and enabled, however it closes (or at once when it cannot show it).
void frmLapBelumTimbang2_View::print()
{
    mdlGlbVar::ReportName = kLaporanBelumTimbang2;
    hide();
    frmMiscl_Report::showFor(this);
}

}  // namespace vurno
