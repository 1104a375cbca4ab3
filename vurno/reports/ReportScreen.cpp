// The report screens' frame.
#include "vurno/reports/ReportScreen.h"

#include "platform/db/Connection.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Format.h"
#include "platform/vb/VbError.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace vurno {

using namespace platform::forms;
using platform::VbError;

namespace {

// Builds and runs the window that a report screen derives from. The constructor lays out the
// widgets from Setup, Form_Load prepares the grid and the dates and then calls refresh, and
// refresh runs the derived screen's refresh_data and turns a failure into a message. Button clicks
// and Ctrl+P both go through cmdCust_Click. Printing passes the period and the report's name
// through shared state in mdlGlbVar, so both have to be written before the viewer opens.
const QString kWeight = QStringLiteral("#,##0");
const QString kKg = QStringLiteral(" Kg");

// The window's client area; it fits the smallest screens the stations use (1280x800, 1366x768).
const QSize kClientSize(1180, 560);

// ReportPeriod's texts of one day: year, month and day numbers without leading zeros.
void writePeriod(QDate from, QDate to)
{
    ReportPeriodState& p = mdlGlbVar::ReportPeriod;
    p.fromYear = from.year();
    p.fromMonth = from.month();
    p.fromDay = from.day();
    p.toYear = to.year();
    p.toMonth = to.month();
    p.toDay = to.day();
    // Made from the numbers just stored, so the two forms of a day cannot disagree.
    p.fromYearText = QString::number(p.fromYear);
    p.fromMonthText = QString::number(p.fromMonth);
    p.fromDayText = QString::number(p.fromDay);
    p.toYearText = QString::number(p.toYear);
    p.toMonthText = QString::number(p.toMonth);
    p.toDayText = QString::number(p.toDay);
    const QChar comma(u',');
    // Year 2024, month 3, day 5 become "2024,3,5".
    p.fromText = p.fromYearText + comma + p.fromMonthText + comma + p.fromDayText;
    p.toText = p.toYearText + comma + p.toMonthText + comma + p.toDayText;
}

}  // namespace

// Takes the smaller weight from the larger, so a truck may come in full or empty: 12000 and 4500
// give 7500 in either order, and equal weights give 0.
std::int64_t nettoOf(std::int64_t berat1, std::int64_t berat2)
{
    return berat1 >= berat2 ? berat1 - berat2 : berat2 - berat1;
}

ReportScreen::ReportScreen(Setup setup)
    : dtPickerFrom(new DatePicker(this)),
      dtPickerTo(new DatePicker(this)),
      Flex(new FlexGrid(this)),
      pgbLoad(new QProgressBar(this)),
      SRow(new QLabel(this)),
      TxtTotaltimbang(new QLineEdit(this)),
      TxtTotalNetto(new QLineEdit(this)),
      cmdCust(makeListButtons(this, {{BtnFilter, QStringLiteral("Filter")},
                                     {BtnCetak, QStringLiteral("Cetak [^P]")},
                                     {BtnTutup, QStringLiteral("Tutup [Esc]")}})),
      setup_(std::move(setup)),
      filter_(nullptr)
{
    // From here on the settings are read from setup_; the parameter was moved from in the
    // initialiser list.
    setCaption(setup_.caption);
    pgbLoad->setTextVisible(false);
    pgbLoad->hide();
    SRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLineEdit* total : {TxtTotaltimbang, TxtTotalNetto}) {
        total->setReadOnly(true);
        total->setAlignment(Qt::AlignRight);
        total->setFixedWidth(160);
    }

    auto* filterBox = new QGroupBox(this);
    filter_ = new QGridLayout(filterBox);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(setup_.periodLabel, filterBox));
    period->addWidget(dtPickerFrom);
    period->addWidget(new QLabel(QStringLiteral("s/d"), filterBox));
    period->addWidget(dtPickerTo);
    period->addWidget(cmdCust.at(BtnFilter));
    period->addStretch();
    // Row 0 matches filterRows_ at its start; addFilterRow looks for the period row at that index.
    filter_->addLayout(period, 0, 0, 1, 2);
    filter_->setColumnStretch(1, 1);

    auto* gridBox = new QGroupBox(this);
    auto* grid = new QVBoxLayout(gridBox);
    grid->addWidget(Flex, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(pgbLoad, 1);
    status->addWidget(SRow);
    grid->addLayout(status);

    auto* summaryBox = new QGroupBox(QStringLiteral("Summary"), this);
    auto* summary = new QHBoxLayout(summaryBox);
    summary->addWidget(new QLabel(setup_.countLabel, summaryBox));
    summary->addWidget(TxtTotaltimbang);
    auto* nettoLabel = new QLabel(QStringLiteral("Total Berat Bersih :"), summaryBox);
    summary->addWidget(nettoLabel);
    summary->addWidget(TxtTotalNetto);
    summary->addStretch();
    // Hidden, not left out, so showTotals can write to TxtTotalNetto on every screen without a
    // check.
    if (!setup_.nettoTotal) {
        nettoLabel->hide();
        TxtTotalNetto->hide();
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summaryBox, 1);
    bottom->addWidget(cmdCust.at(BtnCetak));
    bottom->addWidget(cmdCust.at(BtnTutup));

    auto* page = new QVBoxLayout(this);
    page->addWidget(filterBox);
    page->addWidget(gridBox, 1);
    page->addLayout(bottom);

    // Each lambda keeps its own copy of the index, since the loop's binding is gone by the time a
    // button is clicked.
    for (const auto& [index, button] : cmdCust)
        connect(button, &QPushButton::clicked, this, [this, index = index] { cmdCust_Click(index); });
    connect(Flex, &FlexGrid::RowColChange, this, &ReportScreen::Flex_RowColChange);

    setDefaultEnterOrder();
    setKeyPreview(true);
    bindEscapeToCaption(*this);
    // Fields that a derived constructor creates do not exist yet, which is why addFilterRow calls
    // this again.
    applyFocusColours(this);
    setFixedClientSize(kClientSize);
}

