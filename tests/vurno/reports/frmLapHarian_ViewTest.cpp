// The daily report screen and the frame the report screens share: the completed weighings of a
// whole-day period in the grid with their count and 64-bit netto total, the request the viewer
// builds from the screen, the print hand-over and the return, the keys, and a failing fill that
// is reported without closing the window.
#include "DateReportFixture.h"
#include "ReportScreenChecks.h"
#include "ReportsFixture.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/reportrt/ReportViewer.h"
#include "platform/vb/Clock.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/reports/ReportFolder.h"
#include "vurno/reports/ReportRequest.h"
#include "vurno/reports/frmLapHarian_View.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace vurno::testing {
namespace {

using namespace platform::forms;

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    // Shows that happened before the counter was made are not included, so a test that cares only
    // about later fills creates it after the screen has loaded.
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    // The filter is installed on one widget only, so the event's type alone decides. The result
    // false leaves the event to the widget.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

class frmLapHarian_ViewTest : public DateReportFixture<frmLapHarian_View> {};

TEST_F(frmLapHarian_ViewTest, PeriodGivesItsRowsTotalsAndRequest)
{
    // The standard weighings have nettos of 8,200, 11,000, 6,000, 500 and 1,000 for records 1 to
    // 5. The first case adds records 1 and 2 to 19,200; the second also takes in record 3 and
    // reaches 25,200; the whole year gives 26,700.
    const struct {
        const char* name;
        QDate from, to;
        // Rows are expected by falling record number, not by exit time: in the year case 00000004,
        // which left on 29 February, stands above 00000003 of 6 March.
        QStringList records;
        const char* count;
        const char* netto;
        // Both days belong to the period in full. Record 2, leaving at 23:59 on 5 March, is inside
        // a period ending that day, while record 3 at midnight is inside only when the period runs
        // to 6 March. Month and day are written without leading zeros.
        const char* formula;
        // In the printed line the day has two digits and the month its Indonesian name.
        const char* periodText;
    } cases[] = {
        {"whole days, newest first",
         QDate(2024, 3, 1),
         QDate(2024, 3, 5),
         {"00000002", "00000001"},
         "2",
         "19,200 Kg",
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,5)",
         "Periode : 01 Maret 2024 Sampai Dengan 05 Maret 2024"},
        {"the next day's midnight",
         QDate(2024, 3, 1),
         QDate(2024, 3, 6),
         {"00000003", "00000002", "00000001"},
         "3",
         "25,200 Kg",
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,6)",
         "Periode : 01 Maret 2024 Sampai Dengan 06 Maret 2024"},
        {"one day, its last second",
         QDate(2024, 2, 29),
         QDate(2024, 2, 29),
         {"00000004"},
         "1",
         "500 Kg",
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,2,29) to Date (2024,2,29)",
         "Periode : 29 Februari 2024 Sampai Dengan 29 Februari 2024"},
        {"a year",
         QDate(2024, 1, 1),
         QDate(2024, 12, 31),
         {"00000005", "00000004", "00000003", "00000002", "00000001"},
         "5",
         "26,700 Kg",
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,1,1) to Date (2024,12,31)",
         "Periode : 01 Januari 2024 Sampai Dengan 31 Desember 2024"},
        {"days without weighings",
         QDate(2024, 3, 2),
         QDate(2024, 3, 4),
         {},
         "0",
         "0 Kg",
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,2) to Date (2024,3,4)",
         "Periode : 02 Maret 2024 Sampai Dengan 04 Maret 2024"},
        {"first day after the last",
         QDate(2024, 3, 6),
         QDate(2024, 3, 1),
         {},
         "0",
         "0 Kg",
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,6) to Date (2024,3,1)",
         "Periode : 06 Maret 2024 Sampai Dengan 01 Maret 2024"},
    };
    // All cases run on one screen, so every fill must also clear the one before it; the case
    // without weighings follows the year with five rows.
    auto& screen = openScreen();
    for (const auto& c : cases) {
        choosePeriod(screen, c.from, c.to);
        EXPECT_EQ(gridColumn(*screen.Flex, 0), c.records) << c.name;
        EXPECT_EQ(screen.TxtTotaltimbang->text(), QString::fromUtf8(c.count)) << c.name;
        EXPECT_EQ(screen.TxtTotalNetto->text(), QString::fromUtf8(c.netto)) << c.name;
        EXPECT_TRUE(screen.Flex->isVisible()) << c.name;

        // The request is built directly from the screen's state, which checks each period without
        // opening the viewer.
        const ReportRequest request =
            buildReportRequest(screen.reportName(), screen.reportRequestInput(), currentCompanyIdentity());
        EXPECT_EQ(request.reportName, "Laporan Harian") << c.name;
        EXPECT_EQ(request.fileName, "rpt_harian.rpt") << c.name;
        // When the first day lies after the last, the two dates are passed on as chosen, not
        // swapped, and the grid is simply empty.
        EXPECT_EQ(request.formula, QString::fromUtf8(c.formula)) << c.name;
        EXPECT_EQ(request.parameters.at(4), QString::fromUtf8(c.periodText)) << c.name;
        EXPECT_EQ(request.parameters.at(5), "Laporan Harian") << c.name;
        // This parameter has to be present with an empty text; at() would throw if it were left
        // out.
        EXPECT_EQ(request.parameters.at(6), "") << c.name;
    }
}

