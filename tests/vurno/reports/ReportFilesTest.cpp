// The seven report files as the program installs them, run on a real weighing database: what each
// shows (columns, counts, netto totals, the parameters where they stand), the selections the viewer
// and the ticket printer give them, and a selection that matches nothing.
#include "ReportsFixture.h"
#include "platform/reportrt/ReportErrors.h"
#include "vurno/reports/ReportRequest.h"

#include "platform/reportrt/Printing.h"
#include "platform/vb/Format.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace vurno::testing {
namespace {

using platform::reportrt::Page;
using platform::reportrt::PageModel;
using platform::reportrt::Report;
using platform::reportrt::TextItem;

// Builds a report request by name, opens the file it points to, runs it on the fixture's database
// and checks the texts of the resulting pages. Most tests go through runRequest, while the ticket
// tests open their file and set the selection themselves. Values are read by column heading, so a
// column's list holds its rows from top to bottom and then any total printed under it. Rows are
// added before the run, since a page model is the result of that one run.
class ReportFilesTest : public ReportsFixture {
protected:
    // Opens the file of the request and gives it the request's parameters and selection, as the viewer does.
    PageModel runRequest(const QString& name, const ReportRequestInput& input)
    {
        // The request supplies the file name, the numbered parameters and the selection, so the
        // tests cover buildReportRequest together with the files.
        const ReportRequest request = buildReportRequest(name, input, currentCompanyIdentity());
        auto report = openReportFile(request.fileName);
        for (const auto& [position, value] : request.parameters)
            report->setParameter(position, value);
        // The formula is optional. A request without one leaves the report's selection as the file
        // has it.
        if (request.formula)
            report->setRecordSelectionFormula(*request.formula);
        return report->run();
    }

    // The period 1 to 6 March 2024 covers all three standard weighings. "[ALL]" narrows nothing;
    // the first argument is the company and the second the material.
    static ReportRequestInput march(const QString& peru = QStringLiteral("[ALL]"),
                                    const QString& brg = QStringLiteral("[ALL]"))
    {
        return {QDate(2024, 3, 1), QDate(2024, 3, 6), peru, brg};
    }
};

// Every text of the report that contains `part`, in page order.
QStringList textsContaining(const PageModel& model, const QString& part)
{
    // Finds the part anywhere in a text and respects letter case, so "Kg" does not find the "kg"
    // of a ticket.
    return allTexts(model).filter(part);
}

// Spelled as the report prints them, "Berat1" without a space and "Berat 2" with one. The column
// lookups depend on these exact texts.
const QStringList kDailyHeadings = {"No. Record", "Masuk",      "Keluar",    "No Polisi", "Perusahaan",
                                    "Material",   "Keterangan", "Berat1",    "Berat 2",   "Netto",
                                    "Sopir",      "Operator 1", "Operator 2"};

TEST_F(ReportFilesTest, EveryFileDeclaresThePositionsItsCallersGiveAndTakesTheirSelections)
{
    addStandardRows();
    for (const QString& name : reportNames()) {
        SCOPED_TRACE(name.toStdString());
        const ReportRequest request = buildReportRequest(name, march(), currentCompanyIdentity());
        auto report = openReportFile(request.fileName);
        std::vector<int> positions;
        for (const auto& [position, value] : request.parameters)
            positions.push_back(position);
        // Equality works both ways: a position the file declares but the request leaves out fails,
        // and so does one given but not declared.
        EXPECT_EQ(report->declaredParameters(), positions);
        // Running the report puts the selection formula to use, so a field name the file does not
        // know would come out here.
        EXPECT_NO_THROW(runRequest(name, march()));
    }
    // The tickets are not among reportNames(), so their positions are checked separately: 1 to 3
    // for the company's name and address, 4 for the version and 5 for the title.
    for (const char* ticket : {"rpt_tiket1.rpt", "rpt_tiket2.rpt"})
        EXPECT_EQ(openReportFile(QString::fromLatin1(ticket))->declaredParameters(), (std::vector<int>{1, 2, 3, 4, 5}))
            << ticket;
    // The file names are the ones the program opens, letter case included.
    for (const char* file : {"rpt_barang.rpt", "rpt_perusahaan.rpt", "rpt_harian.rpt", "rpt_belumtimbang2.rpt",
                             "rpt_Koreksi.rpt", "rpt_tiket1.rpt", "rpt_tiket2.rpt"})
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(VURNO_REPORT_DIR "/") + QString::fromLatin1(file))) << file;
}

