// What the rowset controller's own tests share (its properties, events, listeners, totallers,
// browsing and the server's services): the report server's model and request classes served in
// process, the controller made through the library's class table on the fake rowset server, a
// recording sink on its events, and a neighbour that raises the data-definition and database
// controllers' change events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ObjectMap.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/FakeRowsetServer.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/RowsetController.h"

namespace rowsetcontrollertest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::FakeRowsetServer;
using sa_error::test::Reported;
using sa_error::test::takeReported;

// Expected from Refresh, FillServerCache and get_IsServerCacheFilled once the agent is taken away.
// The literal has its top bit set and is unsigned, so the cast gives the negative value that marks
// a failed HRESULT.
inline constexpr HRESULT remoteAgentNotSet = static_cast<HRESULT>(0x80041014);
// The value of CO_E_NOT_SUPPORTED, expected when the report's SQL cannot be fetched.
inline constexpr HRESULT notSupported = static_cast<HRESULT>(0x80004021);

// Lists the classes that are served by CLSID while the object lives. makeModel goes through
// CoCreateInstance, so a test that needs another model class has to have it added here or served
// by an object of its own.
class RowsetServerClasses : public testsupport::ServedClasses {
public:
    RowsetServerClasses()
        : ServedClasses(REPORTSERVER_LIBRARY, {CLSID_GroupPath,      CLSID_RecordBatch,
                                               CLSID_SpecialField,   CLSID_PropertyBag,
                                               CLSID_Fields,         CLSID_RowsetMetaData,
                                               CLSID_Rowset,         CLSID_Record,
                                               CLSID_Records,        CLSID_TotallerNode,
                                               CLSID_TotallerNodes,  CLSID_RowsetRequest,
                                               CLSID_RefreshRequest, CLSID_SQLStatementReply,
                                               CLSID_DatabaseField,  CLSID_Field,
                                               CLSID_Values,         CLSID_DataDefinition,
                                               CLSID_Group,          CLSID_Groups,
                                               CLSID_Sort,           CLSID_Sorts,
                                               CLSID_Table,          CLSID_ResultInfo,
                                               CLSID_DiscreteValue})
    {
    }
};

// The controller as the library's class table makes it; empty (and a test failure) without it.
inline ComPtr<IPQXRowsetController> newRowsetController()
{
    ComPtr<IPQXRowsetController> controller;
    for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
        if (entry.registration.clsid == CLSID_RowsetController) {
            EXPECT_NE(entry.create, nullptr) << "the class table serves the rowset controller";
            // An entry may come without a create function; that is reported above and must not be
            // called.
            if (entry.create != nullptr) {
                EXPECT_EQ(entry.create(nullptr, IPQXRowsetController::iid, controller.putVoid()), S_OK);
            }
        }
    }
    return controller;
}

// Failure to create is reported without ending the test, and the pointer comes back empty. The
// class must be served at that moment, so a RowsetServerClasses or its like has to be alive.
template <typename I>
ComPtr<I> makeModel(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK)
        << "creating a model object";
    return object;
}

// A group path of the levels given (numbers or names).
inline ComPtr<sa::IPQXGroupPath> pathOf(const std::vector<ComVariant>& levels)
{
    ComPtr<sa::IPQXGroupPath> path = makeModel<sa::IPQXGroupPath>(CLSID_GroupPath);
    // The levels go in as ordered in the vector; a single number 0 makes a path of one level.
    for (const ComVariant& level : levels) {
        EXPECT_EQ(path->Add(level.get()), S_OK);
    }
    return path;
}

// The events the controller raised, each "<DISPID>:<EventType>", in order.
inline std::vector<std::string> eventsOf(const testsupport::RecordingSink& sink)
{
    std::vector<std::string> events;
    for (const testsupport::SinkCall& call : sink.calls()) {
        std::string text = std::to_string(call.dispId);
        // Only a first argument of type VT_I4 is added to the text. An event with DISPID 10 and
        // first argument 4 becomes "10:4"; one without arguments, or with another type in front,
        // is just "10".
        if (!call.args.empty() && call.args.front().type() == VT_I4) {
            text += ":" + std::to_string(call.args.front().get().lVal);
        }
        events.push_back(text);
    }
    return events;
}

