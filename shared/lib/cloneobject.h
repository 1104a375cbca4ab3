// CloneObject: a copy of an object made by the object itself, for the value objects and the
// outside model objects (group paths, field and connection-information collections, report-part
// identifiers) whose interfaces open with `Clone(deep, out)`. The sibling of ObjectsAreEqual: a
// failure is raised the same way, with the interface's IID.
#pragma once

#include <concepts>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Hresult.h"
#include "shared/lib/objectsareequal.h"

template <typename Interface>
concept SelfCloneable = requires(Interface* object, VARIANT_BOOL deep, Interface** clone)
{
    {
        object->Clone(deep, clone)
        } -> std::same_as<HRESULT>;
};

// The object's own clone with the deep flag; null for a null object. A failed clone, or one that
// answers success without an object (E_POINTER), is raised as ObjectsAreEqual raises a failure.
template <SelfCloneable Interface>
platform::com::ComPtr<Interface> CloneObject(Interface* object, VARIANT_BOOL deep)
{
    platform::com::ComPtr<Interface> clone;
    if (object == nullptr) {
        return clone;
    }
    // Cleared first, so error information left by an earlier call is not taken for this one's.
    SetErrorInfo(0, nullptr);
    HRESULT hr = object->Clone(deep, clone.put());
    if (SUCCEEDED(hr) && !clone) {
        hr = E_POINTER;
    }
    if (FAILED(hr)) {
        objectequality::RaiseCallError(hr, object, platform::com::iidOf<Interface>());
    }
    return clone;
}
