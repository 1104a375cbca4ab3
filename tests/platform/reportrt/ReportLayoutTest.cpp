// Laying reports out into pages: rows, headings on every page, page numbers,
// empty selections, groups, totals, formats, the logo and record bands.
#include "ReportTestSupport.h"

#include <QBuffer>
#include <QImage>

namespace platform::reportrt::test {
namespace {

// Lays report texts out against a small temporary database and checks the resulting pages: texts,
// positions, alignment, page breaks, totals and images. A test inserts weighings, opens a report
// text through the fixture, sets parameters where it needs them and calls run(), which returns a
// PageModel. findText and pageShows then compare whole texts, so an expected string must equal the
// printed cell to the last character. Expected values follow from the inserted rows and the report
// text; a change to either moves them.
class ReportLayoutTest : public ReportTest {};

const QString kHeadings[] = {QStringLiteral("No. Record"), QStringLiteral("Masuk"), QStringLiteral("Netto"),
                             QStringLiteral("Operator 2")};

// Recognises record numbers by their shape, eight characters beginning with 00, and keeps the
// page's order. Dates such as 05/03/24 13:07 are longer and weights such as 12,500 shorter.
QStringList recordNumbers(const Page& page)
{
    QStringList numbers;
    for (const QString& t : page.textList())
        if (t.size() == 8 && t.startsWith(u"00"))
            numbers << t;
    return numbers;
}

TEST_F(ReportLayoutTest, RowsShowFormattedValuesUnderTheirHeadings)
{
    // addWeighing sets the entry time one hour before the given exit time, so 14:07:31 gives
    // 13:07:31. The format dd/mm/yy hh:mm cuts the seconds and does not round: Masuk shows 13:07,
    // Keluar 14:07.
    addWeighing(QStringLiteral("00000007"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31)), 12500, 4300);
    const PageModel model = openReport(dailyReportText())->run();
    ASSERT_EQ(model.pageCount(), 1);
    const Page& page = model.pages[0];
    EXPECT_FALSE(model.noRows);
    EXPECT_EQ(model.rowCount, 1);

    // Netto is computed: abs(12500 - 4300) = 8200, shown as 8,200. The two operator columns are
    // not listed; both hold the same name, and findText would return the first cell for either.
    const struct {
        const char* heading;
        const char* value;
        Align align;
    } cells[] = {
        {"No. Record", "00000007", Align::Center}, {"Masuk", "05/03/24 13:07", Align::Left},
        {"Keluar", "05/03/24 14:07", Align::Left}, {"Perusahaan", "PT Sumber Makmur", Align::Left},
        {"Berat1", "12,500", Align::Right},        {"Berat 2", "4,300", Align::Right},
        {"Netto", "8,200", Align::Right},          {"Sopir", "Budi", Align::Left},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.heading);
        const TextItem* heading = findText(page, QString::fromUtf8(c.heading));
        const TextItem* value = findText(page, QString::fromUtf8(c.value));
        ASSERT_NE(heading, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(model.styles.at(heading->style).bold);
        EXPECT_EQ(heading->align, Align::Center);
        EXPECT_FLOAT_EQ(value->x, heading->x) << "the value stands in its heading's column";
        EXPECT_FLOAT_EQ(value->width, heading->width);
        EXPECT_GT(value->y, heading->y);
        EXPECT_EQ(value->align, c.align);
    }
}

TEST_F(ReportLayoutTest, PageBreaksRepeatHeadingsAndNumberThePages)
{
    // 100 rows of 8-point DejaVu Sans fill exactly three A4 landscape pages
    // (the first holds the title too); the same on every machine.
    addWeighings(100);
    const PageModel model = openReport(dailyReportText())->run();
    ASSERT_EQ(model.pageCount(), 3);

    QStringList numbers;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const Page& page = model.pages[static_cast<size_t>(p)];
        for (const QString& heading : kHeadings)
            EXPECT_TRUE(pageShows(page, heading)) << heading.toStdString();
        // The daily report has no [footer] section, so this line comes from the layout itself. It
        // names the total, which is known only once the last page has been laid out.
        const TextItem* pageNumber = findText(page, QStringLiteral("Halaman %1 dari 3").arg(p + 1));
        ASSERT_NE(pageNumber, nullptr);
        EXPECT_EQ(pageNumber->align, Align::Right);
        for (const TextItem& t : page.texts) {
            // Texts must end above a 10 mm bottom margin, which is 200 mm down a page 210 mm high;
            // 1e-3 takes up float rounding.
            EXPECT_LE(t.y + t.height, model.sizeMm.height() - 10 + 1e-3) << page.text(t).toString().toStdString();
            // The footer is told apart by its address, which works because findText returns a
            // pointer into this same page's texts.
            if (&t != pageNumber) {
                EXPECT_LT(t.y + t.height, pageNumber->y)
                    << "nothing overlaps the footer: " << page.text(t).toString().toStdString();
            }
        }
        EXPECT_FALSE(recordNumbers(page).isEmpty());
        numbers << recordNumbers(page);
    }
    // Every row once, in the query's order (newest first), across the pages.
    ASSERT_EQ(numbers.size(), 100);
    // The query sorts by record number descending, so i = 0 expects 00000100 and i = 99 expects
    // 00000001.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(numbers[i], QStringLiteral("%1").arg(100 - i, 8, 10, QLatin1Char('0')));
    // The title is on the first page only; the totals after the last row.
    EXPECT_EQ(allTexts(model).count(QStringLiteral("Total Penimbangan : 100")), 1);
    EXPECT_TRUE(pageShows(model.pages[2], QStringLiteral("Total Penimbangan : 100")));
}

