// Test support shared by the window tests.
#include "WidgetInput.h"

#include "platform/forms/FlexGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vurno::testing {

QStringList gridColumn(const platform::forms::FlexGrid& grid, int col)
{
    QStringList texts;
    // Row 0 holds the headings, so reading starts at 1; a grid with headings alone gives an empty
    // list.
    for (int row = 1; row < grid.Rows(); ++row)
        texts << grid.TextMatrix(row, col);
    return texts;
}

void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

bool typeKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QWidget* focus = window->window()->focusWidget();
    // Without a focused child the window itself gets the key, so its own key handling is still
    // reached.
    QWidget* receiver = focus != nullptr ? focus : window->window();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(receiver, &press);
    QCoreApplication::sendEvent(receiver, &release);
    // Only the press counts; whether the release was accepted is not told.
    return press.isAccepted();
}

}  // namespace vurno::testing
