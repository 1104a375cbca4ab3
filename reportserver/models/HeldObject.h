// What the database stand-ins do with the collections they always hold (a table its fields, a
// database its tables and links, a link its field-name lists): make an empty one for a new object
// or for XML that has none, so that a reader never finds the collection missing.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "shared/lib/sa_error.h"

namespace platform::reportserver {

// A new empty object of Class in held, unless it holds one already.
template <typename Class, typename Interface>
HRESULT makeHeld(com::ComPtr<Interface>& held) noexcept
{
    if (held) {
        return S_OK;
    }
    return Class::Create(nullptr, com::iidOf<Interface>(), held.putVoid());
}

// makeHeld for the XML readers, which raise their failures.
template <typename Class, typename Interface>
void ensureHeld(com::ComPtr<Interface>& held)
{
    if (HRESULT hr = makeHeld<Class>(held); FAILED(hr)) {
        throw _com_error(hr);
    }
}

}  // namespace platform::reportserver