TEST_F(ReportLayoutTest, SameDataGivesTheSamePages)
{
    addWeighings(150);
    auto report = openReport(dailyReportText());
    // Both runs use one opened report, so anything a run left behind in it, such as a running sum,
    // would show up as a difference in the second model.
    const PageModel first = report->run();
    const PageModel second = report->run();
    ASSERT_EQ(first.pageCount(), second.pageCount());
    for (int p = 0; p < first.pageCount(); ++p) {
        const Page& a = first.pages[static_cast<size_t>(p)];
        const Page& b = second.pages[static_cast<size_t>(p)];
        ASSERT_EQ(a.texts.size(), b.texts.size());
        for (size_t i = 0; i < a.texts.size(); ++i) {
            EXPECT_EQ(a.text(a.texts[i]), b.text(b.texts[i]));
            EXPECT_EQ(a.texts[i].rect(), b.texts[i].rect());
        }
    }
}

TEST_F(ReportLayoutTest, NoRowsStillLaysOutHeadingsAndZeroTotals)
{
    addWeighings(3);
    // The weighings are dated March 2024 and the selection asks for January 2023, so the table has
    // rows but the report gets none.
    auto report = openReport(
        dailyReportText(QStringLiteral("{TblTrans_Penimbangan2.TglKeluar} in Date (2023,1,1) to Date (2023,1,31)")));
    report->setParameter(5, QStringLiteral("Laporan Harian"));
    const PageModel model = report->run();
    EXPECT_TRUE(model.noRows);
    EXPECT_EQ(model.rowCount, 0);
    ASSERT_EQ(model.pageCount(), 1);
    const Page& page = model.pages[0];
    EXPECT_TRUE(pageShows(page, QStringLiteral("Laporan Harian")));
    for (const QString& heading : kHeadings)
        EXPECT_TRUE(pageShows(page, heading)) << heading.toStdString();
    EXPECT_TRUE(pageShows(page, QStringLiteral("Total Penimbangan : 0")));
    // findText compares whole texts, so this finds the Netto sum printed as 0, not the 0 that ends
    // the label above.
    const TextItem* zero = findText(page, QStringLiteral("0"));
    const TextItem* netto = findText(page, QStringLiteral("Netto"));
    ASSERT_NE(zero, nullptr);
    EXPECT_FLOAT_EQ(zero->x, netto->x) << "the zero sum stands under its column";
    EXPECT_TRUE(pageShows(page, QStringLiteral("Halaman 1 dari 1")));
    EXPECT_TRUE(recordNumbers(page).isEmpty());
}