// A neighbour that raises the data-definition controller's and the database controller's change
// events when told to.
struct IChangeSource : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E2B1C70-3D4F-4A85-9B61-0C7E2D5F8A13}");

    // The events raised so far.
    virtual HRESULT get_Raised(LONG* count) = 0;

protected:
    // Protected and not virtual, so nobody can delete the object through this interface; its life
    // is governed by its reference count.
    ~IChangeSource() = default;
};

class ChangeSource final
    : public platform::com::ComClass<
          ChangeSource, IChangeSource,
          platform::com::Events<DIID__IPQXDataDefControllerEvents, DIID__IPQXDatabaseControllerEvents>> {
public:
    static const platform::com::DispatchTable<ChangeSource>& dispatchTable()
    {
        // Built on the first call and shared by all instances after that.
        static const platform::com::DispatchTable<ChangeSource> table{
            platform::com::propertyGet(u"Raised", 1, &ChangeSource::get_Raised)};
        return table;
    }
    // Returns the class and not the interface, because dataDefEvent and databaseEvent are not part
    // of IChangeSource.
    static ComPtr<ChangeSource> make()
    {
        ComPtr<IChangeSource> made;
        EXPECT_EQ(Create(nullptr, IChangeSource::iid, made.putVoid()), S_OK);
        return ComPtr<ChangeSource>(static_cast<ChangeSource*>(made.get()));
    }
    // The cast names one base on the way to IUnknown, which keeps the conversion unambiguous if
    // the class reaches IUnknown by more than one route.
    IUnknown* unknown() { return static_cast<IChangeSource*>(this); }

    HRESULT get_Raised(LONG* count) override
    {
        *count = raised_;
        return S_OK;
    }

    // OnChanged, OnAdded, OnRemoved: (kind, index, object); OnMoved: (kind, from, to, object).
    HRESULT dataDefEvent(DISPID id, LONG kind, IDispatch* object = nullptr)
    {
        // Counted before the event goes out, so a listener that reads Raised while handling it
        // already finds it included. The count also rises when nobody is listening or the event
        // fails.
        ++raised_;
        // A move has one argument more than the other events: it goes out as from index 0 to index
        // 1, the others with the single index 0.
        if (id == tolvark::dispid::datadef_controller_events::OnMoved) {
            return fire<DIID__IPQXDataDefControllerEvents>(id, kind, LONG{0}, LONG{1}, object);
        }
        return fire<DIID__IPQXDataDefControllerEvents>(id, kind, LONG{0}, object);
    }
    // Uses the form with one index for every id and has no branch for a move, so the id passed
    // must be of an event with the arguments kind, index and object.
    HRESULT databaseEvent(DISPID id, LONG kind, IDispatch* object = nullptr)
    {
        ++raised_;
        return fire<DIID__IPQXDatabaseControllerEvents>(id, kind, LONG{0}, object);
    }

private:
    friend platform::com::ClassAccess;
    ChangeSource() = default;
    ~ChangeSource() override = default;

    LONG raised_ = 0;
};

// A controller on the fake server (250 records, keys from 1), its events recorded.
class RowsetControllerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both are checked first because the lines below go through them, and a fatal failure here
        // also keeps the test body from running.
        ASSERT_TRUE(agent);
        ASSERT_TRUE(controller);
        ASSERT_EQ(controller->put_RemoteAgent(agent->asAgent()), S_OK);
        // The sink is connected after the agent is set, so an event raised by put_RemoteAgent is
        // not recorded and tests start from an empty list.
        cookie = testsupport::advise(controller.get(), DIID__IPQXRowsetControllerEvents, sink.get());
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early; the cookie is then still 0 and there is
        // nothing to disconnect.
        if (cookie != 0) {
            testsupport::unadvise(controller.get(), DIID__IPQXRowsetControllerEvents, cookie);
        }
    }

    std::vector<LONG> sentIds() const { return agent->sentIds(); }

    // Member order matters. The classes come first so that they are served before the controller
    // is made and until after it is destroyed, and the agent comes before the server, which is
    // built on it.
    RowsetServerClasses classes;
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    FakeRowsetServer server{*agent, {.records = 250, .firstKey = 1, .keyStep = 1}};
    ComPtr<IPQXRowsetController> controller = newRowsetController();
    ComPtr<testsupport::RecordingSink> sink = testsupport::makeSink(DIID__IPQXRowsetControllerEvents);
    DWORD cookie = 0;
};

}  // namespace rowsetcontrollertest
