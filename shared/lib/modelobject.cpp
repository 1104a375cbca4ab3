// Creating an object by class id, a failure raised under the object's name.
#include "shared/lib/modelobject.h"

#include "platform/com/Activation.h"
#include "platform/com/ErrorInfo.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

void createModelObjectAs(REFCLSID clsid, REFIID iid, void** object, std::u16string_view className,
                         std::string_view unit, const std::source_location& where)
{
    *object = nullptr;
    // Only what the creation itself leaves on the thread is chained to its failure.
    SetErrorInfo(0, nullptr);
    HRESULT hr = CoCreateInstance(clsid, nullptr, modelClassContext, iid, object);
    if (SUCCEEDED(hr) && *object == nullptr) {
        hr = E_NOINTERFACE;
    }
    sa_error::CheckHResult(unit, hr, className, where);
}

}  // namespace tolvark
