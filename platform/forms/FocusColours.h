// The station's focus colours: the control that has the focus is tinted so the operator sees at a glance
// where typing goes (text boxes and grids pale yellow, command buttons pink), and goes back to normal after.
#pragma once

#include <QColor>

class QWidget;

namespace platform::forms {

// &HEAFCFF and &HC0C0FF of the original design, which wrote colours in blue-green-red order.
inline const QColor FocusTextColour{0xFF, 0xFC, 0xEA};
inline const QColor FocusButtonColour{0xFF, 0xC0, 0xC0};

// Tints the palette's Base (the background of an edit, combo, list or grid) while the control has the focus.
void focusColourText(QWidget* control);
// Tints the palette's Button while the button has the focus.
void focusColourButton(QWidget* button);

// Both of the above for every text box, combo box, list or grid and push button on the form. The editor
// inside a combo or spin box is left to its owner, which is the control that takes the focus.
void applyFocusColours(QWidget* form);

}  // namespace platform::forms
