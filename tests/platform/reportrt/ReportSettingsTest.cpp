// What a caller sets on an opened report: parameters by position, the
// record selection formula, the database; and when the query runs.
#include "ReportTestSupport.h"

#include "platform/reportrt/Application.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/ReportErrors.h"

namespace platform::reportrt::test {
namespace {

// Checks what a caller can set on an opened report and when each setting takes effect. Tests open
// a report text, set parameters, a selection formula or a data source, and read the outcome from
// the PageModel that run() returns. Positions and formulas are checked at the moment they are set,
// while the database comes into play at run(), so a dropped table or an absent data source shows
// up there. Refusals arrive as VbError.
class ReportSettingsTest : public ReportTest {};

// Reads the material table, which SetUp fills, so tests using this report need no weighings.
const char* const kThreeParameters = R"RPT([report]
parameters = 1-3
[query]
SELECT TblMst_Barang.NoBrg AS "TblMst_Barang.NoBrg", TblMst_Barang.NamaBrg AS "TblMst_Barang.NamaBrg"
FROM TblMst_Barang ORDER BY TblMst_Barang.NoBrg
[title]
text = {?1}; size=12; bold
text = Alamat: {?2} / {?3}
[columns]
column = TblMst_Barang.NoBrg; heading=Kode; width=25
column = TblMst_Barang.NamaBrg; heading=Nama; width=60
)RPT";

// Collects record numbers over the pages in printed order, recognised by eight characters
// beginning with 000.
QStringList recordNumbers(const PageModel& model)
{
    QStringList numbers;
    for (const QString& t : allTexts(model))
        if (t.size() == 8 && t.startsWith(u"000"))
            numbers << t;
    return numbers;
}

TEST_F(ReportSettingsTest, OnlyDeclaredParameterPositionsAreTaken)
{
    auto report = openReport(QString::fromUtf8(kThreeParameters));
    EXPECT_EQ(report->declaredParameters(), (std::vector<int>{1, 2, 3}));
    for (int position : {1, 2, 3})
        report->setParameter(position, QStringLiteral("v%1").arg(position));
    EXPECT_EQ(report->parameter(2), QStringLiteral("v2"));

    // 0 and 4 lie just outside the declared range 1 to 3. Reading such a position is refused just
    // as setting it is.
    for (int position : {0, 4, 7, -1}) {
        const QString text =
            expectVbError(err::NoSuchParameter, [&] { report->setParameter(position, QStringLiteral("x")); });
        EXPECT_TRUE(text.contains(QString::number(position))) << text.toStdString();
        expectVbError(err::NoSuchParameter, [&] { report->parameter(position); });
    }
}

TEST_F(ReportSettingsTest, ParametersAppearWhereTheReportShowsThem)
{
    auto report = openReport(QString::fromUtf8(kThreeParameters));
    report->setParameter(1, QStringLiteral("PT Timbang Sejahtera"));
    report->setParameter(2, QStringLiteral("Jl. Raya 1"));
    report->setParameter(3, QStringLiteral("Medan"));
    const PageModel model = report->run();
    const TextItem* company = findText(model.pages.at(0), QStringLiteral("PT Timbang Sejahtera"));
    ASSERT_NE(company, nullptr);
    EXPECT_TRUE(model.styles.at(company->style).bold);
    EXPECT_FLOAT_EQ(model.styles.at(company->style).sizePt, 12);
    EXPECT_TRUE(pageShows(model.pages.at(0), QStringLiteral("Alamat: Jl. Raya 1 / Medan")));

    // A parameter left unset shows as nothing, not as its place holder.
    auto other = openReport(QString::fromUtf8(kThreeParameters), QStringLiteral("other.rpt"));
    other->setParameter(1, QStringLiteral("PT Lain"));
    // The literal parts of the line stay, so two spaces stand before the slash and one after it.
    EXPECT_TRUE(pageShows(other->run().pages.at(0), QStringLiteral("Alamat:  / ")));
}

TEST_F(ReportSettingsTest, DefaultSelectionHoldsUntilAnotherIsSet)
{
    addWeighing(QStringLiteral("00000001"), QDateTime(QDate(2024, 3, 1), QTime(8, 0)), 9000, 3000, 1);
    // This is the last second of March and the next row the first of April, to try the end of the
    // date range. Both belong to company 2, CV Tani Jaya.
    addWeighing(QStringLiteral("00000002"), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)), 9000, 3000, 2);
    addWeighing(QStringLiteral("00000003"), QDateTime(QDate(2024, 4, 1), QTime(0, 0)), 9000, 3000, 2);
    const QString byCompany = QStringLiteral("{TblMst_Perusahaan.NamaPeru} = ['CV Tani Jaya']");
    auto report = openReport(dailyReportText(byCompany));

    EXPECT_EQ(report->recordSelectionFormula(), byCompany);
    EXPECT_EQ(recordNumbers(report->run()), (QStringList{QStringLiteral("00000003"), QStringLiteral("00000002")}));

    // The table name is written here in another letter case than in the query, and the field must
    // be found all the same.
    const QString march = QStringLiteral("{Tbltrans_penimbangan2.TglKeluar} in Date (2024,3,1) to Date (2024,3,31)");
    report->setRecordSelectionFormula(march);
    EXPECT_EQ(report->recordSelectionFormula(), march);
    // Date (2024,3,31) covers the whole day: 23:59:59 is in, 1 April 00:00 is out. Record 1
    // belongs to the other company, so its return shows that the new formula replaced the file's
    // selection and was not added to it.
    EXPECT_EQ(recordNumbers(report->run()), (QStringList{QStringLiteral("00000002"), QStringLiteral("00000001")}));

    report->setRecordSelectionFormula(QString());
    // Blank does not fall back to the file's own selection, which would give two rows.
    EXPECT_EQ(recordNumbers(report->run()).size(), 3) << "a blank selection takes every row";
}