TEST_F(ReportLayoutTest, GroupSubtotalsAndTotalsAddTheNetto)
{
    // Netto is the absolute difference, whichever weight is larger.
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 0));
    // Company 1 is PT Sumber Makmur and 2 is CV Tani Jaya, as SetUp adds them. Records 3 and 4
    // have the larger second weight; a signed difference would count them as -7,000 and -500.
    addWeighing(QStringLiteral("00000001"), t, 12500, 4300, 1);  // 8,200
    addWeighing(QStringLiteral("00000002"), t, 5000, 1000, 2);   // 4,000
    addWeighing(QStringLiteral("00000003"), t, 3000, 10000, 1);  // 7,000
    addWeighing(QStringLiteral("00000004"), t, 2000, 2500, 2);   //   500
    addWeighing(QStringLiteral("00000005"), t, 7000, 1000, 1);   // 6,000
    const QString groups = QStringLiteral(
        "[group]\n"
        "field = TblMst_Perusahaan.NamaPeru\n"
        "header = Perusahaan : {TblMst_Perusahaan.NamaPeru}; bold\n"
        "sums = Netto, TblTrans_Penimbangan2.Berat1; label=Jumlah {TblMst_Perusahaan.NamaPeru} : {count}\n"
        "footer = Rata-rata netto tidak dihitung; size=7\n");
    QString text = dailyReportText({}, groups);
    // The sort line has to land in the [report] section, so it goes in behind the parameters line.
    // The query's own order, record number descending, would alternate the companies: 5 Sumber, 4
    // Tani, 3 Sumber, 2 Tani, 1 Sumber.
    text.replace(
        QStringLiteral("parameters = 1-6"),
        QStringLiteral("parameters = 1-6\nsort = TblMst_Perusahaan.NamaPeru, TblTrans_Penimbangan2.NoRecord desc"));
    const PageModel model = openReport(text)->run();
    const QStringList texts = allTexts(model);

    // CV Tani Jaya sorts before PT Sumber Makmur; each group: header, rows, subtotal line.
    const qsizetype tani = texts.indexOf(QStringLiteral("Perusahaan : CV Tani Jaya"));
    const qsizetype taniSum = texts.indexOf(QStringLiteral("Jumlah CV Tani Jaya : 2"));
    const qsizetype sumber = texts.indexOf(QStringLiteral("Perusahaan : PT Sumber Makmur"));
    const qsizetype sumberSum = texts.indexOf(QStringLiteral("Jumlah PT Sumber Makmur : 3"));
    ASSERT_GE(tani, 0);
    ASSERT_GT(taniSum, tani);
    ASSERT_GT(sumber, taniSum);
    ASSERT_GT(sumberSum, sumber);
    // A row's first cell is its record number, so the text right after the group header identifies
    // the group's first row.
    EXPECT_EQ(texts.indexOf(QStringLiteral("00000004")), tani + 1) << "desc within the group";
    EXPECT_GT(texts.indexOf(QStringLiteral("00000002")), texts.indexOf(QStringLiteral("00000004")));
    EXPECT_EQ(texts.indexOf(QStringLiteral("00000005")), sumber + 1);

    // The label, then the sums left to right: Berat1's column stands left of Netto's.
    auto after = [&](qsizetype from, int n) { return texts.mid(from + 1, n); };
    // CV Tani Jaya has records 2 and 4: Berat1 5,000 + 2,000 = 7,000, Netto 4,000 + 500 = 4,500.
    EXPECT_EQ(after(taniSum, 2), (QStringList{QStringLiteral("7,000"), QStringLiteral("4,500")}))
        << after(taniSum, 2).join(u'|').toStdString();
    // PT Sumber Makmur has records 1, 3 and 5: Berat1 12,500 + 3,000 + 7,000 = 22,500, Netto 8,200
    // + 7,000 + 6,000 = 21,200.
    EXPECT_EQ(after(sumberSum, 2), (QStringList{QStringLiteral("22,500"), QStringLiteral("21,200")}))
        << after(sumberSum, 2).join(u'|').toStdString();
    EXPECT_EQ(texts.count(QStringLiteral("Rata-rata netto tidak dihitung")), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("Total Penimbangan : 5")));
    EXPECT_EQ(texts.last(), QStringLiteral("Halaman 1 dari 1"));
    // The grand total covers both groups: 4,500 + 21,200 = 25,700.
    EXPECT_TRUE(texts.contains(QStringLiteral("25,700")));
}

