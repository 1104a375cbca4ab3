// What the tests of the report-definition controller's listening and of its removal cascade share:
// the standard edit fixture (ReportDefEditSupport.h) beside a real database controller on the same
// agent, undo manager and database, and a rowset source of the test's own that raises the rowset
// controller's two cache events when told; the controller's AdviseSinks and UnadviseSinks as
// results; how many connections each source holds; and the layout and data definition set up
// directly (no action runs for them).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Guid.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/PropertyBagsInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/reportdef/ReportDefEditSupport.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/RowsetController.h"

namespace reportsinkstest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

// The rowset source's own face: raises either cache event with the kind given.
struct IRowsetEventRaiser : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E2B41D7-3A95-4C08-B1F6-92D0C47A5E21}");
    virtual HRESULT RaiseChanged(LONG eventType) = 0;
    virtual HRESULT RaiseChanging(LONG eventType) = 0;

protected:
    ~IRowsetEventRaiser() = default;
};

class CRowsetEventSource final
    : public platform::com::ComClass<CRowsetEventSource, IRowsetEventRaiser,
                                     platform::com::Events<DIID__IPQXRowsetControllerEvents>> {
public:
    static const platform::com::DispatchTable<CRowsetEventSource>& dispatchTable()
    {
        using C = CRowsetEventSource;
        static const platform::com::DispatchTable<C> table{
            platform::com::method(u"RaiseChanged", 1, &C::RaiseChanged),
            platform::com::method(u"RaiseChanging", 2, &C::RaiseChanging)};
        return table;
    }
    static ComPtr<CRowsetEventSource> make()
    {
        ComPtr<IRowsetEventRaiser> made;
        EXPECT_EQ(Create(nullptr, IRowsetEventRaiser::iid, made.putVoid()), S_OK);
        return ComPtr<CRowsetEventSource>(static_cast<CRowsetEventSource*>(made.get()));
    }
    IUnknown* unknown() { return static_cast<IRowsetEventRaiser*>(this); }

    HRESULT RaiseChanged(LONG eventType) override
    {
        return fire<DIID__IPQXRowsetControllerEvents>(tolvark::dispid::rowset_events::OnCacheStatusChanged, eventType,
                                                      static_cast<IDispatch*>(nullptr));
    }
    HRESULT RaiseChanging(LONG eventType) override
    {
        return fire<DIID__IPQXRowsetControllerEvents>(tolvark::dispid::rowset_events::OnCacheStatusChanging, eventType,
                                                      static_cast<IDispatch*>(nullptr));
    }
    HRESULT raiseChanged(LONG eventType) { return RaiseChanged(eventType); }
    HRESULT raiseChanging(LONG eventType) { return RaiseChanging(eventType); }

private:
    friend platform::com::ClassAccess;
    CRowsetEventSource() = default;
    ~CRowsetEventSource() override = default;
};

// The connections a source holds on one of its event interfaces.
inline std::size_t sinkConnectionsOn(IUnknown* source, const IID& events)
{
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    ComPtr<IEnumConnections> connections;
    if (FAILED(source->QueryInterface(IID_IConnectionPointContainer, container.putVoid())) || !container ||
        FAILED(container->FindConnectionPoint(events, point.put())) || !point ||
        FAILED(point->EnumConnections(connections.put())) || !connections) {
        ADD_FAILURE() << "no connection point";
        return 0;
    }
    std::size_t count = 0;
    CONNECTDATA data{};
    ULONG fetched = 0;
    while (connections->Next(1, &data, &fetched) == S_OK && fetched == 1) {
        if (data.pUnk != nullptr) {
            data.pUnk->Release();
        }
        ++count;
    }
    return count;
}

