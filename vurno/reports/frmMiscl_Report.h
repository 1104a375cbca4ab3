// The report viewer screen: shows the report that ReportName names, for the screen that asked for
// it, in the report viewer control, and gives that screen back (enabled and shown) when it closes.
#pragma once

#include "platform/forms/Form.h"
#include "vurno/reports/ReportRequest.h"

#include <QPointer>

class QPushButton;
class QResizeEvent;

namespace platform::reportrt {
class ReportViewer;
}

namespace vurno {

class frmMiscl_Report : public platform::forms::Form {
    Q_OBJECT
public:
    explicit frmMiscl_Report(QWidget* parent = nullptr);

    platform::reportrt::ReportViewer* QXViewer91;
    QPushButton* cmdCust;  // "Tutup [Esc]"

    void cmdCust_Click();
    void Form_Resize();

    // Shows the report ReportName names on behalf of `caller`, which waits on the viewer: it is
    // disabled until the viewer closes, then enabled and shown again (a report screen hides itself
    // before it asks). An open viewer first gives its own caller back. The caller's pickers and
    // combo boxes are read now, when it is a ReportCaller; otherwise (and without a caller) the
    // period is ReportPeriod's. Returns the viewer, or null when the report could not be shown
    // (the reason was shown in a box and the caller is back). The program registers it as the
    // opener of Screen::ReportViewer.
    static frmMiscl_Report* showFor(platform::forms::Form* caller);

    // What is shown, and for whom (null once that screen is gone).
    const ReportRequest& request() const { return request_; }
    platform::forms::Form* caller() const { return caller_; }

protected:
    // Builds and shows the report; a report that cannot be shown is reported, and the viewer closes.
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowReport();
    void fillMdiArea();

    ReportRequestInput input_;
    ReportRequest request_;
    QPointer<platform::forms::Form> caller_;
};

}  // namespace vurno
