// The non-template part of the editing controllers' shared members.
#include "shared/lib/rccontrollerutil.h"

namespace tolvark::detail {

HRESULT handOutUnknown(IUnknown* held, IUnknown** out) noexcept
{
    *out = nullptr;
    return held != nullptr ? held->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out)) : S_OK;
}

}  // namespace tolvark::detail