// What a call that throws _com_error raised; S_OK when nothing.
template <typename Body>
HRESULT raisedCode(Body&& body)
{
    try {
        std::forward<Body>(body)();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

class SinksFixture : public reportedittest::StandardEditFixture {
public:
    void SetUp() override
    {
        StandardEditFixture::SetUp();
        for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
            if (entry.registration.clsid == CLSID_DatabaseController && entry.create != nullptr) {
                ASSERT_EQ(entry.create(nullptr, IPQXDatabaseController::iid, databaseController_.putVoid()), S_OK);
            }
        }
        ASSERT_TRUE(databaseController_);
        ASSERT_EQ(databaseController_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(databaseController_->put_UndoManager(manager_.get()), S_OK);
        ASSERT_EQ(databaseController_->put_Database(database_.get()), S_OK);
        ASSERT_TRUE(rowset_);
    }
    void TearDown() override
    {
        // The units hold the controllers: emptied before the sources go.
        if (manager_) {
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        core().UnadviseSinks(databaseController_.get());
        core().UnadviseSinks(rowset_->unknown());
        StandardEditFixture::TearDown();
    }

    HRESULT advise(IUnknown* source)
    {
        return raisedCode([&] { core().AdviseSinks(source); });
    }
    HRESULT unadvise(IUnknown* source)
    {
        return raisedCode([&] { core().UnadviseSinks(source); });
    }
    std::size_t databaseConnections() const
    {
        return sinkConnectionsOn(databaseController_.get(), DIID__IPQXDatabaseControllerEvents);
    }
    std::size_t rowsetConnections() const
    {
        return sinkConnectionsOn(rowset_->unknown(), DIID__IPQXRowsetControllerEvents);
    }

    HRESULT callDatabase(std::u16string_view name, std::initializer_list<ComVariant> args = {})
    {
        return testsupport::callByName(databaseController_.get(), name, DISPATCH_METHOD, args);
    }
    // The table of that alias in the database.
    ComPtr<sa::IPQXTable> table(std::u16string_view alias) const
    {
        ComPtr<sa::IPQXTables> tables;
        LONG at = -1;
        ComPtr<sa::IPQXTable> found;
        if (SUCCEEDED(database_->get_Tables(tables.put())) && tables &&
            SUCCEEDED(tables->FindByAlias(ComBstr(alias).get(), &at)) && at >= 0) {
            tables->get_Item(at, found.put());
        }
        return found;
    }

    // A new data definition of that layout (the database's own fields) held by the controller.
    void useLayout(const datadeftest::DefinitionLayout& layout)
    {
        data_ = datadeftest::newDefinition(layout);
        ASSERT_EQ(controller_->put_DataDefinition(data_.get()), S_OK);
    }
    // Objects put straight into "Details", after what it holds.
    void placeInDetails(const std::vector<ComPtr<sa::IPQXReportObject>>& objects)
    {
        const auto details = objectsOf(u"Details");
        for (const auto& object : objects) {
            ASSERT_EQ(details->Add(object.get()), S_OK);
        }
    }
    static ComPtr<sa::IPQXReportObject> blobObject(std::u16string_view name, std::u16string_view source)
    {
        return reportlayouttest::reportObjectOf<sa::IPQXBlobFieldObject>(CLSID_BlobFieldObject, name,
                                                                         sa::reportObjectBlobField, source)
            .as<sa::IPQXReportObject>(sa::IPQXReportObject::iid);
    }
    std::string blobSourceOf(std::u16string_view objectName)
    {
        const auto blob =
            core().FindReportObjectByName(SABstr(objectName)).as<sa::IPQXBlobFieldObject>(sa::IPQXBlobFieldObject::iid);
        ComBstr source;
        if (!blob || FAILED(blob->get_DataSource(source.receive()))) {
            return "(no BLOB field object)";
        }
        return source.toUtf8();
    }

    testsupport::ServedClasses databaseClasses_{REPORTSERVER_LIBRARY,
                                                {CLSID_PropertyBags, CLSID_ModifyAliasRequest, CLSID_AreaPair}};
    ComPtr<IPQXDatabaseController> databaseController_;
    ComPtr<CRowsetEventSource> rowset_ = CRowsetEventSource::make();
};

}  // namespace reportsinkstest
