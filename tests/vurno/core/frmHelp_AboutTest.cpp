// The about window: its caption and version line, and Enter anywhere closing
// it through its default button.
#include "vurno/core/frmHelp_About.h"

#include "CoreFixture.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MsgBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace vurno;
using platform::forms::FormRegistry;

namespace {

// Each test here must end without a message box having been shown, which TearDown checks for them
// all.
class frmHelp_AboutTest : public vurno::testing::CoreFixture {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(boxes->shown().empty());
        CoreFixture::TearDown();
    }

    // Shows the form through the registry and makes it active, since the focus checks need an
    // active window. The posted events are processed before the form is returned, so a test starts
    // with the window settled.
    frmHelp_About& open()
    {
        frmHelp_About& form = FormRegistry::show<frmHelp_About>();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
        return form;
    }

    static void pressKey(QWidget* window, int key, const QString& text)
    {
        // The focused child gets the key first; if it does not take it, Qt passes the press on to
        // its parents, up to the window.
        QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }

    static bool isClosed(QPointer<frmHelp_About>& form)
    {
        // Deferred deletions are delivered explicitly, so a form given to deleteLater() is really
        // gone by the next line. Both conditions are needed: the registry has forgotten the form,
        // and the object itself no longer exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return FormRegistry::instance<frmHelp_About>().isNull() && form.isNull();
    }
};

TEST(versionText, WritesEachNumberPlainWithoutLeadingZeros)
{
    const struct {
        int major, minor, patch;
        // The last case has numbers of two and three digits, so padding or cutting to a fixed
        // width would fail it.
        const char* expected;
    } cases[] = {{2, 0, 15, "Version 2.0.15"}, {1, 0, 0, "Version 1.0.0"}, {10, 4, 305, "Version 10.4.305"}};
    for (const auto& c : cases)
        EXPECT_EQ(versionText(c.major, c.minor, c.patch), QString::fromLatin1(c.expected));
}

TEST_F(frmHelp_AboutTest, LoadShowsTheProgramTitleAndTheVersionOfThisBuild)
{
    frmHelp_About& form = open();

    EXPECT_EQ(platform::forms::programTitle(), QStringLiteral("Vurno"));
    EXPECT_EQ(form.caption(), QStringLiteral("About Vurno"));
    EXPECT_EQ(form.lblVersion->text(), QStringLiteral("Version " VURNO_VERSION));
    EXPECT_EQ(form.lblDescription->text(), QStringLiteral("Program penimbangan truk untuk jembatan timbang"));
    EXPECT_FALSE(form.lblDisclaimer->text().isEmpty());
    ASSERT_FALSE(form.picIcon->pixmap().isNull());
    EXPECT_EQ(form.cmdOK->text(), QStringLiteral("OK"));
    EXPECT_TRUE(form.cmdOK->isDefault());
}

TEST_F(frmHelp_AboutTest, TheCaptionFollowsTheProgramTitle)
{
    // The title is shared by the whole program, so it is saved here and put back before the check,
    // whatever the check gives.
    const QString saved = platform::forms::programTitle();
    platform::forms::setProgramTitle(QStringLiteral("Timbangan Pos 2"));
    // The caption is copied while the changed title is in force.
    const QString caption = open().caption();
    platform::forms::setProgramTitle(saved);

    EXPECT_EQ(caption, QStringLiteral("About Timbangan Pos 2"));
}

TEST_F(frmHelp_AboutTest, EnterAnywhereInTheWindowPressesOK)
{
    // Both ways for Enter to reach OK: taken by the focused button itself, or passed through the
    // window to its default button.
    for (const bool buttonHasFocus : {true, false}) {
        SCOPED_TRACE(buttonHasFocus ? "focus on OK" : "focus on the window");
        // The form is deleted within each round; the QPointer turns null then instead of dangling.
        QPointer<frmHelp_About> form = &open();
        int clicks = 0;
        QObject::connect(form->cmdOK, &QPushButton::clicked, [&clicks] { ++clicks; });
        if (buttonHasFocus)
            form->cmdOK->setFocus();
        else
            form->cmdOK->clearFocus();
        // Makes sure the round really starts with the focus its trace names.
        ASSERT_EQ(form->focusWidget() == form->cmdOK, buttonHasFocus);

        pressKey(form, Qt::Key_Return, QStringLiteral("\r"));

        // One click exactly, so the button and the window's default handling do not both act on
        // the same key.
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(isClosed(form));
    }
}

TEST_F(frmHelp_AboutTest, EscAndOtherKeysLeaveItOpen)
{
    QPointer<frmHelp_About> form = &open();
    form->cmdOK->setFocus();

    pressKey(form, Qt::Key_Escape, QStringLiteral("\x1b"));
    pressKey(form, Qt::Key_A, QStringLiteral("a"));

    // isClosed() delivers pending deletions first, so a close begun by either key would show here.
    EXPECT_FALSE(isClosed(form));
    EXPECT_TRUE(form->isLoaded());
}

TEST_F(frmHelp_AboutTest, OKClosesTheWindow)
{
    QPointer<frmHelp_About> form = &open();

    form->cmdOK->click();

    EXPECT_TRUE(isClosed(form));
}

}  // namespace
