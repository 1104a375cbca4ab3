// The default instance of each window: made and loaded once, brought forward when shown again,
// forgotten when unloaded (never made again by a look), unloaded all together at logout, and
// safe when a window unloads itself from inside its own handler.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <ostream>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "platform/forms/FormRegistry.h"
#include "platform/vb/VbError.h"

namespace platform::forms {
namespace {

using test::flushDeletes;

// What happened to the windows, in order, across all test forms ("A:Load", "B:Unload" ...).
std::vector<std::string> journal;

// Switches that tests set to steer the handlers, before the window is loaded or before it is
// unloaded. throwInLoad is looked at first, so with both load switches on the window throws and
// does not unload.
struct Behaviour {
    bool cancelQueryUnload = false;
    bool cancelUnload = false;
    bool unloadInLoad = false;
    bool throwInLoad = false;
};

// Counts belong to the form type, not to one window: a fresh window adds to those of the one
// before. visibleAtLoad keeps the latest load's answer.
struct Seen {
    int loads = 0;
    int activations = 0;
    int queryUnloads = 0;
    int unloads = 0;
    bool visibleAtLoad = false;
    std::vector<UnloadMode> modes;  // unloadMode() in each QueryUnload
};

// Each letter makes a separate type with its own static members, so FormA and FormB are different
// windows to the registry. The members are static so that a test can set behaviour before a window
// exists and read counts after it has been destroyed.
template <char Name>
class TestForm : public Form {
public:
    static inline Behaviour behaviour;
    static inline Seen seen;

    // Statics outlive a test, so the fixture calls this before each one.
    static void reset()
    {
        behaviour = {};
        seen = {};
    }

    TestForm() { setCaption(QStringLiteral("Form %1").arg(Name)); }

protected:
    void Form_Load() override
    {
        // Counted and noted before the throw, so a load that fails is still counted.
        ++seen.loads;
        seen.visibleAtLoad = isVisible();
        note("Load");
        if (behaviour.throwInLoad)
            throw VbError(3021, QStringLiteral("Either BOF or EOF is True"));
        if (behaviour.unloadInLoad)
            unload();
    }
    void Form_Activate() override
    {
        ++seen.activations;
        note("Activate");
    }
    void Form_QueryUnload(bool& cancel) override
    {
        ++seen.queryUnloads;
        seen.modes.push_back(unloadMode());
        note("QueryUnload");
        // Set after the call is recorded, so a cancelled handler still appears in the journal.
        cancel = behaviour.cancelQueryUnload;
    }
    void Form_Unload(bool& cancel) override
    {
        ++seen.unloads;
        note("Unload");
        cancel = behaviour.cancelUnload;
    }

private:
    static void note(const char* what) { journal.push_back(std::string(1, Name) + ":" + what); }
};

using FormA = TestForm<'A'>;
using FormB = TestForm<'B'>;
using FormC = TestForm<'C'>;

// A window whose close button unloads it, the usual "Tutup [Esc]".
class SelfClosingForm : public Form {
public:
    // The button is a member and also a child of the form. Members are destroyed before the
    // QWidget base, and the button then leaves its parent's child list, so it is not deleted
    // twice.
    SelfClosingForm() : cmdTutup(QStringLiteral("Tutup [Esc]"), this)
    {
        connect(&cmdTutup, &QPushButton::clicked, this, [this] { cmdTutup_Click(); });
    }

    QPushButton cmdTutup;
    // Goes up only if the handler ran to its end; static, so it can be read once the window is
    // gone.
    static inline int clicksFinished = 0;

private:
    void cmdTutup_Click()
    {
        unload();
        // The handler goes on after the unload, as the old code did: the form must still be there.
        cmdTutup.setText(QStringLiteral("closed"));
        ++clicksFinished;
    }
};

class FormRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FormA::reset();
        FormB::reset();
        FormC::reset();
        journal.clear();
        area.resize(800, 600);
        // A child counts as visible only when its parents are shown, so isVisible() on a form
        // needs the area on screen.
        area.show();
        FormRegistry::setMdiArea(&area);
    }

    void TearDown() override
    {
        // The order matters: the windows unload while the area still exists, flushDeletes then
        // carries out their deferred deletes, and the registry lets go of the area last, before
        // the fixture destroys it. unloadAll ignores a cancel, so a switch left on does not hold a
        // window open.
        FormRegistry::unloadAll();
        flushDeletes();
        FormRegistry::setMdiArea(nullptr);
    }