void ReportScreen::addFilterRow(const QString& label, QWidget* field)
{
    // Combo boxes stand above the period, in the order the screen adds them.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, field->parentWidget()));
    row->addWidget(field);
    row->addStretch();
    // The period row moves down one place per added row.
    QLayoutItem* periodRow = filter_->itemAtPosition(filterRows_, 0);
    // removeItem takes the layout out of the grid without deleting it, so periodRow stays valid
    // until it is added back below. With two added rows, the first takes row 0 and moves the
    // period to 1, then the second takes row 1 and moves it to 2.
    filter_->removeItem(periodRow);
    filter_->addLayout(row, filterRows_, 0, 1, 2);
    ++filterRows_;
    filter_->addItem(periodRow, filterRows_, 0, 1, 2);
    applyFocusColours(this);
}

void ReportScreen::setDefaultEnterOrder()
{
    setEnterOrder({dtPickerFrom, dtPickerTo, cmdCust.at(BtnFilter)});
}

// The order matters: the columns must exist before rows are filled, and both hooks run before
// refresh, so a screen's combo boxes have their lists when its query first reads them. A failed
// refresh does not stop the steps after it.
void ReportScreen::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, setup_.icon);
    beforeInitgrid();
    initgrid();
    afterInitgrid();
    // The clock is read once, so both ends of the period are reckoned from the same day even
    // around midnight.
    const QDate today = platform::vb::Now().date();
    dtPickerFrom->setValue(today.addDays(-30));
    dtPickerTo->setValue(today);
    refresh();
    // Rows() counts the heading row, so with rowAfterLoad 1 the grid needs at least 2 rows for row
    // 1 to be chosen; with the heading alone the current row is 0.
    Flex->setRow(setup_.rowAfterLoad > 0 && Flex->Rows() > setup_.rowAfterLoad ? setup_.rowAfterLoad : 0);
    Flex->setCol(0);
    // Called directly, so SRow gets its number without depending on a change signal.
    Flex_RowColChange();
}

void ReportScreen::initgrid()
{
    initListGrid(*Flex, setup_.columns);
    // Comes after initListGrid because it adjusts the widths of columns that must already be
    // there.
    for (const auto& [col, widest] : setup_.widestTexts)
        fitColumnToText(*Flex, col, widest);
    for (int col = 0; col < Flex->Cols(); ++col)
        Flex->setCellFontBold(0, col, true);
}

bool ReportScreen::refresh()
{
    // The fill shows the grid again whatever happens (ListFill) and keeps its totals with the rows
    // it shows; here the failure is told and the window stays open.
    try {
        refresh_data();
        return true;
    } catch (const VbError& e) {
        showListError(e, ListErrorStyle::Support);
    } catch (const std::exception& e) {
        // Other exceptions are wrapped under the general database failure number so that they
        // reach the same message box.
        showListError(VbError(platform::db::err::Failed, QString::fromUtf8(e.what())), ListErrorStyle::Support);
    }
    // Reached only after a failure, including one thrown before any fill began.
    Flex->show();
    pgbLoad->hide();
    return false;
}

void ReportScreen::showTotals(std::int64_t count, std::int64_t netto)
{
    // The last digit of the pattern is a 0, so an empty list shows "0" and "0 Kg", not blanks.
    TxtTotaltimbang->setText(platform::vb::Format(count, kWeight));
    TxtTotalNetto->setText(platform::vb::Format(netto, kWeight) + kKg);
}

void ReportScreen::cmdCust_Click(int Index)
{
    trapListButton([this, Index] {
        switch (Index) {
            case BtnFilter:
                // The result can be ignored here: refresh has already shown any failure it caught.
                refresh();
                break;
            case BtnCetak:
                print();
                break;
            case BtnTutup:
                unload();
                break;
            default:
                break;
        }
    });
}

void ReportScreen::print()
{
    // The pickers are read at this moment, not as they stood at the last refresh.
    writePeriod(dtPickerFrom->Value(), dtPickerTo->Value());
    mdlGlbVar::ReportName = setup_.reportName;
    // The screen stays loaded as it is; the viewer shows it again, enabled, when it closes (and at
    // once when the report cannot be shown).
    hide();
    frmMiscl_Report::showFor(this);
}

ReportRequestInput ReportScreen::reportRequestInput() const
{
    // Only the two days are set; the other fields keep their defaults for an overriding screen to
    // replace.
    ReportRequestInput input;
    input.dtPickerFrom = dtPickerFrom->Value();
    input.dtPickerTo = dtPickerTo->Value();
    return input;
}

void ReportScreen::Form_KeyDown(QKeyEvent* event)
{
    // The viewer disables this screen while it is open, so the shortcut must not start a second
    // print.
    if (!isEnabled())
        return;
    // The keypad flag is dropped, then the modifiers are compared for equality, so Ctrl+Shift+P
    // does not print.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_P) {
        event->accept();
        cmdCust_Click(BtnCetak);
    }
}

void ReportScreen::Flex_RowColChange()
{
    // The heading is row 0, so the number shown for the first record is 1.
    SRow->setText(QString::number(Flex->Row()));
}

}  // namespace vurno
