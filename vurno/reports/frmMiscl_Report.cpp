// The report viewer screen.
#include "vurno/reports/frmMiscl_Report.h"

#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/reportrt/Application.h"
#include "platform/reportrt/Report.h"
#include "platform/reportrt/ReportViewer.h"
#include "platform/vb/VbError.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportCaller.h"
#include "vurno/reports/ReportFolder.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace vurno {

using platform::forms::Form;
using platform::forms::FormRegistry;

namespace {

constexpr int kGapPx = 6;
const QSize kTopLevelSize(1100, 760);  // without a main window (tests): room for an A4 landscape page's width

// The request the next Form_Load takes: set by showFor() just around loading the viewer.
struct Pending {
    QPointer<Form> caller;
    ReportRequestInput input;
};

Pending& pending()
{
    static Pending p;
    return p;
}

ReportRequestInput inputOf(const Form* caller)
{
    if (const auto* screen = dynamic_cast<const ReportCaller*>(caller))
        return screen->reportRequestInput();
    return reportInputFrom(mdlGlbVar::ReportPeriod);
}

// The run time's objects stay in the program-wide slots only while a report is being built.
struct ReleaseReportSlots {
    ~ReleaseReportSlots()
    {
        mdlGlbVar::ReportDoc.reset();
        mdlGlbVar::OrvexApp.reset();
    }
};

}  // namespace

frmMiscl_Report::frmMiscl_Report(QWidget* parent)
    : Form(parent),
      QXViewer91(new platform::reportrt::ReportViewer(this)),
      cmdCust(new QPushButton(QStringLiteral("Tutup [Esc]"), this))
{
    cmdCust->setAutoDefault(true);
    connect(cmdCust, &QPushButton::clicked, this, &frmMiscl_Report::cmdCust_Click);
    platform::forms::bindEscapeToCaption(*this);
    platform::forms::applyFocusColours(this);
    setMinimumSize(480, 320);
    resize(kTopLevelSize);
}

frmMiscl_Report* frmMiscl_Report::showFor(Form* caller)
{
    // The caller's screen as it is now, before a viewer that is open lets its own caller go.
    const ReportRequestInput input = inputOf(caller);
    if (QPointer<frmMiscl_Report> open = FormRegistry::instance<frmMiscl_Report>()) {
        open->unload();
        if (!open.isNull() && open->isLoaded()) {  // still closing: it keeps what it shows
            FormRegistry::showForm(*open);
            return open;
        }
    }

    pending() = Pending{caller, input};
    struct Forget {
        ~Forget() { pending() = Pending{}; }
    } forget;
    auto& viewer = FormRegistry::load<frmMiscl_Report>();
    if (!viewer.isLoaded())  // Form_Load reported why and closed it again
        return nullptr;
    if (caller)
        FormRegistry::openFrom(*caller, viewer);
    else
        FormRegistry::showForm(viewer);
    return &viewer;
}

void frmMiscl_Report::Form_Load()
{
    caller_ = pending().caller;
    input_ = pending().input;
    if (caller_.isNull())
        input_ = reportInputFrom(mdlGlbVar::ReportPeriod);
    fillMdiArea();
    ShowReport();
}

void frmMiscl_Report::ShowReport()
{
    const ReleaseReportSlots release;
    try {
        request_ = buildReportRequest(mdlGlbVar::ReportName, input_, currentCompanyIdentity());
        SetFormIcon(this, request_.icon);
        setCaption(request_.title);

        mdlGlbVar::OrvexApp = std::make_shared<platform::reportrt::Application>();
        mdlGlbVar::ReportDoc = mdlGlbVar::OrvexApp->OpenReport(reportFilePath(request_.fileName));
        platform::reportrt::Report& report = *mdlGlbVar::ReportDoc;
        if (mdlGlbVar::Conn)
            report.setDataSource(*mdlGlbVar::Conn);
        for (const auto& [position, value] : request_.parameters)
            report.setParameter(position, value);
        if (request_.formula)
            report.setRecordSelectionFormula(*request_.formula);
        // Runs the report; the control keeps its own hold on it.
        QXViewer91->setReport(mdlGlbVar::ReportDoc);
    } catch (const platform::VbError& e) {
        platform::forms::MsgBox(e.description(), platform::forms::vbCritical, QStringLiteral("Pesan"));
        unload();
    }
}

void frmMiscl_Report::cmdCust_Click()
{
    unload();
}

void frmMiscl_Report::Form_Unload(bool& /*cancel*/)
{
    // The screen that asked may have hidden itself; openFrom enables it once we are gone.
    // At logout every window closes anyway: nothing to show again.
    if (unloadMode() != platform::forms::vbFormMDIForm && !caller_.isNull() && caller_->isLoaded())
        FormRegistry::showForm(*caller_);
}

void frmMiscl_Report::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    Form_Resize();
}

void frmMiscl_Report::Form_Resize()
{
    // The viewer fills the window above one row that holds the close button on the right.
    const QSize button = cmdCust->sizeHint().expandedTo(QSize(110, 0));
    const int bar = button.height() + 2 * kGapPx;
    QXViewer91->setGeometry(0, 0, width(), std::max(0, height() - bar));
    cmdCust->setGeometry(width() - kGapPx - button.width(), height() - bar + kGapPx, button.width(), button.height());
}

void frmMiscl_Report::fillMdiArea()
{
    QMdiSubWindow* sub = subWindow();
    if (!sub || !sub->mdiArea())
        return;
    // The frame is added around the form when the window is fitted after loading.
    sub->ensurePolished();
    const QMargins frame = sub->contentsMargins();
    const QSize area = sub->mdiArea()->viewport()->size();
    resize(area.shrunkBy(frame).expandedTo(minimumSize()));
    sub->move(0, 0);
}

}  // namespace vurno
