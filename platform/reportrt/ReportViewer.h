// The report viewer control: shows a report's pages one at a time with page
// navigation (first, previous, next, last, "Halaman N dari M"), zoom, print
// with the print dialog and saving as PDF. What it prints and saves is the
// report as laid out when it was given, the pages on screen.
#pragma once

#include "platform/reportrt/PageModel.h"
#include "platform/reportrt/PrintTarget.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace platform::reportrt {

class PageView;
class Report;

class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // Runs the report and shows its first page; the viewer keeps the report.
    // Throws what Report::run() throws, and then shows what it showed before.
    void setReport(std::shared_ptr<Report> report);
    const std::shared_ptr<Report>& report() const { return report_; }
    // Shows pages laid out already. Throws err::FontMissing when the fonts cannot be loaded.
    void setPageModel(PageModel model);
    const PageModel& pageModel() const { return model_; }

    int pageCount() const { return model_.pageCount(); }
    int currentPage() const;  // 1-based; 0 when nothing is shown
    void showPage(int page);  // held within 1 .. pageCount()
    // A zoom in percent (10 .. 400), or 0 to fit the page's width to the window.
    void setZoom(int percent);
    int zoom() const;  // the zoom in effect, in percent

    // The pages shown. print() returns false when the operator cancelled the
    // dialog; both throw platform::VbError as printPages() and writePdf() do.
    bool print(const PrintTarget& target = PrintTarget::dialog());
    void exportPdf(const QString& path) const;
    // As exportPdf, behind a progress dialog that shows once the writing takes longer than the
    // progress delay and whose "Batal" stops it (the file is then left as it was): a report of a
    // few thousand pages takes seconds. False when stopped.
    bool exportPdfWithProgress(const QString& path);
    // How long a PDF export runs before its progress dialog shows, in milliseconds.
    void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

    // The controls, for the window that holds the viewer (and its tests).
    QToolButton* cmdFirst;
    QToolButton* cmdPrevious;
    QToolButton* cmdNext;
    QToolButton* cmdLast;
    QLabel* lblPage;
    QComboBox* cboZoom;
    QToolButton* cmdPrint;
    QToolButton* cmdExport;

public slots:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    // The buttons' actions: a dialog, then the print or the file. A failure
    // is given to failed(), or shown in a message box when nobody listens.
    void printWithDialog();
    void exportWithDialog();

signals:
    void currentPageChanged(int page);
    void failed(int number, const QString& description);

protected:
    // The scroll area's viewport: fitting the page's width follows its size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showModel();
    void updateControls();
    void applyZoom();
    void zoomChosen(int index);
    void reportFailure(int number, const QString& description);

    std::shared_ptr<Report> report_;
    PageModel model_;
    int current_ = 0;      // 0-based page index
    int zoomPercent_ = 0;  // 0: fit width
    int progressDelayMs_ = 500;
    QScrollArea* scroll_;
    PageView* view_;
};

}  // namespace platform::reportrt
