// The real message box, driven from inside its own event loop: buttons and their codes per
// button set, Esc and the close button, icons, default buttons, title, owner and plain text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <map>
#include <memory>

#include "DialogDriver.h"
#include "platform/forms/MsgBox.h"

namespace platform::forms {
namespace {

using test::DialogDriver;
using Button = QMessageBox::StandardButton;

// The tests are mostly tables of styles: for each row show() opens a real message box through
// MsgBox, a DialogDriver passes it to the row's lambda, and the lambda inspects it and presses
// something that ends it. MsgBox blocks meanwhile, and its return code is then compared with the
// row's expected one. A box serves for one answer only, so each further key or button tried needs
// another call to show(). The later tests also depend on which window is active, as that one
// becomes the owner.
class QtMessageBoxTest : public ::testing::Test {
protected:
    // An installed presenter would answer in place of the dialog, and the driver would find
    // nothing to work.
    void SetUp() override { ASSERT_EQ(currentPresenter(), nullptr) << "these tests need the real dialogs"; }

    // Shows a real box and lets `act` work it like a person would; gives what MsgBox returned.
    static int show(int style, const std::function<void(QMessageBox*)>& act, const QString& prompt = "Pesan",
                    const QString& title = {})
    {
        // The driver has to exist before MsgBox is called, because that call does not return until
        // the box is finished.
        DialogDriver driver([&act](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr) {
                ADD_FAILURE() << "the modal widget is not a message box";
                return;
            }
            act(box);
        });
        const int result = MsgBox(prompt, style, title);
        // Catches a box that never appeared, in which case the checks in the lambda would have
        // been skipped silently.
        EXPECT_TRUE(driver.acted());
        return result;
    }
};

struct ButtonSet {
    int style;
    std::vector<std::pair<Button, int>> buttons;  // each button and the code it returns
};

// The table is built on first use and lives until the program ends, so the returned reference
// stays valid for the tests that share it.
const std::vector<ButtonSet>& buttonSets()
{
    static const std::vector<ButtonSet> sets = {
        {vbOKOnly, {{QMessageBox::Ok, vbOK}}},
        {vbOKCancel, {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}},
        {vbAbortRetryIgnore,
         {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}}},
        {vbYesNoCancel, {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}}},
        {vbYesNo, {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}},
        {vbRetryCancel, {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}},
    };
    return sets;
}

TEST_F(QtMessageBoxTest, EachButtonOfEachSetReturnsItsCode)
{
    for (const ButtonSet& set : buttonSets()) {
        // Collects the set's flags, for vbYesNo Yes and No, so the comparison below catches a
        // surplus button as well as a missing one.
        QMessageBox::StandardButtons expectedButtons;
        for (const auto& [button, code] : set.buttons)
            expectedButtons |= button;
        // A click closes the box, so each button gets a box of its own: three for vbYesNoCancel,
        // 13 over the whole table.
        for (const auto& [button, code] : set.buttons) {
            const int result = show(set.style, [&](QMessageBox* box) {
                EXPECT_EQ(box->standardButtons(), expectedButtons) << "style " << set.style;
                ASSERT_NE(box->button(button), nullptr);
                box->button(button)->click();
            });
            EXPECT_EQ(result, code) << "style " << set.style << ", button " << button;
        }
    }
}

// The buttons speak the station's language whatever Qt's own is.
TEST_F(QtMessageBoxTest, ButtonsAreCaptionedInIndonesian)
{
    // Must cover each button that buttonSets() uses, since at() throws for a missing one.
    const std::map<Button, QString> captions = {
        {QMessageBox::Ok, "OK"},          {QMessageBox::Cancel, "Batal"},   {QMessageBox::Yes, "Ya"},
        {QMessageBox::No, "Tidak"},       {QMessageBox::Abort, "Hentikan"}, {QMessageBox::Retry, "Coba Lagi"},
        {QMessageBox::Ignore, "Abaikan"},
    };
    for (const ButtonSet& set : buttonSets()) {
        show(set.style, [&](QMessageBox* box) {
            for (const auto& [button, code] : set.buttons) {
                ASSERT_NE(box->button(button), nullptr);
                // The ampersand only marks the shortcut letter, so "&Ya" and "Ya" count as the
                // same caption.
                EXPECT_EQ(box->button(button)->text().remove(u'&'), captions.at(button)) << "style " << set.style;
            }
            // Just ends the box; the default button serves whichever set is shown.
            box->defaultButton()->click();
        });
    }
}

