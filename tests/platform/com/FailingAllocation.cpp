// The replaced global operator new and delete behind FailingAllocation. They allocate with malloc
// and free with free, in pairs, so a sanitizer build still sees matching calls; the aligned forms
// are left to the library, which pairs them itself.
#include "tests/platform/com/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

// Plain thread-locals with constant initialisers: operator new may run before any constructor.
constinit thread_local bool armed = false;
constinit thread_local std::size_t allowedLeft = 0;
constinit thread_local std::size_t refusedCount = 0;

void* allocate(std::size_t size) noexcept
{
    if (armed) {
        if (allowedLeft == 0) {
            ++refusedCount;
            return nullptr;
        }
        --allowedLeft;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace testsupport {

FailingAllocation::FailingAllocation(std::size_t allowed) noexcept
{
    allowedLeft = allowed;
    refusedCount = 0;
    armed = true;
}

FailingAllocation::~FailingAllocation()
{
    armed = false;
}

std::size_t FailingAllocation::refused() const noexcept
{
    return refusedCount;
}

}  // namespace testsupport

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