TEST_F(ReportFilesTest, DailyReportListsThePeriodNewestFirstWithCountAndNettoTotal)
{
    addStandardRows();
    // The period ends on 5 March. Weighing 00000002 left at 23:59:59 that day and belongs to it,
    // while 00000003, which the period to 6 March includes, must be missing.
    const PageModel model = runRequest(kLaporanHarian, {QDate(2024, 3, 1), QDate(2024, 3, 5)});

    ASSERT_EQ(model.pageCount(), 1);
    for (const QString& heading : kDailyHeadings)
        EXPECT_NE(findText(model, heading), nullptr) << heading.toStdString();
    // The whole of the last day, nothing of the day after, nothing before the first.
    EXPECT_EQ(columnTexts(model, "No. Record"), (QStringList{"00000002", "00000001"}));
    EXPECT_EQ(columnTexts(model, "Keluar"), (QStringList{"05/03/24 23:59", "01/03/24 08:00"}));
    EXPECT_EQ(columnTexts(model, "Masuk"), (QStringList{"05/03/24 22:59", "01/03/24 07:00"}));
    EXPECT_EQ(columnTexts(model, "Perusahaan"), (QStringList{"CV Tani Jaya", "PT Sumber Makmur"}));
    EXPECT_EQ(columnTexts(model, "Material"), (QStringList{"Kedelai", "Jagung"}));
    EXPECT_EQ(columnTexts(model, "Keterangan"), (QStringList{"SJ-01", "SJ-01"}));
    EXPECT_EQ(columnTexts(model, "Berat1"), (QStringList{"4,000", "12,500"}));
    EXPECT_EQ(columnTexts(model, "Berat 2"), (QStringList{"15,000", "4,300"}));
    // 15,000 - 4,000 = 11,000, and 12,500 - 4,300 = 8,200, where the first weight is the larger.
    // The third text is their sum, 19,200.
    EXPECT_EQ(columnTexts(model, "Netto"), (QStringList{"11,000", "8,200", "19,200"}))
        << "never negative, whichever weight is larger; the total under the column";
    EXPECT_EQ(columnTexts(model, "Operator 2"), (QStringList{"Citra", "Citra"}));
    // The rows are counted in a line of their own, and the sum has no such line. The checks below
    // make sure the figure is not repeated in a sentence.
    EXPECT_NE(findText(model, "Total Penimbangan : 2"), nullptr);
    // The netto total stands once in the whole report: under its column, nowhere else.
    EXPECT_EQ(textsContaining(model, "19,200"), QStringList{"19,200"});
    EXPECT_EQ(findText(model, "Total Berat Bersih : 19,200 Kg"), nullptr);

    // The parameters: the company on top, the heading and the period under it.
    const QStringList texts = allTexts(model);
    const qsizetype company = texts.indexOf(kCompanyName);
    ASSERT_GE(company, 0);
    // Takes five texts in page order from the company's name on, so a missing, extra or misplaced
    // line in the heading fails the comparison.
    EXPECT_EQ(texts.mid(company, 5), (QStringList{kCompanyName, kCompanyAddress1, kCompanyAddress2, "Laporan Harian",
                                                  "Periode : 01 Maret 2024 Sampai Dengan 05 Maret 2024"}));
    EXPECT_TRUE(model.styles.at(findText(model, "Laporan Harian")->style).bold);
    // y grows down the page, so the smaller value stands higher.
    EXPECT_LT(findText(model, kCompanyName)->y, findText(model, "No. Record")->y);
}

