// The open-weighings report screen: its grid, newest code first, with the count, the look of its
// cells, a fill that fails without losing the window, and its print, which hands the report to the
// viewer and gets the screen back as it was.
#include "ProgramFixture.h"
#include "ReportsFixture.h"
#include "ScreenFit.h"
#include "platform/db/Connection.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ListWindow.h"
#include "platform/reportrt/ReportViewer.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/frmUtama.h"
#include "vurno/reports/frmLapBelumTimbang2_View.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

namespace vurno::testing {
namespace {

using namespace platform::forms;
using View = frmLapBelumTimbang2_View;

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    // The count starts at zero when the filter is installed, so a widget that is already on screen
    // adds nothing until it has been hidden and shown again.
    explicit ShowCounter(QWidget* watched) : watched_(watched) { watched->installEventFilter(this); }
    int shows = 0;

protected:
    // A bar that appears and vanishes within a single fill is hidden again by the time the test
    // can look at it; the Show event still leaves its mark here. Returning false passes the event
    // on, so the widget behaves as it would unwatched.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == watched_ && event->type() == QEvent::Show)
            ++shows;
        return false;
    }

private:
    QWidget* watched_;
};

class frmLapBelumTimbang2_ViewTest : public ReportsFixture {
protected:
    // The base set-up comes first because it provides the connection the rows are written through.
    // The open weighings refer to companies 1 to 3 and materials 1 and 2, which these standard
    // rows supply. The completed weighings among them do not count on this screen.
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addStandardRows();
    }

    // The three open weighings of the report's own test, stored out of code order.
    void addThreeOpen()
    {
        // Codes go in as 5, 7, 6, so neither the order of insertion nor its reverse gives the
        // expected 7, 6, 5. The weights 12000, 900 and 1500 show the thousands separator both used
        // and not needed.
        addOpenWeighing(5, QDateTime(QDate(2024, 3, 7), QTime(9, 15, 0)), 12000, 1, 1, QStringLiteral("L 5 AA"));
        addOpenWeighing(7, QDateTime(QDate(2024, 3, 7), QTime(10, 0, 0)), 900, 2, 2, QStringLiteral("L 7 CC"));
        addOpenWeighing(6, QDateTime(QDate(2024, 3, 7), QTime(9, 30, 0)), 1500, 3, 1, QStringLiteral("L 6 BB"));
    }

    // Rows have to be stored before this call, because the screen fills its grid while it loads.
    // The window is made active so that focus and key presses reach its controls. The reference is
    // not to be used once the screen is unloaded and flush() has run.
    static View& open()
    {
        View& view = FormRegistry::show<View>();
        activate(&view);
        return view;
    }

    // Row 0 holds the headings, so reading starts at row 1; a grid with no data rows gives an
    // empty list.
    static QStringList column(const View& view, int col)
    {
        QStringList texts;
        for (int row = 1; row < view.Flex->Rows(); ++row)
            texts << view.Flex->TextMatrix(row, col);
        return texts;
    }

    // processEvents() does not carry out deleteLater() requests made outside an event loop, so
    // those are sent explicitly. They come second, because the events handled first may themselves
    // ask for a deletion.
    static void flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The report has no period: the one an earlier report left stays.
    static void expectEarlierPeriod(const char* when)
    {
        // The expected values are the ones the print test writes into the shared period before it
        // opens the screen; `when` tells in a failure which moment was being checked.
        const ReportPeriodState& p = mdlGlbVar::ReportPeriod;
        EXPECT_EQ(p.fromYear, 2024) << when;
        EXPECT_EQ(p.fromDay, 1) << when;
        EXPECT_EQ(p.toDay, 5) << when;
        EXPECT_EQ(p.fromText, QStringLiteral("01 Maret 2024")) << when;
    }

    // The pointer turns null by itself when the viewer is destroyed, which lets a test ask whether
    // the window is gone without touching it.
    static QPointer<frmMiscl_Report> viewer() { return FormRegistry::instance<frmMiscl_Report>(); }

    // The keys go to the focused control, as real typing does, so the shortcut has to work from
    // inside the grid. The receiver is read once: printing hides the screen and may move the
    // focus, yet the release still belongs to the control that got the press. A failed assertion
    // here leaves only this helper, not the calling test.
    static void pressCtrlP()
    {
        QWidget* receiver = QApplication::focusWidget();
        ASSERT_NE(receiver, nullptr);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::sendEvent(receiver, &press);
        QCoreApplication::sendEvent(receiver, &release);
    }
};