    // Subwindows the area still shows (closed ones may wait for their deferred delete).
    int visibleSubWindows() const
    {
        int visible = 0;
        for (QMdiSubWindow* sub : area.subWindowList())
            visible += sub->isVisible() ? 1 : 0;
        return visible;
    }

    QMdiArea area;
};

TEST_F(FormRegistryTest, ShowLoadsOnceAndShowingAgainBringsTheSameWindowForward)
{
    FormA& first = FormRegistry::show<FormA>();
    FormRegistry::show<FormB>();
    ASSERT_NE(first.subWindow(), nullptr);
    EXPECT_NE(area.activeSubWindow(), first.subWindow());

    FormA& again = FormRegistry::show<FormA>();

    EXPECT_EQ(&again, &first);
    EXPECT_EQ(FormA::seen.loads, 1);
    EXPECT_EQ(area.activeSubWindow(), first.subWindow());
    EXPECT_EQ(area.subWindowList().size(), 2);
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(first.subWindow()->windowTitle(), QStringLiteral("Form A"));
}

TEST_F(FormRegistryTest, FormLoadRunsBeforeTheWindowIsFirstShown)
{
    FormA& form = FormRegistry::show<FormA>();

    EXPECT_EQ(FormA::seen.loads, 1);
    EXPECT_FALSE(FormA::seen.visibleAtLoad);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.subWindow()->parentWidget(), area.viewport());
}

TEST_F(FormRegistryTest, ActivateRunsEachTimeTheWindowBecomesTheActiveChild)
{
    FormRegistry::show<FormA>();
    FormRegistry::show<FormB>();
    FormRegistry::show<FormA>();
    FormRegistry::show<FormA>();  // already active: nothing changes

    // A becomes active on its first show and again after B; the fourth show finds it active and
    // adds nothing, which gives 2 and 1.
    EXPECT_EQ(FormA::seen.activations, 2);
    EXPECT_EQ(FormB::seen.activations, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"A:Load", "A:Activate", "B:Load", "B:Activate", "A:Activate"}));
}

TEST_F(FormRegistryTest, UnloadDestroysTheWindowAndTheNextShowLoadsAFreshOne)
{
    // A QPointer turns null when its object is deleted, which separates two moments: unloaded but
    // still alive, and really gone after flushDeletes.
    QPointer<FormA> old = &FormRegistry::show<FormA>();

    EXPECT_TRUE(old->unload());

    EXPECT_TRUE(old->isUnloaded());
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull()) << "forgotten at once, not at the deferred delete";
    EXPECT_EQ(visibleSubWindows(), 0);
    flushDeletes();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());

    FormA& fresh = FormRegistry::show<FormA>();
    EXPECT_EQ(FormA::seen.loads, 2);
    EXPECT_EQ(FormA::seen.unloads, 1);
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(FormRegistry::instance<FormA>(), &fresh);
}

TEST_F(FormRegistryTest, InstanceNeverCreatesAWindow)
{
    // Looked up at three points: before a first show, after the unload while the object awaits
    // deletion, and after the deletion.
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());

    FormRegistry::show<FormA>().unload();
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());
    flushDeletes();
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());

    EXPECT_EQ(FormA::seen.loads, 1);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(FormRegistryTest, WeakReferenceHeldByACallerGoesNullAndIsNotRecreated)
{
    QPointer<FormA> held = FormRegistry::instance<FormA>();
    EXPECT_TRUE(held.isNull());

    held = &FormRegistry::show<FormA>();
    FormRegistry::unloadAll();  // as at logout
    flushDeletes();

    EXPECT_TRUE(held.isNull());
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());
    EXPECT_EQ(FormA::seen.loads, 1);
}

TEST_F(FormRegistryTest, LoadCreatesWithoutShowingAndShowUsesThatInstance)
{
    FormA& loaded = FormRegistry::load<FormA>();

    EXPECT_EQ(FormA::seen.loads, 1);
    // The subwindow already exists after load, just hidden; show then uses it without a second
    // Form_Load.
    EXPECT_FALSE(loaded.subWindow()->isVisible());
    EXPECT_EQ(FormRegistry::instance<FormA>(), &loaded);
    EXPECT_EQ(&FormRegistry::load<FormA>(), &loaded);

    FormA& shown = FormRegistry::show<FormA>();
    EXPECT_EQ(&shown, &loaded);
    EXPECT_EQ(FormA::seen.loads, 1);
    EXPECT_TRUE(shown.isVisible());
}

