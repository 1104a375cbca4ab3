// Enter moves through the fields in the order the window gives and stops at the button without
// pressing it, or runs the field's own action; Esc presses the window's "[Esc]" button.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "FormTestSupport.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyNavigation.h"

namespace platform::forms {
namespace {

using test::sendKey;
using test::showAndFocus;
using test::typeKey;

// The login window, laid out as the station has it.
class LoginForm : public Form {
public:
    // The "[Esc]" in the caption of cmdBatal is what bindEscapeToCaption() looks for; the caption
    // of cmdOK has none, so it can only be bound by name.
    LoginForm()
        : txtUser(this),
          txtPassword(this),
          txtShift(this),
          cmdOK(QStringLiteral("OK"), this),
          cmdBatal(QStringLiteral("Batal [Esc]"), this)
    {
        txtPassword.move(0, 30);
        txtShift.move(0, 60);
        cmdOK.move(0, 90);
        cmdBatal.move(100, 90);
        connect(&cmdOK, &QPushButton::clicked, this, [this] { ++okClicks; });
        connect(&cmdBatal, &QPushButton::clicked, this, [this] { ++batalClicks; });
    }

    QLineEdit txtUser;
    QLineEdit txtPassword;
    QLineEdit txtShift;
    QPushButton cmdOK;
    QPushButton cmdBatal;
    int okClicks = 0;
    int batalClicks = 0;
};

// A control that uses Esc itself, as an open drop-down list or a grid cell being edited does.
class EscapeEater : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            // Accepting the event ends its way up to the parent widgets. All other keys take the
            // normal QLineEdit path.
            ++escapes;
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// The form is a member and googletest builds a new fixture for each test, so Enter orders, Esc
// bindings and click counters never carry over from one test to another.
class KeyNavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // cmdBatal is left out of the order on purpose: Enter ends at cmdOK.
        setEnterOrder({&form.txtUser, &form.txtPassword, &form.txtShift, &form.cmdOK});
        showAndFocus(&form, &form.txtUser);
        // A fatal failure in SetUp skips the test body, so no test runs from a wrong starting
        // field.
        ASSERT_EQ(form.focusWidget(), &form.txtUser);
    }

    // The key goes to whichever control has the focus at the time, so repeated calls walk along
    // the order. The result tells whether the press was accepted.
    bool enter(Qt::KeyboardModifiers modifiers = Qt::NoModifier, int key = Qt::Key_Return)
    {
        return typeKey(&form, key, modifiers, QStringLiteral("\r"));
    }

    LoginForm form;
};

TEST_F(KeyNavigationTest, EnterMovesThroughTheOrderAndStopsAtTheButtonWithoutPressingIt)
{
    enter();
    EXPECT_EQ(form.focusWidget(), &form.txtPassword);
    // The keypad's Enter is a different key and carries KeypadModifier, which must not count as a
    // held modifier.
    enter(Qt::KeypadModifier, Qt::Key_Enter);
    EXPECT_EQ(form.focusWidget(), &form.txtShift);
    enter();
    EXPECT_EQ(form.focusWidget(), &form.cmdOK);

    EXPECT_EQ(form.okClicks, 0);
}

TEST_F(KeyNavigationTest, EnterSkipsFieldsThatCannotTakeTheFocus)
{
    // One field is disabled and the other hidden, the two ways a field drops out. A single Enter
    // has to pass both and land on the button.
    form.txtPassword.setEnabled(false);
    form.txtShift.hide();

    enter();

    EXPECT_EQ(form.focusWidget(), &form.cmdOK);
}

TEST_F(KeyNavigationTest, EnterWithShiftOrControlIsLeftToTheControl)
{
    // The focus must not move in any pass, so each modifier is tried from the same field.
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        enter(modifier);
        EXPECT_EQ(form.focusWidget(), &form.txtUser) << "modifier " << modifier;
    }
}

TEST_F(KeyNavigationTest, EnterDoesNotReachTheControlItMovesFrom)
{
    int returnPressed = 0;
    // QLineEdit emits returnPressed when a Return gets to it, so a count of zero together with an
    // accepted press means the navigation took the key first.
    QObject::connect(&form.txtUser, &QLineEdit::returnPressed, [&returnPressed] { ++returnPressed; });

    EXPECT_TRUE(enter());

    EXPECT_EQ(returnPressed, 0);
}

