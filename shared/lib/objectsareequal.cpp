// ObjectsAreEqual: object identity and the raising of a failed comparison.
#include "shared/lib/objectsareequal.h"

#include <utility>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "shared/lib/sa_error.h"

namespace objectequality {

using platform::com::ComPtr;

namespace {

ComPtr<IUnknown> identityOf(IUnknown* object) noexcept
{
    ComPtr<IUnknown> identity;
    if (FAILED(object->QueryInterface(IID_IUnknown, identity.putVoid()))) {
        identity = nullptr;
    }
    return identity;
}

}  // namespace

bool SameIdentity(IUnknown* a, IUnknown* b) noexcept
{
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const ComPtr<IUnknown> identityA = identityOf(a);
    return identityA && identityA == identityOf(b);
}

void RaiseCallError(HRESULT hr, IUnknown* object, REFIID iid)
{
    ComPtr<IErrorInfo> info;
    ComPtr<ISupportErrorInfo> support;
    if (object != nullptr && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, support.putVoid())) && support &&
        support->InterfaceSupportsErrorInfo(iid) == S_OK) {
        GetErrorInfo(0, info.put());
    }
    // A success code is never what an error carries: the caller that catches returns it.
    throw _com_error(FAILED(hr) ? hr : E_FAIL, std::move(info));
}

}  // namespace objectequality