TEST_F(frmLapBelumTimbang2_ViewTest, ListsTheOpenWeighingsHighestCodeFirstWithTheirCount)
{
    addThreeOpen();
    View& view = open();

    EXPECT_EQ(view.caption(), QStringLiteral(":::Laporan kendaraan belum timbang dua :::"));
    const QStringList headings = {"Kode",     "No.Polisi", "Waktu",   "Perusahaan",
                                  "Material", "Sopir",     "Berat 1", "Operator 1"};
    ASSERT_EQ(view.Flex->Cols(), headings.size());
    for (int col = 0; col < headings.size(); ++col) {
        EXPECT_EQ(view.Flex->TextMatrix(0, col), headings[col]) << col;
        EXPECT_TRUE(view.Flex->CellFontBold(0, col)) << col;
    }
    EXPECT_EQ(view.Flex->RowHeight(0), 395);
    EXPECT_EQ(view.Flex->ColWidth(0), 1) << "the code column is practically hidden";
    EXPECT_EQ(view.Flex->ColAlignment(View::ColBerat1), flexAlignRightCenter);
    EXPECT_EQ(view.Flex->ColAlignment(View::ColSopir), flexAlignLeftCenter);

    // The heading row plus three weighings.
    ASSERT_EQ(view.Flex->Rows(), 4);
    EXPECT_EQ(column(view, View::ColKode), (QStringList{"7", "6", "5"}));
    EXPECT_EQ(column(view, View::ColNoPolisi), (QStringList{"L 7 CC", "L 6 BB", "L 5 AA"}));
    // Day, month and two-digit year, then hours and minutes; the seconds are dropped.
    EXPECT_EQ(column(view, View::ColWaktu), (QStringList{"07/03/24 10:00", "07/03/24 09:30", "07/03/24 09:15"}));
    // Rows 7, 6 and 5 were stored with companies 2, 3 and 1 and materials 2, 1 and 1, so each name
    // must follow its own row through the sort. The apostrophe in the second company must come
    // through unchanged.
    EXPECT_EQ(column(view, View::ColPerusahaan), (QStringList{"CV Tani Jaya", "O'Neil Trading", "PT Sumber Makmur"}));
    EXPECT_EQ(column(view, View::ColMaterial), (QStringList{"Kedelai", "Jagung", "Jagung"}));
    // Driver and operator are not arguments of addOpenWeighing(), so they are the same in every
    // row.
    EXPECT_EQ(column(view, View::ColSopir), (QStringList{"Slamet", "Slamet", "Slamet"}));
    EXPECT_EQ(column(view, View::ColBerat1), (QStringList{"900", "1,500", "12,000"}));
    EXPECT_EQ(column(view, View::ColOperator1), (QStringList{"Andi", "Andi", "Andi"}));
    for (int row = 1; row < 4; ++row) {
        EXPECT_TRUE(view.Flex->CellFontBold(row, View::ColNoPolisi)) << row;
        EXPECT_FALSE(view.Flex->CellFontBold(row, View::ColPerusahaan)) << row;
    }
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("3"));
    // After a fill the current cell stands in the heading row, so no weighing is selected and the
    // row display stays empty.
    EXPECT_EQ(view.Flex->Row(), 0);
    EXPECT_EQ(view.Flex->Col(), View::ColNoPolisi);
    EXPECT_TRUE(view.Flex->isVisible());
    EXPECT_FALSE(view.pgbLoad->isVisible());
    EXPECT_TRUE(view.SRow->text().isEmpty());
    EXPECT_TRUE(boxes->shown().empty());
}

