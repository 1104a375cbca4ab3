// The per-company report screen on a real database: the company list, the whole-name filter with
// the period, the totals, the print that selects the same rows as the grid, the Enter chain, and
// failures of the list and of the query that leave the window open with its grid shown.
#include "NameReportScreenChecks.h"
#include "ReportScreenChecks.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/reports/frmLapSupplier_View.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace vurno::testing {
namespace {

using namespace platform::forms;

// Exercises the company report, where one list and a period decide the rows, and demands the same
// records from grid and printout. open() shows and activates the screen, which fills the list and
// runs the first query, so data must be stored before it. Failures are placed by the same order: a
// table changed after open() hits the filter button, a column changed before it hits the load.
// Message box answers are queued ahead of the step that raises them, and in both cases the window
// must remain usable with its grid visible.
class frmLapSupplier_ViewTest : public NameReportFixture {
protected:
    frmLapSupplier_View& open()
    {
        auto& screen = FormRegistry::show<frmLapSupplier_View>();
        activate(&screen);
        return screen;
    }
};

TEST_F(frmLapSupplier_ViewTest, OpensOnEveryCompanyOverTheLastThirtyDays)
{
    addNamesInsideNames();
    frmLapSupplier_View& screen = open();

    EXPECT_EQ(screen.caption(), ":: Laporan  penimbangan per Perusahaan::");
    EXPECT_EQ(screen.cboPeru->toolTip(), "Tekan F4 untuk menampilkan list data");
    // Sorted by company name, with the code after the bar; [ALL] comes first and carries no code.
    EXPECT_EQ(listRows(*screen.cboPeru), (QStringList{"[ALL]|", "CV Tani Jaya|P02", "O'Neil Trading|P03",
                                                      "PT Sumber Makmur|P01", "PT Sumber Makmur Abadi|P04"}));
    EXPECT_EQ(screen.cboPeru->text(), "[ALL]");
    EXPECT_EQ(screen.dtPickerFrom->Value(), QDate(2024, 2, 5));
    EXPECT_EQ(screen.dtPickerTo->Value(), QDate(2024, 3, 6));
    EXPECT_EQ(gridColumn(*screen.Flex, 0), (QStringList{"00000006", "00000004", "00000003", "00000002", "00000001"}));
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "5");
    EXPECT_EQ(screen.TxtTotalNetto->text(), "30,700 Kg");
    EXPECT_EQ(screen.cmdCust.at(1)->text(), "Filter");
    EXPECT_EQ(screen.cmdCust.at(4)->text(), "Cetak [^P]");
    EXPECT_EQ(screen.cmdCust.at(6)->text(), "Tutup [Esc]");
    // The per-company widths; "Keterangan" left-aligned as the other text columns.
    const int widths[] = {1200, 1500, 1500, 1200, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1200, 1200};
    ASSERT_EQ(screen.Flex->Cols(), 13);
    for (int col = 0; col < 13; ++col)
        EXPECT_EQ(screen.Flex->ColWidth(col), widths[col]) << "column " << col;
    // Column 6 stands for the text columns and column 9 for the weights, which are right-aligned.
    EXPECT_EQ(screen.Flex->CellAlignment(1, 6), flexAlignLeftCenter);
    EXPECT_EQ(screen.Flex->CellAlignment(1, 9), flexAlignRightCenter);
}

