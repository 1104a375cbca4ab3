// The server-side report-definition controller on the fake remote agent: every chart change goes
// to the server at once as its one request, drops the client's undo history after it went through,
// and is heard only then; the lookups by name and the report style; the rules a chart passes
// before anything is sent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/support/ClientUndoUnit.h"
#include "tests/support/ConnectionsOn.h"
#include "tests/tolvark/reportdef/ReportLayoutSupport.h"
#include "tolvark/sareportdefcontroller.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::AgentCall;
using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;
using reportlayouttest::englishText;
using reportlayouttest::face;
using reportlayouttest::make;

// The failure bit is set and none of the argument checks tested here answers with this code, so a
// call that returns it must have passed on the agent's reply.
constexpr HRESULT serverRefused = static_cast<HRESULT>(0x80041234);

// Joins a real controller and a real undo manager to an agent that answers from a script and a
// sink that records events. A test can therefore follow one change through its request, the undo
// stacks and the listeners.
class ServerReportDefControllerTest : public sa_error::test::ErrorTest {
protected:
    // The base class is set up first. The sink is connected only once the controller has its agent
    // and undo manager, so the tests start with everything in place. An ASSERT that fails here
    // leaves the later members unset, which TearDown has to cope with.
    void SetUp() override
    {
        ErrorTest::SetUp();
        ASSERT_TRUE(agent_ && controller_);
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
        sink_ = testsupport::makeSink(DIID__IPQXReportDefControllerEvents);
        ASSERT_TRUE(sink_);
        cookie_ = testsupport::advise(controller_.get(), DIID__IPQXReportDefControllerEvents, sink_.get());
        ASSERT_NE(cookie_, 0u);
        // The fallback for requests that have no reply of their own: success with no element.
        // Tests script only the ids they care about. The tests of permitted areas and of undo, for
        // example, lean on this reply for 165, 175 and 189.
        agent_->respondToOthers([](IUnknown*, const AgentCall&) { return FakeRemoteAgent::makeResult(S_OK); });
    }
    // The sink is disconnected while the controller is still alive, and the undo units are thrown
    // away before the base class finishes.
    void TearDown() override
    {
        testsupport::unadvise(controller_.get(), DIID__IPQXReportDefControllerEvents, cookie_);
        // SetUp may have stopped before it made the manager. DiscardFrom with null empties both
        // the undo and the redo stack.
        if (manager_) {
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        ErrorTest::TearDown();
    }

    // The name lookups and FetchReportObjectInfo are called on the class rather than through the
    // interface. The downcast holds because controller_ is created from exactly this class. The
    // reference is borrowed and is good only while controller_ lives.
    tolvark::CSAReportDefController& core()
    {
        return *static_cast<tolvark::CSAReportDefController*>(controller_.get());
    }

    // A chart named name placed in areas of that kind, with these many condition fields and data
    // fields (summaries unless plainData).
    ComPtr<sa::IPQXChartObject> chart(std::u16string_view name, LONG placement, int conditions = 1, int data = 1,
                                      bool plainData = false)
    {
        // With the default counts the chart has one condition field and one summary field, which
        // is enough to pass the field rules. A test breaks one rule by changing one argument: data
        // = 0 leaves a chart without data fields but with its condition field.
        const auto made = make<sa::IPQXChartObject>(CLSID_ChartObject);
        EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
        EXPECT_EQ(made->put_Kind(sa::reportObjectChart), S_OK);
        EXPECT_EQ(made->put_PlacementKind(placement), S_OK);
        ComPtr<sa::IPQXChartDefinition> definition;
        EXPECT_EQ(made->get_ChartDefinition(definition.put()), S_OK);
        ComPtr<sa::IPQXFields> fields;
        EXPECT_EQ(definition->get_ConditionFields(fields.put()), S_OK);
        for (int i = 0; i < conditions; ++i) {
            EXPECT_EQ(fields->Add(make<sa::IPQXField>(CLSID_Field).get()), S_OK);
        }
        EXPECT_EQ(definition->get_DataFields(fields.put()), S_OK);
        for (int i = 0; i < data; ++i) {
            // Both branches of the conditional must have one type, so the summary field is asked
            // for its plain field interface. Add then gets the same pointer type either way, and
            // the controller has to find out for itself whether the field is a summary.
            const auto field = plainData ? make<sa::IPQXField>(CLSID_Field)
                                         : face<sa::IPQXField>(make<sa::IPQXSummaryField>(CLSID_SummaryField).get());
            EXPECT_EQ(fields->Add(field.get()), S_OK);
        }
        return made;
    }
    // The controller is given the same object that is returned, so a test can read the style
    // straight from the report after a call and see whether the controller wrote to it.
    ComPtr<sa::IPQXReportDefinition> holdReport(LONG style = 0)
    {
        const auto report = make<sa::IPQXReportDefinition>(CLSID_ReportDefinition);
        EXPECT_EQ(report->put_ReportStyle(style), S_OK);
        EXPECT_EQ(controller_->put_ReportDefinition(report.get()), S_OK);
        return report;
    }
    // Needed before ApplyReportStyle can send a style: with a report but no data definition the
    // call ends in E_POINTER, except for the style none.
    ComPtr<sa::IPQXDataDefinition> holdData()
    {
        const auto data = make<sa::IPQXDataDefinition>(CLSID_DataDefinition);
        EXPECT_EQ(controller_->put_DataDefinition(data.get()), S_OK);
        return data;
    }
    // One unit of the client's on each of the manager's stacks.
    void fillHistory()
    {
        // Tests call this again inside loops, so whatever the last round left must go first or the
        // counts below would be off.
        ASSERT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        // Two units are needed because one of them is then undone: 2/0 after adding becomes 1/1
        // after UndoTo. With both stacks filled, a test can tell a full discard from one that
        // clears only the undo side.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(manager_->Add(testsupport::makeObject<testsupport::ClientUndoUnit, IOleUndoUnit>().get()), S_OK);
        }
        ComPtr<IEnumOleUndoUnits> units;
        ComPtr<IOleUndoUnit> top;
        ULONG fetched = 0;
        ASSERT_EQ(manager_->EnumUndoable(units.put()), S_OK);
        ASSERT_EQ(units->Next(1, top.put(), &fetched), S_OK);
        ASSERT_EQ(manager_->UndoTo(top.get()), S_OK);
        // Also checks that the enumerator gave the newest unit. Undoing to the older one would
        // have undone both and left nothing to undo.
        ASSERT_EQ(history(), "1/1");
        // The agent's log starts empty here, so what a test reads afterwards belongs to its own
        // change alone.
        agent_->clearLog();
    }
    // "undoable/redoable".
    std::string history() const
    {
        return std::to_string(testsupport::unitsOn(*manager_)) + "/" +
               std::to_string(testsupport::unitsOn(*manager_, false));
    }
    // The ids sent, "165,205".
    std::string sent() const
    {
        std::string ids;
        for (const LONG id : agent_->sentIds()) {
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        }
        return ids;
    }
    // The events heard: "Added(1)", "Removed(1,true)".
    std::string heard() const
    {
        // An event's first argument is printed as a number, and its third, when there is one, as a
        // flag. The second, an object, is left out, so tests that care about it look at the sink's
        // calls themselves. An event with a dispid outside 1 to 3 appears as "?".
        std::string text;
        for (const auto& call : sink_->calls()) {
            static const char* names[] = {"", "Changed", "Added", "Removed"};
            text += (text.empty() ? "" : " ") +
                    std::string(call.dispId >= 1 && call.dispId <= 3 ? names[call.dispId] : "?") + "(" +
                    std::to_string(call.args.at(0).get().lVal);
            if (call.args.size() > 2) {
                text += call.args[2].get().boolVal != VARIANT_FALSE ? ",true" : ",false";
            }
            text += ")";
        }
        return text;
    }
    // The description of the thread's error.
    static std::u16string threadError()
    {
        // The error is taken from the thread, so this is called right after the failing call and
        // once for each failure. Without an error the text is empty.
        const auto error = sa_error::test::takeThreadError();
        ComBstr description;
        if (error) {
            error->GetDescription(description.receive());
        }
        return description.toU16String();
    }
    AgentCall lastSend() const
    {
        // Works on a copy of the call list and drops entries from the back until a send is found,
        // so calls that are not sends are skipped. The result is a copy too and stays good after
        // the log is cleared.
        for (auto calls = agent_->calls(); !calls.empty(); calls.pop_back()) {
            if (calls.back().isSend()) {
                return calls.back();
            }
        }
        // ASSERT macros need a function that returns void, so the failure is recorded by hand and
        // an empty call is returned.
        ADD_FAILURE() << "nothing was sent";
        return {};
    }

