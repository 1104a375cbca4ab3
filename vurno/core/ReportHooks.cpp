// The report viewer hook.
#include "vurno/core/ReportHooks.h"

#include "platform/forms/FormRegistry.h"
#include "vurno/core/ReportViewerPending.h"

#include <utility>

namespace vurno {

namespace {
ReportViewerOpener& viewerOpener()
{
    static ReportViewerOpener opener;
    return opener;
}
}  // namespace

void setReportViewerOpener(ReportViewerOpener opener)
{
    viewerOpener() = std::move(opener);
}

void openReportViewer(platform::forms::Form& caller)
{
    // A copy: opening may replace the hook.
    if (const ReportViewerOpener open = viewerOpener()) {
        open(caller);
        return;
    }
    platform::forms::FormRegistry::openFrom(caller, platform::forms::FormRegistry::load<ReportViewerPending>());
}

}  // namespace vurno
