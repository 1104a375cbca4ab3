// The properties request's list of names: kept in a Strings object, which guards itself.
#include "reportserver/requests/DirectoryRequests.h"

#include <mutex>

#include "reportserver/models/Strings.h"

namespace platform::reportserver {

namespace {
// Names are appended from one builder thread; the list is made once, on the first name.
std::mutex namesMaking;
}  // namespace

HRESULT FetchDirectoryItemPropertiesRequest::AddPropertyName(BSTR name)
{
    if (HRESULT hr = writeArgument(u"PropertyName", lastName_, name); FAILED(hr)) {
        return hr;
    }
    com::ComPtr<sa::IPQXStrings> names;
    {
        std::lock_guard lock(namesMaking);
        if (!names_) {
            if (HRESULT hr = Strings::Create(nullptr, sa::IPQXStrings::iid, names_.putVoid()); FAILED(hr)) {
                return hr;
            }
        }
        names = names_;
    }
    return names->Add(name);
}

HRESULT FetchDirectoryItemPropertiesRequest::get_PropertyNames(sa::IPQXStrings** names)
{
    if (names == nullptr) {
        return E_POINTER;
    }
    *names = nullptr;
    com::ComPtr<sa::IPQXStrings> held;
    {
        std::lock_guard lock(namesMaking);
        held = names_;
    }
    if (!held) {
        return Strings::Create(nullptr, sa::IPQXStrings::iid, reinterpret_cast<void**>(names));
    }
    return held->Clone(VARIANT_TRUE, names);
}

}  // namespace platform::reportserver
