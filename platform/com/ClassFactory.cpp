// The module lock behind IClassFactory::LockServer.
#include "platform/com/ClassFactory.h"

#include <atomic>

namespace platform::com {

namespace {
// Only the value is shared, nothing is published through it: relaxed ordering is enough.
std::atomic<long> lockCount{0};
}  // namespace

void lockModule() noexcept
{
    lockCount.fetch_add(1, std::memory_order_relaxed);
}

void unlockModule() noexcept
{
    // An unlock without a lock must not drive the count below zero and hide a later real lock.
    long current = lockCount.load(std::memory_order_relaxed);
    while (current > 0 && !lockCount.compare_exchange_weak(current, current - 1, std::memory_order_relaxed)) {
    }
}

long moduleLockCount() noexcept
{
    return lockCount.load(std::memory_order_relaxed);
}

}  // namespace platform::com
