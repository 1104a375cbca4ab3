// The keyboard habits of the station's windows: Enter moves on to the next field (or runs the field's
// action, as Enter in the password box checks the login), and Esc presses the window's "[Esc]" button.
#pragma once

#include <functional>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace platform::forms {

class Form;

// Return, or Enter on the keypad, with no other modifier.
bool isEnterKey(const QKeyEvent& event);

// Enter in order[i] moves the focus to the next control of the list that can take it (enabled, not
// hidden); a button reached this way only gets the focus, it is not pressed. Enter in the last control
// is left to that control. Setting an order again replaces what Enter did in those controls.
void setEnterOrder(const std::vector<QWidget*>& order);

// Enter in the control runs the handler instead; the key goes no further. Replaces an earlier order or handler.
void onEnter(QWidget* control, std::function<void()> handler);

// Esc typed anywhere in the enabled form clicks the button, unless the control with the focus used the
// key itself (an open drop-down list, a grid cell being edited). Binding again replaces the button.
void bindEscape(Form& form, QAbstractButton* button);

// Binds Esc to the button whose caption says "[Esc]" ("Tutup [Esc]"); returns it, or nullptr when the
// form has none (then nothing is bound).
QAbstractButton* bindEscapeToCaption(Form& form);

}  // namespace platform::forms
