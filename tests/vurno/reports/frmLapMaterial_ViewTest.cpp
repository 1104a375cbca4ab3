// The per-material report screen on a real database: both name lists, the material and company
// filters by whole name (in the grid as in the printout), the period, the totals, the lists that
// take no Enter, and a failing list that still lets the window open.
#include "NameReportScreenChecks.h"
#include "ReportScreenChecks.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/reports/frmLapHarian_View.h"
#include "vurno/reports/frmLapMaterial_View.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace vurno::testing {
namespace {

using namespace platform::forms;

// Drives the material report with two independent filters, material and company, and holds the
// grid and the printout to the same records. Each test stores its rows or damages a table first
// and then calls open(), since the lists and the grid are filled during the load. Filtering goes
// through the lists and the date pickers, and printing returns both the request and the printed
// records for comparison with the grid. The daily report serves as a second reference: with both
// lists on [ALL], the two screens must agree cell by cell.
class frmLapMaterial_ViewTest : public NameReportFixture {
protected:
    frmLapMaterial_View& open()
    {
        auto& screen = FormRegistry::show<frmLapMaterial_View>();
        activate(&screen);
        return screen;
    }
};

TEST_F(frmLapMaterial_ViewTest, OpensOnEveryMaterialAndCompany)
{
    addNamesInsideNames();
    frmLapMaterial_View& screen = open();

    EXPECT_EQ(screen.caption(), ":: Laporan  penimbangan Material ::");
    // Rows read as name, bar, code, and [ALL] has an empty code. The order is by name, not by
    // code: P02 and P03 come before P01 in the company list.
    EXPECT_EQ(listRows(*screen.cboBrg), (QStringList{"[ALL]|", "Jagung|M01", "Kedelai|M02"}));
    EXPECT_EQ(listRows(*screen.cboPeru), (QStringList{"[ALL]|", "CV Tani Jaya|P02", "O'Neil Trading|P03",
                                                      "PT Sumber Makmur|P01", "PT Sumber Makmur Abadi|P04"}));
    EXPECT_EQ(screen.cboBrg->text(), "[ALL]");
    EXPECT_EQ(screen.cboPeru->text(), "[ALL]");
    for (const DataCombo* list : {screen.cboBrg, screen.cboPeru})
        EXPECT_EQ(list->toolTip(), "Tekan F4 untuk menampilkan list data");
    // The opening period reaches back 30 days from 6 March: 24 days to 29 February, the leap day,
    // and 6 more give 5 February as the start.
    EXPECT_EQ(screen.dtPickerFrom->Value(), QDate(2024, 2, 5));
    EXPECT_EQ(screen.dtPickerTo->Value(), QDate(2024, 3, 6));
    // Record numbers run downwards regardless of the exit day: 00000004 left on 29 February, yet
    // stands above 00000003 to 00000001, which left in March.
    EXPECT_EQ(gridColumn(*screen.Flex, 0), (QStringList{"00000006", "00000004", "00000003", "00000002", "00000001"}));
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "5");
    // The 30,200 Kg of the four March records plus the 500 Kg of 00000004.
    EXPECT_EQ(screen.TxtTotalNetto->text(), "30,700 Kg");
    // Every text cell of a data row left-aligned, the record number centred, the weights right.
    const FlexAlignment aligned[] = {
        flexAlignCenterCenter, flexAlignLeftCenter, flexAlignLeftCenter,  flexAlignLeftCenter,  flexAlignLeftCenter,
        flexAlignLeftCenter,   flexAlignLeftCenter, flexAlignRightCenter, flexAlignRightCenter, flexAlignRightCenter,
        flexAlignLeftCenter,   flexAlignLeftCenter, flexAlignLeftCenter};
    for (int col = 0; col < 13; ++col)
        EXPECT_EQ(screen.Flex->CellAlignment(1, col), aligned[col]) << "column " << col;
    EXPECT_EQ(gridColumn(*screen.Flex, 5), (QStringList{"Kedelai", "Kedelai", "Jagung", "Kedelai", "Jagung"}));
}

