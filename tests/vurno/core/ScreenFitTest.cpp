// Every window of the station core fits the common office screens: the main window at the size
// a maximised window gets, and each screen it opens inside it, with every control in sight and
// no caption cut.
#include "MasterDataTestSupport.h"
#include "ProgramFixture.h"
#include "ScreenFit.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/StatusBar.h"
#include "vurno/core/FrmMiscl_NewUser.h"
#include "vurno/core/Program.h"
#include "vurno/core/frmHelp_About.h"
#include "vurno/core/frmLogin.h"
#include "vurno/core/frmMiscl_DB.h"
#include "vurno/core/frmMiscl_GP.h"
#include "vurno/core/frmMiscl_HakAkses.h"
#include "vurno/core/frmMiscl_Options.h"
#include "vurno/core/frmMiscl_TutupTahun.h"
#include "vurno/core/frmMstBarang_Edit.h"
#include "vurno/core/frmMstBarang_Entry.h"
#include "vurno/core/frmMstBarang_View.h"
#include "vurno/core/frmMstPerusahaan_Edit.h"
#include "vurno/core/frmMstPerusahaan_Entry.h"
#include "vurno/core/frmMstPerusahaan_View.h"
#include "vurno/core/frmUtama.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>

using namespace vurno;
using namespace vurno::testing;
using platform::forms::Form;
using platform::forms::FormRegistry;

namespace {

// Resizes the main window to each common screen, opens the core's windows inside it and expects
// controlsOutside to find nothing. The measurement starts at the main window, so an opened screen
// is checked together with the menus, panels and area around it. Each screen is unloaded and
// flushed before the next opens, so a finding belongs to the screen named in the message. All but
// the login need a logged-in user first, which the local logIn supplies.
class ScreenFitTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // The base SetUp asserts that a main window opened, but that only leaves the base
        // function; this passes the failure on before anything uses main().
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        QCoreApplication::processEvents();
    }

    // The administrator of a fresh database, with every right.
    static void logIn() { vurno::testing::logIn(QStringLiteral("ADMIN"), QStringLiteral("admin")); }

    // Dereferenced without a check, because SetUp has already failed the test when there is no
    // main window.
    static frmUtama& main() { return *mainWindow(); }

    static void expectFits(const char* screen, const char* window)
    {
        // Takes the main window even when one screen is meant: a screen inside it can be cut by
        // the area that holds it, which shows only from above.
        const QStringList outside = controlsOutside(main());
        EXPECT_TRUE(outside.isEmpty()) << window << " at " << screen << ":\n  "
                                       << outside.join(QStringLiteral("\n  ")).toStdString();
    }
};

TEST_F(ScreenFitTest, MainWindowWithTheLoginFitsAndShowsEveryStatusPanel)
{
    for (const ScreenSize& screen : kCommonScreens) {
        ASSERT_TRUE(placeWindow(main(), maximisedClientArea(screen.size))) << screen.name;
        // Without an open login the check below would pass without having measured it.
        ASSERT_TRUE(FormRegistry::instance<frmLogin>());
        expectFits(screen.name, "the main window with the login");
    }

    logIn();
    // Checked first so that the panels are measured with the long text of a logged-in user in
    // them.
    ASSERT_EQ(main().sbrUtama->text(7), QStringLiteral("Login As : ADMIN - ADMINISTRATOR"));
    for (const ScreenSize& screen : kCommonScreens) {
        ASSERT_TRUE(placeWindow(main(), maximisedClientArea(screen.size))) << screen.name;
        expectFits(screen.name, "the main window after login");
        // The panels are numbered from 1, so the last number is count() itself.
        for (int panel = 1; panel <= main().sbrUtama->count(); ++panel)
            EXPECT_TRUE(main().sbrUtama->panel(panel)->isVisible()) << "panel " << panel << " at " << screen.name;
    }
}

