// The viewer control: page N of M, navigation, zoom, keeping the report,
// saving the pages shown as PDF. No test opens a dialog.
#include "ReportTestSupport.h"

#include "platform/reportrt/Application.h"
#include "platform/reportrt/PageView.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/reportrt/ReportViewer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace platform::reportrt::test {
namespace {

// Presses and releases a key on the widget, as the keyboard would on the focused control.
void pressKey(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Both events can live on the stack because sendEvent delivers them before it returns. A test
    // may therefore read the viewer's page right after the call, without running the event loop.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(receiver, &press);
    QApplication::sendEvent(receiver, &release);
}

// Fixture with a viewer over a filled database. The viewer is a member of the derived class, so it
// is destroyed before the base's connection and folder, and a report it still holds goes while its
// database is open.
class ReportViewerTest : public ReportTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the rows added next need its database.
        ReportTest::SetUp();
        addWeighings(100);  // three pages
        viewer_.resize(900, 700);
    }

    // Looks the page widget up among the viewer's children, so it is null if the viewer has none.
    PageView* view() { return viewer_.findChild<PageView*>(); }

    ReportViewer viewer_;
};

TEST_F(ReportViewerTest, ShowsPageOneOfNAndNavigates)
{
    // Connected before the report is set, so that the announcement of page 1 is recorded as well.
    std::vector<int> changed;
    QObject::connect(&viewer_, &ReportViewer::currentPageChanged, [&](int page) { changed.push_back(page); });
    viewer_.setReport(openReport(dailyReportText()));
    viewer_.show();
    EXPECT_EQ(viewer_.pageCount(), 3);
    EXPECT_EQ(viewer_.currentPage(), 1);
    EXPECT_EQ(viewer_.lblPage->text(), QStringLiteral("Halaman 1 dari 3"));
    EXPECT_FALSE(viewer_.cmdFirst->isEnabled());
    EXPECT_FALSE(viewer_.cmdPrevious->isEnabled());
    EXPECT_TRUE(viewer_.cmdNext->isEnabled());

    // The walk uses all four buttons and changes the page at each step: from 1 to 2, 3, 2, 3 and
    // back to 1.
    const struct {
        QToolButton* button;
        int page;
    } steps[] = {
        {viewer_.cmdNext, 2}, {viewer_.cmdNext, 3},  {viewer_.cmdPrevious, 2},
        {viewer_.cmdLast, 3}, {viewer_.cmdFirst, 1},
    };
    for (const auto& s : steps) {
        s.button->click();
        EXPECT_EQ(viewer_.currentPage(), s.page);
        // The view counts pages from 0, the viewer from 1.
        EXPECT_EQ(view()->pageIndex(), s.page - 1) << "the page on screen";
        EXPECT_EQ(viewer_.lblPage->text(), QStringLiteral("Halaman %1 dari 3").arg(s.page));
    }
    viewer_.lastPage();
    EXPECT_FALSE(viewer_.cmdNext->isEnabled());
    EXPECT_FALSE(viewer_.cmdLast->isEnabled());
    viewer_.nextPage();
    EXPECT_EQ(viewer_.currentPage(), 3) << "no page after the last";
    // Page numbers out of range go to the nearest page: 0 shows page 1 and 99 shows page 3.
    viewer_.showPage(0);
    EXPECT_EQ(viewer_.currentPage(), 1);
    viewer_.showPage(99);
    EXPECT_EQ(viewer_.currentPage(), 3);
    // The leading 1 comes from setReport, then 2, 3, 2, 3, 1 from the five clicks, 3 from
    // lastPage, and 1 and 3 from the two showPage calls. The nextPage call on the last page adds
    // nothing, as the page did not change.
    EXPECT_EQ(changed, (std::vector<int>{1, 2, 3, 2, 3, 1, 3, 1, 3})) << "once for the report, then per page change";
}

