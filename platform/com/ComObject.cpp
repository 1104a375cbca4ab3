// The non-template half of ComObject: counting, the aggregation switch and the identity rules.
#include "platform/com/ComObject.h"

namespace platform::com {

HRESULT ComObjectBase::queryOther(REFIID, void** ppv) noexcept
{
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ComObjectBase::delegatingQueryInterface(REFIID riid, void** ppv) noexcept
{
    // An aggregated object has no identity of its own: every question goes to the outer, which
    // answers IID_IUnknown with itself and asks the inner unknown for what it does not implement.
    return outer_ != nullptr ? outer_->QueryInterface(riid, ppv) : innerQueryInterface(riid, ppv);
}

ULONG ComObjectBase::delegatingAddRef() noexcept
{
    return outer_ != nullptr ? outer_->AddRef() : innerAddRef();
}

ULONG ComObjectBase::delegatingRelease() noexcept
{
    return outer_ != nullptr ? outer_->Release() : innerRelease();
}

HRESULT ComObjectBase::innerQueryInterface(REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    void* found = nullptr;
    if (riid == IID_IUnknown) {
        // Not aggregated: one fixed pointer, so IUnknown from any interface compares equal.
        // Aggregated: the inner unknown, the only pointer that does not delegate to the outer.
        found = outer_ != nullptr ? static_cast<IUnknown*>(&inner_) : identity();
    } else {
        found = findInterface(riid);
    }
    if (found == nullptr) {
        return queryOther(riid, ppv);
    }
    // The interface pointers count on the controlling unknown, the inner unknown on this object.
    if (riid == IID_IUnknown) {
        innerAddRef();
    } else {
        delegatingAddRef();
    }
    *ppv = found;
    return S_OK;
}

// A new reference is always made from one the caller already holds, so the object cannot be
// destroyed concurrently and no ordering is needed: relaxed is enough.
ULONG ComObjectBase::innerAddRef() noexcept
{
    return count_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG ComObjectBase::innerRelease() noexcept
{
    // The caller's reference is one of the count: at 1 it is the only one, and no other thread can
    // make a new reference without already holding one, so the object goes without a locked
    // decrement (most objects die this way, and a locked operation is the dearest step of a release).
    // acquire: every other thread's use of the object, published by its own release, is seen
    // before the destructor runs.
    ULONG current = count_.load(std::memory_order_acquire);
    if (current != 1) {
        // acq_rel: release publishes this thread's use of the object before the count drops; acquire
        // makes the thread that drops the last reference see every other thread's use before it
        // destroys the object.
        do {
            if (current == 0) {
                // A release too many: refuse rather than destroy twice.
                return 0;
            }
        } while (
            !count_.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
        if (current != 1) {
            return current - 1;
        }
        // A destructor that AddRefs and Releases itself again must not reach zero a second time.
        count_.store(1, std::memory_order_relaxed);
    }
    delete this;
    return 0;
}

HRESULT ComObjectBase::finishCreate(ComObjectBase* object, REFIID riid, void** ppv) noexcept
{
    // The first reference is the creator's: no other thread can see the object yet, so a plain
    // store makes it. A failing finalConstruct or query releases it, which destroys the object.
    object->count_.store(1, std::memory_order_relaxed);
    ComPtr<IUnknown> holder;
    holder.attach(object->innerUnknown());
    if (HRESULT hr = object->finalConstruct(); FAILED(hr)) {
        return hr;
    }
    // The interface asked for takes over that reference; only one found elsewhere (queryOther)
    // counts one of its own.
    void* found = riid == IID_IUnknown ? (object->outer_ != nullptr ? static_cast<IUnknown*>(object->innerUnknown())
                                                                    : object->identity())
                                       : object->findInterface(riid);
    if (found == nullptr) {
        return holder->QueryInterface(riid, ppv);
    }
    static_cast<void>(holder.detach());
    *ppv = found;
    return S_OK;
}

}  // namespace platform::com
