// A window that opens another and waits for it: disabled but on screen while the other is open,
// enabled and refreshed once the other unloads however it closes, and nothing left dangling when
// the waiting window goes first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <ostream>
#include <string>

#include "FormTestSupport.h"
#include "platform/forms/FormRegistry.h"

namespace platform::forms {
namespace {

using test::flushDeletes;

// The tests show a caller form in an MDI area, let it open a target through
// FormRegistry::openFrom, and compare its enabled state, activation, focus and refresh count
// before and after the target unloads. The callback built by refresh() writes into the fixture's
// counters. Unloading and destruction are separate steps: a form unloads at once but is deleted
// later, so tests call flushDeletes() where the object itself has to be gone. Static switches on
// Target steer how it loads and closes.
class Caller : public Form {
public:
    int activations = 0;

protected:
    void Form_Activate() override { ++activations; }
};

class Target : public Form {
public:
    // Static because openFrom creates the target itself, so a test has no instance to configure
    // before Form_Load runs.
    static inline bool cancelUnload = false;
    static inline bool unloadInLoad = false;

protected:
    void Form_Load() override
    {
        // Ends the form in the middle of its own load, before openFrom has returned it to the
        // test.
        if (unloadInLoad)
            unload();
    }
    // The switch is read at each attempt, so a test can have one close refused and the next one
    // accepted.
    void Form_QueryUnload(bool& cancel) override { cancel = cancelUnload; }
};

// The registry is addressed by form type, so a second window open beside Target gets a type of its
// own.
class OtherTarget : public Form {};

// A caller with controls, to see where the keys go when it is given back.
class FieldsCaller : public Form {
public:
    // Member initialisers run before the constructor body, so the three controls exist when the
    // layout is filled. The form is their parent and deletes them.
    QLineEdit* first = new QLineEdit(this);
    QLineEdit* second = new QLineEdit(this);
    QPushButton* button = new QPushButton(QStringLiteral("Cetak"), this);

    FieldsCaller()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
    }
};

class OpenFromTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switches outlive a test because they are static; without this reset one test's
        // setting would steer the next.
        Target::cancelUnload = false;
        Target::unloadInLoad = false;
        area.resize(800, 600);
        area.show();
        FormRegistry::setMdiArea(&area);
    }

    void TearDown() override
    {
        // The order matters: forms are unloaded while the area is still registered, their deferred
        // deletes run, and only then is the pointer dropped, since the area dies with the fixture.
        FormRegistry::unloadAll();
        flushDeletes();
        FormRegistry::setMdiArea(nullptr);
    }

    // The refresh the caller asks for; remembers whether the caller was usable again when it ran.
    std::function<void()> refresh(Form& caller)
    {
        // The caller is held by reference, so this callback may only run while the caller object
        // exists. A test that destroys the caller first passes a lambda without it.
        return [this, &caller] {
            ++refreshes;
            callerEnabledAtRefresh = caller.isEnabled();
        };
    }

    QMdiArea area;
    int refreshes = 0;
    // Starts false, so a check for true also fails when the refresh never ran.
    bool callerEnabledAtRefresh = false;
};

TEST_F(OpenFromTest, CallerIsDisabledButStaysOnScreenWhileTheTargetIsOpen)
{
    Caller& caller = FormRegistry::show<Caller>();

    Target& target = FormRegistry::openFrom<Target>(caller, refresh(caller));

    EXPECT_FALSE(caller.isEnabled());
    EXPECT_TRUE(caller.isVisible());
    EXPECT_TRUE(target.isVisible());
    EXPECT_TRUE(target.isEnabled());
    EXPECT_EQ(area.activeSubWindow(), target.subWindow());
    EXPECT_EQ(refreshes, 0);
}

// One way of ending the target; the name becomes part of the test name and the function does the
// closing.
struct CloseWay {
    const char* name;
    std::function<void(Target&)> close;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const CloseWay& way, std::ostream* out)
{
    *out << way.name;
}

class OpenFromCloseTest : public OpenFromTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(OpenFromCloseTest, CallerIsEnabledAndRefreshedWhenTheTargetUnloads)
{
    Caller& caller = FormRegistry::show<Caller>();
    Target& target = FormRegistry::openFrom<Target>(caller, refresh(caller));