TEST_F(FormRegistryTest, CloseBoxRunsTheUnloadHandlersAndForgetsTheWindow)
{
    FormA& form = FormRegistry::show<FormA>();

    // Goes through the window's close event rather than unload(), so the handlers see
    // vbFormControlMenu as the mode.
    EXPECT_TRUE(form.subWindow()->close());

    EXPECT_EQ(journal, (std::vector<std::string>{"A:Load", "A:Activate", "A:QueryUnload", "A:Unload"}));
    EXPECT_EQ(FormA::seen.modes, std::vector<UnloadMode>{vbFormControlMenu});
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());
    flushDeletes();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(FormRegistryTest, UnloadByCodeTellsTheHandlersSo)
{
    FormRegistry::show<FormA>().unload();

    EXPECT_EQ(FormA::seen.modes, std::vector<UnloadMode>{vbFormCode});
}

struct CancelCase {
    const char* name;
    bool inQueryUnload;
    bool byCloseBox;
    int unloadsRun;  // Form_Unload does not run when QueryUnload already cancelled
};

void PrintTo(const CancelCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter to the existing fixture, so its SetUp and TearDown run around each case.
class CancelledUnloadTest : public FormRegistryTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledUnloadTest, KeepsTheWindowOpenAndUsable)
{
    const CancelCase& c = GetParam();
    FormA& form = FormRegistry::show<FormA>();
    // Exactly one of the two handlers cancels. A cancel in QueryUnload stops the sequence, so
    // Form_Unload is not reached (unloadsRun 0); a cancel in Form_Unload comes after it has run
    // (1).
    FormA::behaviour.cancelQueryUnload = c.inQueryUnload;
    FormA::behaviour.cancelUnload = !c.inQueryUnload;

    const bool closed = c.byCloseBox ? form.subWindow()->close() : form.unload();
    // A refused unload must not have scheduled a delete; flushing here would carry one out before
    // the checks that use the form.
    flushDeletes();

    EXPECT_FALSE(closed);
    EXPECT_EQ(FormA::seen.queryUnloads, 1);
    EXPECT_EQ(FormA::seen.unloads, c.unloadsRun);
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(FormRegistry::instance<FormA>(), &form);

