// Helpers for tests of windows: finish deferred deletes, type keys into the focused control, move the focus.
#pragma once

#include <QString>

class QWidget;

namespace platform::forms::test {

// Runs the deletes that deleteLater() queued, as the event loop would once control returns to it.
void flushDeletes();

// Sends a key press and release to the widget, as the keyboard delivers them to the focused control.
// Returns whether the press was accepted by the widget or one of its parents.
bool sendKey(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});

// Sends the key to the control that has the focus in the widget's window (the window itself when none).
bool typeKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});

// Shows the window, makes it the active one and gives the focus to `control` (real focus events).
void showAndFocus(QWidget* window, QWidget* control);

}  // namespace platform::forms::test
