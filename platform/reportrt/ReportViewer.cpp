// The report viewer control.
#include "platform/reportrt/ReportViewer.h"

#include "platform/reportrt/PageView.h"
#include "platform/reportrt/Printing.h"
#include "platform/reportrt/Report.h"
#include "platform/reportrt/ReportFonts.h"
#include "platform/vb/VbError.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform::reportrt {

namespace {

// Shows laid-out pages one at a time, and prints or saves those same pages without running the
// report again. setReport() and setPageModel() both replace model_ and end in showModel(), which
// goes back to the first page. The view is given a pointer to model_, so the model must stay in
// place while the view uses it, and the view is told again whenever the model or the page changes.
// Buttons and shortcuts for moving about end in showPage(), zoom changes in applyZoom(). The print
// and export buttons turn a VbError into a call of reportFailure().
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 400;
constexpr int kPagePaddingPx = 24;  // grey around the page when fitting its width

QToolButton* toolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent)
{
    // The control pointers have no initial value, so they must be built before updateControls() or
    // anything else touches them.
    buildControls();
    updateControls();
}

ReportViewer::~ReportViewer()
{
    view_->setPage(nullptr, 0);  // the view goes with its parent after model_ goes
}

void ReportViewer::buildControls()
{
    cmdFirst = toolButton(this, QStyle::SP_MediaSkipBackward, QStringLiteral("|<"), QStringLiteral("Halaman pertama"));
    cmdPrevious =
        toolButton(this, QStyle::SP_MediaSeekBackward, QStringLiteral("<"), QStringLiteral("Halaman sebelumnya"));
    cmdNext = toolButton(this, QStyle::SP_MediaSeekForward, QStringLiteral(">"), QStringLiteral("Halaman berikutnya"));
    cmdLast = toolButton(this, QStyle::SP_MediaSkipForward, QStringLiteral(">|"), QStringLiteral("Halaman terakhir"));
    lblPage = new QLabel(this);
    // Room for four-digit page numbers, so the buttons after the label do not shift as the numbers
    // grow.
    lblPage->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Halaman 0000 dari 0000")));
    lblPage->setAlignment(Qt::AlignCenter);
    cboZoom = new QComboBox(this);
    // Each item carries its percentage as data, 0 meaning fit to width. zoomChosen() and setZoom()
    // go by that data, not by the caption.
    cboZoom->addItem(QStringLiteral("Lebar halaman"), 0);
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        cboZoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    cboZoom->setToolTip(QStringLiteral("Perbesaran"));
    cmdPrint = toolButton(this, QStyle::SP_DialogSaveButton, QStringLiteral("Cetak"), QStringLiteral("Cetak"));
    // The style has no printer picture; a diskette would say "save", so without the desktop's
    // printer icon the caption stands alone.
    cmdPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    cmdExport =
        toolButton(this, QStyle::SP_DialogSaveButton, QStringLiteral("PDF"), QStringLiteral("Simpan sebagai PDF"));
    for (QToolButton* b : {cmdPrint, cmdExport})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    // The list type is spelled out because the label and the buttons have different pointer types,
    // from which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFirst, cmdPrevious, lblPage, cmdNext, cmdLast})
        bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(cboZoom);
    bar->addSpacing(12);
    bar->addWidget(cmdPrint);
    bar->addWidget(cmdExport);
    bar->addStretch();

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Needs no parent here: setWidget() makes the scroll area its owner.
    view_ = new PageView;
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->installEventFilter(this);
    // Always there, so that fitting the width cannot make it come and go in turn.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(cmdFirst, &QToolButton::clicked, this, &ReportViewer::firstPage);
    connect(cmdPrevious, &QToolButton::clicked, this, &ReportViewer::previousPage);
    connect(cmdNext, &QToolButton::clicked, this, &ReportViewer::nextPage);
    connect(cmdLast, &QToolButton::clicked, this, &ReportViewer::lastPage);
    connect(cmdPrint, &QToolButton::clicked, this, &ReportViewer::printWithDialog);
    connect(cmdExport, &QToolButton::clicked, this, &ReportViewer::exportWithDialog);
    // activated comes only from the operator's choice, not from setCurrentIndex(), so setZoom()
    // can select an item without being called again.
    connect(cboZoom, &QComboBox::activated, this, &ReportViewer::zoomChosen);

    const auto shortcut = [this](QKeySequence keys, void (ReportViewer::*slot)()) {
        auto* s = new QShortcut(keys, this);
        // The keys work only while the focus is in this viewer or one of its children, so they do
        // not take Page Up and Page Down from the rest of the window.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), &ReportViewer::nextPage);
    shortcut(QKeySequence(Qt::Key_PageUp), &ReportViewer::previousPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), &ReportViewer::firstPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), &ReportViewer::lastPage);
}

