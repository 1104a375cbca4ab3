// Drives a real modal box from inside its own event loop, like a person at the station would,
// and rejects it after a few seconds if the test did not close it, so no test can hang.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace platform::forms::test {

class DialogDriver {
public:
    // Runs `act` on the active modal widget as soon as the next box is showing.
    explicit DialogDriver(std::function<void(QWidget*)> act);

    bool acted() const { return acted_; }

private:
    QObject context_;  // cancels both timers when the driver goes away
    bool acted_ = false;
};

// A key press as typed by a person: sent to the widget that has the focus.
void pressKey(QWidget* window, int key, const QString& text = {});
// Types the text one key at a time into the window's focused widget.
void typeText(QWidget* window, const QString& text);

}  // namespace platform::forms::test