    // Declared first because members are initialised in this order: the classes are being served
    // before the agent and the controller are created, and they are withdrawn only after the
    // members below have been destroyed.
    testsupport::ServedClasses classes_{
        REPORTSERVER_LIBRARY,
        {CLSID_ResultInfo, CLSID_ElementRequest, CLSID_RemoveElementRequest, CLSID_AddChartObjectRequest,
         CLSID_FetchReportObjectInfoRequest, CLSID_ReportObject, CLSID_ReportObjects, CLSID_ChartObject,
         CLSID_ChartDefinition, CLSID_Field, CLSID_SummaryField, CLSID_DataDefinition, CLSID_ReportDefinition,
         CLSID_Section}};
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<IPQXReportDefController> controller_ =
        testsupport::makeObject<tolvark::CSAReportDefController, IPQXReportDefController>();
    ComPtr<IOleUndoManager> manager_;
    ComPtr<testsupport::RecordingSink> sink_;
    // Zero means no connection, as in COM. A test that swaps the sink must store the new cookie
    // here, since TearDown disconnects by it.
    DWORD cookie_ = 0;
};

// Runs each operation once and compares the whole log, so an extra request or a missing Prepare
// fails as surely as a wrong id.
TEST_F(ServerReportDefControllerTest, EachRequestCarriesWhatTheServerNeeds)
{
    // The style case needs both definitions held. Without them it would fail before sending and
    // there would be no request to inspect.
    holdReport();
    const auto data = holdData();
    const auto section = make<sa::IPQXSection>(CLSID_Section);
    // The fallback reply carries no element, so the section lookup needs this one to have
    // something to hand out.
    agent_->respond(198, FakeRemoteAgent::makeResult(S_OK, section.get()));
    struct Case {
        std::string what;
        std::function<HRESULT()> run;
        LONG id;
        LONG option;
        std::string requestClass;
        std::string argumentName;
        std::string argument;  // the argument's text ("" for none)
    };
    const auto added = chart(u"Sales", sa::areaReportHeader);
    const auto changed = chart(u"Sales", sa::areaReportFooter);
    const std::vector<Case> cases = {
        {"style", [&] { return controller_->ApplyReportStyle(3); }, 150, 3, "", "", ""},
        {"add", [&] { return controller_->AddChartObject(added.get()); }, 165, 0, "AddChartObjectRequest",
         "ChartObject", "<object>"},
        {"remove", [&] { return controller_->RemoveChartObject(added.get()); }, 175, 0, "RemoveElementRequest",
         "Element", "Sales"},
        {"modify", [&] { return controller_->ModifyChartObject(added.get(), changed.get()); }, 189, 0, "ElementRequest",
         "OldName", "Sales"},
        {"object by name",
         [&] {
             ComPtr<sa::IPQXReportObject> found;
             return core().GetReportObjectByName(ComBstr(u"Sales").get(), found.put());
         },
         197, 0, "FetchReportObjectInfoRequest", "Name", "Sales"},
        {"section by name",
         [&] {
             ComPtr<sa::IPQXSection> found;
             const HRESULT hr = core().GetSectionByName(ComBstr(u"RH").get(), found.put());
             EXPECT_EQ(found.get(), section.get());
             return hr;
         },
         198, 0, "FetchReportObjectInfoRequest", "Name", "RH"},
        {"charts",
         [&] {
             ComPtr<sa::IPQXReportObjects> charts;
             return controller_->QueryChartObjects(charts.put());
         },
         205, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        agent_->clearLog();
        EXPECT_EQ(c.run(), S_OK) << c.what;
        EXPECT_EQ(agent_->logText(), "Prepare,ExecuteRequest:" + std::to_string(c.id)) << c.what;
        const AgentCall send = lastSend();
        EXPECT_EQ(send.option, c.option) << c.what;
        EXPECT_EQ(send.mode, 5) << c.what;
        // The style and chart list requests travel without a request object. The style goes in the
        // option instead, as with 3 for request 150, so there is no argument to look up.
        if (c.requestClass.empty()) {
            continue;
        }
        EXPECT_EQ(send.requestClass, c.requestClass) << c.what;
        const auto* argument = send.argument(c.argumentName);
        ASSERT_NE(argument, nullptr) << c.what;
        // For arguments that are objects only their being an object is checked, and the text in
        // the table is not compared. The next test looks at which object or name was carried.
        // OldName and Name are plain strings and are compared, such as "RH" for the section.
        if (c.argumentName == "Element" || c.argumentName == "ChartObject") {
            ASSERT_TRUE(argument->clone || argument->kind == platform::reportserver::RequestValue::Kind::Object)
                << c.what;
        } else {
            EXPECT_EQ(argument->text, c.argument) << c.what;
        }
    }
}

// Opens each request while the agent is handling it and keeps what it carried, so that it can be
// compared once the three changes are done.
TEST_F(ServerReportDefControllerTest, TheRequestsCarryTheChartItsNameAndTheNewObject)
{
    const auto added = chart(u"Sales", sa::areaGroupHeader);
    const auto changed = chart(u"Sales", sa::areaGroupFooter);
    ComPtr<IUnknown> addedCarried;
    std::u16string removedName;
    std::u16string oldName;
    ComPtr<IUnknown> newCarried;
    agent_->respond(165, [&](IUnknown* request, const AgentCall&) {
        ComPtr<IDispatch> carried;
        EXPECT_EQ(face<ISAAddChartObjectRequest>(request)->get_ChartObject(carried.put()), S_OK);
        // Kept as IUnknown because COM promises one identity pointer per object only for that
        // interface. Pointers to other interfaces of the same object may differ, so comparing them
        // could fail for no reason.
        addedCarried = testsupport::query<IUnknown>(carried.get());
        return FakeRemoteAgent::makeResult(S_OK);
    });
    agent_->respond(175, [&](IUnknown* request, const AgentCall&) {
        ComPtr<IDispatch> carried;
        EXPECT_EQ(face<ISARemoveElementRequest>(request)->get_Element(carried.put()), S_OK);
        const auto named = face<sa::IPQXReportObject>(carried.get());
        EXPECT_TRUE(named);
        // The name can be read only if the element really is a report object. The expectation
        // above has already recorded a failure if it is not.
        if (named) {
            removedName = reportlayouttest::elementName(named.get());
        }
        return FakeRemoteAgent::makeResult(S_OK);
    });
    agent_->respond(189, [&](IUnknown* request, const AgentCall&) {
        const auto element = face<ISAElementRequest>(request);
        ComBstr name;
        EXPECT_EQ(element->get_OldName(name.receive()), S_OK);
        oldName = name.toU16String();
        ComPtr<IDispatch> carried;
        EXPECT_EQ(element->get_Element(carried.put()), S_OK);
        newCarried = testsupport::query<IUnknown>(carried.get());
        return FakeRemoteAgent::makeResult(S_OK);
    });
    ASSERT_EQ(controller_->AddChartObject(added.get()), S_OK);
    ASSERT_EQ(controller_->ModifyChartObject(added.get(), changed.get()), S_OK);
    ASSERT_EQ(controller_->RemoveChartObject(changed.get()), S_OK);
    EXPECT_EQ(addedCarried.get(), testsupport::query<IUnknown>(added.get()).get());
    EXPECT_EQ(oldName, u"Sales");
    EXPECT_EQ(newCarried.get(), testsupport::query<IUnknown>(changed.get()).get());
    // The server finds the object by its name: a new plain report object carries it.
    EXPECT_EQ(removedName, u"Sales");
    // One event for each change, in the order of the calls. The "true" comes from the plain S_OK
    // that the agent gave for the removal.
    EXPECT_EQ(heard(), "Added(1) Changed(1) Removed(1,true)");
}

TEST_F(ServerReportDefControllerTest, AChangeThatWentThroughDropsTheClientsWholeUndoHistory)
{
    const auto sales = chart(u"Sales", sa::areaReportFooter);
    const std::vector<std::pair<std::string, std::function<HRESULT()>>> changes = {
        {"add", [&] { return controller_->AddChartObject(sales.get()); }},
        {"modify", [&] { return controller_->ModifyChartObject(sales.get(), sales.get()); }},
        {"remove", [&] { return controller_->RemoveChartObject(sales.get()); }},
    };
    // The history is refilled in each round because the change before it emptied both stacks.
    // Going from "1/1" to "0/0" shows that redo units are dropped along with undo units.
    for (const auto& [what, change] : changes) {
        fillHistory();
        EXPECT_EQ(change(), S_OK) << what;
        EXPECT_EQ(history(), "0/0") << what;
    }
}

TEST_F(ServerReportDefControllerTest, AFailedSendChangesNothingKeepsTheHistoryAndIsNotHeard)
{
    // Both definitions are held so that the style case gets as far as the server. The starting
    // style 2 differs from the requested 3, so a style written in spite of the refusal would show.
    const auto report = holdReport(2);
    holdData();
    const auto sales = chart(u"Sales", sa::areaReportHeader);
    for (const LONG id : {150, 165, 175, 189}) {
        agent_->respond(id, FakeRemoteAgent::makeResult(serverRefused, nullptr, u"refused"));
    }
    const std::vector<std::pair<std::string, std::function<HRESULT()>>> changes = {
        {"style", [&] { return controller_->ApplyReportStyle(3); }},
        {"add", [&] { return controller_->AddChartObject(sales.get()); }},
        {"modify", [&] { return controller_->ModifyChartObject(sales.get(), sales.get()); }},
        {"remove", [&] { return controller_->RemoveChartObject(sales.get()); }},
    };
    for (const auto& [what, change] : changes) {
        fillHistory();
        EXPECT_EQ(change(), serverRefused) << what;
        EXPECT_EQ(history(), "1/1") << what;
        // Exactly one send proves that the refusal came from the server and not from a check made
        // before sending, and that the controller did not try again.
        EXPECT_EQ(agent_->sentIds().size(), 1u) << what;
    }
    LONG style = 0;
    EXPECT_EQ(report->get_ReportStyle(&style), S_OK);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(heard(), "");
}

// The caller gets S_OK for both replies. The difference between S_OK and S_FALSE reaches only the
// listeners, as the last argument of the Removed event.
TEST_F(ServerReportDefControllerTest, TheServersStatusSaysWhetherTheFieldsAreStillInUse)
{
    const auto sales = chart(u"Sales", sa::areaReportHeader);
    const auto removed = make<sa::IPQXReportObject>(CLSID_ReportObject);
    for (const auto& [status, expected] :
         std::vector<std::pair<HRESULT, std::string>>{{S_OK, "Removed(1,true)"}, {S_FALSE, "Removed(1,false)"}}) {
        agent_->respond(175, FakeRemoteAgent::makeResult(status, removed.get()));
        EXPECT_EQ(controller_->RemoveChartObject(sales.get()), S_OK);
        EXPECT_EQ(heard(), expected);
        ASSERT_EQ(sink_->calls().size(), 1u);
        // The event hands on the element from the server's reply, not the chart the caller passed
        // in.
        EXPECT_EQ(sink_->calls()[0].args.at(1).get().pdispVal, testsupport::query<IDispatch>(removed.get()).get());
        // A new sink gives the second round an empty record. The old connection is ended by its
        // cookie, not by the sink pointer, so sink_ can be replaced first. The new cookie is kept
        // for TearDown.
        sink_ = testsupport::makeSink(DIID__IPQXReportDefControllerEvents);
        testsupport::unadvise(controller_.get(), DIID__IPQXReportDefControllerEvents, cookie_);
        cookie_ = testsupport::advise(controller_.get(), DIID__IPQXReportDefControllerEvents, sink_.get());
    }
}

TEST_F(ServerReportDefControllerTest, AChartOutsideTheReportAndGroupAreasOrWithoutFieldsIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        std::string what;
        ComPtr<sa::IPQXChartObject> chart;
        UINT message;
    };
    // Each chart breaks a single rule, so the message shows which one was applied: 17051 for the
    // area, 17056 for missing or plain data fields, 17057 for missing condition fields.
    const std::vector<Case> cases = {
        {"detail", chart(u"C", sa::areaDetail), 17051},
        {"page header", chart(u"C", sa::areaPageHeader), 17051},
        {"page footer", chart(u"C", sa::areaPageFooter), 17051},
        {"no data fields", chart(u"C", sa::areaReportHeader, 1, 0), 17056},
        {"a data field that is no summary", chart(u"C", sa::areaReportHeader, 1, 1, true), 17056},
        {"no condition fields", chart(u"C", sa::areaReportHeader, 0, 1), 17057},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controller_->AddChartObject(c.chart.get()), qxErrInvalidChartObject) << c.what;
        EXPECT_EQ(threadError(), englishText(c.message)) << c.what;
        // A valid chart is passed as the old one, so the refusal can only come from the new one.
        const auto fine = chart(u"C", sa::areaGroupFooter);
        EXPECT_EQ(controller_->ModifyChartObject(fine.get(), c.chart.get()), qxErrInvalidChartObject) << c.what;
        EXPECT_EQ(threadError(), englishText(c.message)) << c.what;
    }
    // The log holds no Prepare either, so the rules are applied before the agent is touched at
    // all.
    EXPECT_EQ(agent_->logText(), "");
    EXPECT_EQ(heard(), "");
}