TEST_F(frmLapMaterial_ViewTest, ChoicesSelectTheSameRowsInGridAndPrint)
{
    addNamesInsideNames();
    const QString period = QStringLiteral("{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,6)");
    const QString fromLeapDay =
        QStringLiteral("{Tbltrans_penimbangan2.TglKeluar} in Date (2024,2,29) to Date (2024,3,6)");
    const QString march = QStringLiteral("Periode : 01 Maret 2024 Sampai Dengan 06 Maret 2024");
    // A case sets both lists and the first day; the last day is 6 March throughout. The records
    // are expected in grid order, and the same list is then held against the printout.
    struct Case {
        const char* material;
        const char* company;
        QDate from;
        QStringList records;
        const char* count;
        const char* netto;
        // Conditions come in a fixed order: period, company, material, with a list on [ALL] adding
        // none. The formula quotes names with single quotes, so the one in O'Neil is doubled.
        QString formula;
        QString periodText;
    };
    const QDate mar1(2024, 3, 1), leapDay(2024, 2, 29);
    // The totals can be checked against each other: Jagung gives 8,200 and 6,000, together 14,200
    // Kg. O'Neil Trading appears with both materials, so the empty Kedelai result is due to the
    // material and not to the quote in the name.
    const Case cases[] = {
        {"[ALL]", "[ALL]", mar1, {"00000006", "00000003", "00000002", "00000001"}, "4", "30,200 Kg", period, march},
        {"Jagung",
         "[ALL]",
         mar1,
         {"00000003", "00000001"},
         "2",
         "14,200 Kg",
         period + " and {TblMst_Barang.NamaBrg} = ['Jagung']",
         march},
        // The whole company name, in the grid as in the printout: "PT Sumber Makmur Abadi" holds it
        // and is left out.
        {"[ALL]",
         "PT Sumber Makmur",
         mar1,
         {"00000001"},
         "1",
         "8,200 Kg",
         period + " and {TblMst_Perusahaan.NamaPeru} = ['PT Sumber Makmur']",
         march},
        {"Kedelai",
         "PT Sumber Makmur Abadi",
         mar1,
         {"00000006"},
         "1",
         "5,000 Kg",
         period + " and {TblMst_Perusahaan.NamaPeru} = ['PT Sumber Makmur Abadi'] and {TblMst_Barang.NamaBrg} = "
                  "['Kedelai']",
         march},
        {"Kedelai",
         "PT Sumber Makmur",
         leapDay,
         {"00000004"},
         "1",
         "500 Kg",
         fromLeapDay + " and {TblMst_Perusahaan.NamaPeru} = ['PT Sumber Makmur'] and {TblMst_Barang.NamaBrg} = "
                       "['Kedelai']",
         "Periode : 29 Februari 2024 Sampai Dengan 06 Maret 2024"},
        {"Kedelai",
         "O'Neil Trading",
         mar1,
         {},
         "0",
         "0 Kg",
         period + " and {TblMst_Perusahaan.NamaPeru} = ['O''Neil Trading'] and {TblMst_Barang.NamaBrg} = ['Kedelai']",
         march},
        {"Jagung",
         "O'Neil Trading",
         mar1,
         {"00000003"},
         "1",
         "6,000 Kg",
         period + " and {TblMst_Perusahaan.NamaPeru} = ['O''Neil Trading'] and {TblMst_Barang.NamaBrg} = ['Jagung']",
         march},
    };
    frmLapMaterial_View& screen = open();
    // The screen stays open across the cases, so both lists are set each time; otherwise a choice
    // from the case before would still filter.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " / " + c.company + " from " +
                     c.from.toString(Qt::ISODate).toStdString());
        choose(*screen.cboBrg, c.material);
        choose(*screen.cboPeru, c.company);
        filterPeriod(screen, c.from, QDate(2024, 3, 6));
        EXPECT_EQ(gridColumn(*screen.Flex, 0), c.records);
        EXPECT_EQ(screen.TxtTotaltimbang->text(), c.count);
        EXPECT_EQ(screen.TxtTotalNetto->text(), c.netto);

        const Printed printed = printAndClose(screen);
        EXPECT_EQ(printed.request.reportName, "Laporan Harian Material");
        // A request without a formula becomes an empty text here, so the comparison fails with
        // both values shown instead of throwing.
        EXPECT_EQ(printed.request.formula.value_or(QString()), c.formula);
        EXPECT_EQ(printed.request.parameters.at(4), c.periodText);
        // The title names the material even when it is [ALL]. A chosen company shows up in the
        // formula but not here, and parameter 6 stays empty.
        EXPECT_EQ(printed.request.parameters.at(5), QStringLiteral("Laporan Penimbangan Material : ") + c.material);
        EXPECT_EQ(printed.request.parameters.at(6), "");
        EXPECT_EQ(printed.records, c.records) << "the printout lists the rows of the grid";
        EXPECT_EQ(screen.cboBrg->text(), c.material) << "the lists keep their choices over the print";
        EXPECT_EQ(screen.cboPeru->text(), c.company);
    }
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLapMaterial_ViewTest, BothListsOnAllEqualTheDailyReport)
{
    addNamesInsideNames();
    frmLapMaterial_View& screen = open();
    auto& daily = FormRegistry::show<frmLapHarian_View>();
    // The lists are left on [ALL], as they open. The first start day takes in the February record,
    // the later ones cut into March, and both screens must drop the same rows.
    for (const QDate from : {QDate(2024, 2, 1), QDate(2024, 3, 2), QDate(2024, 3, 6)}) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
        filterPeriod(screen, from, QDate(2024, 4, 30));
        filterPeriod(daily, from, QDate(2024, 4, 30));
        EXPECT_EQ(screen.Flex->Rows(), daily.Flex->Rows());
        for (int col = 0; col < 13; ++col)
            EXPECT_EQ(gridColumn(*screen.Flex, col), gridColumn(*daily.Flex, col)) << "column " << col;
        EXPECT_EQ(screen.TxtTotaltimbang->text(), daily.TxtTotaltimbang->text());
        EXPECT_EQ(screen.TxtTotalNetto->text(), daily.TxtTotalNetto->text());
    }
}