// The report must not be null. Its pages are laid out once, here: settings changed on it later
// show only after another call.
void ReportViewer::setReport(std::shared_ptr<Report> report)
{
    PageModel model = report->run();  // first, so that a failure leaves the viewer as it was
    report_ = std::move(report);
    model_ = std::move(model);
    showModel();
}

void ReportViewer::setPageModel(PageModel model)
{
    ReportFonts::standard();  // painting needs them; fail here, not in a paint event
    model_ = std::move(model);
    showModel();
}

void ReportViewer::showModel()
{
    current_ = 0;
    // The view needs the new page before applyZoom(), which reads its natural width when fitting.
    view_->setPage(&model_, 0);
    applyZoom();
    updateControls();
    // Sent even when the page number is the same as before, since the pages are new; an empty
    // model sends 0.
    emit currentPageChanged(currentPage());
}

int ReportViewer::currentPage() const
{
    return model_.pages.empty() ? 0 : current_ + 1;
}

void ReportViewer::showPage(int page)
{
    // Keeps the clamp below valid: std::clamp needs an upper bound no smaller than its lower one.
    if (model_.pages.empty())
        return;
    // Of 5 pages, a request for 9 gives index 4 and one for 0 gives index 0, which is why
    // previousPage() and nextPage() need no check of their own.
    const int index = std::clamp(page, 1, pageCount()) - 1;
    // Asking for the page already shown keeps the scroll position and sends no signal.
    if (index == current_)
        return;
    current_ = index;
    view_->setPage(&model_, current_);
    scroll_->verticalScrollBar()->setValue(0);
    updateControls();
    emit currentPageChanged(currentPage());
}

void ReportViewer::firstPage()
{
    showPage(1);
}

void ReportViewer::previousPage()
{
    showPage(currentPage() - 1);
}

void ReportViewer::nextPage()
{
    showPage(currentPage() + 1);
}

void ReportViewer::lastPage()
{
    showPage(pageCount());
}

void ReportViewer::setZoom(int percent)
{
    // 0 is kept out of the clamp, which would turn it into 10 and lose the fit to width. Otherwise
    // 5 becomes 10 and 500 becomes 400.
    zoomPercent_ = percent == 0 ? 0 : std::clamp(percent, kMinZoom, kMaxZoom);
    int item = cboZoom->findData(zoomPercent_);
    // A zoom not in the list, such as 110, is added at its end as "110%"; asked for again, it is
    // found there.
    if (item < 0) {
        cboZoom->addItem(QStringLiteral("%1%").arg(zoomPercent_), zoomPercent_);
        item = cboZoom->count() - 1;
    }
    cboZoom->setCurrentIndex(item);
    applyZoom();
}

int ReportViewer::zoom() const
{
    // While fitting the width this is the computed percentage, not 0, so handing it back to
    // setZoom() would end the fitting.
    return qRound(view_->scale());
}

void ReportViewer::zoomChosen(int index)
{
    setZoom(cboZoom->itemData(index).toInt());
}

void ReportViewer::applyZoom()
{
    double percent = zoomPercent_;
    if (percent == 0) {
        const double natural = view_->naturalSize().width();
        const int room = scroll_->viewport()->width() - 2 * kPagePaddingPx;
        // A viewport 1000 wide leaves 952 after the padding; a page naturally 800 wide is then
        // shown at 119 percent. With no page width, or a viewport of 48 pixels or less, it falls
        // back to 100.
        percent =
            natural > 0 && room > 0 ? std::clamp(100.0 * room / natural, double(kMinZoom), double(kMaxZoom)) : 100.0;
    }
    view_->setScale(percent);
}