// The counterpart of the refusals above: the four areas that may hold a chart each lead to one
// request 165.
TEST_F(ServerReportDefControllerTest, TheChartsAreasPassEachOfThem)
{
    for (const LONG placement :
         {sa::areaReportHeader, sa::areaReportFooter, sa::areaGroupHeader, sa::areaGroupFooter}) {
        EXPECT_EQ(controller_->AddChartObject(chart(u"C", placement).get()), S_OK) << placement;
    }
    EXPECT_EQ(sent(), "165,165,165,165");
}

TEST_F(ServerReportDefControllerTest, MissingArgumentsAndNamesAreRefusedBeforeAnythingIsSent)
{
    // Valid in every respect but its name, so nothing else can be the cause of a refusal.
    const auto unnamed = chart(u"", sa::areaReportHeader);
    const auto sales = chart(u"Sales", sa::areaReportHeader);
    ComPtr<sa::IPQXReportObject> object;
    ComPtr<sa::IPQXSection> section;
    ComPtr<IUnknown> info;
    LONG style = 0;
    struct Case {
        std::string what;
        std::function<HRESULT()> run;
        HRESULT hr;
        UINT message;  // 0: no message compared
    };
    // The codes are not uniform, and callers may tell them apart: a null chart is E_INVALIDARG for
    // add but E_POINTER for remove and modify. For the object lookup a null name is E_POINTER,
    // while an empty one has its own code and message.
    const std::vector<Case> cases = {
        {"add null", [&] { return controller_->AddChartObject(nullptr); }, E_INVALIDARG, 0},
        {"remove null", [&] { return controller_->RemoveChartObject(nullptr); }, E_POINTER, 0},
        {"remove unnamed", [&] { return controller_->RemoveChartObject(unnamed.get()); }, E_INVALIDARG, 0},
        {"modify null old", [&] { return controller_->ModifyChartObject(nullptr, sales.get()); }, E_POINTER, 0},
        {"modify null new", [&] { return controller_->ModifyChartObject(sales.get(), nullptr); }, E_POINTER, 0},
        {"modify unnamed", [&] { return controller_->ModifyChartObject(unnamed.get(), sales.get()); }, E_INVALIDARG, 0},
        {"charts null", [&] { return controller_->QueryChartObjects(nullptr); }, E_INVALIDARG, 0},
        {"object by empty name", [&] { return core().GetReportObjectByName(ComBstr(u"").get(), object.put()); },
         qxErrInvalidReportObjectName, 16955},
        {"section by empty name", [&] { return core().GetSectionByName(ComBstr(u"").get(), section.put()); },
         qxErrInvalidReportSectionName, 16956},
        {"object by null name", [&] { return core().GetReportObjectByName(nullptr, object.put()); }, E_POINTER, 0},
        {"info by empty name", [&] { return core().FetchReportObjectInfo(197, ComBstr(u"").get(), info.put()); },
         E_INVALIDARG, 0},
        {"info into null", [&] { return core().FetchReportObjectInfo(197, ComBstr(u"A").get(), nullptr); }, E_POINTER,
         0},
        {"style without a report", [&] { return controller_->get_ReportStyle(&style); }, E_POINTER, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(), c.hr) << c.what;
        if (c.message != 0) {
            EXPECT_EQ(threadError(), englishText(c.message)) << c.what;
        }
    }
    EXPECT_EQ(agent_->logText(), "");
    EXPECT_EQ(heard(), "");
}

