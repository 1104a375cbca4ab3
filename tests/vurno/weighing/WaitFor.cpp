// Bounded waits on the event loop.
#include "WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace vurno::testing {

// The condition is tested before any event runs and once more at the end, so it must bear repeated
// calls; one that comes true in the last round still counts.
bool waitFor(const std::function<bool()>& condition, int deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < deadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

void runEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace vurno::testing