TEST_F(ReportSettingsTest, BadFormulaOrUnknownFieldIsRefusedWhenSet)
{
    auto report = openReport(dailyReportText());
    const QString good = QStringLiteral("{TblMst_Barang.NamaBrg} Like ['**']");
    // With a valid formula in place first, the last check can tell an untouched selection from an
    // emptied one.
    report->setRecordSelectionFormula(good);

    expectVbError(err::FormulaSyntax,
                  [&] { report->setRecordSelectionFormula(QStringLiteral("{TblMst_Barang.NamaBrg} = = 'x'")); });
    const QString text = expectVbError(
        err::UnknownField, [&] { report->setRecordSelectionFormula(QStringLiteral("{TblMst_Barang.Harga} = 5")); });
    EXPECT_TRUE(text.contains(QStringLiteral("TblMst_Barang.Harga"))) << text.toStdString();
    EXPECT_TRUE(text.contains(report->path())) << text.toStdString();
    EXPECT_EQ(report->recordSelectionFormula(), good) << "a refused formula leaves the one before";
}

TEST_F(ReportSettingsTest, QueryRunsWhenShownNotWhenOpened)
{
    addWeighings(2);
    // Opened on a database that has the table...
    auto report = openReport(dailyReportText());
    // ...which is gone by the time the report is shown.
    db().execScript(QStringLiteral("DROP TABLE TblTrans_Penimbangan2;"));
    const QString reopened = writeFile(QStringLiteral("again.rpt"), dailyReportText());
    EXPECT_NO_THROW(Application().OpenReport(reopened)) << "opening reads the file only";

    // Caught by hand because the error number does not matter here, only that the text names the
    // report file and the table.
    try {
        report->run();
        FAIL() << "the query ran on a dropped table";
    } catch (const VbError& e) {
        EXPECT_TRUE(e.description().contains(report->path())) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("TblTrans_Penimbangan2"))) << e.description().toStdString();
    }
}

TEST_F(ReportSettingsTest, RunWithoutDatabaseIsRefused)
{
    // Opened without the openReport helper, since that one sets the data source.
    auto report = Application().OpenReport(writeFile(QStringLiteral("r.rpt"), dailyReportText()));
    expectVbError(err::NoDataSource, [&] { report->run(); });
}

TEST_F(ReportSettingsTest, ReportOutlivesTheApplicationThatOpenedIt)
{
    addWeighings(1);
    std::shared_ptr<Report> report;
    {
        const auto app = std::make_unique<Application>();
        report = app->OpenReport(writeFile(QStringLiteral("r.rpt"), dailyReportText()));
    }
    // The Application ended with the block above; the report must still take a data source and
    // run.
    report->setDataSource(db());
    report->setParameter(5, QStringLiteral("Laporan Harian"));
    EXPECT_TRUE(pageShows(report->run().pages.at(0), QStringLiteral("Laporan Harian")));
}

}  // namespace
}  // namespace platform::reportrt::test
