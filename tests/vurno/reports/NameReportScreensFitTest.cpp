// The per-company and per-material report screens inside the main window: its report menu opens
// them through the screen registry, as the program registers them, and on the common office
// screens every control lies inside the window with room for its text.
#include "ProgramFixture.h"
#include "ReportsFixture.h"
#include "ScreenFit.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/frmUtama.h"
#include "vurno/reports/frmLapMaterial_View.h"
#include "vurno/reports/frmLapSupplier_View.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

namespace vurno::testing {
namespace {

using namespace platform::forms;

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
class NameReportScreensFitTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addStandardRows();
        registerScreen(Kind::screen, showScreen<typename Kind::View>);
        startProgram();
        ASSERT_TRUE(mainWindow());
        ASSERT_NO_FATAL_FAILURE(logIn(QStringLiteral("ADMIN"), QStringLiteral("admin")));
        activate(mainWindow());
    }

    void TearDown() override
    {
        endProgram();
        registerScreen(Kind::screen, {});
        ReportsFixture::TearDown();
    }
};

using Kinds = ::testing::Types<CompanyScreen, MaterialScreen>;
TYPED_TEST_SUITE(NameReportScreensFitTest, Kinds);

TYPED_TEST(NameReportScreensFitTest, TheReportMenuOpensTheScreenAndItFitsTheCommonScreens)
{
    for (const ScreenSize& screen : kCommonScreens) {
        ASSERT_TRUE(placeWindow(*mainWindow(), maximisedClientArea(screen.size))) << screen.name;
        TypeParam::menuItem(*mainWindow())->trigger();
        QPointer<typename TypeParam::View> view = FormRegistry::instance<typename TypeParam::View>();
        ASSERT_TRUE(view && view->isLoaded()) << "the menu opened the screen, not the placeholder";
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->TxtTotaltimbang->text(), "0") << "no weighing in the last thirty days";
        QCoreApplication::processEvents();
        const QStringList outside = controlsOutside(*mainWindow());
        EXPECT_TRUE(outside.isEmpty()) << screen.name << ":\n  " << outside.join(QStringLiteral("\n  ")).toStdString();
        view->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace vurno::testing
