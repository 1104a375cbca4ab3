// The corrections report screen: the corrections recorded in a whole-day period, in the order they
// were recorded, with their count, the request the viewer builds from the screen, and the print
// hand-over.
#include "DateReportFixture.h"
#include "ReportScreenChecks.h"
#include "ReportsFixture.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/reportrt/ReportViewer.h"
#include "platform/vb/Clock.h"
#include "vurno/reports/ReportRequest.h"
#include "vurno/reports/frmLapKoreksi_View.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vurno::testing {
namespace {

using namespace platform::forms;

// Follows stored corrections through the grid and the count into the print request, comparing them
// for the same period. Tests that need rows call addCorrections() before openScreen(), because the
// screen runs its query while it opens; choosePeriod() then narrows the result. The print test
// traces the chosen days through the globals in mdlGlbVar into the viewer and back to the screen.
// The remaining cases fix what stays on screen when there is nothing to list or the query fails.
class frmLapKoreksi_ViewTest : public DateReportFixture<frmLapKoreksi_View> {
protected:
    // Recorded out of time order, so that the order of recording shows.
    void addCorrections()
    {
        const auto at = [](int m, int d, int h, int min, int s) {
            return QDateTime(QDate(2024, m, d), QTime(h, min, s));
        };
        // The blanks around the reason matter: the grid test expects "berat salah" without them.
        // Recorded first, this row must also stay in grid row 1, although two others are earlier
        // in time.
        addCorrection(at(3, 5, 23, 59, 59), QStringLiteral("00000002"), QStringLiteral("Edit Data"),
                      QStringLiteral("  berat salah  "), QStringLiteral("ADMIN"));
        addCorrection(at(3, 1, 8, 30, 0), QStringLiteral("00000001"), QStringLiteral("Hapus Data"),
                      QStringLiteral("dobel"), QStringLiteral("BUDI"));
        // Midnight belongs to the day it begins, so this row is outside a period ending on 5 March
        // and is the whole result for 6 March.
        addCorrection(at(3, 6, 0, 0, 0), QStringLiteral("00000003"), QStringLiteral("Cetak Ulang"),
                      QStringLiteral("kertas macet"), QStringLiteral("ADMIN"));
        // A second correction of record 00000001. Both must be listed: a row stands for a
        // correction, not for a record number.
        addCorrection(at(3, 3, 12, 0, 0), QStringLiteral("00000001"), QStringLiteral("Batal Timbang II"),
                      QStringLiteral("salah truk"), QStringLiteral("CITRA"));
    }
};

TEST_F(frmLapKoreksi_ViewTest, PeriodGivesItsCorrectionsInRecordingOrderAndTheRequest)
{
    addCorrections();
    // Days to choose, with what the grid, the count and the request must then show. Reversed days
    // are not swapped: 6 March to 1 March enters the formula and the period text as chosen and
    // matches no row.
    const struct {
        const char* name;
        QDate from, to;
        QStringList kinds;
        const char* count;
        const char* formula;
        const char* periodText;
    } cases[] = {
        {"last second in, next midnight out",
         QDate(2024, 3, 1),
         QDate(2024, 3, 5),
         {"Edit Data", "Hapus Data", "Batal Timbang II"},
         "3",
         "{TblMisc_HIstory.Waktu} in Date (2024,3,1) to Date (2024,3,5)",
         "Periode : 01 Maret 2024 Sampai Dengan 05 Maret 2024"},
        {"the next day",
         QDate(2024, 3, 6),
         QDate(2024, 3, 6),
         {"Cetak Ulang"},
         "1",
         "{TblMisc_HIstory.Waktu} in Date (2024,3,6) to Date (2024,3,6)",
         "Periode : 06 Maret 2024 Sampai Dengan 06 Maret 2024"},
        {"no corrections",
         QDate(2024, 2, 1),
         QDate(2024, 2, 29),
         {},
         "0",
         "{TblMisc_HIstory.Waktu} in Date (2024,2,1) to Date (2024,2,29)",
         "Periode : 01 Februari 2024 Sampai Dengan 29 Februari 2024"},
        {"first day after the last",
         QDate(2024, 3, 6),
         QDate(2024, 3, 1),
         {},
         "0",
         "{TblMisc_HIstory.Waktu} in Date (2024,3,6) to Date (2024,3,1)",
         "Periode : 06 Maret 2024 Sampai Dengan 01 Maret 2024"},
    };
    auto& screen = openScreen();
    // One screen serves the cases in turn, so a new filter must replace the rows of the one
    // before: three rows, then one, then none.
    for (const auto& c : cases) {
        choosePeriod(screen, c.from, c.to);
        // Column 2 is the kind, which differs in the four rows and so identifies them. Order
        // counts: sorted by time, the first case would give Hapus Data, Batal Timbang II, Edit
        // Data and fail.
        EXPECT_EQ(gridColumn(*screen.Flex, 2), c.kinds) << c.name;
        EXPECT_EQ(screen.TxtTotaltimbang->text(), QString::fromUtf8(c.count)) << c.name;
        EXPECT_FALSE(screen.TxtTotalNetto->isVisible()) << c.name << ": no netto total";
        EXPECT_TRUE(screen.Flex->isVisible()) << c.name;

        const ReportRequest request =
            buildReportRequest(screen.reportName(), screen.reportRequestInput(), currentCompanyIdentity());
        EXPECT_EQ(request.reportName, "Laporan Koreksi") << c.name;
        EXPECT_EQ(request.fileName, "rpt_Koreksi.rpt") << c.name;
        EXPECT_EQ(request.formula, QString::fromUtf8(c.formula)) << c.name;
        EXPECT_EQ(request.parameters.at(4), QString::fromUtf8(c.periodText)) << c.name;
        // Parameters 5 and 6 must be absent here, not merely empty; the material and company
        // reports set both.
        EXPECT_EQ(request.parameters.count(5), 0u) << c.name;
        EXPECT_EQ(request.parameters.count(6), 0u) << c.name;
    }
}

TEST_F(frmLapKoreksi_ViewTest, GridShowsEveryColumnUnderItsHeading)
{
    addCorrections();
    auto& screen = openScreen();
    // Indexed by grid column. The time cell drops the seconds and shortens the year, so 23:59:59
    // on 5 March 2024 reads 05/03/24 23:59.
    const struct {
        const char* heading;
        int width;
        FlexAlignment alignment;
        const char* firstRow;
    } columns[] = {
        {"Tgl/Jam", 1500, flexAlignCenterCenter, "05/03/24 23:59"},
        {"No Record", 1200, flexAlignLeftCenter, "00000002"},
        {"Jenis koreksi", 1500, flexAlignLeftCenter, "Edit Data"},
        {"Alasan koreksi", 4500, flexAlignLeftCenter, "berat salah"},
        {"User Name", 1300, flexAlignLeftCenter, "ADMIN"},
    };
    ASSERT_EQ(screen.Flex->Cols(), 5);
    ASSERT_GE(screen.Flex->Rows(), 2);
    for (int col = 0; col < 5; ++col) {
        const auto& c = columns[col];
        EXPECT_EQ(screen.Flex->TextMatrix(0, col), c.heading);
        // At least the drawn width; wider where today's fonts need it (checked below).
        EXPECT_GE(screen.Flex->ColWidth(col), c.width) << c.heading;
        // The time and kind columns may grow beyond 1500 to fit their text; the other three must
        // keep the drawn width exactly.
        if (col != 0 && col != 2) {
            EXPECT_EQ(screen.Flex->ColWidth(col), c.width) << c.heading;
        }
        EXPECT_EQ(screen.Flex->ColAlignment(col), c.alignment) << c.heading;
        EXPECT_EQ(screen.Flex->CellAlignment(0, col), flexAlignCenterCenter) << c.heading;
        EXPECT_TRUE(screen.Flex->CellFontBold(0, col)) << c.heading;
        EXPECT_EQ(screen.Flex->TextMatrix(1, col), c.firstRow) << c.heading;
    }
    EXPECT_EQ(screen.Flex->RowHeight(0), 395);
}

TEST_F(frmLapKoreksi_ViewTest, KindsAndTimesAreShownWholeAndTheCountIsNamedAsOnThePrintout)
{
    auto& screen = openScreen();
    const QFontMetrics metrics = screen.Flex->fontMetrics();
    // Every kind the browsers and editors store, and a full date-time.
    const struct {
        int col;
        const char* text;
    } usual[] = {
        {0, "28/12/24 23:59"},      {2, "hapus transaksi"}, {2, "cetak ulang"},    {2, "Hapus timbang 1"},
        {2, "cetak ulang Tiket 1"}, {2, "Edit Timbang 1"},  {2, "Edit Transaksi"},
    };
    // Dividing ColWidth by 15 gives pixels to compare with the font metrics: the drawn 1500 is 100
    // pixels. The text must be narrower than the column, not just as wide.
    for (const auto& u : usual)
        EXPECT_LT(metrics.horizontalAdvance(QString::fromLatin1(u.text)), screen.Flex->ColWidth(u.col) / 15) << u.text;

    QStringList labels;
    for (const QLabel* label : screen.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Jumlah Koreksi :"))) << labels.join(u'|').toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("Total Penimbangan :")));
}

TEST_F(frmLapKoreksi_ViewTest, LoadMakesTheFirstRowCurrentWhenThereAreCorrections)
{
    addCorrections();
    auto& screen = openScreen();
    EXPECT_EQ(screen.dtPickerFrom->Value(), QDate(2024, 3, 1));
    EXPECT_EQ(screen.dtPickerTo->Value(), QDate(2024, 3, 31));
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "4");
    // Row 0 is the heading, so row 1 is the first correction; SRow must carry the same number as
    // text.
    EXPECT_EQ(screen.Flex->Row(), 1);
    EXPECT_EQ(screen.SRow->text(), "1");
}

TEST_F(frmLapKoreksi_ViewTest, LoadWithoutCorrectionsLeavesTheHeadingRowCurrent)
{
    auto& screen = openScreen();
    EXPECT_EQ(screen.Flex->Rows(), 1);
    EXPECT_EQ(screen.Flex->Row(), 0);
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "0");
}