TEST_F(frmLapMaterial_ViewTest, EnterInTheListsDoesNothingAndThePickersChainToFilter)
{
    addStandardRows();
    frmLapMaterial_View& screen = open();
    for (DataCombo* list : {screen.cboBrg, screen.cboPeru}) {
        list->setFocus();
        // Focus must stay on the list, unlike in the company report, where Enter moves on from its
        // list to the first date picker.
        typeKey(&screen, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), list) << list->objectName().toStdString();
    }
    screen.dtPickerFrom->setFocus();
    // Focus is set once; the second Enter starts from the picker that the first one reached.
    typeKey(&screen, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen.dtPickerTo);
    typeKey(&screen, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen.cmdCust.at(1));
}

TEST_F(frmLapMaterial_ViewTest, AnEmptyMaterialTableLeavesAllInItsList)
{
    // With a company but no material, the two lists show that each is filled from its own table.
    addCompany(1, QStringLiteral("P01"), QStringLiteral("PT Sumber Makmur"));
    frmLapMaterial_View& screen = open();
    EXPECT_EQ(listRows(*screen.cboBrg), QStringList{"[ALL]|"});
    EXPECT_EQ(screen.cboBrg->text(), "[ALL]");
    EXPECT_EQ(listRows(*screen.cboPeru), (QStringList{"[ALL]|", "PT Sumber Makmur|P01"}));
    EXPECT_EQ(screen.Flex->Rows(), 1);
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "0");
    EXPECT_EQ(screen.TxtTotalNetto->text(), "0 Kg");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLapMaterial_ViewTest, AFailingMaterialListStillFillsTheCompaniesAndOpensTheWindow)
{
    addStandardRows();
    // Renamed before the screen opens, so the load itself meets the missing column, first in the
    // material list and then in the grid's query.
    conn().exec(QStringLiteral("ALTER TABLE TblMst_Barang RENAME COLUMN NamaBrg TO NamaLama"));
    // One answer for each of the two failures. They are queued beforehand because the boxes appear
    // inside open().
    boxes->answer(vbOK).answer(vbOK);
    frmLapMaterial_View& screen = open();
    ASSERT_EQ(boxes->shown().size(), 2u);
    const Box& list = boxes->shown()[0];
    EXPECT_EQ(list.title, "Kesalahan");
    // The mask 0x70 keeps the icon bits of the message box style, so the check holds whatever
    // buttons are combined with it.
    EXPECT_EQ(list.style & 0x70, vbInformation);
    EXPECT_TRUE(list.prompt.endsWith(" Hubungi Divisi IT PT KORADUN ")) << list.prompt.toStdString();
    EXPECT_TRUE(boxes->shown()[1].title.startsWith("Pesan Kesalahan no :")) << "the grid's query fails as well";
    EXPECT_EQ(listRows(*screen.cboBrg), QStringList{"[ALL]|"});
    EXPECT_EQ(screen.cboBrg->text(), "[ALL]");
    EXPECT_EQ(screen.cboPeru->rowCount(), 4) << "the company list is filled all the same";
    EXPECT_TRUE(screen.isLoaded());
    EXPECT_TRUE(screen.Flex->isVisible());
}

}  // namespace
}  // namespace vurno::testing