TEST_F(ReportViewerTest, KeysTurnThePages)
{
    viewer_.setReport(openReport(dailyReportText()));
    viewer_.show();
    // The keys go to the scroll area, which would by itself use Page Down and Page Up to scroll.
    // The test holds the viewer to turning pages while that child has the focus.
    QWidget* focus = viewer_.findChild<QScrollArea*>();
    focus->setFocus();
    QApplication::processEvents();
    pressKey(focus, Qt::Key_PageDown);
    EXPECT_EQ(viewer_.currentPage(), 2);
    pressKey(focus, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer_.currentPage(), 3);
    pressKey(focus, Qt::Key_PageUp);
    EXPECT_EQ(viewer_.currentPage(), 2);
    pressKey(focus, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(viewer_.currentPage(), 1);
}

TEST_F(ReportViewerTest, ZoomSizesThePage)
{
    viewer_.setReport(openReport(dailyReportText()));
    viewer_.show();
    viewer_.setZoom(100);
    const int width100 = view()->width();
    // The page is 297 mm wide. Divided by 25.4 that is about 11.69 inches, so at 96 dots an inch
    // 100% gives about 1122.5 pixels; the tolerance of 1 covers rounding to whole pixels.
    EXPECT_NEAR(width100, 297 / 25.4 * view()->logicalDpiX(), 1.0);
    viewer_.setZoom(200);
    EXPECT_EQ(viewer_.zoom(), 200);
    EXPECT_NEAR(view()->width(), 2 * width100, 1.0);
    EXPECT_EQ(viewer_.cboZoom->currentText(), QStringLiteral("200%"));
    viewer_.setZoom(1000);
    EXPECT_EQ(viewer_.zoom(), 400) << "held within its range";

    // Fitting the width follows the window.
    viewer_.setZoom(0);
    // The viewport is measured rather than the window, as it leaves out the frame and any scroll
    // bar. The page may fall short of it by less than 60 pixels, but not exceed it.
    const int room = viewer_.findChild<QScrollArea*>()->viewport()->width();
    EXPECT_LE(view()->width(), room);
    EXPECT_GT(view()->width(), room - 60);
    viewer_.resize(1400, 700);
    // Lets pending layout and resize events through, so that both widths read below belong to the
    // new window size.
    QApplication::processEvents();
    const int wider = viewer_.findChild<QScrollArea*>()->viewport()->width();
    EXPECT_GT(view()->width(), wider - 60);
}

TEST_F(ReportViewerTest, KeepsTheReportAfterTheCallerReleasesIt)
{
    {
        // The application and the caller's pointer both end with this block, which leaves the
        // viewer to keep the report alive.
        Application app;
        auto report = app.OpenReport(writeFile(QStringLiteral("rpt_harian.rpt"), dailyReportText()));
        report->setDataSource(db());
        report->setParameter(5, QStringLiteral("Laporan Harian"));
        viewer_.setReport(report);
    }
    ASSERT_NE(viewer_.report(), nullptr);
    // A count of 1 means that the viewer is the sole owner. It also needs report() to return a
    // reference, as a returned copy would count as a second owner.
    EXPECT_EQ(viewer_.report().use_count(), 1);
    EXPECT_TRUE(pageShows(viewer_.pageModel().pages.at(0), QStringLiteral("Laporan Harian")));
}

TEST_F(ReportViewerTest, SavesThePagesShownAsPdf)
{
    viewer_.setReport(openReport(dailyReportText()));
    // Rows added afterwards are not in the pages shown, nor in their PDF.
    addWeighing(QStringLiteral("99999999"), QDateTime(QDate(2024, 3, 6), QTime(8, 0)), 1000, 500);
    const QString pdf = pathOf(QStringLiteral("shown.pdf"));
    viewer_.exportPdf(pdf);
    EXPECT_EQ(pdfPageCount(pdf), viewer_.pageCount());
    // The page model was built when the report was set, so the later row must not appear in it.
    EXPECT_FALSE(allTexts(viewer_.pageModel()).contains(QStringLiteral("99999999")));
}

TEST_F(ReportViewerTest, PdfExportShowsItsProgressAndBatalStopsIt)
{
    viewer_.setReport(openReport(dailyReportText()));
    viewer_.show();
    // Without a delay the dialog shows at once; an export of three pages could otherwise end
    // before it appears.
    viewer_.setProgressDelay(0);
    const QString pdf = pathOf(QStringLiteral("shown.pdf"));

    // Pressed as soon as the dialog lets events through, before the last page.
    QPointer<QProgressDialog> seen;
    // The timer fires when the export next processes events, so the lambda runs inside the call
    // below. It captures locals by reference, which are still alive then.
    QTimer::singleShot(0, &viewer_, [&] {
        seen = viewer_.findChild<QProgressDialog*>();
        // A failed ASSERT leaves just this lambda, which is enough to keep the lines below from
        // using a null pointer.
        ASSERT_TRUE(seen);
        EXPECT_TRUE(seen->isVisible());
        EXPECT_EQ(seen->labelText(), QStringLiteral("Menyimpan halaman ke PDF ..."));
        EXPECT_EQ(seen->maximum(), 3);
        seen->cancel();
    });
    // A cancelled export returns false and leaves no partial file behind.
    EXPECT_FALSE(viewer_.exportPdfWithProgress(pdf));
    EXPECT_FALSE(QFile::exists(pdf));
    // The QPointer turns null when the dialog is deleted, so a dialog that was merely hidden would
    // fail here.
    EXPECT_FALSE(seen) << "the dialog goes with the export";
    EXPECT_TRUE(viewer_.isEnabled());

    // Clears events left from the cancelled export before the second one, which nothing
    // interrupts.
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer_.exportPdfWithProgress(pdf));
    EXPECT_EQ(pdfPageCount(pdf), 3);
}