TEST_F(ReportFilesTest, PerCompanyAndPerMaterialSelectionsNarrowTheDailyRows)
{
    addStandardRows();
    // The nettos are 8,200, 11,000 and 6,000 for records 1 to 3. All together make 25,200, and the
    // two Jagung rows, 1 and 3, make 14,200. The name "Tani" must find nothing although "CV Tani
    // Jaya" contains it.
    const struct {
        const char* what;
        QString name;
        ReportRequestInput input;
        QStringList records;
        QString total;
    } cases[] = {
        {"every company", kLaporanHarianPerusahaan, march(), {"00000003", "00000002", "00000001"}, "25,200"},
        {"one company", kLaporanHarianPerusahaan, march("CV Tani Jaya"), {"00000002"}, "11,000"},
        {"a name with a quote", kLaporanHarianPerusahaan, march("O'Neil Trading"), {"00000003"}, "6,000"},
        {"a name that only contains the chosen one", kLaporanHarianPerusahaan, march("Tani"), {}, "0"},
        {"a material", kLaporanHarianMaterial, march("[ALL]", "Jagung"), {"00000003", "00000001"}, "14,200"},
        {"a company", kLaporanHarianMaterial, march("PT Sumber Makmur"), {"00000001"}, "8,200"},
        {"both", kLaporanHarianMaterial, march("CV Tani Jaya", "Jagung"), {}, "0"},
        {"both all", kLaporanHarianMaterial, march(), {"00000003", "00000002", "00000001"}, "25,200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PageModel model = runRequest(c.name, c.input);
        QStringList records = columnTexts(model, "No. Record");
        EXPECT_EQ(records, c.records);
        // The total is the last text in the column. Without rows it is the only one, "0", so
        // last() still has something to return.
        EXPECT_EQ(columnTexts(model, "Netto").last(), c.total);
        EXPECT_NE(findText(model, QStringLiteral("Total Penimbangan : %1").arg(c.records.size())), nullptr);
        // The per-company report names the company in its heading, the material report the
        // material. The case that narrows the material report by company alone therefore still
        // reads "Laporan Penimbangan Material : [ALL]".
        const QString heading = c.name == kLaporanHarianPerusahaan
                                    ? "Laporan Penimbangan Per Perusahaan : " + c.input.cboPeru
                                    : "Laporan Penimbangan Material : " + c.input.cboBrg;
        EXPECT_NE(findText(model, heading), nullptr) << heading.toStdString();
    }
}

TEST_F(ReportFilesTest, EveryReportStatesEachOfItsTotalsOnce)
{
    addStandardRows();
    // The standard rows hold neither an open weighing nor a correction. One of each gives those
    // two lists a count of 1.
    addOpenWeighing(5, QDateTime(QDate(2024, 3, 7), QTime(9, 15, 0)), 12000, 1, 1, "L 5 AA");
    addCorrection(QDateTime(QDate(2024, 3, 2), QTime(8, 5, 0)), "00000001", "Hapus", "Dobel", "BUDI");
    // The totals each report ends with, as they are printed: a count, and for the weighings the netto sum
    // (11,000 + 8,200 + 6,000 in March) under its column.
    const struct {
        QString name;
        QStringList totals;
    } cases[] = {
        {kLaporanHarian, {"Total Penimbangan : 3", "25,200"}},
        {kLaporanHarianPerusahaan, {"Total Penimbangan : 3", "25,200"}},
        {kLaporanHarianMaterial, {"Total Penimbangan : 3", "25,200"}},
        {kLaporanBelumTimbang2, {"Jumlah Data : 1"}},
        {kLaporanKoreksi, {"Jumlah Koreksi : 1"}},
        {kLaporanPerusahaan, {"Jumlah Perusahaan : 3"}},
        {kLaporanBarang, {"Jumlah Material : 2"}},
    };
    // Ties the table to the list of reports: a report added to the program fails here until it has
    // its row.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(reportNames().size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const PageModel model = runRequest(c.name, march());
        for (const QString& total : c.totals)
            EXPECT_EQ(allTexts(model).count(total), 1) << total.toStdString();
        // No second line restating a total in other words.
        const QStringList lines =
            textsContaining(model, "Total") + textsContaining(model, "Jumlah") + textsContaining(model, "Kg");
        // The netto sum is a bare number and contains none of the three words, which leaves the
        // count line as the one match. A sentence such as "Total Berat Bersih : 25,200 Kg" would
        // add to the list and fail.
        EXPECT_EQ(lines.size(), 1) << lines.join(" | ").toStdString();
    }
}