TEST_F(QtMessageBoxTest, EscAndTheCloseButtonGiveCancelOrOk)
{
    // Sets with a Cancel button answer vbCancel; with OK alone, leaving the box counts as OK. The
    // two sets without either are the subject of the next test.
    const struct {
        int style;
        int expected;
    } cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel, vbCancel},
        {vbYesNoCancel, vbCancel},
        {vbRetryCancel, vbCancel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(c.style, [](QMessageBox* box) { test::pressKey(box, Qt::Key_Escape); }), c.expected)
            << "Esc, style " << c.style;
        // The Esc press has ended the first box, so closing is tried on a second one.
        EXPECT_EQ(show(c.style, [](QMessageBox* box) { box->close(); }), c.expected) << "close, style " << c.style;
    }
}

TEST_F(QtMessageBoxTest, BoxWithoutCancelCannotBeEscapedNorClosed)
{
    const struct {
        int style;
        Button pressed;
        int expected;
    } cases[] = {
        {vbYesNo, QMessageBox::Yes, vbYes},
        {vbAbortRetryIgnore, QMessageBox::Retry, vbRetry},
    };
    for (const auto& c : cases) {
        const int result = show(c.style, [&](QMessageBox* box) {
            test::pressKey(box, Qt::Key_Escape);
            // close() gives false when the widget refuses the close event, and the box must then
            // still be on screen with no button recorded.
            EXPECT_FALSE(box->close());
            EXPECT_TRUE(box->isVisible()) << "style " << c.style;
            EXPECT_EQ(box->clickedButton(), nullptr);
            // Only a real button ends this box, so the code returned can be traced to this click
            // and not to the refused attempts.
            box->button(c.pressed)->click();
        });
        EXPECT_EQ(result, c.expected) << "style " << c.style;
    }
}

TEST_F(QtMessageBoxTest, IconFollowsTheStyle)
{
    // Some rows mix in button and default flags: vbExclamation with vbOKCancel and
    // vbDefaultButton2 must still give the warning icon, so the icon part has to be separated from
    // the rest.
    const struct {
        int style;
        QMessageBox::Icon icon;
    } cases[] = {
        {vbOKOnly, QMessageBox::NoIcon},
        {vbCritical, QMessageBox::Critical},
        {vbQuestion | vbYesNo, QMessageBox::Question},
        {vbExclamation | vbOKCancel | vbDefaultButton2, QMessageBox::Warning},
        {vbInformation, QMessageBox::Information},
    };
    for (const auto& c : cases) {
        show(c.style, [&](QMessageBox* box) {
            EXPECT_EQ(box->icon(), c.icon) << "style " << c.style;
            // The rows use different button sets, so whichever button comes first is used to end
            // the box.
            box->buttons().front()->click();
        });
    }
}

TEST_F(QtMessageBoxTest, DefaultButtonFollowsTheStyleAndEnterPressesIt)
{
    // The number in the flag counts through the set's own buttons: in Yes, No, Cancel the second
    // is No and the third Cancel. With no flag the first button is the default.
    const struct {
        int style;
        Button defaultButton;
        int expected;
    } cases[] = {
        {vbOKCancel, QMessageBox::Ok, vbOK},
        {vbOKCancel | vbDefaultButton2, QMessageBox::Cancel, vbCancel},
        {vbYesNo | vbDefaultButton2, QMessageBox::No, vbNo},
        {vbYesNoCancel | vbDefaultButton2, QMessageBox::No, vbNo},
        {vbYesNoCancel | vbDefaultButton3, QMessageBox::Cancel, vbCancel},
        {vbAbortRetryIgnore | vbDefaultButton3, QMessageBox::Ignore, vbIgnore},
        {vbRetryCancel | vbDefaultButton2 | vbCritical, QMessageBox::Cancel, vbCancel},
        // A default past the last button falls back to the first.
        {vbYesNo | vbDefaultButton3, QMessageBox::Yes, vbYes},
        {vbOKOnly | vbDefaultButton2, QMessageBox::Ok, vbOK},
    };
    for (const auto& c : cases) {
        const int result = show(c.style, [&](QMessageBox* box) {
            EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton)) << "style " << c.style;
            // Enter is sent to the box, not to a named button, so the code returned shows which
            // button was really the default.
            test::pressKey(box, Qt::Key_Return);
        });
        EXPECT_EQ(result, c.expected) << "style " << c.style;
    }
}

