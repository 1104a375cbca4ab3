// Sites: the object that hosts a component hands itself over through IObjectWithSite, and the
// component finds its neighbours by asking that site's IServiceProvider for them. ObjectWithSite
// is the IObjectWithSite every component class can list among its interfaces:
//
//     class RowsetController final : public ComObject<RowsetController, IRowsetController, ObjectWithSite> {
//         HRESULT SetSite(IUnknown* site) override
//         {
//             const HRESULT hr = ObjectWithSite::SetSite(site);  // keep the site first
//             // ... find the other controllers with queryService(...) and advise on their events
//             return hr;
//         }
//     };
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/com/CriticalSection.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

PLATFORM_COM_API extern const IID IID_IObjectWithSite;
PLATFORM_COM_API extern const IID IID_IServiceProvider;

struct IObjectWithSite : IUnknown {
    // The object keeps a reference to the site until the next SetSite; nullptr lets it go.
    virtual HRESULT SetSite(IUnknown* site) = 0;
    // The current site queried for riid; E_FAIL and a null *site when there is none.
    virtual HRESULT GetSite(REFIID riid, void** site) = 0;

protected:
    ~IObjectWithSite() = default;
};

struct IServiceProvider : IUnknown {
    // The object that provides `service`, seen through riid.
    virtual HRESULT QueryService(REFGUID service, REFIID riid, void** object) = 0;

protected:
    ~IServiceProvider() = default;
};

namespace platform::com {

// Holds the site as a counted reference. Its IUnknown comes from the ComObject it is listed in.
class PLATFORM_COM_API ObjectWithSite : public IObjectWithSite {
public:
    ObjectWithSite(const ObjectWithSite&) = delete;
    ObjectWithSite& operator=(const ObjectWithSite&) = delete;

    HRESULT SetSite(IUnknown* site) override;
    HRESULT GetSite(REFIID riid, void** site) override;

protected:
    ObjectWithSite();
    ~ObjectWithSite();

    // The current site, or an empty pointer.
    ComPtr<IUnknown> site() const;
    // Asks the site's service provider for a service: E_FAIL without a site, E_NOINTERFACE when
    // the site provides no services, otherwise what QueryService answers.
    HRESULT queryService(REFGUID service, REFIID riid, void** object) const;

private:
    mutable CriticalSection lock_;
    ComPtr<IUnknown> site_;
};

template <typename Interface>
struct InterfaceId;
template <>
struct InterfaceId<IObjectWithSite> {
    static const IID& get() noexcept { return IID_IObjectWithSite; }
};
template <>
struct InterfaceId<IServiceProvider> {
    static const IID& get() noexcept { return IID_IServiceProvider; }
};
// Listed in a ComObject, ObjectWithSite answers for IObjectWithSite.
template <>
struct InterfaceId<ObjectWithSite> {
    static const IID& get() noexcept { return IID_IObjectWithSite; }
};

}  // namespace platform::com
