// The screen registry: a registered screen opens through its opener, with the window that waits
// on it; a screen nobody registered opens its "not in this version" stand-in, for the caller to
// wait on like any other screen.
#include "vurno/core/ScreenRegistry.h"

#include "CoreFixture.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/PendingScreen.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <vector>

using namespace vurno;
using platform::forms::Form;
using platform::forms::FormRegistry;

namespace {

class Waiting final : public Form {};
class Opened final : public Form {};

class ScreenRegistryTest : public vurno::testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        forgetAll();  // whatever an earlier test's main window registered
    }
    void TearDown() override
    {
        // The openers of these tests capture local variables by reference, so none may stay
        // registered after the test that owns them.
        forgetAll();
        CoreFixture::TearDown();
    }

    static void forgetAll()
    {
        // An empty opener removes the entry, so this works whether or not the screen was
        // registered.
        for (Screen screen : kScreens)
            registerScreen(screen, {});
    }

    // The stand-ins open now (top-level windows: the tests have no main window).
    static std::vector<PendingScreenBase*> standIns()
    {
        std::vector<PendingScreenBase*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* standIn = qobject_cast<PendingScreenBase*>(widget); standIn && standIn->isLoaded())
                found.push_back(standIn);
        return found;
    }
};

TEST_F(ScreenRegistryTest, AScreenNobodyRegisteredOpensItsStandInSayingSo)
{
    const struct {
        Screen screen;
        const char* title;
    } cases[] = {
        {Screen::WeighingEntry, "Penimbangan"},
        {Screen::OpenWeighings, "Edit Data Belum Timbang II"},
        {Screen::CompletedWeighings, "Edit Penimbangan"},
        {Screen::DailyReport, "Laporan Harian"},
        {Screen::OpenWeighingsReport, "Laporan Truck Belum Timbang II"},
        {Screen::CompanyReport, "Laporan per Perusahaan"},
        {Screen::MaterialReport, "Laporan per Material"},
        {Screen::CorrectionsReport, "Laporan Koreksi Data"},
        {Screen::ReportViewer, "Penampil Laporan"},
        {Screen::Settings, "Pengaturan"},
        {Screen::Backup, "Backup dan Compact Database"},
        {Screen::YearEnd, "Tutup Tahun"},
    };
    // A screen added to kScreens without a title here fails at this line instead of going
    // untested.
    ASSERT_EQ(std::size(cases), std::size(kScreens)) << "every screen has its case";
    for (const auto& c : cases) {
        openScreen(c.screen);
        const std::vector<PendingScreenBase*> open = standIns();
        // Exactly one window must be open, which also proves that the previous case closed its
        // own. front() below relies on it.
        ASSERT_EQ(open.size(), 1u) << c.title;
        PendingScreenBase& standIn = *open.front();
        EXPECT_EQ(standIn.caption(), QStringLiteral(":: %1 :: ").arg(c.title));
        ASSERT_NE(standIn.findChild<QLabel*>(), nullptr) << c.title;
        EXPECT_EQ(standIn.findChild<QLabel*>()->text(),
                  QStringLiteral("Layar \"%1\" belum tersedia pada versi ini.").arg(c.title));

        openScreen(c.screen);  // asked again: the same window, forward
        // Compares the pointers, so neither a second window nor a replaced one would pass.
        EXPECT_EQ(standIns(), open) << c.title;

        standIn.findChild<QPushButton*>()->click();
        EXPECT_TRUE(standIns().empty()) << c.title << ": \"Tutup [Esc]\" closes it";
    }
}

TEST_F(ScreenRegistryTest, ARegisteredScreenOpensThroughItsOpenerWithItsCaller)
{
    std::vector<Form*> calls;
    // Records who asked, so the order and the callers can be compared afterwards.
    registerScreen(Screen::Settings, [&](Form* caller) { calls.push_back(caller); });
    auto& waiting = FormRegistry::show<Waiting>();

    openScreen(Screen::Settings);
    openScreen(Screen::Settings, &waiting);

    // Opening without a caller reaches the opener as a null pointer, so an opener must accept
    // that.
    EXPECT_EQ(calls, (std::vector<Form*>{nullptr, &waiting}));
    EXPECT_TRUE(standIns().empty()) << "no stand-in for a registered screen";
    openScreen(Screen::Backup);
    EXPECT_EQ(calls.size(), 2u) << "an opener opens its own screen only";
    EXPECT_EQ(standIns().size(), 1u);
}

TEST_F(ScreenRegistryTest, AnEmptyOpenerForgetsTheScreen)
{
    int opened = 0;
    registerScreen(Screen::YearEnd, [&](Form*) { ++opened; });
    registerScreen(Screen::YearEnd, {});
    openScreen(Screen::YearEnd);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(standIns().size(), 1u);
    EXPECT_EQ(standIns().front()->caption(), ":: Tutup Tahun :: ");
}

TEST_F(ScreenRegistryTest, AnOpenerMayRegisterAgainWhileItRuns)
{
    int first = 0;
    int second = 0;
    // Replacing the entry destroys the stored function, so the registry must keep the running one
    // alive until it returns, or the second ++first would use freed captures. The first opening
    // takes `first` from 0 to 2, and the next one runs the new opener, which gives `second` 1.
    registerScreen(Screen::DailyReport, [&](Form*) {
        ++first;
        registerScreen(Screen::DailyReport, [&](Form*) { ++second; });  // drops the running opener
        ++first;                                                        // which still runs to its end
    });
    openScreen(Screen::DailyReport);
    openScreen(Screen::DailyReport);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(ScreenRegistryTest, TheCallerWaitsOnTheScreenItOpenedUntilThatCloses)
{
    // showScreen<Opened> has the form of an opener itself: it takes the caller, and shows the form
    // with the caller waiting on it.
    registerScreen(Screen::Settings, showScreen<Opened>);
    for (Screen screen : {Screen::Settings, Screen::ReportViewer}) {  // registered, and a stand-in
        auto& waiting = FormRegistry::show<Waiting>();
        openScreen(screen, &waiting);

        QPointer<Form> opened = screen == Screen::Settings ? static_cast<Form*>(FormRegistry::instance<Opened>().data())
                                                           : standIns().front();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->isVisible());
        // The caller is disabled and not hidden, so the operator still sees where the new screen
        // came from.
        EXPECT_FALSE(waiting.isEnabled()) << "the caller waits";
        EXPECT_TRUE(waiting.isVisible()) << "on screen";

        opened->close();
        // Checked directly after close(), with no events processed in between: the caller is
        // enabled during the close and not at some later time.
        EXPECT_TRUE(waiting.isEnabled()) << "and is usable again once the screen closed";
        // The second round then begins with a caller of its own.
        waiting.unload();
    }
}

TEST_F(ScreenRegistryTest, WithoutACallerTheScreenIsShownAndNothingWaits)
{
    registerScreen(Screen::Settings, showScreen<Opened>);
    // An open form that is not passed as the caller must stay usable, both while the screen is
    // open and after it closes.
    auto& other = FormRegistry::show<Waiting>();
    openScreen(Screen::Settings);
    QPointer<Opened> opened = FormRegistry::instance<Opened>();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(other.isEnabled());
    opened->close();
    EXPECT_TRUE(other.isEnabled());
}

}  // namespace
