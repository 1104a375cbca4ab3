// The report viewer lives in a library that links the core, so the core's lists cannot name it:
// the program registers how to open it at start-up, and the lists' print buttons ask through here.
#pragma once

#include <functional>

namespace platform::forms {
class Form;
}

namespace vurno {

// Opens the viewer on the report that ReportName names, on behalf of `caller`, which waits on it.
using ReportViewerOpener = std::function<void(platform::forms::Form& caller)>;

// An empty function forgets the opener.
void setReportViewerOpener(ReportViewerOpener opener);
// Opens the viewer for the caller; without an opener, the stand-in that says the viewer is not here.
void openReportViewer(platform::forms::Form& caller);

}  // namespace vurno