    // Once the handler lets it go, the same window closes normally.
    FormA::behaviour = {};
    EXPECT_TRUE(form.unload());
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelledUnloadTest,
                         ::testing::Values(CancelCase{"QueryUnloadByCloseBox", true, true, 0},
                                           CancelCase{"QueryUnloadByCode", true, false, 0},
                                           CancelCase{"UnloadByCloseBox", false, true, 1},
                                           CancelCase{"UnloadByCode", false, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormRegistryTest, UnloadAllRunsEveryUnloadNewestFirstAndIgnoresCancel)
{
    FormRegistry::show<FormA>();
    FormRegistry::show<FormB>();
    FormRegistry::load<FormC>();  // loaded but never shown: still a loaded window
    FormA::behaviour.cancelQueryUnload = true;
    FormB::behaviour.cancelUnload = true;
    // Removes the Load and Activate entries, so the comparison below holds just the unload order:
    // C, the last loaded, then B, then A.
    journal.clear();

    FormRegistry::unloadAll();

    EXPECT_EQ(journal, (std::vector<std::string>{"C:QueryUnload", "C:Unload", "B:QueryUnload", "B:Unload",
                                                 "A:QueryUnload", "A:Unload"}));
    EXPECT_EQ(FormA::seen.modes, std::vector<UnloadMode>{vbFormMDIForm});
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());
    EXPECT_TRUE(FormRegistry::instance<FormB>().isNull());
    EXPECT_TRUE(FormRegistry::instance<FormC>().isNull());
    EXPECT_TRUE(Form::openForms().empty());
    flushDeletes();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(FormRegistryTest, UnloadAllUnloadsADisabledWindow)
{
    FormA& form = FormRegistry::show<FormA>();
    // A disabled window refuses its close box, as the next test shows, so unloadAll must not
    // depend on that route.
    form.setEnabled(false);

    FormRegistry::unloadAll();

    EXPECT_EQ(FormA::seen.unloads, 1);
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());
}

TEST_F(FormRegistryTest, DisabledWindowIgnoresItsCloseBoxButNotCode)
{
    FormA& form = FormRegistry::show<FormA>();
    form.setEnabled(false);

    EXPECT_FALSE(form.subWindow()->close());
    EXPECT_EQ(FormA::seen.queryUnloads, 0);
    EXPECT_TRUE(form.isVisible());

    EXPECT_TRUE(form.unload());
    EXPECT_EQ(FormA::seen.unloads, 1);
}

TEST_F(FormRegistryTest, WindowUnloadingItselfFromItsOwnButtonHandlerSurvivesUntilTheLoopDeletesIt)
{
    SelfClosingForm::clicksFinished = 0;
    QPointer<SelfClosingForm> form = &FormRegistry::show<SelfClosingForm>();

    // click() emits the signal and runs the handler before returning, so the form has already
    // unloaded itself by the next line.
    form->cmdTutup.click();

    EXPECT_EQ(SelfClosingForm::clicksFinished, 1);
    ASSERT_FALSE(form.isNull()) << "deleted inside its own handler";
    EXPECT_TRUE(form->isUnloaded());
    EXPECT_TRUE(FormRegistry::instance<SelfClosingForm>().isNull());
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST_F(FormRegistryTest, WindowThatUnloadsItselfInFormLoadIsNeverShown)
{
    FormA::behaviour.unloadInLoad = true;

    // show still returns a reference although the window unloaded itself: the object lives until
    // its deferred delete, and a QPointer can follow it to that point.
    QPointer<FormA> form = &FormRegistry::show<FormA>();

    EXPECT_EQ(FormA::seen.unloads, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(FormRegistryTest, LoadThatThrowsLeavesNoWindowBehind)
{
    FormA::behaviour.throwInLoad = true;

    EXPECT_THROW(FormRegistry::show<FormA>(), VbError);

    EXPECT_TRUE(FormRegistry::instance<FormA>().isNull());
    // No flushDeletes before this: after a failed load the window and its subwindow have to be
    // gone when the exception reaches the caller.
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_TRUE(Form::openForms().empty());

    FormA::behaviour = {};
    EXPECT_TRUE(FormRegistry::show<FormA>().isVisible());
    EXPECT_EQ(FormA::seen.loads, 2);
}

// Windows sized by hand rather than fixed at their design size.
class ResizedForm : public Form {
public:
    ResizedForm() { resize(420, 310); }
};

class FixedForm : public Form {
public:
    // 6000 by 4500 twips at 15 twips to the pixel are 400 by 300 pixels.
    FixedForm() { setClientSizeTwips(6000, 4500); }
};

TEST_F(FormRegistryTest, SubwindowFitsTheSizeTheWindowWasGiven)
{
    ResizedForm& resized = FormRegistry::show<ResizedForm>();
    FixedForm& fixed = FormRegistry::show<FixedForm>();

    EXPECT_EQ(resized.size(), QSize(420, 310));
    EXPECT_EQ(fixed.size(), QSize(400, 300));
    EXPECT_EQ(resized.subWindow()->contentsRect().size(), QSize(420, 310));
    EXPECT_EQ(fixed.subWindow()->contentsRect().size(), QSize(400, 300));

    // Changed while the window is open: 7500 / 15 = 500 and 3000 / 15 = 200, and the subwindow has
    // to follow the form.
    fixed.setClientSizeTwips(7500, 3000);
    EXPECT_EQ(fixed.subWindow()->contentsRect().size(), QSize(500, 200));
    EXPECT_EQ(fixed.size(), QSize(500, 200));
}

TEST_F(FormRegistryTest, AWindowPlacedPastTheEdgeOfTheAreaIsShownInsideIt)
{
    FixedForm& fixed = FormRegistry::show<FixedForm>();  // 400 x 300 inside 800 x 600
    QMdiSubWindow* sub = fixed.subWindow();
    const QSize room = area.viewport()->size();

    // Past the lower right corner, off the upper left, and with the left edge exactly at the
    // area's width, where no part would be visible.
    const QPoint placements[] = {QPoint(700, 550), QPoint(-40, -30), QPoint(room.width(), 10)};
    for (const QPoint at : placements) {
        sub->move(at);
        // The form is shown again because show is what has to bring the subwindow back inside.
        FormRegistry::show<FixedForm>();  // brought forward again, as a menu does

        EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(sub->geometry()))
            << at.x() << "," << at.y() << " became " << sub->x() << "," << sub->y();
    }

    sub->move(20, 30);  // inside: left where it is
    FormRegistry::show<FixedForm>();
    EXPECT_EQ(sub->pos(), QPoint(20, 30));
}

TEST_F(FormRegistryTest, WithoutAnMdiAreaWindowsAreTopLevel)
{
    // SetUp has installed an area; taking it away before the first show makes the form a window of
    // its own, with no subwindow.
    FormRegistry::setMdiArea(nullptr);

    QPointer<FormA> form = &FormRegistry::show<FormA>();

    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->subWindow(), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Form A"));
    EXPECT_EQ(&FormRegistry::show<FormA>(), form.data());

    EXPECT_TRUE(form->unload());
    EXPECT_FALSE(form.isNull());
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

}  // namespace
}  // namespace platform::forms
