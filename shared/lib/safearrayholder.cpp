// SafeArrayHolder: ownership and the data lock of one SAFEARRAY.
#include "shared/lib/safearrayholder.h"

#include <utility>

// Keeps one SAFEARRAY together with a flag telling whether this holder locked its data. Moves
// carry both over and clear the source, whose destructor then has no lock or array to release.
// reset, receive and detach unlock first, because unlock needs array_ to be still set.
SafeArrayHolder::SafeArrayHolder(SafeArrayHolder&& other) noexcept
    : array_(std::exchange(other.array_, nullptr)), locked_(std::exchange(other.locked_, false))
{
}

SafeArrayHolder& SafeArrayHolder::operator=(SafeArrayHolder&& other) noexcept
{
    // Moving onto itself would otherwise destroy the array in reset.
    if (this != &other) {
        reset();
        array_ = std::exchange(other.array_, nullptr);
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

HRESULT SafeArrayHolder::accessData(void** data) noexcept
{
    if (data == nullptr) {
        return E_POINTER;
    }
    *data = nullptr;
    if (array_ == nullptr) {
        return E_POINTER;
    }
    if (locked_) {
        *data = array_->pvData;
        return S_OK;
    }
    const HRESULT hr = SafeArrayAccessData(array_, data);
    // A failed access records no lock, so a later call tries again.
    locked_ = SUCCEEDED(hr);
    return hr;
}

void SafeArrayHolder::reset() noexcept
{
    unlock();
    SafeArrayDestroy(std::exchange(array_, nullptr));
}

SAFEARRAY** SafeArrayHolder::receive() noexcept
{
    reset();
    return &array_;
}

SAFEARRAY* SafeArrayHolder::detach() noexcept
{
    unlock();
    return std::exchange(array_, nullptr);
}

void SafeArrayHolder::unlock() noexcept
{
    if (locked_) {
        SafeArrayUnaccessData(array_);
        locked_ = false;
    }
}
