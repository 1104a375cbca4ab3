// The lock count of a component library.
#include "platform/com/ServerModule.h"

namespace platform::com {

// seq_cst, so a module whose lock does more after the count (CResComModule reads its resources'
// flag) is ordered against its unload without a fence of its own; a locked add costs the same
// whatever the order asked for.
long ServerModule::lock() noexcept
{
    return count_.fetch_add(1, std::memory_order_seq_cst) + 1;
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