// The charts sit in the detail area, which add would otherwise refuse with
// qxErrInvalidChartObject. Getting the internal error instead shows that the agent is looked for
// before the chart's rules are applied.
TEST_F(ServerReportDefControllerTest, WithoutAnAgentNothingIsChecked)
{
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    ComPtr<sa::IPQXReportObjects> charts;
    ComPtr<sa::IPQXReportObject> object;
    for (const auto& [what, run] : std::vector<std::pair<std::string, std::function<HRESULT()>>>{
             {"add", [&] { return controller_->AddChartObject(chart(u"C", sa::areaDetail).get()); }},
             {"remove", [&] { return controller_->RemoveChartObject(chart(u"C", sa::areaDetail).get()); }},
             {"charts", [&] { return controller_->QueryChartObjects(charts.put()); }},
             {"by name", [&] { return core().GetReportObjectByName(ComBstr(u"C").get(), object.put()); }}}) {
        EXPECT_EQ(run(), tolvark::qxErrInternal) << what;
        EXPECT_EQ(threadError(), englishText(16897)) << what;
    }
}

TEST_F(ServerReportDefControllerTest, TheStyleNoneSendsNothingKeepsTheHistoryAndIsSet)
{
    // Starts from 3 so that setting the style none is a visible change.
    const auto report = holdReport(3);
    fillHistory();
    EXPECT_EQ(controller_->ApplyReportStyle(qxReportStyleNone), S_OK);
    EXPECT_EQ(agent_->logText(), "");
    // Nothing went to the server, so the client's undo units still apply and are kept, unlike
    // after a style that is sent.
    EXPECT_EQ(history(), "1/1");
    LONG style = 0;
    EXPECT_EQ(controller_->get_ReportStyle(&style), S_OK);
    EXPECT_EQ(style, qxReportStyleNone);
    // Style changes are announced with 4 where chart changes use 1, and with a null object, since
    // no single element changed.
    EXPECT_EQ(heard(), "Changed(4)");
    ASSERT_EQ(sink_->calls().size(), 1u);
    EXPECT_EQ(sink_->calls()[0].args.at(1).get().pdispVal, nullptr);
}