TEST_F(ReportFilesTest, ASelectionOfNoRowsShowsTheHeadingsAndZeroTotals)
{
    addStandardRows();
    // January 2023 lies before all standard rows, so the selection is valid but empty.
    const PageModel model = runRequest(kLaporanHarian, {QDate(2023, 1, 1), QDate(2023, 1, 31)});
    EXPECT_TRUE(model.noRows);
    // An empty result still makes a page, so the operator sees the headings, the period and a zero
    // total.
    ASSERT_EQ(model.pageCount(), 1);
    for (const QString& heading : kDailyHeadings)
        EXPECT_NE(findText(model, heading), nullptr) << heading.toStdString();
    EXPECT_EQ(columnTexts(model, "Netto"), QStringList{"0"});
    EXPECT_NE(findText(model, "Total Penimbangan : 0"), nullptr);
    EXPECT_EQ(textsContaining(model, "Total"), QStringList{"Total Penimbangan : 0"}) << "one total line, no second sum";
    EXPECT_NE(findText(model, "Periode : 01 Januari 2023 Sampai Dengan 31 Januari 2023"), nullptr);

    // The standard rows include no corrections, so this report is empty even for a period that has
    // weighings.
    const PageModel corrections = runRequest(kLaporanKoreksi, march());
    EXPECT_TRUE(corrections.noRows);
    EXPECT_NE(findText(corrections, "Jumlah Koreksi : 0"), nullptr);
    EXPECT_NE(findText(corrections, "Alasan koreksi"), nullptr);
}

TEST_F(ReportFilesTest, MasterListsShowEveryRowWithTheirColumnsAndCount)
{
    // Uses its own rows in place of the standard ones, because it needs a company and a material
    // without a name. Neither may drop out of the list or the count.
    addCompany(1, "P01", "PT Sumber Makmur", "Jl. Mawar 1");
    addCompany(2, "P02", QString());  // no name, still a company
    addCompany(3, "P03", "CV Tani Jaya");
    addMaterial(1, "M01", "Kedelai", "kuning");
    addMaterial(2, "M02", QString());
    addMaterial(3, "M03", "Jagung");

    // An empty input is enough: these lists have no period and no name to narrow them.
    const PageModel companies = runRequest(kLaporanPerusahaan, {});
    for (const char* heading : {"Kode", "Nama", "Alamat", "Kota", "Telp", "Fax"})
        EXPECT_NE(findText(companies, heading), nullptr) << heading;
    // Sorted by name: the unnamed P02, then "CV Tani Jaya" (P03), then "PT Sumber Makmur" (P01).
    // The order of codes would be P01, P02, P03.
    EXPECT_EQ(columnTexts(companies, "Kode"), (QStringList{"P02", "P03", "P01"})) << "by name, the unnamed first";
    // The unnamed company prints no text here, so this list has two entries for three rows, and
    // its positions do not line up with those of "Kode".
    EXPECT_EQ(columnTexts(companies, "Nama"), (QStringList{"CV Tani Jaya", "PT Sumber Makmur"}));
    EXPECT_EQ(columnTexts(companies, "Alamat"), QStringList{"Jl. Mawar 1"});
    EXPECT_EQ(columnTexts(companies, "Kota"), (QStringList{"Surabaya", "Surabaya", "Surabaya"}));
    EXPECT_NE(findText(companies, "Jumlah Perusahaan : 3"), nullptr);
    EXPECT_NE(findText(companies, "LAPORAN DATA PERUSAHAAN"), nullptr);
    EXPECT_NE(findText(companies, kCompanyAddress2), nullptr);

    const PageModel materials = runRequest(kLaporanBarang, {});
    EXPECT_EQ(columnTexts(materials, "Kode"), (QStringList{"M02", "M03", "M01"}));
    EXPECT_EQ(columnTexts(materials, "Nama"), (QStringList{"Jagung", "Kedelai"}));
    EXPECT_EQ(columnTexts(materials, "Keterangan"), QStringList{"kuning"});
    EXPECT_NE(findText(materials, "Jumlah Material : 3"), nullptr);
    EXPECT_NE(findText(materials, kCompanyName), nullptr);
}