TEST_F(KeyNavigationTest, OnEnterRunsTheFieldsActionInsteadOfMovingOn)
{
    int checks = 0;
    // txtPassword is already in the order from SetUp, so this shows that a field's own action wins
    // over its place in the order.
    onEnter(&form.txtPassword, [&checks] { ++checks; });
    form.txtPassword.setFocus();

    enter();

    EXPECT_EQ(checks, 1);
    EXPECT_EQ(form.focusWidget(), &form.txtPassword);

    // The order still applies to the other fields.
    form.txtUser.setFocus();
    // Moving into txtPassword must not run its action; only an Enter pressed in that field does,
    // so the count stays at 1.
    enter();
    EXPECT_EQ(form.focusWidget(), &form.txtPassword);
    EXPECT_EQ(checks, 1);
}

TEST_F(KeyNavigationTest, ActionMayCloseTheWindowItRunsIn)
{
    // The form is unloaded while the Enter press is still being delivered, and sendKey() then
    // sends the release to the same control. Both have to work on a form that is already unloaded.
    onEnter(&form.txtPassword, [this] { form.unload(); });
    form.txtPassword.setFocus();

    enter();

    EXPECT_TRUE(form.isUnloaded());
}

TEST_F(KeyNavigationTest, EscPressesTheButtonCaptionedEsc)
{
    EXPECT_EQ(bindEscapeToCaption(form), &form.cmdBatal);

    EXPECT_TRUE(typeKey(&form, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")));

    EXPECT_EQ(form.batalClicks, 1);
    EXPECT_EQ(form.okClicks, 0);
}

TEST_F(KeyNavigationTest, EscPressesTheBoundButtonFromAnyControlAndFromTheFormItself)
{
    bindEscape(form, &form.cmdOK);

    // The keys are sent straight to a field, to another button and to the form, whatever has the
    // focus. Each press gives one click on the bound button, three in all.
    sendKey(&form.txtShift, Qt::Key_Escape);
    sendKey(&form.cmdBatal, Qt::Key_Escape);
    sendKey(&form, Qt::Key_Escape);

    EXPECT_EQ(form.okClicks, 3);
    EXPECT_EQ(form.batalClicks, 0);
}

TEST_F(KeyNavigationTest, BindingAgainReplacesTheButton)
{
    // If the first binding stayed in place, one Esc would click both buttons and okClicks would be
    // 1.
    bindEscape(form, &form.cmdOK);
    bindEscape(form, &form.cmdBatal);

    typeKey(&form, Qt::Key_Escape);

    EXPECT_EQ(form.okClicks, 0);
    EXPECT_EQ(form.batalClicks, 1);
}

TEST_F(KeyNavigationTest, EscDoesNothingInADisabledFormOrWithADisabledButton)
{
    bindEscapeToCaption(form);

    form.cmdBatal.setEnabled(false);
    sendKey(&form, Qt::Key_Escape);
    // The button is enabled again before the form is disabled, so the second Esc tests the
    // disabled form separately from the disabled button.
    form.cmdBatal.setEnabled(true);
    form.setEnabled(false);
    sendKey(&form, Qt::Key_Escape);

    EXPECT_EQ(form.batalClicks, 0);
}

TEST_F(KeyNavigationTest, EscUsedByTheFocusedControlIsNotTakenFromIt)
{
    // The form is the parent and deletes the cell, so the test does not.
    auto* cell = new EscapeEater(&form);
    bindEscapeToCaption(form);
    cell->setFocus();

    sendKey(cell, Qt::Key_Escape);

    EXPECT_EQ(cell->escapes, 1);
    EXPECT_EQ(form.batalClicks, 0);
}

TEST(KeyNavigation, FormWithoutAnEscButtonBindsNothing)
{
    LoginForm form;
    // The caption changes before the binding is made, because bindEscapeToCaption() has to find no
    // match when it searches.
    form.cmdBatal.setText(QStringLiteral("Batal"));

    EXPECT_EQ(bindEscapeToCaption(form), nullptr);
    sendKey(&form, Qt::Key_Escape);
    EXPECT_EQ(form.batalClicks, 0);
}

TEST(KeyNavigation, EnterKeyIsReturnOrKeypadEnterAlone)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool enter;
    };
    // The keypad flag makes no difference, with or without it, but Shift or Ctrl turns the key
    // into something else, even on the keypad. Tab and Space also leave or press a control, yet
    // they are not Enter.
    const Row rows[] = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Enter, Qt::NoModifier, true},
        {Qt::Key_Return, Qt::ShiftModifier, false},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, false},
        {Qt::Key_Tab, Qt::NoModifier, false},
        {Qt::Key_Space, Qt::NoModifier, false},
    };
    for (const Row& row : rows) {
        QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers);
        EXPECT_EQ(isEnterKey(event), row.enter) << "key " << row.key << " modifiers " << row.modifiers.toInt();
    }
}

}  // namespace
}  // namespace platform::forms