TEST_F(ReportLayoutTest, EmptyWeightLeavesNettoEmptyAndOutOfTheSum)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 0));
    addWeighing(QStringLiteral("00000001"), t, 12500, 4300);
    addWeighing(QStringLiteral("00000002"), t, 6000, 1000);
    // addWeighing takes plain ints and cannot store a NULL, so the second weight is cleared
    // afterwards.
    db().exec(QStringLiteral("UPDATE TblTrans_Penimbangan2 SET Berat2 = NULL WHERE NoRecord = '00000002'"));
    const QStringList texts = allTexts(openReport(dailyReportText())->run());
    const qsizetype berat1 = texts.indexOf(QStringLiteral("6,000"));
    ASSERT_GE(berat1, 0);
    // Empty cells put no text into the list. Berat 2, Netto and Sopir follow Berat1, so with the
    // first two empty the driver comes next; a Netto that took NULL as 0 would stand here as
    // 6,000.
    EXPECT_EQ(texts.at(berat1 + 1), QStringLiteral("Budi")) << "no second weight, no netto";
    const qsizetype total = texts.indexOf(QStringLiteral("Total Penimbangan : 2"));
    ASSERT_GE(total, 0);
    // The row without a Netto still counts in the label but adds nothing here: 8,200 is the first
    // row alone.
    EXPECT_EQ(texts.at(total + 1), QStringLiteral("8,200"));
}

TEST_F(ReportLayoutTest, HeaderPageNumbersAndFooterOfTheFile)
{
    addWeighings(100);
    // These sections land behind [totals], at the end of the file, and must still serve as page
    // header and footer.
    QString text = dailyReportText({}, QStringLiteral("[header]\ntext = {?5} - hal. {page}/{pages}; align=right\n"
                                                      "rule\n[footer]\nrule = 0.3\ntext = Dicetak: {?6}\n"));
    auto report = openReport(text);
    report->setParameter(5, QStringLiteral("Laporan Harian"));
    report->setParameter(6, QStringLiteral("Vurno"));
    const PageModel model = report->run();
    ASSERT_GE(model.pageCount(), 3);
    for (int p = 0; p < model.pageCount(); ++p) {
        const Page& page = model.pages[static_cast<size_t>(p)];
        EXPECT_TRUE(pageShows(page, QStringLiteral("Laporan Harian - hal. %1/%2").arg(p + 1).arg(model.pageCount())));
        EXPECT_TRUE(pageShows(page, QStringLiteral("Dicetak: Vurno")));
        EXPECT_FALSE(page.textList().join(u'|').contains(QStringLiteral("Halaman"))) << "the file's footer replaces it";
    }
}

TEST_F(ReportLayoutTest, LogoFromTheDatabaseOnTheFirstPage)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    addWeighings(100);
    const QString withLogo =
        QStringLiteral("[logo]\nquery = SELECT Logo AS \"TblMisc_Logo.Logo\" FROM TblMisc_Logo\nsize = 30 x 15\n");
    auto report = openReport(dailyReportText({}, withLogo));
    report->setParameter(1, QStringLiteral("PT Timbang"));

    // The same report runs again after the insert below, so the logo has to be looked up on each
    // run and not kept from this one.
    EXPECT_TRUE(report->run().pages[0].images.empty()) << "no logo stored: none shown";

    db().exec(QStringLiteral("INSERT INTO TblMisc_Logo (Logo, LogoSize) VALUES (?, ?)"), {png, int(png.size())});
    const PageModel model = report->run();
    ASSERT_EQ(model.pages[0].images.size(), 1u);
    const ImageItem& image = model.pages[0].images[0];
    // Left and top are the 10 mm margins; width and height come from size = 30 x 15.
    EXPECT_EQ(image.rect, QRectF(10, 10, 30, 15));
    EXPECT_EQ(image.image.pixelColor(5, 5), QColor(Qt::red));
    for (size_t p = 1; p < model.pages.size(); ++p)
        EXPECT_TRUE(model.pages[p].images.empty());
    // The left-aligned title moves right of the logo; the centred lines stay.
    const TextItem* company = findText(model.pages[0], QStringLiteral("PT Timbang"));
    ASSERT_NE(company, nullptr);
    // The logo ends at 10 + 30 = 40 mm, so the title must begin there or further right.
    EXPECT_GE(company->x, 40.0f);
}

