// Enter and Esc as small event filters owned by the control or form they serve.
#include "platform/forms/KeyNavigation.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <utility>

#include "platform/forms/Form.h"

namespace platform::forms {

namespace {

// Finds the filter of type F that an earlier call left on `owner`, so a second call replaces it.
template <class F>
F* existingFilter(QObject* owner)
{
    for (QObject* child : owner->children()) {
        // The filter classes carry no Q_OBJECT, so qobject_cast could not tell them apart;
        // dynamic_cast goes by their C++ type.
        if (auto* filter = dynamic_cast<F*>(child))
            return filter;
    }
    return nullptr;
}

class EnterFilter final : public QObject {
public:
    using QObject::QObject;

    std::function<void()> action;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnterKey(*static_cast<QKeyEvent*>(event)))
            return false;
        if (!static_cast<QWidget*>(watched)->isEnabled())
            return false;
        // A copy: the action may replace this filter, or unload the whole form.
        const std::function<void()> run = action;
        if (run)
            run();
        // Enter is used up even when the action is empty or found nowhere to move the focus, so
        // the control itself does not see the key.
        return true;
    }
};

class EscapeFilter final : public QObject {
public:
    using QObject::QObject;

    QPointer<QAbstractButton> button;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // An exact match: Shift+Esc, for example, passes on to the form.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        auto* form = static_cast<QWidget*>(watched);
        if (!form->isEnabled() || button.isNull() || !button->isEnabled() || !button->isVisibleTo(form))
            return false;
        // The click runs the button's slots at once, and they may destroy the form and this filter
        // with it, so no member is read afterwards.
        button->click();
        return true;
    }
};

void setEnterAction(QWidget* control, std::function<void()> action)
{
    EnterFilter* filter = existingFilter<EnterFilter>(control);
    if (filter == nullptr) {
        filter = new EnterFilter(control);  // owned by the control
        control->installEventFilter(filter);
    }
    // One filter serves a control however often this is called; swapping the action avoids a
    // second filter that would compete for the same key.
    filter->action = std::move(action);
}

bool canTakeFocus(const QWidget* widget)
{
    return widget->isEnabled() && widget->isVisibleTo(widget->window()) && widget->focusPolicy() != Qt::NoFocus;
}

}  // namespace

bool isEnterKey(const QKeyEvent& event)
{
    // The keypad's Enter arrives with KeypadModifier set, which must not count as a held modifier.
    const Qt::KeyboardModifiers others = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

void setEnterOrder(const std::vector<QWidget*>& order)
{
    // Each action keeps its own copy of this list, and a control destroyed later turns null in it
    // and is skipped.
    std::vector<QPointer<QWidget>> chain(order.begin(), order.end());
    // Written as i + 1 so that an empty list does not wrap below zero. With three controls, i
    // takes 0 and 1, and the third gets no action here.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i].isNull())
            continue;
        setEnterAction(chain[i], [chain, i] {
            for (std::size_t next = i + 1; next < chain.size(); ++next) {
                // Checked at each key press, not at setup: in A, B, C with B disabled at that
                // moment, Enter in A goes to C.
                if (!chain[next].isNull() && canTakeFocus(chain[next])) {
                    chain[next]->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
        });
    }
}

void onEnter(QWidget* control, std::function<void()> handler)
{
    if (control != nullptr)
        setEnterAction(control, std::move(handler));
}

void bindEscape(Form& form, QAbstractButton* button)
{
    EscapeFilter* filter = existingFilter<EscapeFilter>(&form);
    if (filter == nullptr) {
        filter = new EscapeFilter(&form);  // owned by the form
        form.installEventFilter(filter);
    }
    // A null button leaves the filter in place but lets Esc through.
    filter->button = button;
}

QAbstractButton* bindEscapeToCaption(Form& form)
{
    // The search includes nested children and stops at the first match; captions are read now, so
    // a later caption change does not move the binding.
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (button->text().contains(QStringLiteral("[Esc]"), Qt::CaseInsensitive)) {
            bindEscape(form, button);
            return button;
        }
    }
    return nullptr;
}

}  // namespace platform::forms
