// Test helpers for windows: deferred deletes, key presses and focus.
#include "FormTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform::forms::test {

void flushDeletes()
{
    // Deferred deletes are asked for by type because processEvents() alone does not run those
    // posted outside a running event loop. The call after it handles whatever the destructors
    // posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool sendKey(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(receiver, &press);
    QApplication::sendEvent(receiver, &release);
    // The result reports the press alone; whether the release was accepted is not returned.
    return press.isAccepted();
}

bool typeKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // A window remembers its focus widget even while it is not the active window, so the key finds
    // its control either way.
    QWidget* focus = window->window()->focusWidget();
    return sendKey(focus != nullptr ? focus : window->window(), key, modifiers, text);
}

void showAndFocus(QWidget* window, QWidget* control)
{
    window->window()->show();
    window->window()->activateWindow();
    QApplication::setActiveWindow(window->window());
    // The show and activation events are handled before the focus is set, so that setFocus() acts
    // on a visible, active window.
    QCoreApplication::processEvents();
    if (control != nullptr)
        control->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

}  // namespace platform::forms::test
