// Printing and PDF export: as many pages as the model, the page texts in
// them, and a print counted as done only when it really began. These tests
// print to PDF files only, never to the machine's printers.
#include "ReportTestSupport.h"

#include "platform/reportrt/Printing.h"
#include "platform/reportrt/ReportErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <utility>
#include <vector>

namespace platform::reportrt::test {
namespace {

// Tests here build the daily report, send its pages to a file through exportPdf, writePdf or
// print, then read that file back with pdfPageCount and pdfPageText, so success is judged by what
// reached the disk. Rows have to be added before the report runs, since the page count follows
// from them: 100 weighings give three pages, none gives one. The refusal tests go through
// expectVbError, which takes the expected error code and hands back the message for checking.
class PrintingTest : public ReportTest {};

// The text of one page of a PDF file, as poppler's pdftotext reads it.
QString pdfPageText(const QString& path, int page)
{
    QProcess p;
    // The same number as first and last page limits the output to that page, and the final "-"
    // sends the text to standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    // If pdftotext cannot be started this is an empty string, so a check that text is present
    // fails instead of being skipped.
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintingTest, ExportedPdfHasThePagesOfTheModel)
{
    addWeighings(100);
    auto report = openReport(dailyReportText());
    report->setParameter(5, QStringLiteral("Laporan Harian"));
    const QString pdf = pathOf(QStringLiteral("harian.pdf"));
    report->exportPdf(pdf);

    const int pages = report->run().pageCount();
    // Pinned to 3 because the footer text checked below names the total.
    ASSERT_EQ(pages, 3);
    EXPECT_EQ(pdfPageCount(pdf), pages);
    const QString second = pdfPageText(pdf, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Halaman 2 dari 3"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("No. Record"))) << second.toStdString();
    // An empty read would satisfy this too; the two positive checks on the same string rule that
    // out.
    EXPECT_FALSE(second.contains(QStringLiteral("Laporan Harian"))) << "the title is on the first page only";
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QStringLiteral("Laporan Harian")));
}

TEST_F(PrintingTest, PdfOfAReportWithoutRowsIsOnePage)
{
    auto report = openReport(dailyReportText());
    const QString pdf = pathOf(QStringLiteral("kosong.pdf"));
    const PageModel model = report->run();
    // Without addWeighings the model is flagged as having no rows, yet it still carries a page
    // with its zero total.
    ASSERT_TRUE(model.noRows);
    writePdf(model, pdf);
    EXPECT_EQ(pdfPageCount(pdf), 1);
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QStringLiteral("Total Penimbangan : 0")));
}

TEST_F(PrintingTest, PdfThatCannotBeWrittenLeavesNoFileBehind)
{
    const PageModel model = openReport(dailyReportText())->run();
    const QString inMissingFolder = pathOf(QStringLiteral("no/such/folder/r.pdf"));
    const QString text = expectVbError(err::CannotWritePdf, [&] { writePdf(model, inMissingFolder); });
    EXPECT_TRUE(text.contains(inMissingFolder)) << text.toStdString();
    EXPECT_FALSE(QFile::exists(inMissingFolder));
}

TEST_F(PrintingTest, PdfExportTellsEachPageAndCanBeStoppedLeavingTheFileAsItWas)
{
    addWeighings(100);
    const PageModel model = openReport(dailyReportText())->run();
    ASSERT_EQ(model.pageCount(), 3);
    const QString pdf = pathOf(QStringLiteral("harian.pdf"));

    std::vector<std::pair<int, int>> told;
    // Returning true lets the export go on; the pairs collected show one call per page, in order,
    // with the total unchanged.
    EXPECT_TRUE(writePdf(model, pdf, [&](int written, int total) {
        told.emplace_back(written, total);
        return true;
    }));
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(pdfPageCount(pdf), 3);

    QFile earlier(pdf);
    // WriteOnly truncates, so the finished PDF gives way to a short marker, and any write to the
    // target would show in the comparison below.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    told.clear();
    EXPECT_FALSE(writePdf(model, pdf, [&](int written, int total) {
        told.emplace_back(written, total);
        // Page 1 gives 1 < 2 and continues; page 2 gives 2 < 2, which is false and stops the
        // export, so page 3 is never told.
        return written < 2;
    }));
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    earlier.close();
    // Hidden files are listed as well, so a leftover temporary file with "harian" in its name
    // would appear beside the target.
    EXPECT_EQ(QDir(QFileInfo(pdf).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("harian")),
              QStringList{QStringLiteral("harian.pdf")})
        << "no unfinished copy left behind";
}

TEST_F(PrintingTest, PrintsToAnInjectedPdfPrinter)
{
    addWeighings(100);
    auto report = openReport(dailyReportText());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = pathOf(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(report->print(PrintTarget::to(printer)));
    EXPECT_EQ(pdfPageCount(pdf), 3);
    // A new QPrinter is portrait by default, so landscape here shows that print set the report's
    // layout on the caller's own printer.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(pdfPageText(pdf, 3).contains(QStringLiteral("Halaman 3 dari 3")));
}

TEST_F(PrintingTest, PrinterWithNowhereToPrintIsRefused)
{
    // Qt calls such a printer valid; painting on it would print nothing.
    auto report = openReport(dailyReportText());
    QPrinter noFile(QPrinter::HighResolution);
    noFile.setOutputFormat(QPrinter::PdfFormat);
    const QString text = expectVbError(err::PrinterUnavailable, [&] { report->print(PrintTarget::to(noFile)); });
    EXPECT_EQ(text, QStringLiteral("Printer tidak ditemukan atau tidak dapat dipakai."));
}

TEST_F(PrintingTest, NoPrinterOnTheMachineIsAClearError)
{
    // This has to come before print() with no target, which could otherwise reach a real device;
    // the skip leaves the whole test.
    if (!QPrinterInfo::availablePrinters().isEmpty() || !QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer; the test never prints on a real one";
    auto report = openReport(dailyReportText());
    const QString text = expectVbError(err::PrinterUnavailable, [&] { report->print(); });
    EXPECT_EQ(text, QStringLiteral("Printer tidak ditemukan atau tidak dapat dipakai."));

    // Nor does a native printer with no name, or with the name of none, count as printing.
    QPrinter unnamed(QPrinter::HighResolution);
    unnamed.setOutputFormat(QPrinter::NativeFormat);
    unnamed.setPrinterName(QStringLiteral("Vurno-Tidak-Ada"));
    expectVbError(err::PrinterUnavailable, [&] { report->print(PrintTarget::to(unnamed)); });
}

}  // namespace
}  // namespace platform::reportrt::test