TEST_F(frmLapHarian_ViewTest, RowShowsEveryColumnFormatted)
{
    auto& screen = openScreen();
    // Record 2 is the only weighing that left on this day, so the grid has the heading and one
    // row.
    choosePeriod(screen, QDate(2024, 3, 5), QDate(2024, 3, 5));
    ASSERT_EQ(screen.Flex->Rows(), 2);
    // The entry time lies an hour before the exit. The weights 4,000 and 15,000 give a netto of
    // 11,000, shown as a positive figure although the second weighing is the heavier one.
    const QStringList row2{"00000002", "05/03/24 22:59", "05/03/24 23:59", "B 1234 XY", "CV Tani Jaya",
                           "Kedelai",  "SJ-01",          "4,000",          "15,000",    "11,000",
                           "Budi",     "Andi",           "Citra"};
    for (int col = 0; col < 13; ++col)
        EXPECT_EQ(screen.Flex->TextMatrix(1, col), row2[col]) << "column " << col;
}

TEST_F(frmLapHarian_ViewTest, GridIsLaidOutWithBoldCentredHeadings)
{
    // The position in this array is the grid's column number.
    const struct {
        const char* heading;
        int width;
        FlexAlignment alignment;
    } columns[] = {
        {"No. Record", 1200, flexAlignCenterCenter}, {"Masuk", 1500, flexAlignLeftCenter},
        {"Keluar", 1500, flexAlignLeftCenter},       {"No Polisi", 1200, flexAlignLeftCenter},
        {"Perusahaan", 2500, flexAlignLeftCenter},   {"Material", 2500, flexAlignGeneral},
        {"Keterangan", 2500, flexAlignGeneral},      {"Berat1", 1000, flexAlignRightCenter},
        {"Berat 2", 1000, flexAlignRightCenter},     {"Netto", 1000, flexAlignRightCenter},
        {"Sopir", 1500, flexAlignLeftCenter},        {"Operator 1", 1200, flexAlignLeftCenter},
        {"Operator 2", 1200, flexAlignLeftCenter},
    };
    auto& screen = openScreen();
    ASSERT_EQ(screen.Flex->Cols(), 13);
    for (int col = 0; col < 13; ++col) {
        const auto& c = columns[col];
        EXPECT_EQ(screen.Flex->TextMatrix(0, col), c.heading) << col;
        EXPECT_EQ(screen.Flex->ColWidth(col), c.width) << c.heading;
        EXPECT_EQ(screen.Flex->ColAlignment(col), c.alignment) << c.heading;
        // The heading cells are centred by an alignment of their own, whatever the alignment of
        // the column beneath them.
        EXPECT_EQ(screen.Flex->CellAlignment(0, col), flexAlignCenterCenter) << c.heading;
        EXPECT_TRUE(screen.Flex->CellFontBold(0, col)) << c.heading;
    }
    EXPECT_EQ(screen.Flex->RowHeight(0), 395);
}

