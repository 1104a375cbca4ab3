// The timer's state and its real clock, which manual mode leaves stopped.
#include "platform/forms/FormTimer.h"

#include <QPointer>
#include <algorithm>

namespace platform::forms {

namespace {
bool manualMode = false;
}

FormTimer::FormTimer(QObject* parent) : QObject(parent)
{
    clock_.setTimerType(Qt::CoarseTimer);
    connect(&clock_, &QTimer::timeout, this, &FormTimer::tick);
}

void FormTimer::setInterval(int milliseconds)
{
    interval_ = std::max(0, milliseconds);
    restart();
}

void FormTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    restart();
}

void FormTimer::tick()
{
    if (!running() || firing_)
        return;
    firing_ = true;
    QPointer<FormTimer> self(this);
    emit Timer();
    if (!self.isNull())  // a handler may close the window that owns the timer
        firing_ = false;
}

void FormTimer::restart()
{
    clock_.stop();
    if (running() && !manualMode)
        clock_.start(interval_);
}

void FormTimer::setManualForTests(bool manual)
{
    manualMode = manual;
}

bool FormTimer::manualForTests()
{
    return manualMode;
}

}  // namespace platform::forms
