// IPQXObject: the generic side of every value object, which lets code that does not know an
// object's class clone, copy and compare it. It sits here, below the controller library, because
// the shared variant code compares value objects through it.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

// Each call is forwarded to the object's own typed interface, so a target of another class fails
// (E_POINTER) rather than comparing unequal.
struct IPQXObject : IUnknown {
    static constexpr IID iid = platform::com::guid("{F9C44610-5566-4337-8E61-07295BD02432}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXObject** clone) = 0;
    virtual HRESULT CopyTo(IPQXObject* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXObject* other, VARIANT_BOOL* result) = 0;

protected:
    ~IPQXObject() = default;
};

inline constexpr IID IID_IPQXObject = IPQXObject::iid;