TEST_F(ReportLayoutTest, RecordBandsLayOutEachRecordAndStayTogether)
{
    // A ticket-like report: one block of lines per record.
    const QString ticket = QStringLiteral(R"RPT([report]
page = A5 portrait
parameters = 1, 5
[query]
SELECT TblTrans_Penimbangan2.NoRecord AS "TblTrans_Penimbangan2.NoRecord",
       TblTrans_Penimbangan2.NoPolisi AS "TblTrans_Penimbangan2.NoPolisi",
       TblTrans_Penimbangan2.TglKeluar AS "TblTrans_Penimbangan2.TglKeluar",
       TblTrans_Penimbangan2.Berat1 AS "TblTrans_Penimbangan2.Berat1",
       TblTrans_Penimbangan2.Berat2 AS "TblTrans_Penimbangan2.Berat2"
FROM TblTrans_Penimbangan2 ORDER BY TblTrans_Penimbangan2.NoRecord
[computed]
Netto = abs(TblTrans_Penimbangan2.Berat2 - TblTrans_Penimbangan2.Berat1)
[title]
text = {?1}; bold
text = {?5}; size=11; bold; align=center
rule
[detail]
text = No Record; width=30
more = : {TblTrans_Penimbangan2.NoRecord}; x=30; width=50; bold
text = Tgl/Jam Keluar; width=30
more = : {TblTrans_Penimbangan2.TglKeluar:dd/mm/yyyy hh:mm:ss}; x=30; width=60
text = Netto; width=30
more = {Netto:#,##0} kg; x=30; width=25; align=right
space = 20
rule
[totals]
text = {count} tiket, {sum:Netto} kg; align=right
)RPT");
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 15, 2));
    for (int i = 1; i <= 12; ++i)
        addWeighing(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), t, 12500, 4300);
    auto report = openReport(ticket);
    report->setParameter(5, QStringLiteral("Tiket Penimbangan (Cetak Ulang)"));
    const PageModel model = report->run();
    ASSERT_GT(model.pageCount(), 1);
    EXPECT_NEAR(model.sizeMm.width(), 148, 0.5);

    const Page& first = model.pages[0];
    EXPECT_TRUE(pageShows(first, QStringLiteral("Tiket Penimbangan (Cetak Ulang)")));
    const TextItem* label = findText(first, QStringLiteral("No Record"));
    // The query sorts ascending, so record 1 is on the first page. The colon belongs to the
    // template text and so to the text searched for.
    const TextItem* value = findText(first, QStringLiteral(": 00000001"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_FLOAT_EQ(label->y, value->y) << "\"more\" stands on the same line";
    // x=30 counts from the 10 mm left margin, not from the paper's edge.
    EXPECT_FLOAT_EQ(value->x, 10 + 30);
    EXPECT_TRUE(model.styles.at(value->style).bold);
    // In dd/mm/yyyy hh:mm:ss the first mm is the month, 03, and the mm after hh the minutes, 15.
    EXPECT_TRUE(pageShows(first, QStringLiteral(": 05/03/2024 09:15:02")));
    EXPECT_TRUE(pageShows(first, QStringLiteral("8,200 kg")));

    // Every record's three lines are on one page, never split by a page break.
    for (const Page& page : model.pages)
        EXPECT_EQ(page.textList().count(QStringLiteral("No Record")), page.textList().count(QStringLiteral("Netto")));
    // The counts per page would also agree if whole records were missing, so their number over the
    // pages is checked too.
    EXPECT_EQ(allTexts(model).count(QStringLiteral("No Record")), 12);
    // 12 x 8,200 = 98,400; the totals follow the last record, hence the last page.
    EXPECT_TRUE(pageShows(model.pages.back(), QStringLiteral("12 tiket, 98,400 kg")));
}

}  // namespace
}  // namespace platform::reportrt::test
