// The accessors of the data-set stand-ins, which keep plain values under a mutex of their own
// rather than on the ModelObject frame: a text or a number read or written under the lock, with
// the out-pointer checks and the out-of-memory answer every accessor gives.
#pragma once

#include <mutex>
#include <new>
#include <string>
#include <type_traits>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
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

template <typename Number>
requires(std::is_same_v<Number, LONG> || std::is_same_v<Number, VARIANT_BOOL>) HRESULT
    readLocked(std::mutex& mutex, const Number& number, Number* out)
noexcept
{
    if (out == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex);
    *out = number;
    return S_OK;
}

template <typename Number>
requires(std::is_same_v<Number, LONG> || std::is_same_v<Number, VARIANT_BOOL>) HRESULT
    writeLocked(std::mutex& mutex, Number& number, Number value)
noexcept
{
    const std::lock_guard lock(mutex);
    number = value;
    return S_OK;
}

// An object held, handed out with a reference for the caller (null when none).
template <typename I>
HRESULT readLocked(std::mutex& mutex, const com::ComPtr<I>& held, I** out) noexcept
{
    if (out == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex);
    return held.copyTo(out);
}

// Holds the object given itself (null for none); the one held before is released after the lock,
// since its release may run anything.
template <typename I>
HRESULT writeLocked(std::mutex& mutex, com::ComPtr<I>& held, I* value) noexcept
{
    com::ComPtr<I> taken(value);
    {
        const std::lock_guard lock(mutex);
        held.swap(taken);
    }
    return S_OK;
}

}  // namespace platform::reportserver
