// hostServiceFlag: site, service provider, service, flags word.
#include "shared/lib/hostserviceflag.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Site.h"
#include "shared/lib/hostservice_interfaces.h"

namespace {

// Walks from a site to its service provider, on to the host service, and reduces that service's
// flags word to one boolean. Each step needs the pointer the one before it obtained, so the first
// failure ends the walk.
constexpr LONG serverListsBit = 2;

}  // namespace

namespace tolvark {

HRESULT hostServiceFlag(IUnknown* site, bool& flag) noexcept
{
    flag = false;
    if (site == nullptr) {
        return E_FAIL;
    }
    platform::com::ComPtr<IServiceProvider> provider;
    if (HRESULT hr = site->QueryInterface(IID_IServiceProvider, provider.putVoid()); FAILED(hr)) {
        return hr;
    }
    platform::com::ComPtr<IHostServiceFlags> service;
    if (HRESULT hr = provider->QueryService(SID_HostServiceFlags, IHostServiceFlags::iid, service.putVoid());
        FAILED(hr)) {
        return hr;
    }
    if (!service) {
        return E_NOINTERFACE;  // a provider that answers success without an object
    }
    LONG flags = 0;
    if (HRESULT hr = service->get_Flags(&flags); FAILED(hr)) {
        return hr;
    }
    // Only this bit counts: flags of 6 (binary 110) give true, flags of 5 (101) give false.
    flag = (flags & serverListsBit) != 0;
    return S_OK;
}

}  // namespace tolvark