TEST_F(QtMessageBoxTest, PromptIsPlainTextWithCrLfAsOneBreak)
{
    show(
        vbOKOnly,
        [](QMessageBox* box) {
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            // CR LF and a lone CR each become one line feed, giving three lines. The tags and the
            // ampersand stay as typed, because the text is neither markup nor a button caption.
            EXPECT_EQ(box->text(), "Pemasok <b>Maju</b> & Co\nBaris dua\nBaris tiga");
            box->button(QMessageBox::Ok)->click();
        },
        "Pemasok <b>Maju</b> & Co\r\nBaris dua\rBaris tiga");
}

TEST_F(QtMessageBoxTest, TitleIsTheGivenOneOrTheProgramTitle)
{
    // An empty title, like an omitted one, is replaced by the program title.
    const struct {
        QString given;
        QString shown;
    } cases[] = {{"Konfirmasi", "Konfirmasi"}, {"", programTitle()}};
    for (const auto& c : cases) {
        show(
            vbOKOnly,
            [&](QMessageBox* box) {
                EXPECT_EQ(box->windowTitle(), c.shown);
                box->button(QMessageBox::Ok)->click();
            },
            "Pesan", c.given);
    }
}

TEST_F(QtMessageBoxTest, BoxIsApplicationModalWithoutOwnerWhenNoWindowIsActive)
{
    // A window left active by another test would become the owner and make the parent check below
    // fail.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    show(vbOKOnly, [](QMessageBox* box) {
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->parentWidget(), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
}

TEST_F(QtMessageBoxTest, BoxBelongsToTheActiveWindow)
{
    QWidget window;
    window.setWindowTitle("frmUtama");
    window.show();
    // Showing a window does not ensure that it is active at once, so it is activated explicitly
    // and then checked.
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    show(vbOKOnly, [&window](QMessageBox* box) {
        EXPECT_EQ(box->parentWidget(), &window);
        // Having an owner must not narrow the modality to that window: the other windows stay
        // blocked too.
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        box->button(QMessageBox::Ok)->click();
    });
    // As a child of the window, a box that was not deleted would stay in memory until the window
    // goes, one more for each message.
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty()) << "the box is deleted after use";
}

// No button is pressed here, so the answer must come from the style alone: vbCancel where the set
// has Cancel, vbNo for Yes and No, vbAbort for Abort, Retry and Ignore. MsgBox must not read from
// its box after the event loop ends, because the box no longer exists.
TEST_F(QtMessageBoxTest, OwnerClosedUnderAnOpenBoxGivesTheSafeAnswer)
{
    const struct {
        int style;
        int expected;
    } cases[] = {{vbYesNo, vbNo}, {vbOKCancel, vbCancel}, {vbAbortRetryIgnore, vbAbort}};
    for (const auto& c : cases) {
        // Held by a smart pointer so that the lambda can destroy the window while the box is still
        // open.
        auto window = std::make_unique<QWidget>();
        window->show();
        QApplication::setActiveWindow(window.get());
        // The box becomes this window's child only if the window is active; otherwise destroying
        // the window would leave the box open.
        ASSERT_EQ(QApplication::activeWindow(), window.get());
        // Deleting the owner deletes the box with it, as when a window is torn down by a timer.
        EXPECT_EQ(show(c.style, [&window](QMessageBox*) { window.reset(); }), c.expected) << "style " << c.style;
    }
}

}  // namespace
}  // namespace platform::forms
