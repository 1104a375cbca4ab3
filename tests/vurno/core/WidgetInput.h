// Test support shared by the window tests: reading a grid's column, making a
// window active, and pressing keys as the keyboard does.
#pragma once

#include <QStringList>
#include <Qt>

class QWidget;

namespace platform::forms {
class FlexGrid;
}  // namespace platform::forms

namespace vurno::testing {

// Column `col` of every data row of the grid, top to bottom.
QStringList gridColumn(const platform::forms::FlexGrid& grid, int col);

// Makes the window the active one, so that its controls take the focus and the keys.
void activate(QWidget* window);

// Presses and releases a key on the control that has the focus in the widget's window, as the
// keyboard does; returns whether the press was taken.
bool typeKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});

}  // namespace vurno::testing
