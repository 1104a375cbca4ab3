// IPQXObjectImpl: the generic side (IPQXObject) of a value object, forwarded to its typed Clone,
// CopyTo and Equals. Listed in the class's interface list as the interface itself.
#pragma once

#include <typeinfo>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "shared/lib/ipqxobject.h"

template <typename Derived, typename Dual>
class IPQXObjectImpl : public IPQXObject {
public:
    HRESULT Clone(VARIANT_BOOL deepClone, IPQXObject** clone) override
    {
        if (clone == nullptr) {
            return E_POINTER;
        }
        *clone = nullptr;
        platform::com::ComPtr<Dual> typed;
        if (const HRESULT hr = typedSelf()->Clone(deepClone, typed.put()); FAILED(hr)) {
            return hr;
        }
        if (typeid(*typed) == typeid(Derived)) {
            *clone = static_cast<Derived*>(typed.detach());  // a new object of this class, never aggregated
            return S_OK;
        }
        return typed->QueryInterface(IID_IPQXObject, reinterpret_cast<void**>(clone));
    }

    // A target of another class reaches the typed operation as null, which answers E_POINTER
    // rather than a copy or a comparison that could not be made.
    HRESULT CopyTo(IPQXObject* target, VARIANT_BOOL deepCopy) override
    {
        return typedSelf()->CopyTo(typedOf(target).get(), deepCopy);
    }
    HRESULT Equals(IPQXObject* other, VARIANT_BOOL* result) override
    {
        if (other != nullptr && typeid(*other) == typeid(Derived)) {
            return typedSelf()->Equals(static_cast<Derived*>(other), result);  // no query for its own class
        }
        return typedSelf()->Equals(typedOf(other).get(), result);
    }

protected:
    IPQXObjectImpl() = default;
    ~IPQXObjectImpl() = default;

private:
    Dual* typedSelf() noexcept { return static_cast<Dual*>(static_cast<Derived*>(this)); }
    static platform::com::ComPtr<Dual> typedOf(IPQXObject* object) noexcept
    {
        platform::com::ComPtr<Dual> typed;
        if (object != nullptr && FAILED(object->QueryInterface(platform::com::iidOf<Dual>(), typed.putVoid()))) {
            typed = nullptr;
        }
        return typed;
    }
};

namespace platform::com {
template <typename Derived, typename Dual>
struct InterfaceId<IPQXObjectImpl<Derived, Dual>> {
    static const IID& get() noexcept { return IID_IPQXObject; }
};
}  // namespace platform::com