TEST_F(ReportFilesTest, OpenWeighingsAreListedNewestFirstWithTheirNumber)
{
    addStandardRows();
    // Added as 5, 7, 6, so that neither the order of adding nor its reverse gives the expected 7,
    // 6, 5.
    addOpenWeighing(5, QDateTime(QDate(2024, 3, 7), QTime(9, 15, 0)), 12000, 1, 1, "L 5 AA");
    addOpenWeighing(7, QDateTime(QDate(2024, 3, 7), QTime(10, 0, 0)), 900, 2, 2, "L 7 CC");
    addOpenWeighing(6, QDateTime(QDate(2024, 3, 7), QTime(9, 30, 0)), 1500, 3, 1, "L 6 BB");

    // No period is given: the list shows every open weighing, whatever its day.
    const PageModel model = runRequest(kLaporanBelumTimbang2, {});
    EXPECT_EQ(columnTexts(model, "No.Polisi"), (QStringList{"L 7 CC", "L 6 BB", "L 5 AA"}));
    EXPECT_EQ(columnTexts(model, "Waktu"), (QStringList{"07/03/24 10:00", "07/03/24 09:30", "07/03/24 09:15"}));
    EXPECT_EQ(columnTexts(model, "Perusahaan"), (QStringList{"CV Tani Jaya", "O'Neil Trading", "PT Sumber Makmur"}));
    EXPECT_EQ(columnTexts(model, "Berat 1"), (QStringList{"900", "1,500", "12,000"}));
    EXPECT_EQ(columnTexts(model, "Operator 1"), (QStringList{"Andi", "Andi", "Andi"}));
    EXPECT_TRUE(model.styles.at(findText(model, "L 7 CC")->style).bold);
    EXPECT_NE(findText(model, "Jumlah Data : 3"), nullptr);
    EXPECT_NE(findText(model, "LAPORAN TRUCK BELUM MELAKUKAN PENIMBANGAN KEDUA"), nullptr);
}

TEST_F(ReportFilesTest, CorrectionsOfThePeriodInTimeOrderWithTheirNumber)
{
    // The four corrections test both ends of the period. 6 March 23:59:59 is in and midnight of 7
    // March is out; 2 March is in and 29 February 23:59:59, the last second before it starts, is
    // out.
    const QDate last(2024, 3, 6);
    addCorrection(QDateTime(last, QTime(23, 59, 59)), "00000003", "Edit", "Salah nomor polisi", "ADMIN");
    addCorrection(QDateTime(QDate(2024, 3, 2), QTime(8, 5, 0)), "00000001", "Hapus", "Dobel", "BUDI");
    addCorrection(QDateTime(last.addDays(1), QTime(0, 0, 0)), "00000004", "Edit", "Esok hari", "ADMIN");
    addCorrection(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), "00000005", "Edit", "Kemarin", "ADMIN");

    const PageModel model = runRequest(kLaporanKoreksi, march());
    // Earliest first, unlike the weighing reports. The later correction was added first, so the
    // order of adding would fail.
    EXPECT_EQ(columnTexts(model, "Tgl/Jam"), (QStringList{"02/03/24 08:05", "06/03/24 23:59"}));
    EXPECT_EQ(columnTexts(model, "No Record"), (QStringList{"00000001", "00000003"}));
    EXPECT_EQ(columnTexts(model, "Jenis koreksi"), (QStringList{"Hapus", "Edit"}));
    EXPECT_EQ(columnTexts(model, "Alasan koreksi"), (QStringList{"Dobel", "Salah nomor polisi"}));
    EXPECT_EQ(columnTexts(model, "User Name"), (QStringList{"BUDI", "ADMIN"}));
    EXPECT_NE(findText(model, "Jumlah Koreksi : 2"), nullptr);
    EXPECT_NE(findText(model, "Periode : 01 Maret 2024 Sampai Dengan 06 Maret 2024"), nullptr);
}