// The full course of a style that is sent: request 150 with the style as its option, then the
// history dropped, the style written to the report and one event.
TEST_F(ServerReportDefControllerTest, AStyleIsSentWithTheResultFieldsThenSetAndTheHistoryDropped)
{
    const auto report = holdReport(0);
    holdData();
    fillHistory();
    EXPECT_EQ(controller_->ApplyReportStyle(5), S_OK);
    EXPECT_EQ(agent_->logText(), "Prepare,ExecuteRequest:150");
    EXPECT_EQ(lastSend().option, 5);
    EXPECT_EQ(history(), "0/0");
    LONG style = 0;
    EXPECT_EQ(report->get_ReportStyle(&style), S_OK);
    EXPECT_EQ(style, 5);
    EXPECT_EQ(heard(), "Changed(4)");
}

TEST_F(ServerReportDefControllerTest, AStyleWithoutTheDefinitionsItNeedsSendsNothingAndKeepsTheHistory)
{
    // No report definition: E_POINTER for any style, before the server hears of it.
    fillHistory();
    EXPECT_EQ(controller_->ApplyReportStyle(3), E_POINTER);
    EXPECT_EQ(controller_->ApplyReportStyle(qxReportStyleNone), E_POINTER);
    EXPECT_EQ(agent_->logText(), "");
    // One filling serves both calls above, as neither of them may touch the history.
    EXPECT_EQ(history(), "1/1");
    // A report but no data definition: only the style none can be set.
    const auto report = holdReport(2);
    EXPECT_EQ(controller_->ApplyReportStyle(3), E_POINTER);
    EXPECT_EQ(agent_->logText(), "");
    EXPECT_EQ(history(), "1/1");
    LONG style = 0;
    EXPECT_EQ(report->get_ReportStyle(&style), S_OK);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(controller_->ApplyReportStyle(qxReportStyleNone), S_OK);
}

