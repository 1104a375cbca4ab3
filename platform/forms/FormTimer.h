// A window's timer: fires Timer every `interval` milliseconds while enabled, and behaves as the windows
// expect (an interval of 0 means stopped; setting the interval or enabling starts the count again).
// Tests switch every timer to manual and fire ticks with tick(), so no test waits on the clock.
#pragma once

#include <QObject>
#include <QTimer>

namespace platform::forms {

class FormTimer : public QObject {
    Q_OBJECT

public:
    // Enabled with interval 0, as a timer dropped on a form starts: it fires nothing until given an interval.
    explicit FormTimer(QObject* parent = nullptr);

    int interval() const { return interval_; }
    // Milliseconds; a negative value counts as 0. Restarts the count when the timer runs.
    void setInterval(int milliseconds);
    bool enabled() const { return enabled_; }
    // Enabling a stopped timer starts a fresh count; enabling a running one leaves its count alone.
    void setEnabled(bool enabled);
    // Enabled with a non-zero interval.
    bool running() const { return enabled_ && interval_ > 0; }

    // Fires Timer now if the timer is running. A tick that arrives while the previous Timer handler is
    // still busy (a message box inside it) is dropped rather than run inside it.
    void tick();

    // While on, timers start no real clock: only tick() fires them. Timers already counting keep counting,
    // so tests switch this on before they make their windows.
    static void setManualForTests(bool manual);
    static bool manualForTests();

signals:
    void Timer();

private:
    void restart();

    QTimer clock_;
    int interval_ = 0;
    bool enabled_ = true;
    bool firing_ = false;
};

}  // namespace platform::forms
