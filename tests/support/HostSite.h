// A host as a client program is one, for tests of the controllers that read the host's flags: its
// site answers the flags service, under the GUID the controllers ask for as both service and
// interface, with the flags the test sets (or a failing read).
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Site.h"
#include "shared/lib/hostservice_interfaces.h"

namespace testsupport {

class HostSite final : public platform::com::ComObject<HostSite, IServiceProvider, IHostServiceFlags> {
public:
    // A new host with these flags, held through its service provider.
    static platform::com::ComPtr<IServiceProvider> make(LONG flags)
    {
        platform::com::ComPtr<IServiceProvider> site;
        EXPECT_EQ(Create(nullptr, IID_IServiceProvider, site.putVoid()), S_OK);
        if (site) {
            of(site.get()).setFlags(flags);
        }
        return site;
    }
    static HostSite& of(IServiceProvider* site) { return *static_cast<HostSite*>(site); }

    void setFlags(LONG flags) { flags_ = flags; }
    // The holder of the parameter fields the host hands out (none unless set).
    void setParameterFieldHolder(platform::com::ComPtr<sa::IPQXDataDefinition> holder) { holder_ = std::move(holder); }
    // A failing read of the flags from now on.
    void failReads(HRESULT hr) { readFailure_ = hr; }

    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override
    {
        *object = nullptr;
        if (service != SID_HostServiceFlags) {
            return E_NOINTERFACE;
        }
        return QueryInterface(riid, object);
    }
    HRESULT get_Flags(LONG* flags) override
    {
        if (FAILED(readFailure_)) {
            return readFailure_;
        }
        *flags = flags_;
        return S_OK;
    }
    HRESULT get_ParameterFieldHolder(sa::IPQXDataDefinition** holder) override
    {
        if (holder == nullptr) {
            return E_POINTER;
        }
        *holder = platform::com::ComPtr<sa::IPQXDataDefinition>(holder_).detach();
        return S_OK;
    }

    // The site handed to a controller's IObjectWithSite part.
    static void giveTo(IUnknown* controller, IUnknown* site)
    {
        platform::com::ComPtr<IObjectWithSite> withSite;
        ASSERT_EQ(controller->QueryInterface(IID_IObjectWithSite, withSite.putVoid()), S_OK);
        ASSERT_EQ(withSite->SetSite(site), S_OK);
    }

private:
    friend platform::com::ClassAccess;
    HostSite() = default;
    ~HostSite() override = default;

    LONG flags_ = 0;
    platform::com::ComPtr<sa::IPQXDataDefinition> holder_;
    HRESULT readFailure_ = S_OK;
};

// The host's flag that puts the controllers to work on the server's lists as well.
inline constexpr LONG serverListsFlag = 2;

}  // namespace testsupport
