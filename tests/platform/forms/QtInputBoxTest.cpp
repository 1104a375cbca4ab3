// The real input and password boxes, driven from inside their own event loop: typed text,
// the preselected default, OK/Enter and Cancel/Esc, masking, title and plain-text prompt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <functional>

#include "DialogDriver.h"
#include "platform/forms/MsgBox.h"

namespace platform::forms {
namespace {

using test::DialogDriver;
using test::pressKey;
using test::typeText;

// The entry points block until their dialog closes, so the work on the dialog is arranged
// beforehand: show() sets up a DialogDriver, then calls the entry point, and the driver hands the
// modal widget to the test's lambda from within the dialog's event loop. The lambda checks the
// widgets, types, and has to end the dialog, or the call would not return. What the entry point
// returned then goes back to the test for comparison.
class QtInputBoxTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running; with a presenter installed no
    // dialog would appear for the driver to work.
    void SetUp() override { ASSERT_EQ(currentPresenter(), nullptr) << "these tests need the real dialogs"; }

    // Shows a real box through `ask` and lets `act` work its line edit; gives what `ask` returned.
    static QString show(const std::function<QString()>& ask, const std::function<void(QDialog*, QLineEdit*)>& act)
    {
        DialogDriver driver([&act](QWidget* widget) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            // A widget that is no dialog and a dialog without a line edit both end up as null
            // here, so one check covers both. findChild searches at every depth, so the layout
            // does not matter.
            QLineEdit* edit = dialog != nullptr ? dialog->findChild<QLineEdit*>() : nullptr;
            if (edit == nullptr) {
                ADD_FAILURE() << "the modal widget is not an input box";
                return;
            }
            act(dialog, edit);
        });
        const QString result = ask();
        // Without this a test could pass with its checks never run, because they live inside the
        // lambda.
        EXPECT_TRUE(driver.acted());
        return result;
    }

    static void click(QDialog* dialog, QDialogButtonBox::StandardButton which)
    {
        // The button is found by its role, not its caption, so translated texts do not matter. The
        // dialog must have that button, as the result is used unchecked.
        dialog->findChild<QDialogButtonBox*>()->button(which)->click();
    }
};

TEST_F(QtInputBoxTest, TypedTextConfirmedWithEnterIsReturned)
{
    const QString result = show([] { return InputBox("No. polisi:", "Truk"); },
                                [](QDialog* dialog, QLineEdit* edit) {
                                    // The edit must hold the focus from the start, since the keys
                                    // are sent to the dialog and nobody clicks into the field
                                    // first.
                                    EXPECT_EQ(dialog->focusWidget(), edit);
                                    typeText(dialog, "B 1234 XY");
                                    pressKey(dialog, Qt::Key_Return);
                                });
    EXPECT_EQ(result, "B 1234 XY");
}

TEST_F(QtInputBoxTest, DefaultTextIsPreselectedAndReplacedByTyping)
{
    // The empty row leaves the default alone and expects "10500"; the other types "9800" over it.
    const struct {
        QString typed;  // nothing typed: OK keeps the default
        QString expected;
    } cases[] = {{"", "10500"}, {"9800", "9800"}};
    for (const auto& c : cases) {
        const QString result = show([] { return InputBox("Berat:", {}, "10500"); },
                                    [&](QDialog* dialog, QLineEdit* edit) {
                                        EXPECT_EQ(edit->text(), "10500");
                                        // The full selection is what makes typing replace the
                                        // default: with the cursor merely at the end, "9800" would
                                        // give "105009800".
                                        EXPECT_EQ(edit->selectedText(), "10500");
                                        typeText(dialog, c.typed);
                                        click(dialog, QDialogButtonBox::Ok);
                                    });
        EXPECT_EQ(result, c.expected) << "typed '" << c.typed.toStdString() << "'";
    }
}

TEST_F(QtInputBoxTest, CancelAndEscGiveEmptyText)
{
    // Both ways out are run against both kinds of box, so the loop shows four dialogs.
    const std::function<void(QDialog*)> closers[] = {
        [](QDialog* dialog) { click(dialog, QDialogButtonBox::Cancel); },
        [](QDialog* dialog) { pressKey(dialog, Qt::Key_Escape); },
    };
    for (const auto& close : closers) {
        const QString result = show([] { return InputBox("Nama:", {}, "Budi"); },
                                    [&](QDialog* dialog, QLineEdit*) {
                                        // Text is typed before leaving, so an empty result proves
                                        // that neither "Sari" nor the default "Budi" slips
                                        // through.
                                        typeText(dialog, "Sari");
                                        close(dialog);
                                    });
        EXPECT_EQ(result, "");
        const QString password = show([] { return PasswordInputBox("Kata sandi:"); },
                                      [&](QDialog* dialog, QLineEdit*) {
                                          typeText(dialog, "rahasia");
                                          close(dialog);
                                      });
        EXPECT_EQ(password, "");
    }
}

TEST_F(QtInputBoxTest, PasswordIsMaskedWithStars)
{
    const QString result = show([] { return PasswordInputBox("Kata sandi:", "Login"); },
                                [](QDialog* dialog, QLineEdit* edit) {
                                    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
                                    typeText(dialog, "rahasia");
                                    // displayText() is what the field paints: seven letters give
                                    // seven stars, while the returned text stays readable. Qt
                                    // normally takes the mask character from the style, so this
                                    // pins it to the star.
                                    EXPECT_EQ(edit->displayText(), "*******");
                                    pressKey(dialog, Qt::Key_Return);
                                });
    EXPECT_EQ(result, "rahasia");
}

TEST_F(QtInputBoxTest, PlainInputIsNotMasked)
{
    // The result is of no interest here, but the box still has to be confirmed for the call to
    // return.
    show([] { return InputBox("Nama:"); },
         [](QDialog* dialog, QLineEdit* edit) {
             EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
             typeText(dialog, "Sari");
             EXPECT_EQ(edit->displayText(), "Sari");
             click(dialog, QDialogButtonBox::Ok);
         });
}

TEST_F(QtInputBoxTest, TitlePromptAndModality)
{
    // The second row passes an empty title and expects the program title in its place.
    const struct {
        QString given;
        QString shown;
    } titles[] = {{"Cari Truk", "Cari Truk"}, {"", programTitle()}};
    for (const auto& t : titles) {
        show([&] { return InputBox("Cari <i>nomor</i>:\r\nBaris dua", t.given); },
             [&](QDialog* dialog, QLineEdit*) {
                 EXPECT_EQ(dialog->windowTitle(), t.shown);
                 EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
                 auto* label = dialog->findChild<QLabel*>();
                 ASSERT_NE(label, nullptr);
                 EXPECT_EQ(label->textFormat(), Qt::PlainText);
                 // The tags must survive as literal characters, and the CR LF pair must become one
                 // line feed, not two breaks.
                 EXPECT_EQ(label->text(), "Cari <i>nomor</i>:\nBaris dua");
                 auto* buttons = dialog->findChild<QDialogButtonBox*>();
                 EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "OK");
                 // Qt's own caption would depend on its translation, so the Indonesian text has to
                 // be set explicitly.
                 EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Batal");
                 click(dialog, QDialogButtonBox::Ok);
             });
    }
}

}  // namespace
}  // namespace platform::forms
