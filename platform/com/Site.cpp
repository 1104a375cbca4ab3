// The site interfaces' identifiers and the shared IObjectWithSite.
#include "platform/com/Site.h"

#include <utility>

using platform::com::guid;

// Defines the two interface ids and keeps a component's site as one reference behind a lock.
// GetSite and queryService both take their own counted copy through site() and call into it with
// the lock released, so a SetSite on another thread cannot drop the last reference in the middle
// of the call.
const IID IID_IObjectWithSite = guid("{FC4801A3-2BA9-11CF-A229-00AA003D7352}");
const IID IID_IServiceProvider = guid("{6D5140C1-7436-11CE-8034-00AA006009FA}");

namespace platform::com {

ObjectWithSite::ObjectWithSite() = default;
ObjectWithSite::~ObjectWithSite() = default;

HRESULT ObjectWithSite::SetSite(IUnknown* site)
{
    // After the swap this local holds the old site, so a null argument empties site_ and the old
    // reference lasts until the function returns.
    ComPtr<IUnknown> replaced(site);
    {
        CriticalSectionLock hold(lock_);
        site_.swap(replaced);
    }
    // The old site goes outside the lock: its last Release may run code that calls back here.
    return S_OK;
}

HRESULT ObjectWithSite::GetSite(REFIID riid, void** site)
{
    if (site == nullptr) {
        return E_POINTER;
    }
    *site = nullptr;
    const ComPtr<IUnknown> current = this->site();
    if (!current) {
        return E_FAIL;
    }
    return current->QueryInterface(riid, site);
}

ComPtr<IUnknown> ObjectWithSite::site() const
{
    CriticalSectionLock hold(lock_);
    return site_;
}

HRESULT ObjectWithSite::queryService(REFGUID service, REFIID riid, void** object) const
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    const ComPtr<IUnknown> current = site();
    if (!current) {
        return E_FAIL;
    }
    ComPtr<IServiceProvider> provider;
    if (const HRESULT hr = current.queryInterface(IID_IServiceProvider, provider); FAILED(hr)) {
        return hr;
    }
    return provider->QueryService(service, riid, object);
}

}  // namespace platform::com