TEST_F(frmLapHarian_ViewTest, LoadShowsTheLastThirtyDaysWithTheHeadingRowCurrent)
{
    auto& screen = openScreen();
    // The period reaches back thirty days from its last day: 31 March less 30 is 1 March. Record
    // 4, which left on 29 February, therefore falls just outside it.
    EXPECT_EQ(screen.dtPickerFrom->Value(), QDate(2024, 3, 1));
    EXPECT_EQ(screen.dtPickerTo->Value(), QDate(2024, 3, 31));
    EXPECT_EQ(gridColumn(*screen.Flex, 0), (QStringList{"00000003", "00000002", "00000001"}));
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "3");
    EXPECT_EQ(screen.TxtTotalNetto->text(), "25,200 Kg");
    // Loading leaves the heading row current, and the row display shows that row's number, 0.
    EXPECT_EQ(screen.Flex->Row(), 0);
    EXPECT_EQ(screen.Flex->Col(), 0);
    EXPECT_EQ(screen.SRow->text(), "0");
    EXPECT_FALSE(screen.pgbLoad->isVisible());
    EXPECT_EQ(screen.cmdCust.at(ReportScreen::BtnFilter)->text(), "Filter");
    EXPECT_EQ(screen.cmdCust.at(ReportScreen::BtnCetak)->text(), "Cetak [^P]");
    EXPECT_EQ(screen.cmdCust.at(ReportScreen::BtnTutup)->text(), "Tutup [Esc]");

    // A picker's change alone does not refresh.
    screen.dtPickerFrom->setValue(QDate(2024, 3, 6));
    // Had the new date been applied at once, the period from 6 March would hold record 3 alone and
    // the count would be 1.
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "3");
    // Moving the current row is enough to update the row display; no refill is involved.
    screen.Flex->setRow(2);
    EXPECT_EQ(screen.SRow->text(), "2");
}

TEST_F(frmLapHarian_ViewTest, EmptyPeriodShowsTheHeadingRowAloneAndNoProgressBar)
{
    auto& screen = openScreen();
    // The counter is made after the load, whose own fill had rows to show and would otherwise be
    // counted.
    const ShowCounter bar(screen.pgbLoad);
    choosePeriod(screen, QDate(2023, 1, 1), QDate(2023, 12, 31));
    EXPECT_EQ(screen.Flex->Rows(), 1);
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "0");
    EXPECT_EQ(screen.TxtTotalNetto->text(), "0 Kg");
    EXPECT_EQ(bar.shows, 0);
    EXPECT_TRUE(screen.Flex->isVisible());

    choosePeriod(screen, QDate(2024, 3, 1), QDate(2024, 3, 5));
    // The same counter now sees the bar, which confirms that the zero above came from the empty
    // period and not from a watch that sees nothing.
    EXPECT_GE(bar.shows, 1) << "rows to fill show the bar";
    EXPECT_FALSE(screen.pgbLoad->isVisible());
}

TEST_F(frmLapHarian_ViewTest, TotalsAre64BitAndNullTextsShowEmpty)
{
    // Two weighings whose netto adds up past the largest 32-bit whole number.
    for (const char* record : {"00000010", "00000011"}) {
        // Each netto of 2,000,000,000 still fits a 32-bit number, whose largest value is
        // 2,147,483,647, but their sum of 4,000,000,000 does not. Only the total is put to the
        // test.
        Weighing w{QString::fromUtf8(record), QDateTime(QDate(2024, 5, 2), QTime(10, 0)), 2'000'000'000, 0};
        w.sopir = QString();
        w.deliveryNote = QString();
        addWeighing(w);
    }
    // The second operator is not a field of Weighing, so its Null can be written only after the
    // row exists.
    conn().exec(QStringLiteral("UPDATE TblTrans_Penimbangan2 SET Sopir = NULL, Clerk2 = NULL WHERE NoRecord = ?"),
                {QStringLiteral("00000010")});
    auto& screen = openScreen();
    choosePeriod(screen, QDate(2024, 5, 2), QDate(2024, 5, 2));
    EXPECT_EQ(gridColumn(*screen.Flex, 0), (QStringList{"00000011", "00000010"}));
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "2");
    EXPECT_EQ(screen.TxtTotalNetto->text(), "4,000,000,000 Kg");
    // Record 11 stands above record 10, so grid row 2 is the one with the Nulls. Columns 6, 10 and
    // 12 are the delivery note, the driver and the second operator.
    EXPECT_EQ(screen.Flex->TextMatrix(2, 6), "");
    EXPECT_EQ(screen.Flex->TextMatrix(2, 10), "");
    EXPECT_EQ(screen.Flex->TextMatrix(2, 12), "");
    EXPECT_EQ(screen.Flex->TextMatrix(2, 9), "2,000,000,000");
}

