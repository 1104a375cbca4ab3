// What the tests of the data-definition controller's listening share: a host's site that offers
// the neighbouring controllers as services (and the host's flags), the database controller as the
// library's class table makes it, and a fixture that puts the fixture's data-definition controller
// and a real database controller (same agent, undo manager and database) on one such site.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/Site.h"
#include "platform/reportserver/models/PropertyBagsInterfaces.h"
#include "shared/lib/hostservice_interfaces.h"
#include "tests/support/ConnectionsOn.h"
#include "tests/support/HostSite.h"
#include "tests/tolvark/datadef/FieldOperationsSupport.h"
#include "tests/tolvark/support/FakeControllers.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/RowsetController.h"

namespace datadeftest {

// A host whose site offers controllers by their interface's IID (service and interface alike) and
// its flags (the one that has the controllers ask the server for its lists, unless a test sets
// others). It holds the controllers it offers; what it is given to holds it.
class ControllersSite final : public platform::com::ComObject<ControllersSite, IServiceProvider, IHostServiceFlags> {
public:
    static ComPtr<IServiceProvider> make()
    {
        ComPtr<IServiceProvider> site;
        EXPECT_EQ(Create(nullptr, IID_IServiceProvider, site.putVoid()), S_OK);
        return site;
    }
    static ControllersSite& of(IServiceProvider* site) { return *static_cast<ControllersSite*>(site); }

    void setFlags(LONG flags) { flags_ = flags; }
    void offer(const IID& service, IUnknown* provider) { services_.emplace_back(service, ComPtr<IUnknown>(provider)); }

    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override
    {
        *object = nullptr;
        if (service == SID_HostServiceFlags) {
            return QueryInterface(riid, object);
        }
        for (const auto& [offered, provider] : services_) {
            if (offered == service) {
                return provider->QueryInterface(riid, object);
            }
        }
        return E_NOINTERFACE;
    }
    HRESULT get_Flags(LONG* flags) override
    {
        *flags = flags_;
        return S_OK;
    }
    HRESULT get_ParameterFieldHolder(sa::IPQXDataDefinition** holder) override
    {
        *holder = nullptr;
        return S_OK;
    }

private:
    friend platform::com::ClassAccess;
    ControllersSite() = default;
    ~ControllersSite() override = default;

    std::vector<std::pair<IID, ComPtr<IUnknown>>> services_;
    LONG flags_ = testsupport::serverListsFlag;
};

inline HRESULT setSite(IUnknown* controller, IUnknown* site)
{
    const ComPtr<IObjectWithSite> withSite = as<IObjectWithSite>(controller);
    return withSite ? withSite->SetSite(site) : E_NOINTERFACE;
}

// The database controller as the library's class table makes it.
inline ComPtr<IPQXDatabaseController> newDatabaseController()
{
    ComPtr<IPQXDatabaseController> controller;
    for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
        if (entry.registration.clsid == CLSID_DatabaseController && entry.create != nullptr) {
            EXPECT_EQ(entry.create(nullptr, IPQXDatabaseController::iid, controller.putVoid()), S_OK);
        }
    }
    return controller;
}

using testsupport::connectionsOn;

// The text of the innermost error of the thread's error chain (and its code, outermost).
inline std::pair<HRESULT, std::u16string> innermostError()
{
    const ComPtr<IErrorInfo> error = sa_error::test::takeThreadError();
    ComPtr<IPQXResultInfo> result = sa_error::test::resultOf(error.get());
    if (!result) {
        BSTR description = nullptr;
        if (error) {
            error->GetDescription(&description);
        }
        return {E_FAIL, ComBstr(description).toU16String()};
    }
    const HRESULT hr = sa_error::test::codeOf(*result);
    while (ComPtr<IPQXResultInfo> inner = sa_error::test::innerOf(*result)) {
        result = inner;
    }
    return {hr, sa_error::test::textOf(&IPQXResultInfo::get_Description, *result)};
}

// Served beside the fixture's classes: what the database controller's requests, the prompting
// request and its reply are made of.
class ListenerClasses : public testsupport::ServedClasses {
public:
    ListenerClasses()
        : ServedClasses(REPORTSERVER_LIBRARY,
                        {CLSID_PropertyBag, CLSID_PropertyBags, CLSID_GenericRequest, CLSID_ModifyAliasRequest})
    {
    }
};

// The fixture's controller, a real database controller and a fake rowset controller on one site,
// the two real ones on the fixture's agent, undo manager and database.
class ListenersFixture : public FieldOperationsFixture {
public:
    void SetUp() override
    {
        FieldOperationsFixture::SetUp();
        ASSERT_TRUE(databaseController_);
        ASSERT_EQ(databaseController_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(databaseController_->put_UndoManager(manager_.get()), S_OK);
        ASSERT_EQ(databaseController_->put_Database(database_.get()), S_OK);
        site_ = ControllersSite::make();
        ASSERT_TRUE(site_);
        ASSERT_TRUE(rowset_);
        ControllersSite::of(site_.get()).offer(IPQXDatabaseController::iid, databaseController_.get());
        ControllersSite::of(site_.get())
            .offer(IPQXRowsetController::iid, static_cast<IPQXRowsetController*>(rowset_.get()));
        ASSERT_EQ(setSite(controller_.get(), site_.get()), S_OK);
    }
    void TearDown() override
    {
        if (controller_) {
            EXPECT_EQ(setSite(controller_.get(), nullptr), S_OK);
        }
        FieldOperationsFixture::TearDown();
    }

    HRESULT callDatabase(std::u16string_view name, std::initializer_list<ComVariant> args = {})
    {
        return testsupport::callByName(databaseController_.get(), name, DISPATCH_METHOD, args);
    }
    ComPtr<sa::IPQXTable> table(std::u16string_view alias) const { return tableOf(database_.get(), alias); }
    // The datadef events of one kind ("Removing", "Removed", ...), in order.
    Texts heardOf(std::string_view event) const
    {
        Texts lines;
        for (const std::string& line : heard()) {
            if (line.rfind(std::string(event) + "(", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    ListenerClasses listenerClasses_;
    ComPtr<IPQXDatabaseController> databaseController_ = newDatabaseController();
    ComPtr<tolvark::test::FakeRowsetController> rowset_ = tolvark::test::FakeRowsetController::create();
    ComPtr<IServiceProvider> site_;
};

}  // namespace datadeftest
