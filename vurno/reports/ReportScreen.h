// The frame the date-ranged report screens share: a period of two date pickers, a grid of the
// period's records behind a progress bar, the count and netto total below it, and the three
// buttons (refresh, print, close). A screen adds its columns, its query and, where it has them,
// its combo boxes; the frame lays the window out, runs the keys and focus colours, traps a
// failing fill, and hands the screen over to the report viewer and takes it back.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/ListWindow.h"
#include "vurno/reports/ReportCaller.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace platform::forms {
class DatePicker;
class FlexGrid;
}  // namespace platform::forms

namespace vurno {

// The netto of two weights: never negative, whichever is larger.
std::int64_t nettoOf(std::int64_t berat1, std::int64_t berat2);

class ReportScreen : public platform::forms::Form, public ReportCaller {
    Q_OBJECT
public:
    // The button array's indexes: refresh, print, close.
    enum Button : int { BtnFilter = 1, BtnCetak = 4, BtnTutup = 6 };

    // What a screen tells the frame about itself.
    struct Setup {
        QString caption;  // the window title
        QString periodLabel = QStringLiteral("Tanggal Keluar : ");
        QString reportName;  // what ReportName says on print (ReportNames.h)
        int icon = 0;        // for SetFormIcon
        std::vector<platform::forms::ListColumn> columns;
        // Columns given by index that are never narrower than their heading and their widest
        // usual text, whatever today's fonts make of the widths drawn for a small system font.
        std::map<int, QString> widestTexts;
        // The label of the count, as the screen's printout names it.
        QString countLabel = QStringLiteral("Total Penimbangan :");
        // False for a screen that lists no weights: no netto total is shown.
        bool nettoTotal = true;
        // The grid's current row after load: 0, or 1 when the grid has data rows.
        int rowAfterLoad = 0;
    };

    platform::forms::DatePicker* dtPickerFrom;
    platform::forms::DatePicker* dtPickerTo;
    platform::forms::FlexGrid* Flex;
    QProgressBar* pgbLoad;
    QLabel* SRow;
    QLineEdit* TxtTotaltimbang;
    QLineEdit* TxtTotalNetto;  // hidden when the screen has no netto total
    platform::forms::ListButtons cmdCust;

    // Lays out the empty grid: the columns, the bold centred headings on a heading row of 395
    // twips, and the heading row alone. (The grid holds text; dates are written already formatted.)
    void initgrid();

    // Refills the grid and the totals from the screen's query with the current choices. A failure
    // is shown in the support box ("Pesan Kesalahan no :"), the grid is shown again with the rows
    // read so far, and the window stays open; false then.
    bool refresh();

    // Refresh, print and close, under the list windows' trap (trapListButton).
    void cmdCust_Click(int Index);

    // Print: ReportPeriod from the pickers, ReportName, hide, and the viewer (which disables this
    // screen and gives it back enabled and shown however it closes).
    void print();

    // The pickers' days, and "[ALL]" in both combo boxes; a screen with combo boxes adds their texts.
    ReportRequestInput reportRequestInput() const override;

    const QString& reportName() const { return setup_.reportName; }

    // The count and netto total as shown: "#,##0", the netto followed by " Kg".
    void showTotals(std::int64_t count, std::int64_t netto);

protected:
    explicit ReportScreen(Setup setup);

    // Runs the screen's query and fills the grid (inside a platform::forms::ListFill) and the
    // totals (showTotals). Throws platform::VbError (or another exception) when the database fails.
    virtual void refresh_data() = 0;

    // Before the grid is laid out at load (the per-material screen fills its lists here) and
    // after (the per-company screen); both do nothing by default.
    virtual void beforeInitgrid() {}
    virtual void afterInitgrid() {}

    // A row of the filter box above the period, labelled; for the combo boxes.
    void addFilterRow(const QString& label, QWidget* field);
    // The Enter chain: by default first day, last day, refresh button. A screen with combo boxes
    // gives its own list (setEnterOrder); this default is set again only by calling it.
    void setDefaultEnterOrder();

    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event) override;

private:
    void Flex_RowColChange();

    Setup setup_;
    QGridLayout* filter_;
    int filterRows_ = 0;
};

}  // namespace vurno
