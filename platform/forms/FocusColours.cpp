// Focus colours as one small event filter per control, owned by the control it watches.
#include "platform/forms/FocusColours.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace platform::forms {

namespace {

// Marks a control that already has its filter, so applying twice changes nothing.
constexpr const char* InstalledProperty = "platformFormsFocusColour";

class FocusColourFilter final : public QObject {
public:
    FocusColourFilter(QWidget* control, QPalette::ColorRole role, QColor colour)
        : QObject(control), role_(role), colour_(colour)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            paint(static_cast<QWidget*>(watched), true);
        else if (event->type() == QEvent::FocusOut)
            paint(static_cast<QWidget*>(watched), false);
        return false;
    }

    void paint(QWidget* control, bool focused) const
    {
        QPalette palette = control->palette();
        if (focused) {
            palette.setColor(role_, colour_);
        } else {
            // Back to the colour the style gives this kind of control, as the old code set the system colour.
            const QPalette normal = QApplication::palette(control);
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                palette.setBrush(group, role_, normal.brush(group, role_));
        }
        control->setPalette(palette);
    }

private:
    QPalette::ColorRole role_;
    QColor colour_;
};

void install(QWidget* control, QPalette::ColorRole role, const QColor& colour)
{
    if (control == nullptr || control->property(InstalledProperty).toBool())
        return;
    control->setProperty(InstalledProperty, true);
    auto* filter = new FocusColourFilter(control, role, colour);  // owned by the control
    control->installEventFilter(filter);
    if (control->hasFocus())
        filter->paint(control, true);
}

// The line edit of a combo box, the list of its popup, the editor of a spin box, a grid's headers and
// cell editors: the control that owns them is the one that takes the focus.
bool insideCompoundControl(const QWidget* widget, const QWidget* form)
{
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr && parent != form;
         parent = parent->parentWidget()) {
        if (qobject_cast<const QComboBox*>(parent) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(parent) != nullptr ||
            qobject_cast<const QAbstractItemView*>(parent) != nullptr)
            return true;
    }
    return false;
}

bool isTextControl(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr;
}

}  // namespace

void focusColourText(QWidget* control)
{
    install(control, QPalette::Base, FocusTextColour);
}

void focusColourButton(QWidget* button)
{
    install(button, QPalette::Button, FocusButtonColour);
}

void applyFocusColours(QWidget* form)
{
    if (form == nullptr)
        return;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (insideCompoundControl(widget, form))
            continue;
        if (isTextControl(widget))
            focusColourText(widget);
        else if (qobject_cast<QPushButton*>(widget) != nullptr)
            focusColourButton(widget);
    }
}

}  // namespace platform::forms