// Texts keep their blanks; a Null shows as an empty cell and stops nothing; an open weighing whose
// company or material is gone is not listed, and the count agrees with the rows.
TEST_F(frmLapBelumTimbang2_ViewTest, NullsShowEmptyBlanksStayAndOrphansAreLeftOut)
{
    addOpenWeighing(3, QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)), 1000, 1, 2, QStringLiteral("  B 3 C "));
    addOpenWeighing(4, QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)), 1000, 1, 1, QStringLiteral("B 4 D"));
    // The helper takes real values for the date and weight, so the Nulls are written afterwards,
    // into code 4 alone.
    conn().exec(
        QStringLiteral("UPDATE TblTrans_Penimbangan1 SET Tgl = NULL, Sopir = NULL, Berat1 = NULL, "
                       "Clerk1 = NULL WHERE KodeTimb1 = 4"));
    // With enforcement on, SQLite would refuse the next two rows, whose company 99 and material 99
    // do not exist.
    conn().exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    addOpenWeighing(8, QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)), 1000, 99, 1, QStringLiteral("NO COMPANY"));
    addOpenWeighing(9, QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)), 1000, 1, 99, QStringLiteral("NO MATERIAL"));

    View& view = open();
    EXPECT_TRUE(boxes->shown().empty());
    // Four weighings are stored, but codes 8 and 9 find no partner in the join: the heading and
    // two rows remain.
    ASSERT_EQ(view.Flex->Rows(), 3);
    EXPECT_EQ(column(view, View::ColNoPolisi), (QStringList{"B 4 D", "  B 3 C "}));
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("2"));
    // Row 1 is code 4, the higher of the two codes left, and carries the Nulls.
    for (int col : {View::ColWaktu, View::ColSopir, View::ColBerat1, View::ColOperator1})
        EXPECT_EQ(view.Flex->TextMatrix(1, col), QString()) << col;
    // Row 2 is code 3. Its values stand in full, so the Nulls in the row above did not end the
    // fill or shift the columns.
    EXPECT_EQ(view.Flex->TextMatrix(2, View::ColBerat1), QStringLiteral("1,000"));
    EXPECT_EQ(view.Flex->TextMatrix(2, View::ColMaterial), QStringLiteral("Kedelai"));
}

TEST_F(frmLapBelumTimbang2_ViewTest, WithNoOpenWeighingOnlyTheHeadingAZeroAndNoProgressBar)
{
    View& view = open();
    EXPECT_EQ(view.Flex->Rows(), 1);
    EXPECT_EQ(view.Flex->Row(), 0);
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("0"));
    EXPECT_TRUE(boxes->shown().empty()) << "an empty table is no failure";

    // The same fill on the screen as it stands: the bar never appears, the grid never goes.
    ShowCounter bar(view.pgbLoad);
    // The counter was attached after the screen had loaded, so it sees this fill alone.
    view.refresh_data();
    EXPECT_EQ(bar.shows, 0);
    EXPECT_TRUE(view.Flex->isVisible());
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("0"));

    // With rows the bar does stand in for the grid while they arrive (the watch sees it).
    addThreeOpen();
    // The empty fill left the counter at 0, so the 1 expected below belongs entirely to this one,
    // which has three rows to bring in.
    view.refresh_data();
    EXPECT_EQ(bar.shows, 1);
    EXPECT_FALSE(view.pgbLoad->isVisible());
    EXPECT_TRUE(view.Flex->isVisible());
}

// More rows than a 16-bit counter holds are all listed and counted.
TEST_F(frmLapBelumTimbang2_ViewTest, ListsMoreRowsThanASixteenBitCounterHolds)
{
    // A signed 16-bit counter ends at 32,767; this is 33 rows more.
    constexpr int kRows = 32'800;
    {
        // A single transaction spares SQLite a separate commit for each of the 32,800 inserts. The
        // block ends it before the screen reads the table.
        platform::db::Transaction transaction(conn());
        for (int code = 1; code <= kRows; ++code)
            conn().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, Tgl, NoPolisi, KodePeru, "
                                       "KodeBrg, Berat1) VALUES (?, ?, ?, 1, 1, ?)"),
                        {code, QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)), QStringLiteral("P %1").arg(code), 1000});
        transaction.commit();
    }
    View& view = open();
    EXPECT_TRUE(boxes->shown().empty());
    ASSERT_EQ(view.Flex->Rows(), kRows + 1);
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("32800"));
    // Both ends are checked: the highest code stands directly under the heading and code 1 in the
    // last row, whose index equals the number of weighings.
    EXPECT_EQ(view.Flex->TextMatrix(1, View::ColNoPolisi), QStringLiteral("P 32800"));
    EXPECT_EQ(view.Flex->TextMatrix(kRows, View::ColNoPolisi), QStringLiteral("P 1"));
}