TEST_F(ReportViewerTest, FailingReportLeavesWhatWasShown)
{
    viewer_.setReport(openReport(dailyReportText()));
    // Moves off page 1, so that a viewer falling back to the first page would be noticed.
    viewer_.nextPage();
    // Opened while the table still exists, so that the failure comes from setReport, which runs
    // the query.
    auto broken = openReport(dailyReportText(), QStringLiteral("other.rpt"));
    db().execScript(QStringLiteral("DROP TABLE TblTrans_Penimbangan2;"));
    EXPECT_THROW(viewer_.setReport(broken), VbError);
    EXPECT_EQ(viewer_.pageCount(), 3);
    EXPECT_EQ(viewer_.currentPage(), 2);
    EXPECT_NE(viewer_.report(), broken);
}

TEST_F(ReportViewerTest, PrintingWithoutAPrinterIsReported)
{
    viewer_.setReport(openReport(dailyReportText()));
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);  // and no file: nothing could be printed
    expectVbError(err::PrinterUnavailable, [&] { viewer_.print(PrintTarget::to(nowhere)); });
}

TEST(ReportViewerEmptyTest, NothingShownBeforeAReport)
{
    ReportViewer viewer;
    EXPECT_EQ(viewer.pageCount(), 0);
    // Pages count from 1, so 0 stands for no page, and nextPage must not step from it to 1.
    EXPECT_EQ(viewer.currentPage(), 0);
    EXPECT_TRUE(viewer.lblPage->text().isEmpty());
    EXPECT_FALSE(viewer.cmdPrint->isEnabled());
    EXPECT_FALSE(viewer.cmdExport->isEnabled());
    viewer.nextPage();
    EXPECT_EQ(viewer.currentPage(), 0);
}

TEST(ReportViewerEmptyTest, PrintAndPdfButtonsSayWhatTheyDo)
{
    ReportViewer viewer;
    EXPECT_EQ(viewer.cmdPrint->text(), QStringLiteral("Cetak"));
    EXPECT_EQ(viewer.cmdExport->text(), QStringLiteral("PDF"));
    EXPECT_EQ(viewer.cmdExport->toolTip(), QStringLiteral("Simpan sebagai PDF"));
    // The diskette means saving; the print button never wears it.
    const QImage save = viewer.style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16).toImage();
    const QIcon print = viewer.cmdPrint->icon();
    // Compared as images of one size, since QIcon has no equality operator. A button without an
    // icon passes too.
    EXPECT_TRUE(print.isNull() || print.pixmap(16).toImage() != save);
}

}  // namespace
}  // namespace platform::reportrt::test
