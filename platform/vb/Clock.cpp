// The clock behind Now, Date and Time.
#include "platform/vb/Clock.h"

#include <utility>

namespace platform::vb {
namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

std::shared_ptr<Clock> systemClock()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

// The installed clock is shared between threads (a serial reader may stamp a weight
// while the window thread swaps clocks in a test), hence the lock.
std::mutex installedMutex;
std::shared_ptr<Clock> installed;

}  // namespace

FixedClock::FixedClock(QDateTime start) : time_(std::move(start)) {}

QDateTime FixedClock::now() const
{
    std::lock_guard lock(mutex_);
    return time_;
}

void FixedClock::set(QDateTime time)
{
    std::lock_guard lock(mutex_);
    time_ = std::move(time);
}

void FixedClock::advance(std::chrono::seconds by)
{
    std::lock_guard lock(mutex_);
    time_ = time_.addSecs(by.count());
}

void setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(installedMutex);
    installed = std::move(clock);
}

std::shared_ptr<Clock> currentClock()
{
    std::lock_guard lock(installedMutex);
    return installed ? installed : systemClock();
}

QDateTime Now()
{
    const QDateTime now = currentClock()->now().toLocalTime();
    return now.isValid() ? now.addMSecs(-now.time().msec()) : now;
}

QDate Date()
{
    return Now().date();
}

QTime Time()
{
    return Now().time();
}

ScopedClock::ScopedClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(installedMutex);
    previous_ = std::exchange(installed, std::move(clock));
}

ScopedClock::~ScopedClock()
{
    setClock(std::move(previous_));
}

}  // namespace platform::vb
