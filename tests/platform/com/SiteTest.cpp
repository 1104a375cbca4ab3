// Tests of ObjectWithSite: the site is held as one counted reference, handed back through
// GetSite, replaced and released; queryService finds neighbours through the site's service provider.
#include "platform/com/Site.h"

#include <gtest/gtest.h>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ObjectWithSite;

constexpr GUID kService = platform::com::guid("{5E7C2A90-1B3D-4C8E-A6F2-0D9B4E1C7001}");
// No Host answers this interface, so asking for it shows a failure that comes from the site itself
// and not from a missing site.
constexpr IID kUnimplemented = platform::com::guid("{5E7C2A90-1B3D-4C8E-A6F2-0D9B4E1C70FF}");

// The tests hold the control by interface pointers alone, so this interface gives them a way to
// reach queryService.
struct IControl : IUnknown {
    static constexpr IID iid = platform::com::guid("{5E7C2A90-1B3D-4C8E-A6F2-0D9B4E1C7010}");
    // Looks up kService through the site.
    virtual HRESULT findService(REFIID riid, void** object) = 0;

protected:
    // Protected and non-virtual: a control cannot be deleted through an IControl pointer, its
    // lifetime runs through Release.
    ~IControl() = default;
};

// Goes up once for each Control destroyed. It is shared by the tests of the process, so SetUp sets
// it back to zero.
int destroyed = 0;

class Control final : public ComObject<Control, IControl, ObjectWithSite> {
public:
    // Hands both arguments on unchecked, so what the tests see for a null `object` is
    // queryService's own answer.
    HRESULT findService(REFIID riid, void** object) override { return queryService(kService, riid, object); }

private:
    ~Control() override { ++destroyed; }
};

// A host owned by the test: counts references without deleting itself, and provides kService as
// itself when it is asked to act as a service provider.
class Host final : public IServiceProvider {
public:
    explicit Host(bool providesServices) : providesServices_(providesServices) {}

    // Host(false) answers IUnknown only. Asked for IServiceProvider it gives E_NOINTERFACE and a
    // null pointer, which makes it a valid site without services.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || (providesServices_ && riid == IID_IServiceProvider)) {
            AddRef();
            *ppv = static_cast<IServiceProvider*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 0, not 1, because the test owns the host on its stack. refs() is
    // therefore exactly the number of references others hold.
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override { return static_cast<ULONG>(--refs_); }

    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override
    {
        // Counted before the service is checked, so a refused lookup counts too.
        ++queries_;
        if (service != kService) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The service is known, but the interface may still be refused: kUnimplemented gets
        // E_NOINTERFACE from here.
        return QueryInterface(riid, object);
    }

    long refs() const { return refs_; }
    int queries() const { return queries_; }

private:
    const bool providesServices_;
    long refs_ = 0;
    int queries_ = 0;
};

class SiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        destroyed = 0;
        // control_ and withSite_ are two references to one object. Both must go before its
        // destructor runs.
        ASSERT_EQ(Control::Create(nullptr, IControl::iid, control_.putVoid()), S_OK);
        ASSERT_EQ(control_->QueryInterface(IID_IObjectWithSite, withSite_.putVoid()), S_OK);
    }

    ComPtr<IControl> control_;
    ComPtr<IObjectWithSite> withSite_;
};

TEST_F(SiteTest, WithoutASiteGetSiteAndQueryServiceFail)
{
    // A non-null value that is never dereferenced: finding null afterwards proves that the failing
    // call cleared it.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(withSite_->GetSite(IID_IUnknown, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(withSite_->GetSite(IID_IUnknown, nullptr), E_POINTER);
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(control_->findService(IID_IUnknown, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(control_->findService(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(SiteTest, SetSiteHoldsOneReferenceUntilReplacedOrCleared)
{
    Host first(false), second(false);
    ASSERT_EQ(withSite_->SetSite(&first), S_OK);
    EXPECT_EQ(first.refs(), 1);
    // The net change must be nothing: 2 would mean a leaked reference, 0 a site kept without one.
    ASSERT_EQ(withSite_->SetSite(&first), S_OK) << "setting the same site again";
    EXPECT_EQ(first.refs(), 1);

    ComPtr<IUnknown> got;
    ASSERT_EQ(withSite_->GetSite(IID_IUnknown, got.putVoid()), S_OK);
    EXPECT_EQ(got.get(), static_cast<IUnknown*>(&first));
    EXPECT_EQ(first.refs(), 2) << "GetSite hands out a reference of its own";
    got.reset();
    void* out = reinterpret_cast<void*>(0x1);
    // A site is set here, so the answer is the host's own E_NOINTERFACE and not the E_FAIL of an
    // absent site.
    EXPECT_EQ(withSite_->GetSite(kUnimplemented, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(withSite_->SetSite(&second), S_OK);
    EXPECT_EQ(first.refs(), 0);
    EXPECT_EQ(second.refs(), 1);
    // The hosts live in the test body and die before the fixture's control does. A site still set
    // at that point would be released after its end.
    ASSERT_EQ(withSite_->SetSite(nullptr), S_OK);
    EXPECT_EQ(second.refs(), 0);
    EXPECT_EQ(withSite_->GetSite(IID_IUnknown, &out), E_FAIL);
}

TEST_F(SiteTest, ReleasingTheObjectReleasesItsSite)
{
    Host host(false);
    ASSERT_EQ(withSite_->SetSite(&host), S_OK);
    // The object survives this reset through control_; the next one drops the last reference and
    // with it the site.
    withSite_.reset();
    control_.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(host.refs(), 0);
}

TEST_F(SiteTest, QueryServiceGoesThroughTheSitesServiceProvider)
{
    Host provider(true);
    ASSERT_EQ(withSite_->SetSite(&provider), S_OK);
    ComPtr<IServiceProvider> found;
    ASSERT_EQ(control_->findService(IID_IServiceProvider, found.putVoid()), S_OK);
    EXPECT_EQ(found.get(), &provider);
    EXPECT_EQ(provider.queries(), 1);
    EXPECT_EQ(provider.refs(), 2) << "the site's and the caller's; the lookup's own are gone";
    found.reset();
    void* out = reinterpret_cast<void*>(0x1);
    // The service matches, so this passes the check in QueryService and fails on the interface.
    EXPECT_EQ(control_->findService(kUnimplemented, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    Host plain(false);
    ASSERT_EQ(withSite_->SetSite(&plain), S_OK);
    out = reinterpret_cast<void*>(0x1);
    // The plain host would answer IUnknown if asked directly, so this also shows that queryService
    // does not fall back on the site itself when it finds no service provider.
    EXPECT_EQ(control_->findService(IID_IUnknown, &out), E_NOINTERFACE) << "a site that provides no services";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(plain.refs(), 1);
    ASSERT_EQ(withSite_->SetSite(nullptr), S_OK);
    EXPECT_EQ(provider.refs(), 0);
}

TEST_F(SiteTest, IdentifiersAreTheWellKnownOnes)
{
    // Compared with the values spelled out, because clients and hosts built elsewhere ask for the
    // interfaces by exactly these.
    EXPECT_EQ(IID_IObjectWithSite, platform::com::guid("{FC4801A3-2BA9-11CF-A229-00AA003D7352}"));
    EXPECT_EQ(IID_IServiceProvider, platform::com::guid("{6D5140C1-7436-11CE-8034-00AA006009FA}"));
    EXPECT_EQ(platform::com::iidOf<ObjectWithSite>(), IID_IObjectWithSite);
}

}  // namespace