TEST_F(ScreenFitTest, EveryScreenOfTheCoreFitsInsideTheMainWindow)
{
    logIn();
    // One company and one material give the lists something to show and the edit screens something
    // to load. The long company name makes the fit harder than a short one would.
    storeMaster(*mdlGlbVar::Conn, companyTable(), 1, QStringLiteral("P01"),
                QStringLiteral("PT Sumber Makmur Sentosa Abadi Jaya"), QStringLiteral("Jl. Raya Industri No. 7"));
    storeMaster(*mdlGlbVar::Conn, materialTable(), 1, QStringLiteral("M01"), QStringLiteral("Batu Split 1-2"),
                QStringLiteral("kiriman pagi"));
    // Both selections point at the rows stored above with key 1, and are set before the edit
    // screens open.
    mdlGlbVar::SelectedKey = 1;
    mdlGlbVar::SelectedKodeBrg = 1;

    // A lambda that returned show<...>() directly would return the form by value, and a form
    // cannot be copied. std::ref<Form> keeps the reference and turns it into one to the base
    // class, which std::function then hands out as Form&.
    const struct {
        const char* name;
        std::function<Form&()> open;
    } windows[] = {
        {"about", [] { return std::ref<Form>(FormRegistry::show<frmHelp_About>()); }},
        {"change password", [] { return std::ref<Form>(FormRegistry::show<frmMiscl_GP>()); }},
        {"new user", [] { return std::ref<Form>(FormRegistry::show<FrmMiscl_NewUser>()); }},
        {"user rights", [] { return std::ref<Form>(FormRegistry::show<frmMiscl_HakAkses>()); }},
        {"backup", [] { return std::ref<Form>(FormRegistry::show<frmMiscl_DB>()); }},
        {"year end", [] { return std::ref<Form>(FormRegistry::show<frmMiscl_TutupTahun>()); }},
        {"company list", [] { return std::ref<Form>(FormRegistry::show<frmMstPerusahaan_View>()); }},
        {"company entry", [] { return std::ref<Form>(FormRegistry::show<frmMstPerusahaan_Entry>()); }},
        {"company edit", [] { return std::ref<Form>(FormRegistry::show<frmMstPerusahaan_Edit>()); }},
        {"material list", [] { return std::ref<Form>(FormRegistry::show<frmMstBarang_View>()); }},
        {"material entry", [] { return std::ref<Form>(FormRegistry::show<frmMstBarang_Entry>()); }},
        {"material edit", [] { return std::ref<Form>(FormRegistry::show<frmMstBarang_Edit>()); }},
    };
    // The size is set before a screen opens, so each screen is laid out anew for it instead of
    // being shrunk from a larger one.
    for (const ScreenSize& screen : kCommonScreens) {
        ASSERT_TRUE(placeWindow(main(), maximisedClientArea(screen.size))) << screen.name;
        for (const auto& window : windows) {
            // A form may unload itself while it loads. The QPointer turns empty if it is deleted,
            // and isLoaded covers the time before that.
            QPointer<Form> form(&window.open());
            ASSERT_TRUE(form && form->isLoaded()) << window.name;
            // A form shown as a window of its own would be passed over by the walk and seem to
            // fit, so it must have a place in the MDI area.
            QMdiSubWindow* sub = form->subWindow();
            ASSERT_NE(sub, nullptr) << window.name;
            EXPECT_TRUE(sub->isVisible()) << window.name;
            expectFits(screen.name, window.name);
            // A screen left open would be measured again with the next one and reported under the
            // wrong name.
            form->unload();
            flush();
        }
    }
}

TEST_F(ScreenFitTest, TheSettingsScreenFitsOnEveryTab)
{
    logIn();
    for (const ScreenSize& screen : kCommonScreens) {
        ASSERT_TRUE(placeWindow(main(), maximisedClientArea(screen.size))) << screen.name;
        QPointer<frmMiscl_Options> form(&FormRegistry::show<frmMiscl_Options>());
        ASSERT_TRUE(form && form->isLoaded());
        // Every control shown, the dependent ones included.
        form->chkLogoPerusahaan->click();
        form->chkCetakTiketDraft->click();
        // The two options are tried in turn, as the controls shown can depend on which one is
        // chosen.
        for (int link = 0; link < 2; ++link) {
            form->Option1[link]->click();
            for (int tab = 0; tab < form->tabOption->count(); ++tab) {
                // Only the page in front is visible and the check passes over hidden widgets, so
                // each tab is brought forward before it is measured.
                form->tabOption->setCurrentIndex(tab);
                flush();
                // A named string, so that the pointer from c_str() stays valid during the call.
                const std::string name = "settings, tab " + form->tabOption->tabText(tab).toStdString();
                expectFits(screen.name, name.c_str());
            }
        }
        // The next size starts with a new form, on which the two clicks above switch the boxes
        // again from their loaded state.
        form->unload();
        flush();
    }
}

}  // namespace
