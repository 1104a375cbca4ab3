// The daily and corrections report screens inside the main window: its report menu opens them
// through the screen registry, as the program registers them, and on the common office screens
// every control lies inside the window with room for its text.
#include "ReportScreenFit.h"
#include "vurno/reports/frmLapHarian_View.h"
#include "vurno/reports/frmLapKoreksi_View.h"

namespace vurno::testing {
namespace {

struct DailyScreen {
    using View = frmLapHarian_View;
    static constexpr Screen screen = Screen::DailyReport;
    static QAction* menuItem(frmUtama& main) { return main.mnuLapHarian; }
};

struct CorrectionsScreen {
    using View = frmLapKoreksi_View;
    static constexpr Screen screen = Screen::CorrectionsReport;
    static QAction* menuItem(frmUtama& main) { return main.mnuLapKoreksi; }
};

template <class Kind>
class DateReportScreensFitTest : public ReportScreenFitFixture<Kind> {
};

using Kinds = ::testing::Types<DailyScreen, CorrectionsScreen>;
TYPED_TEST_SUITE(DateReportScreensFitTest, Kinds);

TYPED_TEST(DateReportScreensFitTest, TheReportMenuOpensTheScreenAndItFitsTheCommonScreens)
{
    expectMenuOpensScreenThatFits<TypeParam>("nothing in the last thirty days");
}

}  // namespace
}  // namespace vurno::testing
