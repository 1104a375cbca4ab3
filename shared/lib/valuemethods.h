// ValueMethods: Clone, CopyTo, Equals and ClassName as every value object answers them, and their
// four dispatch lines, written once for the table-made value classes (cloneable.h) and the export
// options. What stays the same for every class is kept here: a null out-pointer or target is
// E_POINTER, an object copied into itself is left alone and is equal to itself, a failure thrown
// inside becomes the method's HRESULT (FailureOf), a compare that failed part-way proved nothing
// equal, and a clone that failed half-way is dropped.
//
// Face is the interface that declares the four (the class's dual interface, or the interface it
// extends, as the format options' page range does); Dual the interface the class answers with.
// Derived supplies what differs, each may throw:
//     HRESULT copyInto(Face* target, VARIANT_BOOL deep);    // target's setters; the first failure stops
//     HRESULT compareWith(Face* target, bool& equal);       // target's getters; the first difference stops
// and may replace
//     HRESULT fillClone(Derived& copy, VARIANT_BOOL deep);  // a new object's content (copyInto it)
//     bool sameObjectAs(Face* target);                      // identity (by IUnknown)
// besides classRegistration() and a static Create (ComObject's). It befriends ValueMethods when
// these are not public.
#pragma once

#include <exception>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Hresult.h"
#include "shared/lib/cloneableutil.h"
#include "shared/lib/valueproperties.h"

template <typename Derived, typename Dual, typename Face = Dual>
class ValueMethods : public Dual, protected CloneableUtil {
public:
    HRESULT Clone(VARIANT_BOOL deepClone, Face** clone) override
    {
        if (clone == nullptr) {
            return E_POINTER;
        }
        *clone = nullptr;
        platform::com::ComPtr<Face> copy;
        HRESULT hr = Derived::Create(nullptr, platform::com::iidOf<Face>(), copy.putVoid());
        if (FAILED(hr)) {
            return hr;
        }
        try {
            hr = derived().fillClone(static_cast<Derived&>(*copy.get()), deepClone);
        } catch (...) {
            hr = FailureOf(std::current_exception());
        }
        if (SUCCEEDED(hr)) {
            *clone = copy.detach();  // else the half-made copy goes with `copy`
        }
        return hr;
    }

    HRESULT CopyTo(Face* target, VARIANT_BOOL deepCopy) override
    {
        if (target != nullptr && derived().sameObjectAs(target)) {
            return S_OK;
        }
        if (target == nullptr) {
            return E_POINTER;
        }
        try {
            return derived().copyInto(target, deepCopy);
        } catch (...) {
            return FailureOf(std::current_exception());
        }
    }

    HRESULT Equals(Face* target, VARIANT_BOOL* result) override
    {
        if (result == nullptr) {
            return E_POINTER;
        }
        *result = VARIANT_FALSE;
        if (target == nullptr) {
            return E_POINTER;
        }
        if (derived().sameObjectAs(target)) {
            *result = VARIANT_TRUE;
            return S_OK;
        }
        bool equal = true;
        HRESULT hr = S_OK;
        try {
            hr = derived().compareWith(target, equal);
        } catch (...) {
            hr = FailureOf(std::current_exception());
        }
        *result = SUCCEEDED(hr) && equal ? VARIANT_TRUE : VARIANT_FALSE;
        return SUCCEEDED(hr) ? S_OK : hr;
    }

    HRESULT get_ClassName(BSTR* name) override
    {
        return ClassNameOut(Derived::classRegistration().versionIndependentProgId, name);
    }

protected:
    ValueMethods() = default;
    ~ValueMethods() = default;

    // A class's dispatch table: its own lines, then Clone 1001, CopyTo 1002 (both with
    // DeepClone/DeepCopy defaulting to true), Equals 1003 and ClassName 1004.
    template <typename... Lines>
    static platform::com::DispatchTable<Derived> tableWith(const Lines&... lines)
    {
        using platform::com::method;
        using platform::com::property;
        return platform::com::DispatchTable<Derived>(
            lines..., method(u"Clone", valueobject::dispIdClone, &Face::Clone, platform::com::deepDefault),
            method(u"CopyTo", valueobject::dispIdCopyTo, &Face::CopyTo, platform::com::deepDefault),
            method(u"Equals", valueobject::dispIdEquals, &Face::Equals, platform::com::boolValue),
            property(u"ClassName", valueobject::dispIdClassName, &Face::get_ClassName));
    }

    // The defaults of the two replaceable steps.
    HRESULT fillClone(Derived& copy, VARIANT_BOOL deep) { return derived().copyInto(face(copy), deep); }
    bool sameObjectAs(Face* target) noexcept { return IsSameObject(face(derived()), target); }

    static Face* face(Derived& object) noexcept { return static_cast<Face*>(static_cast<Dual*>(&object)); }

private:
    Derived& derived() noexcept { return static_cast<Derived&>(*this); }
};

// In ComObject's interface list the methods stand for the dual interface.
namespace platform::com {
template <typename Derived, typename Dual, typename Face>
struct InterfaceId<ValueMethods<Derived, Dual, Face>> : InterfaceId<Dual> {
};
}  // namespace platform::com