TEST_F(frmLapBelumTimbang2_ViewTest, AFailingQueryIsToldAndTheGridStaysShown)
{
    // The same failure is met at two moments, since what the grid should still hold depends on
    // whether a fill had succeeded before.
    const struct {
        const char* when;
        bool atLoad;
    } cases[] = {{"at load", true}, {"on a later fill", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        // The second round inserts codes 5, 6 and 7 again, so the first round's rows have to go.
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
        addThreeOpen();
        // The answer is laid ready before the fill that fails, because the message box opens in
        // the middle of it.
        boxes->answer(vbOK);
        // The record of boxes runs on through both rounds, so each round compares with its own
        // starting count.
        const std::size_t before = boxes->shown().size();
        View* view = nullptr;
        if (c.atLoad) {
            // The material master is not there for the list's join.
            conn().exec(QStringLiteral("ALTER TABLE TblMst_Barang RENAME TO TblMst_BarangLain"));
            view = &open();
        } else {
            // Here the screen loads its three rows first and loses the table only before the
            // second fill.
            view = &open();
            conn().exec(QStringLiteral("ALTER TABLE TblMst_Barang RENAME TO TblMst_BarangLain"));
            view->refresh_data();
        }
        ASSERT_EQ(boxes->shown().size(), before + 1);
        EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
        EXPECT_EQ(boxes->last().style, vbInformation);
        // Only the fixed ending is compared; the text before it is left open.
        EXPECT_TRUE(boxes->last().prompt.endsWith(
            QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Sub Refresh_Data)")))
            << boxes->last().prompt.toStdString();
        EXPECT_TRUE(view->isLoaded()) << "the window stays open";
        EXPECT_TRUE(view->Flex->isVisible());
        EXPECT_FALSE(view->pgbLoad->isVisible());
        // A failure at load leaves the heading alone and a count of 0. A later failure keeps the
        // earlier fill: the heading and three rows, with a count of 3.
        const int rows = c.atLoad ? 1 : 4;
        EXPECT_EQ(view->Flex->Rows(), rows);
        EXPECT_EQ(view->txtJml->text(), QString::number(rows - 1));
        // The next round needs the table under its own name, and unloading the screen makes that
        // round go through a load of its own.
        conn().exec(QStringLiteral("ALTER TABLE TblMst_BarangLain RENAME TO TblMst_Barang"));
        view->unload();
        flush();
    }
}

// Print by the button and by Ctrl+P, the viewer closed by its button and by Esc: the viewer shows
// the report of the open weighings, this screen waits hidden and comes back as it was, and the
// period of an earlier report stays.
TEST_F(frmLapBelumTimbang2_ViewTest, PrintHandsTheReportToTheViewerAndGetsTheScreenBack)
{
    addThreeOpen();
    const struct {
        const char* how;
        std::function<void(View&)> print;
        std::function<void(frmMiscl_Report&)> close;
    } ways[] = {
        {"button, closed by its button", [](View& v) { v.cmdCust.at(ListPrint)->click(); },
         [](frmMiscl_Report& r) { r.cmdCust->click(); }},
        {"Ctrl+P, closed by Esc", [](View&) { pressCtrlP(); }, [](frmMiscl_Report& r) { typeKey(&r, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Another report's name and period are planted first. The name must be replaced by this
        // screen's own, while the period must survive both the printing and the return.
        mdlGlbVar::ReportName = QStringLiteral("Laporan Harian");
        mdlGlbVar::ReportPeriod = {};
        mdlGlbVar::ReportPeriod.fromYear = 2024;
        mdlGlbVar::ReportPeriod.fromDay = 1;
        mdlGlbVar::ReportPeriod.toDay = 5;
        mdlGlbVar::ReportPeriod.fromText = QStringLiteral("01 Maret 2024");
        View& view = open();
        // Ctrl+P is delivered to whatever has the focus, so the grid is given it first.
        view.Flex->setFocus();
        way.print(view);

        QPointer<frmMiscl_Report> v = viewer();
        ASSERT_TRUE(v && v->isLoaded());
        EXPECT_EQ(mdlGlbVar::ReportName, QStringLiteral("Laporan Belum Timbang 2"));
        expectEarlierPeriod("while the viewer shows the report");
        EXPECT_EQ(v->request().reportName, QStringLiteral("Laporan Belum Timbang 2"));
        EXPECT_EQ(v->request().fileName, QStringLiteral("rpt_belumtimbang2.rpt"));
        EXPECT_EQ(v->request().title, QStringLiteral("::  Laporan Truck Belum Melakukan Penimbangan Kedua :: "));
        // No formula at all is expected, which is not the same as an empty one. Parameters 4 to 6
        // must likewise be absent from the request, not present with empty texts.
        EXPECT_EQ(v->request().formula, std::nullopt) << "the report file's own selection";
        for (int parameter : {4, 5, 6})
            EXPECT_EQ(v->request().parameters.count(parameter), 0u) << parameter;
        EXPECT_EQ(v->caller(), &view);
        EXPECT_FALSE(view.isVisible());
        EXPECT_FALSE(view.isEnabled());
        const platform::reportrt::PageModel& model = v->QXViewer91->pageModel();
        // The report file selects its own rows, so the printed column is compared with the grid to
        // show that both lists agree in content and order.
        EXPECT_EQ(columnTexts(model, "No.Polisi"), column(view, View::ColNoPolisi)) << "the printout lists the grid";
        EXPECT_NE(findText(model, "Jumlah Data : 3"), nullptr);

        way.close(*v);
        // The viewer is destroyed by a deferred delete, so the null check holds only after this
        // call.
        flush();
        EXPECT_TRUE(v.isNull());
        EXPECT_TRUE(view.isLoaded());
        EXPECT_TRUE(view.isVisible());
        EXPECT_TRUE(view.isEnabled());
        EXPECT_EQ(view.Flex->Rows(), 4) << "the list is as it was";
        EXPECT_EQ(view.txtJml->text(), QStringLiteral("3"));
        expectEarlierPeriod("after the viewer");
        // Each way of printing begins with a newly opened screen.
        view.unload();
        flush();
    }
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLapBelumTimbang2_ViewTest, EscAndTheCloseButtonCloseTheScreen)
{
    const struct {
        const char* how;
        std::function<void(View&)> close;
    } ways[] = {
        {"Tutup [Esc]", [](View& v) { v.cmdCust.at(ListClose)->click(); }},
        {"Esc", [](View& v) { typeKey(&v, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        View& view = open();
        EXPECT_EQ(view.cmdCust.at(ListPrint)->text(), QStringLiteral("Cetak [^P]"));
        EXPECT_EQ(view.cmdCust.at(ListClose)->text(), QStringLiteral("Tutup [Esc]"));
        EXPECT_EQ(view.cmdCust.size(), 2u) << "no refresh button";
        // The plain reference cannot be asked once the window may be gone. The check below accepts
        // either outcome, destroyed or merely unloaded, and tests for null first.
        QPointer<View> watched = &view;
        way.close(view);
        flush();
        EXPECT_TRUE(watched.isNull() || !watched->isLoaded());
    }
}

// The report menu's item opens this screen through the registry, as the program registers it.
TEST_F(frmLapBelumTimbang2_ViewTest, TheRegistryOpensTheScreen)
{
    addThreeOpen();
    registerScreen(Screen::OpenWeighingsReport, showScreen<View>);
    openScreen(Screen::OpenWeighingsReport);
    // The entry is emptied before the assertions, so that one which ends the test early cannot
    // leave this screen registered for later tests.
    registerScreen(Screen::OpenWeighingsReport, {});
    QPointer<View> view = FormRegistry::instance<View>();
    ASSERT_TRUE(view && view->isLoaded());
    EXPECT_EQ(view->txtJml->text(), QStringLiteral("3"));
}

// Fit is judged inside the running program, with its main window open and a user logged in,
// because the room left for the screen depends on that window.
class frmLapBelumTimbang2_ViewFitTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addStandardRows();
        startProgram();
        ASSERT_TRUE(mainWindow());
        // A fatal failure inside logIn() would leave only that function; the wrapper stops the
        // set-up here as well.
        ASSERT_NO_FATAL_FAILURE(logIn(QStringLiteral("ADMIN"), QStringLiteral("admin")));
        activate(mainWindow());
    }

    void TearDown() override
    {
        // The program ends before the base fixture takes down the data it works on, the reverse of
        // the set-up order.
        endProgram();
        ReportsFixture::TearDown();
    }
};

TEST_F(frmLapBelumTimbang2_ViewFitTest, FitsTheCommonScreens)
{
    // One open weighing gives the grid a data row while the controls are measured.
    addOpenWeighing(5, QDateTime(QDate(2024, 3, 7), QTime(9, 15, 0)), 12000, 1, 1, QStringLiteral("L 5 AA"));
    for (const ScreenSize& screen : kCommonScreens) {
        ASSERT_TRUE(placeWindow(*mainWindow(), maximisedClientArea(screen.size))) << screen.name;
        auto& view = FormRegistry::show<frmLapBelumTimbang2_View>();
        // Pending layout and show events are handled before positions are measured; otherwise the
        // controls might still have their earlier geometry.
        QCoreApplication::processEvents();
        const QStringList outside = controlsOutside(*mainWindow());
        EXPECT_TRUE(outside.isEmpty()) << screen.name << ":\n  " << outside.join(QStringLiteral("\n  ")).toStdString();
        // The screen is closed and destroyed after each size, so the next one lays it out afresh
        // in the resized main window.
        view.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace vurno::testing
