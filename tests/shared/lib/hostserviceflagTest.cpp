// Tests of hostServiceFlag: bit 1 of the host service's flags, read through a site's service
// provider, and every step that can fail leaving the flag clear with its own HRESULT.
#include "shared/lib/hostserviceflag.h"

#include <gtest/gtest.h>

#include "platform/com/Site.h"
#include "shared/lib/hostservice_interfaces.h"

namespace {

// How far the host lets the lookup go.
enum class Offers { nothing, provider, service, flags };

// A host owned by the test: counts references without deleting itself; as a service provider it
// answers only the host service, under the GUID it expects as both service and interface.
class Host final : public IServiceProvider, public IHostServiceFlags {
public:
    Host(Offers offers, LONG flags) : offers_(offers), flags_(flags) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IServiceProvider*>(this);
        } else if (riid == IID_IServiceProvider && offers_ != Offers::nothing) {
            *ppv = static_cast<IServiceProvider*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override { return static_cast<ULONG>(--refs_); }

    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override
    {
        *object = nullptr;
        asked_ = service == SID_HostServiceFlags && riid == IHostServiceFlags::iid;
        if (offers_ == Offers::provider || !asked_) {
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IHostServiceFlags*>(this);
        return S_OK;
    }

    HRESULT get_Flags(LONG* flags) override
    {
        if (offers_ != Offers::flags) {
            return E_ACCESSDENIED;
        }
        *flags = flags_;
        return S_OK;
    }
    HRESULT get_ParameterFieldHolder(sa::IPQXDataDefinition** holder) override
    {
        *holder = nullptr;
        return S_OK;
    }

    long refs() const { return refs_; }
    bool asked() const { return asked_; }

private:
    const Offers offers_;
    const LONG flags_;
    long refs_ = 0;
    bool asked_ = false;
};

TEST(ConnectionInfoHostServiceFlagTest, IsBitOneOfTheFlagsAndClearOnEveryFailingStep)
{
    struct Case {
        const char* what;
        Offers offers;
        LONG flags;
        HRESULT result;
        bool flag;
    };
    const Case cases[] = {
        {"bit 1 set", Offers::flags, 2, S_OK, true},
        {"every bit set", Offers::flags, -1, S_OK, true},
        {"other bits only", Offers::flags, 1 | 4 | 8, S_OK, false},
        {"no flags", Offers::flags, 0, S_OK, false},
        {"a failing read", Offers::service, 2, E_ACCESSDENIED, false},
        {"no such service", Offers::provider, 2, E_NOINTERFACE, false},
        {"a site without a service provider", Offers::nothing, 2, E_NOINTERFACE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(c.offers, c.flags);
        bool flag = !c.flag;
        EXPECT_EQ(tolvark::hostServiceFlag(static_cast<IServiceProvider*>(&host), flag), c.result);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(host.refs(), 0) << "every reference taken is given back";
        if (c.offers != Offers::nothing) {
            EXPECT_TRUE(host.asked()) << "the one GUID as service and as interface";
        }
    }

    bool flag = true;
    EXPECT_EQ(tolvark::hostServiceFlag(nullptr, flag), E_FAIL);
    EXPECT_FALSE(flag) << "no site leaves the flag clear";
}

}  // namespace
