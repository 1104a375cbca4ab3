// Focus colours: the control with the focus is tinted in the palette role its style paints
// (Base for edits, combos and grids, Button for buttons), and goes back to normal when it loses it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "FormTestSupport.h"
#include "platform/forms/FocusColours.h"

namespace platform::forms {
namespace {

// Hands the control a focus event without moving the real focus. sendEvent returns after delivery
// and leaves ownership with the caller, so the event can live on the stack and the palette can be
// checked right away.
void sendFocus(QWidget* widget, QEvent::Type type)
{
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// `make` creates the control as a child of the form, which deletes it. `role` is the palette role
// the tint goes to, `focused` the colour expected there.
struct ControlCase {
    const char* name;
    std::function<QWidget*(QWidget* form)> make;
    QPalette::ColorRole role;
    QColor focused;
};

// Google Test finds this overload by argument type and prints the case's name in failures instead
// of its raw bytes.
void PrintTo(const ControlCase& c, std::ostream* out)
{
    *out << c.name;
}

class FocusColoursTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(FocusColoursTest, TintsOnFocusInAndRestoresOnFocusOut)
{
    const ControlCase& c = GetParam();
    QWidget form;
    QWidget* control = c.make(&form);
    applyFocusColours(&form);
    // Read after applyFocusColours and before any focus event: installing must not tint by itself,
    // and this is the colour FocusOut has to bring back.
    const QColor normal = control->palette().color(c.role);
    ASSERT_NE(normal, c.focused);

    sendFocus(control, QEvent::FocusIn);
    // Both colour groups are checked, so the tint shows whether or not the window is the active
    // one.
    EXPECT_EQ(control->palette().color(QPalette::Active, c.role), c.focused);
    EXPECT_EQ(control->palette().color(QPalette::Inactive, c.role), c.focused);

    sendFocus(control, QEvent::FocusOut);
    EXPECT_EQ(control->palette().color(c.role), normal);
}

// Both kinds of combo box are listed because an editable one contains a line edit of its own, yet
// the tint belongs on the combo. The last argument makes the case name part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Controls, FocusColoursTest,
    ::testing::Values(
        ControlCase{"LineEdit", [](QWidget* form) { return new QLineEdit(form); }, QPalette::Base, FocusTextColour},
        ControlCase{"EditableComboBox",
                    [](QWidget* form) {
                        auto* combo = new QComboBox(form);
                        combo->setEditable(true);
                        return combo;
                    },
                    QPalette::Base, FocusTextColour},
        ControlCase{"ComboBox", [](QWidget* form) { return new QComboBox(form); }, QPalette::Base, FocusTextColour},
        ControlCase{"Grid", [](QWidget* form) { return new QTableView(form); }, QPalette::Base, FocusTextColour},
        ControlCase{"MultiLineText", [](QWidget* form) { return new QPlainTextEdit(form); }, QPalette::Base,
                    FocusTextColour},
        ControlCase{"CommandButton", [](QWidget* form) { return new QPushButton(QStringLiteral("Simpan"), form); },
                    QPalette::Button, FocusButtonColour}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FocusColoursTest, ColoursAreTheStationsOwn)
{
    EXPECT_EQ(FocusTextColour.name(), QStringLiteral("#fffcea"));
    EXPECT_EQ(FocusButtonColour.name(), QStringLiteral("#ffc0c0"));
}

TEST(FocusColoursTest, TheTintIsWhatTheTextBoxPaints)
{
    QWidget form;
    QLineEdit edit(&form);
    edit.resize(120, 24);
    focusColourText(&edit);

    sendFocus(&edit, QEvent::FocusIn);
    const QImage tinted = edit.grab().toImage();
    sendFocus(&edit, QEvent::FocusOut);
    const QImage normal = edit.grab().toImage();

    // The centre lies clear of the frame, and the box holds no text, so the pixel there is
    // background.
    const QPoint middle(tinted.width() / 2, tinted.height() / 2);
    EXPECT_EQ(QColor(tinted.pixel(middle)), FocusTextColour);
    EXPECT_NE(QColor(normal.pixel(middle)), FocusTextColour);
}

TEST(FocusColoursTest, RealFocusMovesTheTintFromControlToControl)
{
    QWidget form;
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    auto* button = new QPushButton(QStringLiteral("Simpan"), &form);
    second->move(0, 30);
    button->move(0, 60);
    applyFocusColours(&form);
    const QColor normalBase = first->palette().color(QPalette::Base);
    const QColor normalButton = button->palette().color(QPalette::Button);

    test::showAndFocus(&form, first);
    ASSERT_TRUE(first->hasFocus()) << "the window could not be activated";
    EXPECT_EQ(first->palette().color(QPalette::Base), FocusTextColour);

    // setFocus sends FocusOut to the old control and FocusIn to the new one, so one call has to
    // take the tint off the first and put it on the second.
    button->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(first->palette().color(QPalette::Base), normalBase);
    EXPECT_EQ(button->palette().color(QPalette::Button), FocusButtonColour);

    second->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(button->palette().color(QPalette::Button), normalButton);
    EXPECT_EQ(second->palette().color(QPalette::Base), FocusTextColour);
}

TEST(FocusColoursTest, ControlThatAlreadyHasTheFocusIsTintedAtOnce)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    test::showAndFocus(&form, edit);
    ASSERT_TRUE(edit->hasFocus());

    // The focus came before the call, so no FocusIn event is due; focusColourText has to look at
    // the control's present state itself.
    focusColourText(edit);

    EXPECT_EQ(edit->palette().color(QPalette::Base), FocusTextColour);
}

TEST(FocusColoursTest, OtherControlsAndInnerPartsAreLeftAlone)
{
    QWidget form;
    auto* check = new QCheckBox(QStringLiteral("Aktif"), &form);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    auto* grid = new QTableView(&form);
    applyFocusColours(&form);
    const QColor checkButton = check->palette().color(QPalette::Button);
    const QColor checkBase = check->palette().color(QPalette::Base);
    const QColor innerBase = combo->lineEdit()->palette().color(QPalette::Base);

    sendFocus(check, QEvent::FocusIn);
    // The combo's own editor takes focus events through its owner; tinting it alone would leave
    // the tint behind when the combo loses the focus.
    sendFocus(combo->lineEdit(), QEvent::FocusIn);
    // The event goes to the viewport inside the grid, not to the grid, so the grid's own palette
    // must stay untinted.
    sendFocus(grid->viewport(), QEvent::FocusIn);

    EXPECT_EQ(check->palette().color(QPalette::Button), checkButton);
    EXPECT_EQ(check->palette().color(QPalette::Base), checkBase);
    EXPECT_EQ(combo->lineEdit()->palette().color(QPalette::Base), innerBase);
    EXPECT_NE(grid->palette().color(QPalette::Base), FocusTextColour);
}

TEST(FocusColoursTest, ApplyingTwiceIsTheSameAsOnce)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    applyFocusColours(&form);
    // Anything installed as a child of the control shows up in this count, which is how a second
    // installation is noticed.
    const auto childrenAfterOne = edit->children().size();

    applyFocusColours(&form);
    focusColourText(edit);

    EXPECT_EQ(edit->children().size(), childrenAfterOne) << "a second filter was installed";
    // A second filter that took the tinted palette for the normal one would put the tint back on
    // FocusOut; hence a full round of focus events.
    sendFocus(edit, QEvent::FocusIn);
    sendFocus(edit, QEvent::FocusOut);
    EXPECT_NE(edit->palette().color(QPalette::Base), FocusTextColour);
}

}  // namespace
}  // namespace platform::forms
