// The clock behind Now, Date and Time: the system clock by default, replaceable so
// that tests (and anything that must agree on "now") can fix and advance the time.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <chrono>
#include <memory>
#include <mutex>

namespace platform::vb {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// A clock that stays where it is put; safe to set from one thread while another reads it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime start);

    QDateTime now() const override;
    void set(QDateTime time);
    void advance(std::chrono::seconds by);

private:
    mutable std::mutex mutex_;
    QDateTime time_;
};

// nullptr puts the system clock back.
void setClock(std::shared_ptr<Clock> clock);
std::shared_ptr<Clock> currentClock();

// Local time to the whole second, as the old runtime's Now.
QDateTime Now();
QDate Date();
QTime Time();

// Installs a clock for the lifetime of the object and then puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<Clock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> previous_;
};

}  // namespace platform::vb