    GetParam().close(target);

    // Checked before flushDeletes(), so the unload itself must trigger the refresh, not the later
    // destruction. In the UnloadAll case the target has to go before its caller, because a caller
    // that is already unloaded gets no refresh.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(callerEnabledAtRefresh);
    flushDeletes();
    EXPECT_TRUE(FormRegistry::instance<Target>().isNull());
}

// The last argument names each instance after its way, giving test names that end in Unload,
// CloseBox or UnloadAll instead of an index.
INSTANTIATE_TEST_SUITE_P(Ways, OpenFromCloseTest,
                         ::testing::Values(CloseWay{"Unload", [](Target& target) { target.unload(); }},
                                           CloseWay{"CloseBox", [](Target& target) { target.subWindow()->close(); }},
                                           CloseWay{"UnloadAll", [](Target&) { FormRegistry::unloadAll(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenFromTest, CallerComesBackToTheFrontUsableAfterTheTargetCloses)
{
    Caller& caller = FormRegistry::show<Caller>();
    Target& target = FormRegistry::openFrom<Target>(caller);
    // The baseline is taken after both windows are open, because showing the caller may already
    // have activated it.
    const int before = caller.activations;

    target.subWindow()->close();
    flushDeletes();

    EXPECT_TRUE(caller.isEnabled());
    EXPECT_TRUE(caller.isLoaded());
    EXPECT_EQ(area.activeSubWindow(), caller.subWindow());
    EXPECT_EQ(caller.activations, before + 1);
}

TEST_F(OpenFromTest, WaitingCallerIsNotActivatedUntilTheTargetHasClosed)
{
    Caller& caller = FormRegistry::show<Caller>();
    Target& target = FormRegistry::openFrom<Target>(caller);
    const int before = caller.activations;

    area.setActiveSubWindow(caller.subWindow());  // the operator clicks the waiting window
    EXPECT_EQ(caller.activations, before);

    target.unload();
    // The single extra activation comes from the unload; the click on the waiting window added
    // none.
    EXPECT_EQ(caller.activations, before + 1);
}

TEST_F(OpenFromTest, TargetThatRefusesToCloseKeepsTheCallerWaiting)
{
    Caller& caller = FormRegistry::show<Caller>();
    Target& target = FormRegistry::openFrom<Target>(caller, refresh(caller));
    Target::cancelUnload = true;

    // The sub-window's close is routed through Form_QueryUnload, which sets cancel, so close()
    // reports false and the wait goes on.
    EXPECT_FALSE(target.subWindow()->close());

    EXPECT_FALSE(caller.isEnabled());
    EXPECT_EQ(refreshes, 0);

    // The refused attempt must not have used up the wait: the next unload still enables the caller
    // and gives the first and only refresh.
    Target::cancelUnload = false;
    EXPECT_TRUE(target.unload());
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(OpenFromTest, CallerWaitingOnTwoWindowsIsEnabledOnlyWhenBothHaveClosed)
{
    Caller& caller = FormRegistry::show<Caller>();
    Target& first = FormRegistry::openFrom<Target>(caller, refresh(caller));
    OtherTarget& second = FormRegistry::openFrom<OtherTarget>(caller, refresh(caller));

    // Refreshing goes per closed window, enabling by the last one: after this unload the count is
    // 1 with the caller still disabled, after the second it is 2 and the caller is enabled.
    first.unload();
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_EQ(refreshes, 1) << "each closing window still refreshes the caller";

    second.unload();
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_EQ(refreshes, 2);
}

TEST_F(OpenFromTest, CallerUnloadedFirstIsNotTouchedWhenTheTargetCloses)
{
    // QPointer turns null when the form is destroyed, which lets the test tell an unloaded caller
    // from a deleted one.
    QPointer<Caller> caller = &FormRegistry::show<Caller>();
    Target& target = FormRegistry::openFrom<Target>(*caller, refresh(*caller));

    EXPECT_TRUE(caller->unload());
    // Still waiting for its deferred delete: unloaded but not yet destroyed.
    target.unload();
    // The caller object still exists here, so checking that the pointer is alive is not enough to
    // hold the refresh back; its being unloaded has to count.
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(caller->isEnabled());
    flushDeletes();
    EXPECT_TRUE(caller.isNull());
}

TEST_F(OpenFromTest, CallerDestroyedFirstLeavesNothingDangling)
{
    QPointer<Caller> caller = &FormRegistry::show<Caller>();
    // Captures only the fixture, because a reference to the caller would dangle once the deletes
    // are flushed.
    Target& target = FormRegistry::openFrom<Target>(*caller, [this] { ++refreshes; });

    caller->unload();
    flushDeletes();
    ASSERT_TRUE(caller.isNull());

    EXPECT_TRUE(target.unload());
    flushDeletes();
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(FormRegistry::instance<Target>().isNull());
}

TEST_F(OpenFromTest, TargetThatUnloadsItselfWhileLoadingLeavesTheCallerUsable)
{
    Caller& caller = FormRegistry::show<Caller>();
    Target::unloadInLoad = true;

    // The returned reference is left unused, since the target has already unloaded itself by now.
    FormRegistry::openFrom<Target>(caller, refresh(caller));

    EXPECT_TRUE(caller.isEnabled());
    // No flushDeletes() comes first, so the lookup must already be empty when openFrom returns.
    EXPECT_TRUE(FormRegistry::instance<Target>().isNull());
}

TEST_F(OpenFromTest, TargetThatUnloadsItselfWhileLoadingStillRefreshesTheCaller)
{
    Caller& caller = FormRegistry::show<Caller>();
    Target::unloadInLoad = true;

    FormRegistry::openFrom<Target>(caller, refresh(caller));

    EXPECT_EQ(refreshes, 1) << "the caller shows what the target found, although it never waited";
    EXPECT_TRUE(callerEnabledAtRefresh);
    // Destroying the target must not count as a second closing, so the number stays at 1.
    flushDeletes();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(OpenFromTest, CallerGetsTheKeysBackWhereTheyWereOrWhereItsReturnPutThem)
{
    // QApplication::focusWidget() reports a widget only in the active window, so the area is made
    // active before focus is compared.
    area.activateWindow();
    QApplication::setActiveWindow(&area);
    FieldsCaller& caller = FormRegistry::show<FieldsCaller>();
    QCoreApplication::processEvents();

    // In the first two rows the callback does nothing and the control that had the keys gets them
    // back. In the third the button had them but the callback picks the first field, and that
    // choice wins over the remembered one.
    const struct {
        const char* name;
        QWidget* had;
        QWidget* chosenByReturn;  // null: the return leaves the keys alone
        QWidget* expected;
    } cases[] = {
        {"field", caller.second, nullptr, caller.second},
        {"button", caller.button, nullptr, caller.button},
        {"return's choice", caller.button, caller.first, caller.first},
    };
    for (const auto& c : cases) {
        c.had->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.had) << c.name;
        QWidget* chosen = c.chosenByReturn;
        Target& target = FormRegistry::openFrom<Target>(caller, [chosen] {
            if (chosen != nullptr)
                chosen->setFocus();
        });
        QCoreApplication::processEvents();
        EXPECT_FALSE(caller.isAncestorOf(QApplication::focusWidget())) << c.name << ": the target has the keys";

        target.subWindow()->close();
        // Deletes the closed target so that the next round opens a new one.
        flushDeletes();
        QCoreApplication::processEvents();

        EXPECT_EQ(QApplication::focusWidget(), c.expected) << c.name;
    }
}

TEST_F(OpenFromTest, ReopeningAfterTheTargetClosedWaitsAgain)
{
    Caller& caller = FormRegistry::show<Caller>();
    // The target is closed as soon as it is opened, which gives the first refresh; the second
    // opening must set up a new wait and brings the count to 2.
    FormRegistry::openFrom<Target>(caller, refresh(caller)).unload();
    flushDeletes();

    Target& again = FormRegistry::openFrom<Target>(caller, refresh(caller));
    EXPECT_FALSE(caller.isEnabled());
    again.unload();

    EXPECT_TRUE(caller.isEnabled());
    EXPECT_EQ(refreshes, 2);
}

}  // namespace
}  // namespace platform::forms
