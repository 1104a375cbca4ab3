// The date field: Qt's date edit held to dates alone, with its calendar drop-down, opened from the
// keyboard as well (F4 or Alt+Down, as the operators' other date fields do).
#include "platform/forms/DatePicker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace platform::forms {

namespace {

// Day, month and the full year, as the operators write dates.
const QString kDisplayFormat = QStringLiteral("dd/MM/yyyy");

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(QDate::currentDate(), parent)
{
    setDisplayFormat(kDisplayFormat);
    setCalendarPopup(true);
    // The calendar names months and days in the operators' language, whatever the machine's is.
    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    setLocale(indonesian);
    calendarWidget()->setLocale(indonesian);
    connect(this, &QDateEdit::dateChanged, this, &DatePicker::Change);
}

void DatePicker::setValue(QDate day)
{
    if (day.isValid())
        setDate(day);
}

void DatePicker::showCalendar()
{
    if (isCalendarShown())
        return;
    // The drop-down opens where the field's arrow is pressed; pressing it is the one way Qt
    // offers to open it, so the keys press it too.
    // The field draws itself as an editable combo box while it has a drop-down.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF at = arrow.isValid() ? QPointF(arrow.center()) : QPointF(width() - 2, height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
}

bool DatePicker::isCalendarShown() const
{
    const QCalendarWidget* calendar = calendarWidget();
    return calendar && calendar->isVisible();
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_F4 || altDown) {
        showCalendar();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

}  // namespace platform::forms
