// ComPtr: holds one interface reference and releases it on scope exit, so no path leaks a
// reference or releases one twice.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

namespace platform::com {

template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a new reference: the caller keeps its own.
    explicit ComPtr(T* pointer) noexcept : pointer_(pointer) { addRef(); }
    ComPtr(const ComPtr& other) noexcept : pointer_(other.pointer_) { addRef(); }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ~ComPtr() { release(); }

    ComPtr& operator=(const ComPtr& other) noexcept
    {
        // Copy first, so assigning a pointer to itself cannot drop the last reference in between.
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    // Adopts a reference the caller already owns (no AddRef), releasing what was held.
    void attach(T* pointer) noexcept
    {
        T* old = std::exchange(pointer_, pointer);
        if (old != nullptr) {
            old->Release();
        }
    }
    // Gives the reference to the caller, who must Release it.
    [[nodiscard]] T* detach() noexcept { return std::exchange(pointer_, nullptr); }
    void reset() noexcept { attach(nullptr); }
    void swap(ComPtr& other) noexcept { std::swap(pointer_, other.pointer_); }

    // Releases what is held and returns the slot for an out-parameter that hands over a reference.
    T** put() noexcept
    {
        reset();
        return &pointer_;
    }
    // The same slot for out-parameters typed void** (QueryInterface, CreateInstance).
    void** putVoid() noexcept { return reinterpret_cast<void**>(put()); }

    // A new reference for an out-parameter; the holder keeps its own.
    HRESULT copyTo(T** out) const noexcept
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = pointer_;
        addRef();
        return S_OK;
    }

    // The same object through another interface, or an empty pointer when it has none.
    template <typename U>
    ComPtr<U> as(REFIID iid) const noexcept
    {
        ComPtr<U> result;
        if (pointer_ != nullptr) {
            pointer_->QueryInterface(iid, result.putVoid());
        }
        return result;
    }
    // As as<U>, keeping the result code of the query.
    template <typename U>
    HRESULT queryInterface(REFIID iid, ComPtr<U>& result) const noexcept
    {
        if (pointer_ == nullptr) {
            result.reset();
            return E_POINTER;
        }
        return pointer_->QueryInterface(iid, result.putVoid());
    }

    T* get() const noexcept { return pointer_; }
    T* operator->() const noexcept { return pointer_; }
    T& operator*() const noexcept { return *pointer_; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.pointer_ == b.pointer_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.pointer_ == nullptr; }

private:
    void addRef() const noexcept
    {
        if (pointer_ != nullptr) {
            pointer_->AddRef();
        }
    }
    void release() noexcept
    {
        if (T* old = std::exchange(pointer_, nullptr)) {
            old->Release();
        }
    }

    T* pointer_ = nullptr;
};

}  // namespace platform::com