TEST_F(ReportFilesTest, TicketsShowTheOneWeighingTheTicketPrinterSelects)
{
    addStandardRows();
    addOpenWeighing(5, QDateTime(QDate(2024, 3, 7), QTime(9, 15, 0)), 12000, 2, 1, "L 5 AA");
    // A second open weighing, so that the first ticket has a row to leave out.
    addOpenWeighing(7, QDateTime(QDate(2024, 3, 7), QTime(10, 0, 0)), 900, 1, 2, "L 7 CC");
    const QString version = QStringLiteral("Vurno. Ver-1.0.0");

    // The first ticket selects by a number, so the 5 stands bare; the second selects by a record
    // number held as text, so '00000002' is quoted with its zeros. The notShown texts belong to
    // other weighings and would appear if the selection took in more than one.
    const struct {
        const char* file;
        QString formula;
        QString title;
        QStringList shown;
        QStringList notShown;
    } cases[] = {
        {"rpt_tiket1.rpt",
         "{TblTrans_Penimbangan1.kodeTimb1} = 5",
         "Tiket Timbang Pertama  (Cetak Ulang)",
         {"L 5 AA", "07/03/2024 09:15:00", "CV Tani Jaya", "Jagung", "DO-77", "12,000", "(Slamet)", "(Andi)"},
         {"L 7 CC", "900"}},
        {"rpt_tiket2.rpt",
         "{TblTrans_Penimbangan2.norecord} = '00000002'",
         "Tiket Penimbangan ",
         {"00000002", "B 1234 XY", "05/03/2024 22:59:59", "05/03/2024 23:59:59", "CV Tani Jaya", "Kedelai", "SJ-01",
          "4,000", "15,000", "11,000", "(Budi)", "(Citra)"},
         {"00000001", "12,500", "(Andi)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto report = openReportFile(QString::fromLatin1(c.file));
        report->setRecordSelectionFormula(c.formula);
        // In the order the ticket printer gives them.
        report->setParameter(5, c.title);
        report->setParameter(1, kCompanyName);
        report->setParameter(2, kCompanyAddress1);
        report->setParameter(3, kCompanyAddress2);
        report->setParameter(4, version);
        const PageModel model = report->run();
        // A ticket is for one weighing. More rows here would mean that the formula did not narrow
        // the table.
        EXPECT_EQ(model.rowCount, 1);
        ASSERT_EQ(model.pageCount(), 1);
        // The page size is rounded to whole millimetres before it is compared.
        EXPECT_EQ(model.sizeMm.toSize(), QSize(148, 210)) << "an A5 page";
        const QStringList texts = allTexts(model);
        for (const QString& t :
             QStringList{kCompanyName, kCompanyAddress1, kCompanyAddress2, c.title, version} + c.shown)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString();
        for (const QString& t : c.notShown)
            EXPECT_FALSE(texts.contains(t)) << t.toStdString();
        EXPECT_GE(std::count(texts.begin(), texts.end(), QStringLiteral("kg")), 1);
    }
}

// A number on a report is never cut at its box, however long: every text that reads as a number
// is laid out to be drawn whole, on the lists, the totals and the tickets alike.
TEST_F(ReportFilesTest, NumbersOfTenAndThirteenDigitsAreLaidOutWhole)
{
    // Takes digits with commas and dots, such as "822,811,500" or the record number "00000011".
    // Dates and times contain "/" or ":" and are left out.
    const QRegularExpression number(QStringLiteral("^[0-9][0-9,.]*$"));
    // Each row's netto is the long weight less 1,000: 822,812,500 - 1,000 = 822,811,500. Two such
    // rows give 1,645,623,000, the ten digits of the first case. The second case is the same sum
    // with three more digits.
    const struct {
        const char* what;
        long long berat1;
        QString rowNetto;
        QString total;
    } cases[] = {
        {"10 digits", 822'812'500, "822,811,500", "1,645,623,000"},
        {"13 digits", 822'811'501'000, "822,811,500,000", "1,645,623,000,000"},
    };
    addStandardRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rounds use the same database, so the rows of the round before are removed before
        // they are added again with the new weight. The standard weighings stay; they lie outside
        // 2 to 3 March and do not enter the sums.
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2 WHERE NoRecord IN ('00000011', '00000012')"));
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
        addWeighing({QStringLiteral("00000011"), QDateTime(QDate(2024, 3, 2), QTime(9, 0)), c.berat1, 1000, 1, 1});
        // The weights change places, so the long number stands in both weight columns, while the
        // netto is the same as in the row above.
        addWeighing({QStringLiteral("00000012"), QDateTime(QDate(2024, 3, 3), QTime(9, 0)), 1000, c.berat1, 2, 2});
        addOpenWeighing(5, QDateTime(QDate(2024, 3, 7), QTime(9, 15, 0)), c.berat1, 1, 1, "L 5 AA");

        // The order matters further down: runs[0] is the daily report and runs[4] the second
        // ticket.
        std::vector<std::pair<QString, PageModel>> runs;
        runs.emplace_back("daily", runRequest(kLaporanHarian, {QDate(2024, 3, 2), QDate(2024, 3, 3)}));
        runs.emplace_back("per company", runRequest(kLaporanHarianPerusahaan, {QDate(2024, 3, 2), QDate(2024, 3, 3)}));
        runs.emplace_back("open weighings", runRequest(kLaporanBelumTimbang2, {}));
        for (const auto& [file, formula] :
             {std::pair{"rpt_tiket1.rpt", "{TblTrans_Penimbangan1.kodeTimb1} = 5"},
              std::pair{"rpt_tiket2.rpt", "{TblTrans_Penimbangan2.norecord} = '00000011'"}}) {
            // The tickets run without their parameters here, since the check concerns the numbers
            // from the row.
            auto report = openReportFile(QString::fromLatin1(file));
            report->setRecordSelectionFormula(QString::fromLatin1(formula));
            runs.emplace_back(QString::fromLatin1(file), report->run());
        }

        for (const auto& [name, model] : runs) {
            SCOPED_TRACE(name.toStdString());
            int numbers = 0;
            for (const Page& page : model.pages)
                for (const TextItem& item : page.texts)
                    if (number.match(page.text(item)).hasMatch()) {
                        // Counted so that a page on which no text matches fails below, instead of
                        // passing with nothing checked.
                        ++numbers;
                        EXPECT_TRUE(item.whole) << page.text(item).toString().toStdString();
                    }
            EXPECT_GT(numbers, 0);
        }
        const PageModel& daily = runs[0].second;
        // Checks the digits as well as the layout: a value that lost precision in the sum could
        // still be laid out whole.
        EXPECT_EQ(columnTexts(daily, "Netto"), (QStringList{c.rowNetto, c.rowNetto, c.total}));
        EXPECT_NE(findText(runs[4].second, c.rowNetto), nullptr) << "the ticket's netto";

        // On paper: the PDF holds the whole total.
        const QString pdf = dir.filePath(QStringLiteral("daily.pdf"));
        platform::reportrt::writePdf(daily, pdf);
        QProcess text;
        // Needs the pdftotext tool on the path; "-" makes it write the text to standard output.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // False when the tool cannot be started as well as when it takes longer than a minute.
        ASSERT_TRUE(text.waitForFinished(60000));
        // The total must come out as one unbroken text, so a figure cut at its box or split over
        // two lines fails.
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(c.total));
    }
}

// The reports group thousands as the machine does; the ticket keeps its fixed ",".
TEST_F(ReportFilesTest, ReportsTakeTheMachinesSeparatorAndTicketsKeepTheirs)
{
    addStandardRows();
    // Holds until the end of the test, so the reports and the ticket run under the same "."
    // setting.
    const platform::vb::ScopedThousandsSeparator machine(u'.');
    const PageModel daily = runRequest(kLaporanHarian, {QDate(2024, 3, 1), QDate(2024, 3, 5)});
    EXPECT_EQ(columnTexts(daily, "Netto"), (QStringList{"11.000", "8.200", "19.200"}));
    EXPECT_EQ(columnTexts(daily, "Berat1"), (QStringList{"4.000", "12.500"}));

    // The same weighing as the first row of the daily report above, where its netto reads
    // "11.000". The ticket has to print "11,000".
    auto ticket = openReportFile(QStringLiteral("rpt_tiket2.rpt"));
    ticket->setRecordSelectionFormula(QStringLiteral("{TblTrans_Penimbangan2.norecord} = '00000002'"));
    const QStringList texts = allTexts(ticket->run());
    for (const char* weight : {"4,000", "15,000", "11,000"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(weight))) << weight;
    // The setting is shared by the whole program. A ticket that left its own "," behind would
    // change the figures of the next report.
    EXPECT_EQ(platform::vb::thousandsSeparator(), u'.') << "the ticket's run put the machine's back";
}

TEST_F(ReportFilesTest, TheCompanyLogoHeadsTheReportsWhenOneIsStored)
{
    addStandardRows();
    // Run once before the logo is stored: without one the page has no image, not an empty frame.
    EXPECT_TRUE(runRequest(kLaporanHarian, march()).pages.at(0).images.empty());
    addLogo();
    for (const QString& name : reportNames()) {
        const PageModel model = runRequest(name, march());
        // Stops before images[0] is read when there is none, and a second copy of the logo fails
        // too.
        ASSERT_EQ(model.pages.at(0).images.size(), 1u) << name.toStdString();
        const QRectF logo = model.pages[0].images[0].rect;
        const auto* company = findText(model, kCompanyName);
        ASSERT_NE(company, nullptr);
        // Compares the left edge of the name with the right edge of the logo, so the two may touch
        // but not overlap.
        EXPECT_GE(company->x, logo.right()) << "the company's name stands beside the logo";
    }
}

}  // namespace
}  // namespace vurno::testing
