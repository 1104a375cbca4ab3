// SafeArrayHolder: owns one SAFEARRAY and destroys it on scope exit, so no path leaks an array.
// While its data is being read the holder keeps it locked, and it unlocks before destroying or
// handing the array over, because a locked array cannot be destroyed.
#pragma once

#include "platform/com/Hresult.h"
#include "platform/com/SafeArray.h"

class SafeArrayHolder {
public:
    SafeArrayHolder() noexcept = default;
    // Takes ownership of an array the caller owned.
    explicit SafeArrayHolder(SAFEARRAY* array) noexcept : array_(array) {}
    SafeArrayHolder(SafeArrayHolder&& other) noexcept;
    SafeArrayHolder& operator=(SafeArrayHolder&& other) noexcept;
    SafeArrayHolder(const SafeArrayHolder&) = delete;
    SafeArrayHolder& operator=(const SafeArrayHolder&) = delete;
    ~SafeArrayHolder() { reset(); }

    // Locks the array and gives its data; the lock lasts until the holder lets the array go.
    // Locking twice gives the same data under the one lock.
    HRESULT accessData(void** data) noexcept;
    // Unlocks (when locked) and destroys the array.
    void reset() noexcept;
    // Frees what is held and returns the slot for an out-parameter (SafeArrayCopy, for example).
    SAFEARRAY** receive() noexcept;
    // Unlocks (when locked) and gives the array to the caller, who destroys it.
    [[nodiscard]] SAFEARRAY* detach() noexcept;

    SAFEARRAY* get() const noexcept { return array_; }
    bool locked() const noexcept { return locked_; }

private:
    void unlock() noexcept;

    SAFEARRAY* array_ = nullptr;
    bool locked_ = false;
};