TEST_F(frmLapHarian_ViewTest, PrintMatchesTheGrid)
{
    auto& screen = openScreen();
    choosePeriod(screen, QDate(2024, 3, 1), QDate(2024, 3, 5));
    const QStringList records{"00000002", "00000001"};
    ASSERT_EQ(gridColumn(*screen.Flex, 0), records);
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "2");
    EXPECT_EQ(screen.TxtTotalNetto->text(), "19,200 Kg");

    // The shortcut is tried from the grid, so the grid takes the focus before the keys are sent.
    screen.Flex->setFocus();
    pressCtrlP(&screen);
    QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>();
    ASSERT_TRUE(viewer && viewer->isLoaded());
    EXPECT_EQ(viewer->caller(), &screen);
    EXPECT_EQ(mdlGlbVar::ReportName, "Laporan Harian");
    // The period texts have the form of the dates inside the formula, year, month and day parted
    // by commas, and not that of the printed period line.
    EXPECT_EQ(mdlGlbVar::ReportPeriod.fromText, "2024,3,1");
    EXPECT_EQ(mdlGlbVar::ReportPeriod.toText, "2024,3,5");
    EXPECT_FALSE(screen.isVisible());
    EXPECT_FALSE(screen.isEnabled());
    EXPECT_EQ(viewer->request().formula, "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,5)");
    // The grid and the report select their rows separately, the one by its query and the other by
    // the formula, so their lists are compared for content and order.
    EXPECT_EQ(columnTexts(viewer->QXViewer91->pageModel(), "No. Record"), records);

    // Exporting and reading the file back checks the text that really reaches the output, beyond
    // the page model in memory.
    const QString pdf = dir.filePath(QStringLiteral("harian.pdf"));
    viewer->QXViewer91->exportPdf(pdf);
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read " << pdf.toStdString();
    // indexOf() gives -1 for a text that is not found. The first position must be at least 0 and
    // the second greater than it, so the two checks prove both presence and order.
    const qsizetype first = text.indexOf(QStringLiteral("00000002"));
    const qsizetype second = text.indexOf(QStringLiteral("00000001"));
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first) << "the newest record comes first";
    // These records exist in the table but lie outside 1 to 5 March, so any of them in the output
    // would mean that the report ignored the formula.
    for (const char* other : {"00000003", "00000004", "00000005"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(other))) << other;

    viewer->cmdCust->click();
    // The viewer goes by a deferred delete, and the events handled next let the screen finish its
    // return before its state is read.
    flush();
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer.isNull());
    EXPECT_TRUE(screen.isLoaded());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.isEnabled());
    EXPECT_EQ(screen.dtPickerFrom->Value(), QDate(2024, 3, 1));
    EXPECT_EQ(screen.dtPickerTo->Value(), QDate(2024, 3, 5));
    EXPECT_EQ(gridColumn(*screen.Flex, 0), records);
    EXPECT_EQ(screen.TxtTotalNetto->text(), "19,200 Kg");
}

TEST_F(frmLapHarian_ViewTest, ViewerClosedByItsCloseBoxGivesTheScreenBack)
{
    auto& screen = openScreen();
    // No period is chosen here, so the request carries the one set at load, 1 to 31 March.
    screen.cmdCust.at(ReportScreen::BtnCetak)->click();
    QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>();
    ASSERT_TRUE(viewer && viewer->isLoaded());
    EXPECT_EQ(mdlGlbVar::ReportPeriod.fromText, "2024,3,1");
    EXPECT_EQ(mdlGlbVar::ReportPeriod.toText, "2024,3,31");
    // close() takes the path of the window's own close box and does not pass through the viewer's
    // button, yet the caller must be shown and enabled all the same.
    viewer->close();
    flush();
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.isEnabled());
}

TEST_F(frmLapHarian_ViewTest, AReportThatCannotBeShownLeavesTheScreenShownWithItsRows)
{
    QTemporaryDir elsewhere;
    // The folder is a name inside an empty temporary directory, so it cannot exist and the report
    // file cannot be opened.
    setReportFolderForTests(elsewhere.path() + QStringLiteral("/nothing-here"));
    auto& screen = openScreen();
    // The answer has to be waiting before the keys are sent, because the message appears while the
    // print is still running.
    boxes->answer(vbOK);
    pressCtrlP(&screen);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->last().prompt.contains("rpt_harian.rpt")) << boxes->last().prompt.toStdString();
    QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>();
    // The viewer may be gone or merely not loaded; both count as not shown. Printing normally
    // hides and disables the screen, so the checks that follow make sure a failed attempt does not
    // leave it that way.
    EXPECT_TRUE(viewer.isNull() || !viewer->isLoaded());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.isEnabled());
    EXPECT_EQ(gridColumn(*screen.Flex, 0), (QStringList{"00000003", "00000002", "00000001"}));
}

