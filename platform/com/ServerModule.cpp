// The lock count of a component library.
#include "platform/com/ServerModule.h"

namespace platform::com {

long ServerModule::lock() noexcept
{
    return count_.fetch_add(1, std::memory_order_relaxed) + 1;
}

long ServerModule::unlock() noexcept
{
    long current = count_.load(std::memory_order_relaxed);
    while (current > 0 && !count_.compare_exchange_weak(current, current - 1, std::memory_order_relaxed)) {
    }
    return current > 0 ? current - 1 : 0;
}

long ServerModule::lockCount() const noexcept
{
    return count_.load(std::memory_order_relaxed);
}

}  // namespace platform::com
