// The per-company and per-material report screens inside the main window: its report menu opens
// them through the screen registry, as the program registers them, and on the common office
// screens every control lies inside the window with room for its text.
#include "ReportScreenFit.h"
#include "vurno/reports/frmLapMaterial_View.h"
#include "vurno/reports/frmLapSupplier_View.h"

namespace vurno::testing {
namespace {

struct CompanyScreen {
    using View = frmLapSupplier_View;
    static constexpr Screen screen = Screen::CompanyReport;
    static QAction* menuItem(frmUtama& main) { return main.mnuLapPerusahaan; }
};

struct MaterialScreen {
    using View = frmLapMaterial_View;
    static constexpr Screen screen = Screen::MaterialReport;
    static QAction* menuItem(frmUtama& main) { return main.mnuLapMaterial; }
};

template <class Kind>
class NameReportScreensFitTest : public ReportScreenFitFixture<Kind> {
};

using Kinds = ::testing::Types<CompanyScreen, MaterialScreen>;
TYPED_TEST_SUITE(NameReportScreensFitTest, Kinds);

TYPED_TEST(NameReportScreensFitTest, TheReportMenuOpensTheScreenAndItFitsTheCommonScreens)
{
    expectMenuOpensScreenThatFits<TypeParam>("no weighing in the last thirty days");
}

}  // namespace
}  // namespace vurno::testing
