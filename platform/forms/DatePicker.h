// The date field of the filter windows: a date without a time, typed day by day or chosen from a
// calendar that drops down from the field. The program reads and sets it as a QDate, never as
// the text it shows.
#pragma once

#include <QDate>
#include <QDateEdit>

namespace platform::forms {

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    // Shows today until the window sets another day.
    explicit DatePicker(QWidget* parent = nullptr);

    QDate Value() const { return date(); }
    // An invalid date is ignored: the field always holds a day.
    void setValue(QDate day);

    // Drops the calendar down, as the field's arrow does; true while it is shown.
    void showCalendar();
    bool isCalendarShown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // The day changed, by typing, by the calendar or by setValue.
    void Change(QDate day);
};

}  // namespace platform::forms
