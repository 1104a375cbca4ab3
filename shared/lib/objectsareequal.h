// ObjectsAreEqual: whether two objects of one interface hold equal values, for the value objects
// and the outside model objects that compare themselves (an `Equals(other, VARIANT_BOOL*)`
// operation). The same object is equal to itself without being asked, so an object need not
// handle that case, and two nulls are equal; a null on one side only is not.
#pragma once

#include <concepts>

#include "platform/com/ComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

namespace objectequality {

// Same object: the same pointer, or the same identity (IUnknown); two nulls are the same.
bool SameIdentity(IUnknown* a, IUnknown* b) noexcept;
// Raises a failed call through the interface iid of object as _com_error: the thread's error
// information goes with it only when the object says (ISupportErrorInfo) that it leaves error
// information for that interface, so an unrelated error is never passed off as the call's.
[[noreturn]] void RaiseCallError(HRESULT hr, IUnknown* object, REFIID iid);

}  // namespace objectequality

template <typename Interface>
concept SelfComparable = requires(Interface* a, Interface* b, VARIANT_BOOL* equal)
{
    {
        a->Equals(b, equal)
        } -> std::same_as<HRESULT>;
};

// The same object, or the first one's own Equals with the second answering true. A failure of
// Equals is raised with the interface's IID (objectequality::RaiseCallError). Two pointers that
// differ are compared first and their identities asked only when the answer is not yes: one object
// reached through two pointers is rare, and the two queries cost more than most compares.
template <SelfComparable Interface>
bool ObjectsAreEqual(Interface* a, Interface* b)
{
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    VARIANT_BOOL equal = VARIANT_FALSE;
    // Cleared first, so error information left by an earlier call is not taken for this one's.
    SetErrorInfo(0, nullptr);
    const HRESULT hr = a->Equals(b, &equal);
    if (SUCCEEDED(hr) && equal != VARIANT_FALSE) {
        return true;
    }
    if (objectequality::SameIdentity(a, b)) {
        SetErrorInfo(0, nullptr);  // a failure comparing an object with itself is no failure
        return true;
    }
    if (FAILED(hr)) {
        objectequality::RaiseCallError(hr, a, platform::com::iidOf<Interface>());
    }
    return false;
}