// Three replies to the same request: an element of the right kind, one of another kind, and a
// failure.
TEST_F(ServerReportDefControllerTest, TheLookupsHandOutTheServersElementOrNone)
{
    const auto found = make<sa::IPQXReportObject>(CLSID_ReportObject);
    agent_->respond(197, FakeRemoteAgent::makeResult(S_OK, found.get()));
    ComPtr<sa::IPQXReportObject> object;
    EXPECT_EQ(core().GetReportObjectByName(ComBstr(u"Sales").get(), object.put()), S_OK);
    EXPECT_EQ(object.get(), found.get());
    // A section is no report object: none.
    agent_->respond(197, FakeRemoteAgent::makeResult(S_OK, make<sa::IPQXSection>(CLSID_Section).get()));
    // The call succeeds although it found nothing usable, so callers have to test the pointer as
    // well as the result code.
    EXPECT_EQ(core().GetReportObjectByName(ComBstr(u"Sales").get(), object.put()), S_OK);
    EXPECT_FALSE(object);
    agent_->respond(197, FakeRemoteAgent::makeResult(serverRefused));
    EXPECT_EQ(core().GetReportObjectByName(ComBstr(u"Sales").get(), object.put()), serverRefused);
    // Any request number goes as given.
    ComPtr<IUnknown> info;
    // The lookups above have logged their own requests, which would otherwise show up in the ids
    // compared below.
    agent_->clearLog();
    EXPECT_EQ(core().FetchReportObjectInfo(300, ComBstr(u"X").get(), info.put()), S_OK);
    EXPECT_EQ(sent(), "300");
}

