// What the database controller's tests share: the report server's model and request classes served
// in process from the built library; the controller made through the library's class table; and a
// fixture that gives it the fake remote agent, a grouping undo manager, a recording sink and a
// local copy holding A (ID whole number, Name text that is no link field) and B (ID whole number,
// Qty whole number that is no link field). Members are called through IDispatch by name, as a
// late-bound client calls them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ObjectMap.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "shared/lib/sa_error.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tests/tolvark/databasecontroller/DatabaseEvents.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace databasetest {

using namespace databasemodel;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;
using Texts = std::vector<std::string>;

inline constexpr std::u16string_view unit = u"databasecontroller";
inline constexpr HRESULT remoteAgentNotSet = static_cast<HRESULT>(0x80041014);

class ReportServerClasses : public testsupport::ServedClasses {
public:
    ReportServerClasses()
        : ServedClasses(REPORTSERVER_LIBRARY,
                        {CLSID_Database, CLSID_Tables, CLSID_Table, CLSID_TableLinks, CLSID_TableLink, CLSID_Strings,
                         CLSID_Fields, CLSID_Field, CLSID_DatabaseField, CLSID_AddElementRequest,
                         CLSID_RemoveElementRequest, CLSID_ElementRequest, CLSID_ModifyAliasRequest,
                         CLSID_ConnectionInfo, CLSID_PropertyBag, CLSID_ConnectionInfoRequest, CLSID_GenericRequest})
    {
    }
};

// The controller as the library's class table makes it.
inline ComPtr<IPQXDatabaseController> newController()
{
    ComPtr<IPQXDatabaseController> controller;
    for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
        if (entry.registration.clsid == CLSID_DatabaseController) {
            EXPECT_NE(entry.create, nullptr) << "the class table serves the database controller";
            if (entry.create != nullptr) {
                EXPECT_EQ(entry.create(nullptr, IPQXDatabaseController::iid, controller.putVoid()), S_OK);
            }
        }
    }
    return controller;
}

// The error the last call left (tests/shared/lib/sa_errorTestSupport.h).
using sa_error::test::Reported;
using sa_error::test::takeReported;

using testsupport::unitsOn;

// A ModelObject argument of a logged send, as its one-line description: "" when absent.
inline std::string argumentText(const AgentCall& call, std::string_view name)
{
    const platform::reportserver::RequestValue* value = call.argument(name);
    return value != nullptr ? value->describe() : "";
}

// The link a logged send carried as its element, in detail.
inline std::string sentLink(const AgentCall& call)
{
    const platform::reportserver::RequestValue* value = call.argument("Element");
    if (value == nullptr || !value->clone) {
        return "";
    }
    ComPtr<sa::IPQXTableLink> link;
    value->clone->QueryInterface(sa::IPQXTableLink::iid, link.putVoid());
    return linkDetail(link.get());
}

// An undo manager as a plain OLE client may have one: the fixture's manager behind it, without the
// grouping interface.
class PlainUndoManager final : public platform::com::ComObject<PlainUndoManager, IOleUndoManager> {
public:
    static ComPtr<IOleUndoManager> over(ComPtr<IOleUndoManager> inner)
    {
        ComPtr<IOleUndoManager> made;
        EXPECT_EQ(Create(nullptr, IOleUndoManager::iid, made.putVoid()), S_OK);
        static_cast<PlainUndoManager*>(made.get())->inner_ = std::move(inner);
        return made;
    }

    HRESULT Open(IOleParentUndoUnit* parent) override { return inner_->Open(parent); }
    HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) override { return inner_->Close(parent, commit); }
    HRESULT Add(IOleUndoUnit* unit) override { return inner_->Add(unit); }
    HRESULT GetOpenParentState(DWORD* state) override { return inner_->GetOpenParentState(state); }
    HRESULT DiscardFrom(IOleUndoUnit* unit) override { return inner_->DiscardFrom(unit); }
    HRESULT UndoTo(IOleUndoUnit* unit) override { return inner_->UndoTo(unit); }
    HRESULT RedoTo(IOleUndoUnit* unit) override { return inner_->RedoTo(unit); }
    HRESULT EnumUndoable(IEnumOleUndoUnits** units) override { return inner_->EnumUndoable(units); }
    HRESULT EnumRedoable(IEnumOleUndoUnits** units) override { return inner_->EnumRedoable(units); }
    HRESULT GetLastUndoDescription(BSTR* text) override { return inner_->GetLastUndoDescription(text); }
    HRESULT GetLastRedoDescription(BSTR* text) override { return inner_->GetLastRedoDescription(text); }
    HRESULT Enable(BOOL enable) override { return inner_->Enable(enable); }

private:
    friend platform::com::ClassAccess;
    PlainUndoManager() = default;
    ~PlainUndoManager() override = default;

    ComPtr<IOleUndoManager> inner_;
};

class DatabaseControllerTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        ASSERT_TRUE(agent_);
        ASSERT_TRUE(controller_);
        ASSERT_TRUE(database_);
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        ASSERT_EQ(DatabaseSink::Create(nullptr, IID_IDispatch, sinkDispatch_.putVoid()), S_OK);
        sink_ = static_cast<DatabaseSink*>(sinkDispatch_.get());
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
        ASSERT_EQ(controller_->put_Database(database_.get()), S_OK);
        cookie_ = testsupport::advise(controller_.get(), DIID__IPQXDatabaseControllerEvents, sinkDispatch_.get());
    }
    void TearDown() override
    {
        // The units hold the controller, which holds the manager: emptied as a container does.
        if (manager_) {
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        if (cookie_ != 0) {
            testsupport::unadvise(controller_.get(), DIID__IPQXDatabaseControllerEvents, cookie_);
        }
        ErrorTest::TearDown();
    }

    // A member called through IDispatch by name, the arguments in natural order.
    HRESULT call(std::u16string_view name, std::initializer_list<ComVariant> args = {})
    {
        return testsupport::callByName(controller_.get(), name, DISPATCH_METHOD, args);
    }
    static ComVariant object(IUnknown* value) { return testsupport::variantOf(value); }
    static ComVariant textArg(std::u16string_view value) { return testsupport::variantOf(value); }

    HRESULT addTable(sa::IPQXTable* table) { return call(u"AddTable", {object(table)}); }
    HRESULT addTable(sa::IPQXTable* table, const ComVariant& related)
    {
        return call(u"AddTable", {object(table), related});
    }
    HRESULT removeTable(std::u16string_view alias) { return call(u"RemoveTable", {textArg(alias)}); }
    HRESULT addTableLink(sa::IPQXTableLink* link) { return call(u"AddTableLink", {object(link)}); }
    HRESULT removeTableLink(sa::IPQXTableLink* link) { return call(u"RemoveTableLink", {object(link)}); }
    HRESULT modifyTableLink(sa::IPQXTableLink* oldLink, sa::IPQXTableLink* newLink)
    {
        return call(u"ModifyTableLink", {object(oldLink), object(newLink)});
    }
    HRESULT modifyTableAlias(sa::IPQXTable* table, std::u16string_view alias)
    {
        return call(u"ModifyTableAlias", {object(table), textArg(alias)});
    }
    HRESULT modifyFieldHeading(IUnknown* field, std::u16string_view heading)
    {
        return call(u"ModifyFieldHeading", {object(field), textArg(heading)});
    }
    HRESULT doSmartLinking() { return call(u"DoSmartLinking"); }
    HRESULT resetData(bool clientOnly) { return call(u"ResetData", {testsupport::boolVariant(clientOnly)}); }
    HRESULT updateData(sa::IPQXDatabase* database, bool clientOnly)
    {
        return call(u"UpdateData", {object(database), testsupport::boolVariant(clientOnly)});
    }

    // The controller's local copy as it reports it.
    ComPtr<sa::IPQXDatabase> localCopy() const
    {
        ComPtr<sa::IPQXDatabase> database;
        EXPECT_EQ(controller_->get_Database(database.put()), S_OK);
        return database;
    }
    std::string tables() const { return tableAliases(localCopy().get()); }
    std::string links(bool detail = false) const { return linkTexts(localCopy().get(), detail); }
    // Puts a new local copy (and forgets what the agent and the sink saw so far).
    void useDatabase(const ComPtr<sa::IPQXDatabase>& database)
    {
        database_ = database;
        ASSERT_EQ(controller_->put_Database(database_.get()), S_OK);
        agent_->clearLog();
        heardBefore_ = sink_->heard().size();
    }
    void addLocalLink(const ComPtr<sa::IPQXTableLink>& link) const
    {
        ASSERT_EQ(linksOf(database_.get())->Add(link.get()), S_OK);
    }
    Texts heard() const { return sink_->heardFrom(heardBefore_); }
    std::size_t undoable() const { return unitsOn(*manager_); }
    // Undoes the unit on top of the undo stack alone.
    HRESULT undoOne() const
    {
        ComPtr<IEnumOleUndoUnits> units;
        ComPtr<IOleUndoUnit> top;
        ULONG fetched = 0;
        if (FAILED(manager_->EnumUndoable(units.put())) || !units || units->Next(1, top.put(), &fetched) != S_OK) {
            return E_FAIL;
        }
        return manager_->UndoTo(top.get());
    }
    Texts callsFrom(std::size_t from) const
    {
        const Texts all = agent_->callTexts();
        return from < all.size() ? Texts(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : Texts{};
    }
    std::vector<LONG> sentFrom(std::size_t from) const
    {
        const std::vector<LONG> all = agent_->sentIds();
        return from < all.size() ? std::vector<LONG>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end())
                                 : std::vector<LONG>{};
    }

    ReportServerClasses classes_;
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<IPQXDatabaseController> controller_ = newController();
    ComPtr<sa::IPQXDatabase> database_ =
        newDatabase({newTable(u"A", {{u"ID", wholeNumber}, {u"Name", text, false}}),
                     newTable(u"B", {{u"ID", wholeNumber}, {u"Qty", wholeNumber, false}})});
    ComPtr<IOleUndoManager> manager_;
    ComPtr<IDispatch> sinkDispatch_;
    DatabaseSink* sink_ = nullptr;  // owned through sinkDispatch_
    DWORD cookie_ = 0;
    std::size_t heardBefore_ = 0;
};

}  // namespace databasetest