TEST_F(frmLapKoreksi_ViewTest, PrintHandsThePeriodOverAndTheScreenComesBack)
{
    addCorrections();
    auto& screen = openScreen();
    choosePeriod(screen, QDate(2024, 3, 1), QDate(2024, 3, 5));
    pressCtrlP(&screen);
    // QPointer turns null when the viewer is destroyed, so the check after Escape can tell a
    // deleted viewer from a hidden one.
    QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>();
    ASSERT_TRUE(viewer && viewer->isLoaded());
    EXPECT_EQ(mdlGlbVar::ReportName, "Laporan Koreksi");
    EXPECT_EQ(mdlGlbVar::ReportPeriod.fromText, "2024,3,1");
    EXPECT_EQ(mdlGlbVar::ReportPeriod.toText, "2024,3,5");
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(viewer->request().formula, "{TblMisc_HIstory.Waktu} in Date (2024,3,1) to Date (2024,3,5)");

    typeKey(viewer, Qt::Key_Escape);
    flush();
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer.isNull());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.isEnabled());
    // Still the three rows of the chosen period, not the four that the screen lists on opening.
    EXPECT_EQ(gridColumn(*screen.Flex, 2), (QStringList{"Edit Data", "Hapus Data", "Batal Timbang II"}));
}

TEST_F(frmLapKoreksi_ViewTest, FailingQueryShowsAMessageAndLeavesTheGridShown)
{
    addCorrections();
    auto& screen = openScreen();
    // Dropped after the screen has loaded, so opening succeeds with four rows and the failure
    // comes from the filter button.
    conn().exec(QStringLiteral("DROP TABLE TblMisc_History"));
    boxes->answer(vbOK);
    screen.cmdCust.at(ReportScreen::BtnFilter)->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->last().title.startsWith("Pesan Kesalahan no :"));
    EXPECT_TRUE(screen.isLoaded());
    EXPECT_TRUE(screen.Flex->isVisible());
    // A failed filter must not reset the count, which keeps the 4 from the load.
    EXPECT_EQ(screen.TxtTotaltimbang->text(), "4");
}

}  // namespace
}  // namespace vurno::testing