TEST_F(ServerReportDefControllerTest, TheChartListIsTheServersReply)
{
    const auto charts = make<sa::IPQXReportObjects>(CLSID_ReportObjects);
    agent_->respond(205, FakeRemoteAgent::makeResult(S_OK, charts.get()));
    ComPtr<sa::IPQXReportObjects> list;
    EXPECT_EQ(controller_->QueryChartObjects(list.put()), S_OK);
    EXPECT_EQ(list.get(), charts.get());
    agent_->respond(205, FakeRemoteAgent::makeResult(serverRefused));
    EXPECT_EQ(controller_->QueryChartObjects(list.put()), serverRefused);
    // The variable held the first list before this call. It ends up empty, so a failed query does
    // not leave the caller with an outdated list.
    EXPECT_FALSE(list);
}

TEST_F(ServerReportDefControllerTest, ThePropertiesReadBackAsKept)
{
    ComPtr<IUnknown> held;
    EXPECT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_EQ(held.get(), testsupport::query<IUnknown>(agent_->asAgent()).get());
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_EQ(held.get(), testsupport::query<IUnknown>(manager_.get()).get());
    // Null is accepted and clears the manager, so the controller can be without one.
    EXPECT_EQ(controller_->put_UndoManager(nullptr), S_OK);
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held);
    LONG locale = 0;
    EXPECT_EQ(controller_->get_LocaleID(&locale), S_OK);
    // 1024 is the Windows user default locale, which the controller reports until another is set.
    // 1033 below is US English.
    EXPECT_EQ(locale, 1024);
    EXPECT_EQ(controller_->put_LocaleID(1033), S_OK);
    EXPECT_EQ(controller_->get_LocaleID(&locale), S_OK);
    EXPECT_EQ(locale, 1033);
    const auto report = holdReport();
    ComPtr<sa::IPQXReportDefinition> definition;
    EXPECT_EQ(controller_->get_ReportDefinition(definition.put()), S_OK);
    EXPECT_EQ(definition.get(), report.get());
}

