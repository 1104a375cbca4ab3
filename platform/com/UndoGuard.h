// The guard around each method of the undo manager and its helper objects: they allocate (stacks,
// snapshots) and lock, and no exception may leave a COM method. std::bad_alloc answers
// E_OUTOFMEMORY, anything else E_FAIL.
#pragma once

#include <new>

#include "platform/com/Hresult.h"

namespace platform::com {

template <typename Work>
HRESULT undoGuarded(Work&& work) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace platform::com