TEST_F(frmLapSupplier_ViewTest, ChoicesSelectTheSameRowsInGridAndPrint)
{
    addNamesInsideNames();
    // In this report the company condition comes before the period, the reverse of the material
    // report. The formula is compared as text, so the order matters even though the selection
    // would be the same.
    const QString period = QStringLiteral("{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,6)");
    struct Case {
        const char* company;
        // Both days vary here, so that a period can end on 5 March, start on 6 March or run
        // backwards.
        QDate from, to;
        QStringList records;
        const char* count;
        const char* netto;
        QString formula;
        const char* periodText;
    };
    const QDate mar1(2024, 3, 1), mar6(2024, 3, 6);
    // The single-company results add up to the first case: 8,200, 5,000, 6,000 and 11,000 make
    // 30,200 Kg. The two CV Tani Jaya cases share one record, 00000002, which counts for 5 March
    // and is gone when the period is 6 March alone.
    const Case cases[] = {
        {"[ALL]",
         mar1,
         mar6,
         {"00000006", "00000003", "00000002", "00000001"},
         "4",
         "30,200 Kg",
         period,
         "Periode : 01 Maret 2024 Sampai Dengan 06 Maret 2024"},
        // The whole name: the company whose name holds it is left out.
        {"PT Sumber Makmur",
         mar1,
         mar6,
         {"00000001"},
         "1",
         "8,200 Kg",
         "{TblMst_Perusahaan.NamaPeru} = ['PT Sumber Makmur'] and " + period,
         "Periode : 01 Maret 2024 Sampai Dengan 06 Maret 2024"},
        {"PT Sumber Makmur Abadi",
         mar1,
         mar6,
         {"00000006"},
         "1",
         "5,000 Kg",
         "{TblMst_Perusahaan.NamaPeru} = ['PT Sumber Makmur Abadi'] and " + period,
         "Periode : 01 Maret 2024 Sampai Dengan 06 Maret 2024"},
        // A quote in the name is a value, not a piece of the query.
        {"O'Neil Trading",
         mar1,
         mar6,
         {"00000003"},
         "1",
         "6,000 Kg",
         "{TblMst_Perusahaan.NamaPeru} = ['O''Neil Trading'] and " + period,
         "Periode : 01 Maret 2024 Sampai Dengan 06 Maret 2024"},
        // The last second of the day is in; the next day's first is not.
        {"CV Tani Jaya",
         mar1,
         QDate(2024, 3, 5),
         {"00000002"},
         "1",
         "11,000 Kg",
         "{TblMst_Perusahaan.NamaPeru} = ['CV Tani Jaya'] and "
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,5)",
         "Periode : 01 Maret 2024 Sampai Dengan 05 Maret 2024"},
        {"CV Tani Jaya",
         mar6,
         mar6,
         {},
         "0",
         "0 Kg",
         "{TblMst_Perusahaan.NamaPeru} = ['CV Tani Jaya'] and "
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,6) to Date (2024,3,6)",
         "Periode : 06 Maret 2024 Sampai Dengan 06 Maret 2024"},
        // A first day after the last is an empty list, no error.
        {"[ALL]",
         mar6,
         mar1,
         {},
         "0",
         "0 Kg",
         "{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,6) to Date (2024,3,1)",
         "Periode : 06 Maret 2024 Sampai Dengan 01 Maret 2024"},
    };
    frmLapSupplier_View& screen = open();
    for (const Case& c : cases) {
        // Puts the company and both days into each failure message of this pass, since the checks
        // below do not name the case.
        SCOPED_TRACE((c.company + QStringLiteral(" ") + c.from.toString(Qt::ISODate) + " " + c.to.toString(Qt::ISODate))
                         .toStdString());
        choose(*screen.cboPeru, c.company);
        filterPeriod(screen, c.from, c.to);
        EXPECT_EQ(gridColumn(*screen.Flex, 0), c.records);
        EXPECT_EQ(screen.TxtTotaltimbang->text(), c.count);
        EXPECT_EQ(screen.TxtTotalNetto->text(), c.netto);
        // The progress bar must be hidden again once the rows are in, also when there are none.
        EXPECT_EQ(screen.pgbLoad->isVisible(), false);
        EXPECT_TRUE(screen.Flex->isVisible());

        // The viewer is opened and closed within this call, so the checks after it see the screen
        // as it is after a print.
        const Printed printed = printAndClose(screen);
        EXPECT_EQ(printed.request.reportName, "Laporan Harian Perusahaan");
        EXPECT_EQ(printed.request.formula.value_or(QString()), c.formula);
        EXPECT_EQ(printed.request.parameters.at(4), c.periodText);
        EXPECT_EQ(printed.request.parameters.at(5),
                  QStringLiteral("Laporan Penimbangan Per Perusahaan : ") + c.company);
        EXPECT_EQ(printed.request.parameters.at(6), "");
        EXPECT_EQ(printed.records, c.records) << "the printout lists the rows of the grid";
        // The globals hold the days as plain text without leading zeros, 2024,3,1 for 1 March,
        // which is also the form inside Date (...) in the formula.
        EXPECT_EQ(mdlGlbVar::ReportPeriod.fromText,
                  QStringLiteral("%1,%2,%3").arg(c.from.year()).arg(c.from.month()).arg(c.from.day()));
        EXPECT_EQ(mdlGlbVar::ReportPeriod.toText,
                  QStringLiteral("%1,%2,%3").arg(c.to.year()).arg(c.to.month()).arg(c.to.day()));
        EXPECT_EQ(screen.cboPeru->text(), c.company) << "the list keeps its choice over the print";
        EXPECT_EQ(gridColumn(*screen.Flex, 0), c.records) << "and the grid its rows";
    }
    // None of the cases may raise a message, including the empty results, the reversed period and
    // the name with a quote.
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLapSupplier_ViewTest, AnEmptyCompanyTableLeavesAllAndListsEveryWeighing)
{
    // No rows are added before opening, so the list and the grid are both checked in their barest
    // state.
    frmLapSupplier_View& screen = open();
    EXPECT_EQ(listRows(*screen.cboPeru), QStringList{"[ALL]|"});
    EXPECT_EQ(screen.cboPeru->text(), "[ALL]");
    EXPECT_EQ(screen.Flex->Rows(), 1) << "the heading row alone";
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "0");
    EXPECT_EQ(screen.TxtTotalNetto->text(), "0 Kg");
    EXPECT_TRUE(screen.Flex->isVisible());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLapSupplier_ViewTest, EnterRunsFromTheListToThePickersToFilter)
{
    addStandardRows();
    frmLapSupplier_View& screen = open();
    screen.cboPeru->setFocus();
    // The order in which Enter must move the focus. Only the list is focused by hand; each further
    // key starts where the last one ended, so one wrong step also upsets those after it.
    const QWidget* expected[] = {screen.dtPickerFrom, screen.dtPickerTo, screen.cmdCust.at(1)};
    for (const QWidget* next : expected) {
        typeKey(&screen, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST_F(frmLapSupplier_ViewTest, AFailingQueryShowsAMessageAndLeavesTheGridShown)
{
    addStandardRows();
    frmLapSupplier_View& screen = open();
    // Renamed once the screen is open: the load has succeeded, the company list is filled, and the
    // one box expected below comes from the filter's query.
    conn().exec(QStringLiteral("ALTER TABLE TblTrans_Penimbangan2 RENAME TO TblTrans_Gone"));
    boxes->answer(vbOK);
    screen.cmdCust.at(1)->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->last().title.startsWith("Pesan Kesalahan no :")) << boxes->last().title.toStdString();
    EXPECT_TRUE(boxes->last().prompt.startsWith("Harap hubungi Divisi IT atau PT Koradun\r\n"));
    EXPECT_TRUE(screen.isLoaded());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.Flex->isVisible());
    // The bar has to be hidden on the failing path too, or it would stay on screen after the
    // message.
    EXPECT_FALSE(screen.pgbLoad->isVisible());
}

TEST_F(frmLapSupplier_ViewTest, ALoadWhoseListAndQueryFailStillOpensTheWindow)
{
    addStandardRows();
    // Both the company list and the grid's query need this column, so one rename makes the load
    // fail twice.
    conn().exec(QStringLiteral("ALTER TABLE TblMst_Perusahaan RENAME COLUMN NamaPeru TO NamaLama"));
    // Two answers, used in the order of the load: the list's box comes first, the query's second.
    // The checks below rely on that order when they read shown()[0] and shown()[1].
    boxes->answer(vbOK).answer(vbOK);
    frmLapSupplier_View& screen = open();
    ASSERT_EQ(boxes->shown().size(), 2u);
    const Box& list = boxes->shown()[0];
    EXPECT_EQ(list.title, "Kesalahan");
    EXPECT_EQ(list.style & 0x70, vbInformation);
    EXPECT_TRUE(list.prompt.endsWith(" Hubungi Divisi IT PT KORADUN ")) << list.prompt.toStdString();
    EXPECT_TRUE(boxes->shown()[1].title.startsWith("Pesan Kesalahan no :"));
    // [ALL] does not depend on the company query, so the list still has a valid choice after it
    // fails.
    EXPECT_EQ(screen.cboPeru->text(), "[ALL]");
    EXPECT_TRUE(screen.isLoaded());
    EXPECT_TRUE(screen.Flex->isVisible());
}

}  // namespace
}  // namespace vurno::testing