// Takes the sink that Advise put on the source and calls it directly, as the source would when
// about to remove something.
TEST_F(ServerReportDefControllerTest, AdviseListensToADataDefinitionControllerAndNeverVetoes)
{
    const auto source = testsupport::makeObject<tolvark::CDataDefController, IPQXDataDefController>();
    ASSERT_TRUE(source);
    EXPECT_EQ(controller_->Advise(source.get()), S_OK);
    // The sink is on the source's connection point: OnRemoving reaches it and is accepted.
    ComPtr<IConnectionPointContainer> container = testsupport::query<IConnectionPointContainer>(source.get());
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IPQXDataDefControllerEvents, point.put()), S_OK);
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
    CONNECTDATA data{};
    ULONG fetched = 0;
    ASSERT_EQ(connections->Next(1, &data, &fetched), S_OK);
    ComPtr<IDispatch> sink = testsupport::query<IDispatch>(data.pUnk);
    // Next hands out a reference that the caller owns. The query above has taken its own, so this
    // one is released at once, before an ASSERT could leave the test and leak it.
    data.pUnk->Release();
    ASSERT_TRUE(sink);
    // Starts at a value other than zero, so the zero expected later proves that the handler wrote
    // its consent and did not merely leave the variable alone.
    LONG errorCode = -5;
    VARIANT errorInfo;
    VariantInit(&errorInfo);
    VARIANT args[5];
    for (auto& arg : args) {
        VariantInit(&arg);
    }
    // Arguments in reverse order: (LONG, LONG, IDispatch*, LONG*, VARIANT*).
    args[0].vt = VT_VARIANT | VT_BYREF;
    args[0].pvarVal = &errorInfo;
    args[1].vt = VT_I4 | VT_BYREF;
    args[1].plVal = &errorCode;
    args[2].vt = VT_DISPATCH;
    args[2].pdispVal = nullptr;
    args[3].vt = VT_I4;
    args[4].vt = VT_I4;
    args[4].lVal = 1;
    DISPPARAMS params{args, nullptr, 5, 0};
    EXPECT_EQ(sink->Invoke(tolvark::dispid::datadef_controller_events::OnRemoving, IID_NULL, 1024, DISPATCH_METHOD,
                           &params, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(controller_->Unadvise(source.get()), S_OK);
    ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
    // S_FALSE means that fewer connections came back than the one asked for, so none is left after
    // Unadvise.
    EXPECT_EQ(connections->Next(1, &data, &fetched), S_FALSE);
    // A source without the event interface is left alone.
    EXPECT_EQ(controller_->Advise(manager_.get()), S_OK);
}

TEST_F(ServerReportDefControllerTest, AdviseAndUnadviseTouchOnlyTheConnectionOfTheSourceNamed)
{
    const auto source = testsupport::makeObject<tolvark::CDataDefController, IPQXDataDefController>();
    const auto other = testsupport::makeObject<tolvark::CDataDefController, IPQXDataDefController>();
    ASSERT_TRUE(source && other);
    // Counts again at each call, so every step below sees the connections as they are at that
    // moment.
    const auto connections = [&] {
        return testsupport::connectionsOn(source.get(), DIID__IPQXDataDefControllerEvents);
    };
    ASSERT_EQ(controller_->Advise(source.get()), S_OK);
    ASSERT_EQ(connections(), 1u);

    // The undo manager lacks the event interface. The call still succeeds and must not first drop
    // the connection that an earlier Advise made.
    EXPECT_EQ(controller_->Advise(manager_.get()), S_OK);
    EXPECT_EQ(connections(), 1u) << "a source without the events leaves the connection held";
    // Unadvise goes by the source it is given. If it simply dropped whatever was held, the count
    // on the first source would fall to 0 here instead of at the last call.
    EXPECT_EQ(controller_->Unadvise(other.get()), S_OK);
    EXPECT_EQ(connections(), 1u) << "another source's unadvise leaves it too";
    EXPECT_EQ(controller_->Unadvise(source.get()), S_OK);
    EXPECT_EQ(connections(), 0u);
}

}  // namespace
