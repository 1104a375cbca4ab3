// The date field: a date without a time, today until set, an invalid date ignored, typed day by
// day, and a calendar that drops down from the keyboard and sets the day it is closed on.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QToolButton>
#include <QWidget>
#include <vector>

#include "FormTestSupport.h"
#include "platform/forms/DatePicker.h"

namespace platform::forms {
namespace {

class DatePickerTest : public ::testing::Test {
protected:
    DatePickerTest() : picker(new DatePicker(&form)) { picker->setValue(QDate(2026, 3, 15)); }

    ~DatePickerTest() override
    {
        if (QCalendarWidget* calendar = picker->calendarWidget())
            calendar->window()->hide();
    }

    // The days the field reported as changed, from now on.
    std::vector<QDate>& watchChanges()
    {
        QObject::connect(picker, &DatePicker::Change, &form, [this](QDate day) { changes.push_back(day); });
        return changes;
    }

    QWidget form;
    DatePicker* picker;
    std::vector<QDate> changes;
};

TEST_F(DatePickerTest, StartsOnTodayAndHoldsADateOnly)
{
    DatePicker fresh;
    EXPECT_EQ(fresh.Value(), QDate::currentDate());
    EXPECT_EQ(picker->Value(), QDate(2026, 3, 15));
    EXPECT_EQ(picker->text(), QStringLiteral("15/03/2026"));
    // No hour or minute section an operator could step into.
    EXPECT_FALSE(picker->displayedSections() & QDateTimeEdit::TimeSections_Mask);
    EXPECT_TRUE(picker->calendarPopup());
}

TEST_F(DatePickerTest, SetValueReportsTheChangeAndIgnoresAnInvalidDate)
{
    watchChanges();
    picker->setValue(QDate(2026, 12, 31));
    EXPECT_EQ(changes, std::vector<QDate>{QDate(2026, 12, 31)});

    picker->setValue(QDate());
    EXPECT_EQ(picker->Value(), QDate(2026, 12, 31));
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(DatePickerTest, TypedDayChangesTheValue)
{
    test::showAndFocus(&form, picker);
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    watchChanges();
    test::sendKey(picker, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    test::sendKey(picker, Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
    EXPECT_EQ(picker->Value(), QDate(2026, 3, 28));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), QDate(2026, 3, 28));
}

TEST_F(DatePickerTest, KeysDropTheCalendarDown)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"F4", Qt::Key_F4, Qt::NoModifier},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::showAndFocus(&form, picker);
        ASSERT_FALSE(picker->isCalendarShown());
        test::sendKey(picker, c.key, c.modifiers);
        EXPECT_TRUE(picker->isCalendarShown());
        EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate(2026, 3, 15));
        picker->calendarWidget()->window()->hide();
    }
    // Down alone still steps the day back, as in any date field.
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    test::sendKey(picker, Qt::Key_Down);
    EXPECT_FALSE(picker->isCalendarShown());
    EXPECT_EQ(picker->Value(), QDate(2026, 3, 14));
}

TEST_F(DatePickerTest, CalendarSpeaksIndonesian)
{
    test::showAndFocus(&form, picker);
    picker->showCalendar();
    ASSERT_TRUE(picker->isCalendarShown());
    QStringList buttons;
    for (const QToolButton* button : picker->calendarWidget()->findChildren<QToolButton*>())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Maret"))) << buttons.join(u',').toStdString();
}

TEST_F(DatePickerTest, DayChosenInTheCalendarBecomesTheValue)
{
    test::showAndFocus(&form, picker);
    picker->showCalendar();
    ASSERT_TRUE(picker->isCalendarShown());
    QCalendarWidget* calendar = picker->calendarWidget();
    calendar->setSelectedDate(QDate(2026, 2, 1));
    // Clicking a day closes the calendar on it.
    emit calendar->clicked(QDate(2026, 2, 1));
    EXPECT_FALSE(picker->isCalendarShown());
    EXPECT_EQ(picker->Value(), QDate(2026, 2, 1));
}

}  // namespace
}  // namespace platform::forms
