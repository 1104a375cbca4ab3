// Makes operator new fail on the calling thread for a scope, so tests can walk the paths where a
// component meets std::bad_alloc and check that no exception leaves a COM method.
#pragma once

#include <cstddef>

namespace testsupport {

// While alive, the first `allowed` allocations of this thread succeed and every later one fails:
// the throwing forms of operator new throw std::bad_alloc, the nothrow forms return null. Other
// threads allocate as usual. Scopes do not nest.
class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t allowed = 0) noexcept;
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // How many allocations were refused so far, to tell that a test really reached one.
    std::size_t refused() const noexcept;
};

}  // namespace testsupport
