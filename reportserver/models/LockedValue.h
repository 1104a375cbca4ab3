// The accessors of the data-set stand-ins, which keep plain values under a mutex of their own
// rather than on the ModelObject frame: a text or a number read or written under the lock, with
// the out-pointer checks and the out-of-memory answer every accessor gives.
#pragma once

#include <mutex>
#include <new>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

inline HRESULT readLocked(std::mutex& mutex, const std::u16string& text, BSTR* out) noexcept
{
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        std::u16string copy;
        {
            const std::lock_guard lock(mutex);
            copy = text;
        }
        return copyText(copy, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

inline HRESULT writeLocked(std::mutex& mutex, std::u16string& text, BSTR value) noexcept
{
    try {
        std::u16string copy(com::bstrView(value));
        const std::lock_guard lock(mutex);
        text.swap(copy);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

inline HRESULT readLocked(std::mutex& mutex, const LONG& number, LONG* out) noexcept
{
    if (out == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex);
    *out = number;
    return S_OK;
}

inline HRESULT writeLocked(std::mutex& mutex, LONG& number, LONG value) noexcept
{
    const std::lock_guard lock(mutex);
    number = value;
    return S_OK;
}

}  // namespace platform::reportserver
