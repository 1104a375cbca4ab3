// Drives a real modal box from inside its event loop; a watchdog rejects a box left open.
#include "DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace platform::forms::test {

namespace {
// Queues an action for the modal box a test is about to open, with a second timer that rejects a
// box left open, and sends key events to widgets. Build the driver before the blocking call that
// opens the box, because both timers fire only once an event loop runs.
constexpr int WatchdogMs = 5000;
}

DialogDriver::DialogDriver(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, &context_, [this, act = std::move(act)] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            ADD_FAILURE() << "no modal box is showing";
            return;
        }
        acted_ = true;
        act(box);
    });
    QTimer::singleShot(WatchdogMs, &context_, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the box was still open after " << WatchdogMs << " ms; rejected it";
            box->reject();
        }
    });
}

void pressKey(QWidget* window, int key, const QString& text)
{
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void typeText(QWidget* window, const QString& text)
{
    // Qt's key codes for letters are the upper-case ones, so "a" goes out as Qt::Key_A with the
    // text "a".
    for (QChar c : text) pressKey(window, c.toUpper().unicode(), QString(c));
}

}  // namespace platform::forms::test