bool ReportViewer::eventFilter(QObject* watched, QEvent* event)
{
    // A fixed zoom does not depend on the window, so resizing matters only in fit-to-width mode.
    // The event is only observed and still reaches the viewport.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoomPercent_ == 0)
        applyZoom();
    return QWidget::eventFilter(watched, event);
}

void ReportViewer::updateControls()
{
    // Without pages both numbers are 0, so every comparison below fails and all the buttons are
    // disabled.
    const int page = currentPage();
    const int count = pageCount();
    lblPage->setText(count == 0 ? QString() : QStringLiteral("Halaman %1 dari %2").arg(page).arg(count));
    cmdFirst->setEnabled(page > 1);
    cmdPrevious->setEnabled(page > 1);
    cmdNext->setEnabled(page < count);
    cmdLast->setEnabled(page < count);
    cmdPrint->setEnabled(count > 0);
    cmdExport->setEnabled(count > 0);
}

bool ReportViewer::print(const PrintTarget& target)
{
    // Works on a copy, since the caller's target is const. A dialog given no parent gets this
    // viewer; other kinds of target pass unchanged.
    PrintTarget t = target;
    if (t.kind == PrintTarget::Kind::Dialog && !t.dialogParent)
        t.dialogParent = this;
    return printPages(model_, t);
}

void ReportViewer::exportPdf(const QString& path) const
{
    writePdf(model_, path);
}

bool ReportViewer::exportPdfWithProgress(const QString& path)
{
    QProgressDialog progress(QStringLiteral("Menyimpan halaman ke PDF ..."), QStringLiteral("Batal"), 0,
                             model_.pageCount(), this);
    progress.setWindowTitle(QStringLiteral("Simpan sebagai PDF"));
    // Modal to this window: once shown, each page lets the dialog's button be pressed, and
    // nothing else of the window while the file is written.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressDelayMs_);
    // Otherwise the dialog would reset itself on reaching the last page, and by default hide,
    // before writePdf() has returned.
    progress.setAutoReset(false);
    progress.setValue(0);
    return writePdf(model_, path, [&progress](int written, int) {
        // On a modal dialog setValue() also processes pending events, so a press of the button is
        // known to the wasCanceled() that follows. Asked in the other order, it would be noticed a
        // page later.
        progress.setValue(written);
        return !progress.wasCanceled();
    });
}

void ReportViewer::printWithDialog()
{
    try {
        // A cancelled dialog returns false and needs no message. Errors are caught here because an
        // exception must not leave a slot into Qt's event loop.
        print(PrintTarget::dialog(this));
    } catch (const VbError& e) {
        reportFailure(e.number(), e.description());
    }
}

void ReportViewer::exportWithDialog()
{
    QString suggested = model_.documentName;
    // "sales.rpt" becomes "sales.pdf", and "a.b.rpt" becomes "a.b.pdf". Without a dot
    // lastIndexOf() gives -1, for which left() returns the whole name, so "sales" also becomes
    // "sales.pdf".
    suggested = suggested.left(suggested.lastIndexOf(u'.')) + QStringLiteral(".pdf");
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Simpan sebagai PDF"), suggested,
                                                      QStringLiteral("PDF (*.pdf)"));
    // An empty path means the operator cancelled the file dialog.
    if (path.isEmpty())
        return;
    try {
        // The result is not needed: false means the operator stopped the export, which is no
        // failure to report.
        exportPdfWithProgress(path);
    } catch (const VbError& e) {
        reportFailure(e.number(), e.description());
    }
}

// Only listeners of failed() get the number; the message box shows the description alone.
void ReportViewer::reportFailure(int number, const QString& description)
{
    // The window holding the viewer reports failures its own way; a viewer
    // standing alone still never lets one pass unseen.
    if (isSignalConnected(QMetaMethod::fromSignal(&ReportViewer::failed)))
        emit failed(number, description);
    else
        QMessageBox::warning(this, windowTitle(), description);
}

}  // namespace platform::reportrt