TEST_F(frmLapHarian_ViewTest, EnterRunsThroughThePeriodToTheRefreshButtonAndEscCloses)
{
    auto& screen = openScreen();
    screen.dtPickerFrom->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), screen.dtPickerFrom);
    // The key goes to the control that has the focus, so each Enter starts from where the one
    // before it led: first date, last date, Filter button.
    typeKey(&screen, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen.dtPickerTo);
    typeKey(&screen, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen.cmdCust.at(ReportScreen::BtnFilter));
    // The focus colour sits in a different palette role for each kind of control: Button for a
    // push button, Base for the grid.
    EXPECT_EQ(screen.cmdCust.at(ReportScreen::BtnFilter)->palette().color(QPalette::Button), FocusButtonColour);

    screen.Flex->setFocus();
    EXPECT_EQ(screen.Flex->palette().color(QPalette::Base), FocusTextColour);

    // The window may be destroyed by the Esc key, so it is watched through a pointer that turns
    // null with it.
    QPointer<frmLapHarian_View> open = &screen;
    typeKey(&screen, Qt::Key_Escape);
    flush();
    EXPECT_TRUE(open.isNull() || !open->isLoaded());
}

TEST_F(frmLapHarian_ViewTest, FailingQueryShowsAMessageAndLeavesTheGridShown)
{
    auto& screen = openScreen();
    ASSERT_EQ(screen.Flex->Rows(), 4);
    // The table need not be renamed back, since each test gets a fresh database.
    conn().exec(QStringLiteral("ALTER TABLE TblTrans_Penimbangan2 RENAME TO TblTrans_Gone"));
    boxes->answer(vbOK);
    screen.cmdCust.at(ReportScreen::BtnFilter)->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->last().title.startsWith("Pesan Kesalahan no :")) << boxes->last().title.toStdString();
    EXPECT_TRUE(boxes->last().prompt.startsWith("Harap hubungi Divisi IT atau PT Koradun"));
    // The style can combine several flags, so only the bits of the critical icon are compared.
    EXPECT_EQ(boxes->last().style & vbCritical, vbCritical);
    EXPECT_TRUE(screen.isLoaded());
    EXPECT_TRUE(screen.Flex->isVisible());
    EXPECT_FALSE(screen.pgbLoad->isVisible());
    // The failed fill must not cost the user the earlier result: the three rows of the load and
    // their count stay.
    EXPECT_EQ(gridColumn(*screen.Flex, 0), (QStringList{"00000003", "00000002", "00000001"}))
        << "the rows shown before stay, with their totals";
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "3");
}

TEST_F(frmLapHarian_ViewTest, FailingLoadShowsAMessageAndOpensTheWindow)
{
    // The table goes before the screen is opened, so the very first fill fails, and the answer
    // must be ready because the message comes during the load.
    conn().exec(QStringLiteral("ALTER TABLE TblTrans_Penimbangan2 RENAME TO TblTrans_Gone"));
    boxes->answer(vbOK);
    auto& screen = openScreen();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->last().title.startsWith("Pesan Kesalahan no :"));
    EXPECT_TRUE(screen.isLoaded());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.Flex->isVisible());
    // The headings do not depend on the query, so the heading row is there even though nothing
    // could be read.
    EXPECT_EQ(screen.Flex->Rows(), 1);
    EXPECT_EQ(screen.Flex->TextMatrix(0, 0), "No. Record");
}

TEST_F(frmLapHarian_ViewTest, TheReportMenuOpensTheScreen)
{
    registerScreen(Screen::DailyReport, showScreen<frmLapHarian_View>);
    // The qualified name calls the program's function; the plain name would find the helper that
    // the other tests use to open their screen.
    vurno::openScreen(Screen::DailyReport);
    QPointer<frmLapHarian_View> screen = FormRegistry::instance<frmLapHarian_View>();
    ASSERT_TRUE(screen && screen->isLoaded());
    // Opened through the registry, the screen loads as usual with its thirty-day period, which
    // holds three weighings.
    EXPECT_EQ(gridColumn(*screen->Flex, 0).size(), 3);
    // An empty entry takes the registration back, so that it does not reach into later tests.
    registerScreen(Screen::DailyReport, {});
}

}  // namespace
}  // namespace vurno::testing
