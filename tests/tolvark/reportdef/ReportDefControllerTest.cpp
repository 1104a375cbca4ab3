// The report-definition controller's core in process: what it forwards to its contained
// data-definition controller, the report definition it holds, transactions, the before-change
// events and their veto, the after-change events that mark the data definition modified, the
// sub-controllers, and the class made from the built library by its ProgID.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/veto.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ClientUndoUnit.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/ReportDefController.h"
#include "tolvark/reportdefcontroller2.h"

namespace {

using platform::com::ComPtr;
using platform::reportserver::FakeRemoteAgent;
using sa_error::test::identityOf;
using sa_error::test::raised;
using sa_error::test::takeReported;
using tolvark::CReportDefController2;
namespace events = tolvark::dispid::reportdef_controller2_events;

// Compared with the sourceFile of a reported error, so a test shows that the controller's own unit
// reported the failure and not merely that the code matches.
constexpr std::u16string_view reportDefControllerUnit = u"reportdefcontroller2";
// The cast is needed because the literal does not fit a signed 32-bit HRESULT as written; the
// result is negative and so counts as a failure. The tests use it for a sink's veto and for a
// refusing reply. No check in the controller itself is expected to give it, so seeing it come back
// shows that the code was passed on unchanged.
constexpr HRESULT refusedBySinkCode = static_cast<HRESULT>(0x80040201);

// An object that cannot answer any interface beyond IUnknown for want of memory.
class StarvedObject final : public platform::com::ComObject<StarvedObject, IUnknown> {
    // Answers with E_OUTOFMEMORY where an object lacking the interface would answer E_NOINTERFACE.
    // put_ReportDefinition has to tell the two apart: the first fails the put, the second counts
    // as passing null. The out pointer is cleared because QueryInterface must leave null on
    // failure.
    HRESULT queryOther(REFIID, void** ppv) noexcept override
    {
        *ppv = nullptr;
        return E_OUTOFMEMORY;
    }
};

// Google Test builds a new fixture for each test, so no bound definition, language or modified
// mark passes from one test to the next. The controller starts unbound: a test that needs an
// agent, an undo manager or definitions puts them itself.
class ReportDefControllerTest : public sa_error::test::ErrorTest {
protected:
    // The member initialisers have already run, so the asserts check what they made. A fatal
    // failure here keeps the test body from running on null pointers.
    void SetUp() override
    {
        ErrorTest::SetUp();
        ASSERT_TRUE(controller_);
        ASSERT_TRUE(agent_);
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
    }

    // What get_ReportDefinition hands out, owned.
    ComPtr<sa::IPQXReportDefinition> handedOutDefinition()
    {
        // Comes back null, with S_OK from the getter, while no definition is held. The check is an
        // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
        ComPtr<sa::IPQXReportDefinition> definition;
        EXPECT_EQ(controller_->get_ReportDefinition(definition.put()), S_OK);
        return definition;
    }
    // The downcast holds because controller_ is made in process by makeObject from this very
    // class. It would not hold for a controller obtained through a class factory of the built
    // library.
    CReportDefController2& core() { return *static_cast<CReportDefController2*>(controller_.get()); }
    tolvark::CDataDefController& contained() { return core().dataDefController(); }

    // The report server's report definition, empty.
    ComPtr<sa::IPQXReportDefinition> newReportDefinition()
    {
        // Creation goes through COM, so it works only while classes_ serves the class. On failure
        // the test is marked failed and the caller gets a null pointer.
        ComPtr<sa::IPQXReportDefinition> definition;
        EXPECT_EQ(CoCreateInstance(CLSID_ReportDefinition, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXReportDefinition::iid,
                                   definition.putVoid()),
                  S_OK);
        return definition;
    }
    ComPtr<sa::IPQXDataDefinition> newDataDefinition()
    {
        ComPtr<sa::IPQXDataDefinition> definition;
        EXPECT_EQ(CoCreateInstance(CLSID_DataDefinition, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXDataDefinition::iid,
                                   definition.putVoid()),
                  S_OK);
        return definition;
    }

    // Declared first so that it is constructed before, and destroyed after, the pointers below and
    // those of derived fixtures. Objects of the served classes are therefore made and released
    // while the classes are still available.
    testsupport::ServedClasses classes_{REPORTSERVER_LIBRARY,
                                        {CLSID_DataDefinition, CLSID_ReportDefinition, CLSID_ChartObject}};
    ComPtr<IPQXReportDefController2> controller_ =
        testsupport::makeObject<CReportDefController2, IPQXReportDefController2>();
    // Records the calls it gets and plays back prepared answers. It has no effect on the
    // controller until put_RemoteAgent passes it in.
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<IOleUndoManager> manager_;
};

TEST_F(ReportDefControllerTest, DispatchTableIsSound)
{
    testsupport::expectSoundTable(CReportDefController2::dispatchTable());
}

TEST_F(ReportDefControllerTest, AnswersItsInterfacesAndTheOlderControllersOne)
{
    // The older interface is in the list because a client that knows only that one must still be
    // able to use this class. The IID is printed on failure, since the loop would otherwise not
    // show which query was refused.
    for (const IID& iid : {IPQXReportDefController::iid, IPQXReportDefController2::iid,
                           IPQXReportDefControllerInternal2::iid, IID_IDispatch, IID_IConnectionPointContainer}) {
        ComPtr<IUnknown> answered;
        EXPECT_EQ(controller_->QueryInterface(iid, answered.putVoid()), S_OK) << platform::com::formatGuidUtf8(iid);
    }
}

// ---- Forwarded to the contained controller ----

TEST_F(ReportDefControllerTest, AgentManagerLanguageAndDataDefinitionReachTheContainedController)
{
    // The four puts go to the outer controller and the checks below read the contained one, so a
    // value that stayed in the outer object would be found missing.
    ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
    ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
    ASSERT_EQ(controller_->put_LocaleID(0x0407), S_OK);
    const ComPtr<sa::IPQXDataDefinition> definition = newDataDefinition();
    ASSERT_EQ(controller_->put_DataDefinition(definition.get()), S_OK);

    ComPtr<IUnknown> agent;
    ASSERT_EQ(contained().get_RemoteAgent(agent.put()), S_OK);
    // Two interface pointers to one COM object may differ, so objects are compared by identity and
    // not by the pointers themselves.
    EXPECT_EQ(identityOf(agent.get()), identityOf(agent_->asAgent()));
    ComPtr<IUnknown> manager;
    ASSERT_EQ(contained().get_UndoManager(manager.put()), S_OK);
    EXPECT_EQ(identityOf(manager.get()), identityOf(manager_.get()));
    LONG localeId = 0;
    ASSERT_EQ(contained().get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 0x0407);
    ComPtr<sa::IPQXDataDefinition> held;
    ASSERT_EQ(contained().get_DataDefinition(held.put()), S_OK);
    EXPECT_EQ(identityOf(held.get()), identityOf(definition.get()));
    // The accessor that internal code uses must lead to the same object as the contained
    // controller's property, or the two would work on different data definitions.
    EXPECT_EQ(identityOf(core().GetDataDefinition().get()), identityOf(definition.get()));

    // And read back through the controller, which answers with what the contained one holds.
    ASSERT_EQ(contained().put_LocaleID(0x0409), S_OK);
    // The outer controller was given 0x0407 and the contained one has since been changed to
    // 0x0409. Reading 0x0409 here proves that the getter asks the contained controller and does
    // not answer from the outer copy.
    ASSERT_EQ(controller_->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 0x0409);
    ComPtr<IUnknown> read;
    ASSERT_EQ(controller_->get_RemoteAgent(read.put()), S_OK);
    EXPECT_EQ(identityOf(read.get()), identityOf(agent_->asAgent()));
    ASSERT_EQ(controller_->get_UndoManager(read.put()), S_OK);
    EXPECT_EQ(identityOf(read.get()), identityOf(manager_.get()));
}

TEST_F(ReportDefControllerTest, KeepsTheLanguageForItsOwnMessagesAsWellAsForwardingIt)
{
    // There are two copies of the language: this one, which starts at 1024, and the contained
    // controller's. get_LocaleID reads the contained one, so the outer copy has to be checked
    // through localeId(). A put of 0x0407 must change both.
    EXPECT_EQ(core().localeId(), 1024u);
    ASSERT_EQ(controller_->put_LocaleID(0x0407), S_OK);
    EXPECT_EQ(core().localeId(), 0x0407u);
    LONG forwarded = 0;
    ASSERT_EQ(contained().get_LocaleID(&forwarded), S_OK);
    EXPECT_EQ(forwarded, 0x0407);

    // A null out pointer is an easy way to make the controller report an error from its own unit
    // after the language was changed.
    EXPECT_EQ(controller_->get_ReportDefinition(nullptr), E_POINTER);
    const sa_error::test::Reported reported = takeReported();
    EXPECT_EQ(reported.hr, E_POINTER);
    EXPECT_EQ(reported.sourceFile, reportDefControllerUnit);
}

TEST_F(ReportDefControllerTest, SendsAndSubmitsGoThroughTheContainedController)
{
    // Without an agent the contained controller refuses a change meant for the server.
    const ComPtr<testsupport::RecordingSink> notRun = testsupport::makeSink(IID_IDispatch);
    // These methods throw a _com_error instead of returning an HRESULT, and raised() catches it
    // for inspection. A null action gives E_POINTER even though the agent is missing too, so the
    // argument is checked before the agent.
    EXPECT_EQ(raised([&] { core().SubmitAction(notRun.get(), false); }).Error(), tolvark::qxErrInternal);
    EXPECT_EQ(raised([&] { core().SubmitAction(nullptr, false); }).Error(), E_POINTER);
    // The sink stands for the action to be run. A count of zero shows that the refusal came before
    // the action was invoked.
    EXPECT_EQ(notRun->callCount(), 0u);

    ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
    const ComPtr<IPQXResultInfo> answer = FakeRemoteAgent::makeResult(S_OK);
    agent_->respond(150, answer);
    // The reply must be the very object the agent was told to return, not a new one built from it.
    // The call texts below also fix the order: the agent is prepared before the request is
    // executed.
    const ComPtr<IPQXResultInfo> reply = core().SendRequest(150, 3, nullptr);
    EXPECT_EQ(identityOf(reply.get()), identityOf(answer.get()));
    EXPECT_EQ(agent_->callTexts(), (std::vector<std::string>{"Prepare", "ExecuteRequest:150"}));
    // The second argument of SendRequest reaches the agent as its option: 3 goes in and 3 is
    // recorded.
    EXPECT_EQ(agent_->calls().back().option, 3);

    // A refusing reply comes back as the contained controller raises it.
    agent_->respond(151, FakeRemoteAgent::makeResult(refusedBySinkCode, nullptr, u"refused"));
    // The agent call itself works and the failure sits in the result object. SendRequest has to
    // look into the result and throw its code, or a caller would take a refused request for a
    // completed one.
    EXPECT_EQ(raised([&] { core().SendRequest(151, 0, nullptr); }).Error(), refusedBySinkCode);
}

TEST_F(ReportDefControllerTest, AdviseAndUnadviseConnectNothing)
{
    // This Advise is a method of the controller's interface and not the one of a connection point.
    // It succeeds without connecting, so the event fired below is not heard. To receive events a
    // sink has to be connected as testsupport::advise does it in the other tests.
    const ComPtr<testsupport::RecordingSink> sink = testsupport::makeSink(DIID__IPQXReportDefController2Events);
    EXPECT_EQ(controller_->Advise(sink.get()), S_OK);
    // The object argument may be null when an event is fired.
    core().FireOnChangedAndMark(qxReportDefType_Definition, nullptr);
    EXPECT_EQ(controller_->Unadvise(sink.get()), S_OK);
    EXPECT_EQ(sink->callCount(), 0u);
    EXPECT_EQ(controller_->Advise(nullptr), S_OK);
}

// ---- The report definition ----

TEST_F(ReportDefControllerTest, KeepsAReportDefinitionAndNothingElse)
{
    EXPECT_FALSE(handedOutDefinition()) << "none after construction";

    const ComPtr<sa::IPQXReportDefinition> definition = newReportDefinition();
    ASSERT_EQ(controller_->put_ReportDefinition(definition.get()), S_OK);
    // Here the interface pointers themselves are compared, which is stricter than identity: the
    // getter hands out the same pointer that was put.
    EXPECT_EQ(handedOutDefinition().get(), definition.get());
    EXPECT_EQ(identityOf(core().reportDefinition().get()), identityOf(definition.get()));

    // An object that is no report definition leaves none, as null does.
    const ComPtr<testsupport::RecordingSink> other = testsupport::makeSink(IID_IDispatch);
    // The cast passes an IDispatch pointer under the wrong type. This works because every COM
    // interface begins with the three IUnknown methods, and the put has to query for the interface
    // it wants before it uses anything further. The query is refused, so the put succeeds and
    // leaves nothing held.
    ASSERT_EQ(controller_->put_ReportDefinition(
                  reinterpret_cast<sa::IPQXReportDefinition*>(static_cast<IDispatch*>(other.get()))),
              S_OK);
    EXPECT_FALSE(core().reportDefinition());
    // Bound again so that the null put that follows has something to clear; after the previous
    // step the controller already held nothing.
    ASSERT_EQ(controller_->put_ReportDefinition(definition.get()), S_OK);
    ASSERT_EQ(controller_->put_ReportDefinition(nullptr), S_OK);
    EXPECT_FALSE(core().reportDefinition());

    // Any other failure of the query fails the put, and what was held goes.
    ASSERT_EQ(controller_->put_ReportDefinition(definition.get()), S_OK);
    const ComPtr<IUnknown> starved = testsupport::makeObject<StarvedObject>();
    // The query's own code comes out unchanged, reported by the controller's unit. The definition
    // bound just before is still held afterwards, so the query has to succeed or be answered with
    // no interface before the held pointer may be replaced.
    EXPECT_EQ(controller_->put_ReportDefinition(reinterpret_cast<sa::IPQXReportDefinition*>(starved.get())),
              E_OUTOFMEMORY);
    EXPECT_EQ(takeReported().sourceFile, reportDefControllerUnit);
    EXPECT_EQ(identityOf(core().reportDefinition().get()), identityOf(definition.get()))
        << "a failed put changes nothing";
}

TEST_F(ReportDefControllerTest, ReportDefinitionThroughIDispatch)
{
    const ComPtr<sa::IPQXReportDefinition> definition = newReportDefinition();
    // The definition goes in as a plain IUnknown variant, as a late-bound client may pass it, and
    // comes back as an IDispatch one. The pointers may therefore differ, and the test compares
    // identities.
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"ReportDefinition", DISPATCH_PROPERTYPUTREF,
                                      {testsupport::variantOf(static_cast<IUnknown*>(definition.get()))}),
              S_OK);
    platform::com::ComVariant read;
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"ReportDefinition", DISPATCH_PROPERTYGET, {}, &read), S_OK);
    // The type is asserted first because pdispVal is a member of a union and means nothing under
    // another type.
    ASSERT_EQ(read.get().vt, VT_DISPATCH);
    EXPECT_EQ(identityOf(read.get().pdispVal), identityOf(definition.get()));
}

// ---- Transactions ----

TEST_F(ReportDefControllerTest, TransactionsAreTheContainedControllersAndAreHeardOnlyWhenTheyHappen)
{
    // The sink is connected before the failing calls, so their silence shows that no event was
    // fired and not that nobody was listening.
    const ComPtr<testsupport::RecordingSink> sink = testsupport::makeSink(DIID__IPQXReportDefController2Events);
    const DWORD cookie = testsupport::advise(controller_.get(), DIID__IPQXReportDefController2Events, sink.get());

    // No agent: the contained controller's E_UNEXPECTED, and no event.
    EXPECT_EQ(controller_->BeginTransaction(), E_UNEXPECTED);
    EXPECT_EQ(controller_->EndTransaction(), E_UNEXPECTED);
    EXPECT_EQ(sink->callCount(), 0u);

    ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
    EXPECT_EQ(controller_->BeginTransaction(), S_OK);
    EXPECT_EQ(controller_->EndTransaction(), S_OK);
    EXPECT_EQ(agent_->callTexts(), (std::vector<std::string>{"BeginTransaction", "EndTransaction"}));
    // Both calls succeeded, so there is one event for each, in the order of the calls and without
    // arguments.
    const std::vector<testsupport::SinkCall> calls = sink->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].dispId, events::OnBeginTransaction);
    EXPECT_EQ(calls[1].dispId, events::OnEndTransaction);
    EXPECT_TRUE(calls[0].args.empty());

    // An agent that fails: its code, and still no event.
    agent_->failAt(platform::reportserver::AgentOperation::BeginTransaction, 1, E_FAIL);
    EXPECT_EQ(controller_->BeginTransaction(), E_FAIL);
    // Still the two events from the successful pair. The begin event therefore has to be fired
    // after the agent has answered, and only on success.
    EXPECT_EQ(sink->callCount(), 2u);
    testsupport::unadvise(controller_.get(), DIID__IPQXReportDefController2Events, cookie);
}

// ---- Events ----

struct BeforeEvent {
    const char* name;
    DISPID dispId;
    platform::com::VetoResult (CReportDefController2::*fire)(LONG, IDispatch*);
};

const BeforeEvent beforeEvents[] = {
    {"OnChanging", events::OnChanging, &CReportDefController2::fireChanging},
    {"OnAdding", events::OnAdding, &CReportDefController2::fireAdding},
    {"OnRemoving", events::OnRemoving, &CReportDefController2::fireRemoving},
};

TEST_F(ReportDefControllerTest, TheFirstSinksVetoStopsTheEventAndIsRaisedWithoutErrorInfo)
{
    const ComPtr<testsupport::RecordingSink> first = testsupport::makeSink(DIID__IPQXReportDefController2Events);
    const ComPtr<testsupport::RecordingSink> second = testsupport::makeSink(DIID__IPQXReportDefController2Events);
    // The order of the two connections matters: sinks are called in the order they were advised,
    // and the test needs the refusing one to be asked first.
    const DWORD firstCookie = testsupport::advise(controller_.get(), DIID__IPQXReportDefController2Events, first.get());
    const DWORD secondCookie =
        testsupport::advise(controller_.get(), DIID__IPQXReportDefController2Events, second.get());
    const ComPtr<sa::IPQXReportDefinition> object = newReportDefinition();

    for (const BeforeEvent& event : beforeEvents) {
        SCOPED_TRACE(event.name);
        // Heard by both while nobody refuses.
        const std::size_t firstBefore = first->callCount();
        const std::size_t secondBefore = second->callCount();
        const platform::com::VetoResult allowed = (core().*event.fire)(qxReportDefType_Section, object.get());
        EXPECT_FALSE(allowed.vetoed());
        // Calls pile up over the passes of the loop, so the test looks at the increase and not at
        // the total.
        EXPECT_EQ(first->callCount(), firstBefore + 1);
        EXPECT_EQ(second->callCount(), secondBefore + 1);

        first->vetoOn(event.dispId, refusedBySinkCode);
        const std::size_t secondHeard = second->callCount();
        // The type differs from the one in the allowed call above. The arguments checked below can
        // then be recognised as those of the refused call: ReportObject, not Section.
        const platform::com::VetoResult veto = (core().*event.fire)(qxReportDefType_ReportObject, object.get());
        EXPECT_TRUE(veto.vetoed());
        EXPECT_EQ(veto.code, refusedBySinkCode);
        EXPECT_FALSE(veto.info) << "the sink left ErrorInfo empty";
        EXPECT_EQ(second->callCount(), secondHeard) << "no sink after the one that refused";

        // What the first sink was handed: nType, the object, ErrorCode 0 and an empty ErrorInfo.
        const testsupport::SinkCall heard = first->calls().back();
        EXPECT_EQ(heard.dispId, event.dispId);
        ASSERT_EQ(heard.args.size(), 4u);
        EXPECT_EQ(heard.args[0].get().vt, VT_I4);
        EXPECT_EQ(heard.args[0].get().lVal, qxReportDefType_ReportObject);
        ASSERT_EQ(heard.args[1].get().vt, VT_DISPATCH);
        EXPECT_EQ(identityOf(heard.args[1].get().pdispVal), identityOf(object.get()));
        // The sink was handed 0 although the veto carries the refusal code, so the code is the
        // sink's answer and not something the controller put in beforehand.
        EXPECT_EQ(heard.args[2].get().lVal, 0);
        EXPECT_EQ(heard.args[3].get().vt, VT_EMPTY);

        // raiseVeto turns the result into an exception. Without an error object from the sink the
        // exception carries the code alone, so no text may be made up for it.
        const _com_error error = raised([&] { tolvark::raiseVeto(veto); });
        EXPECT_EQ(error.Error(), refusedBySinkCode);
        EXPECT_EQ(error.ErrorInfo(), nullptr);
        // A code of 0 withdraws the veto, so this sink refuses nothing in the following passes.
        first->vetoOn(event.dispId, 0);
    }
    testsupport::unadvise(controller_.get(), DIID__IPQXReportDefController2Events, secondCookie);
    testsupport::unadvise(controller_.get(), DIID__IPQXReportDefController2Events, firstCookie);
}

// The counterpart for events after a change. They return nothing, because what has already
// happened cannot be refused.
struct AfterEvent {
    const char* name;
    DISPID dispId;
    void (CReportDefController2::*fire)(LONG, IDispatch*);
};

TEST_F(ReportDefControllerTest, AfterChangeEventsMarkTheDataDefinitionModifiedFirst)
{
    const AfterEvent afterEvents[] = {
        {"OnChanged", events::OnChanged, &CReportDefController2::FireOnChangedAndMark},
        {"OnAdded", events::OnAdded, &CReportDefController2::FireOnAddedAndMark},
        {"OnRemoved", events::OnRemoved, &CReportDefController2::FireOnRemovedAndMark},
    };
    const ComPtr<sa::IPQXReportDefinition> object = newReportDefinition();
    for (const AfterEvent& event : afterEvents) {
        SCOPED_TRACE(event.name);
        // A new controller each time: the mark never goes back.
        const ComPtr<IPQXReportDefController2> fresh =
            testsupport::makeObject<CReportDefController2, IPQXReportDefController2>();
        ASSERT_TRUE(fresh);
        CReportDefController2& controller = *static_cast<CReportDefController2*>(fresh.get());
        const ComPtr<testsupport::RecordingSink> sink = testsupport::makeSink(DIID__IPQXReportDefController2Events);
        const DWORD cookie = testsupport::advise(fresh.get(), DIID__IPQXReportDefController2Events, sink.get());
        // The mark is read inside the sink while the event is being delivered. If the controller
        // fired first and marked afterwards, modified() would be true at the end but this flag
        // would stay false. The handler captures locals of this pass by reference, which is why
        // the sink is disconnected before the pass ends.
        bool markedWhenHeard = false;
        sink->onInvoke([&](testsupport::RecordingSink&, const testsupport::SinkCall&) {
            markedWhenHeard = controller.dataDefController().modified();
        });

        EXPECT_FALSE(controller.dataDefController().modified());
        (controller.*event.fire)(qxReportDefType_Area, object.get());
        EXPECT_TRUE(controller.dataDefController().modified());
        EXPECT_TRUE(markedWhenHeard);
        const std::vector<testsupport::SinkCall> calls = sink->calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].dispId, event.dispId);
        // These events carry the type and the object. The ErrorCode and ErrorInfo of the
        // before-change events are absent, which is why two arguments are expected here and four
        // there.
        ASSERT_EQ(calls[0].args.size(), 2u);
        EXPECT_EQ(calls[0].args[0].get().lVal, qxReportDefType_Area);
        EXPECT_EQ(identityOf(calls[0].args[1].get().pdispVal), identityOf(object.get()));
        testsupport::unadvise(fresh.get(), DIID__IPQXReportDefController2Events, cookie);
    }
}

// ---- Checks before what is not served yet ----

struct Refused {
    const char* what;
    std::function<HRESULT(IPQXReportDefController2&)> call;
    HRESULT hr;
};

TEST_F(ReportDefControllerTest, ArgumentsAndTheReportDefinitionAreCheckedFirst)
{
    // A real chart object is needed to get past the argument check, so that the missing report
    // definition is what decides.
    ComPtr<sa::IPQXChartObject> held;
    ASSERT_EQ(
        CoCreateInstance(CLSID_ChartObject, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXChartObject::iid, held.putVoid()),
        S_OK);
    sa::IPQXChartObject* chart = held.get();
    // The codes show the order of the checks. With no definition held, a null chart gives
    // E_INVALIDARG and a valid one gives E_UNEXPECTED, so arguments are looked at first.
    // get_ReportStyle answers E_POINTER both for a null out pointer and for a missing definition,
    // so a caller cannot tell the two apart by the code.
    const Refused withoutDefinition[] = {
        {"AddChartObject(null)", [](auto& c) { return c.AddChartObject(nullptr); }, E_INVALIDARG},
        {"RemoveChartObject(null)", [](auto& c) { return c.RemoveChartObject(nullptr); }, E_INVALIDARG},
        {"ModifyChartObject(null, chart)", [&](auto& c) { return c.ModifyChartObject(nullptr, chart); }, E_INVALIDARG},
        {"ModifyChartObject(chart, null)", [&](auto& c) { return c.ModifyChartObject(chart, nullptr); }, E_INVALIDARG},
        {"AddChartObject", [&](auto& c) { return c.AddChartObject(chart); }, E_UNEXPECTED},
        {"RemoveChartObject", [&](auto& c) { return c.RemoveChartObject(chart); }, E_UNEXPECTED},
        {"ModifyChartObject", [&](auto& c) { return c.ModifyChartObject(chart, chart); }, E_UNEXPECTED},
        {"ReportStyle(null)", [](auto& c) { return c.get_ReportStyle(nullptr); }, E_POINTER},
        {"ReportStyle",
         [](auto& c) {
             LONG style = 0;
             return c.get_ReportStyle(&style);
         },
         E_POINTER},
        {"QueryChartObjects(null)", [](auto& c) { return c.QueryChartObjects(nullptr); }, E_POINTER},
        {"ReportDefinition(null)", [](auto& c) { return c.get_ReportDefinition(nullptr); }, E_POINTER},
    };
    for (const Refused& c : withoutDefinition) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(*controller_), c.hr);
        // A returned code is not enough: the failure must also have been reported with the same
        // code by the controller's own unit.
        const sa_error::test::Reported reported = takeReported();
        EXPECT_EQ(reported.hr, c.hr);
        EXPECT_EQ(reported.sourceFile, reportDefControllerUnit);
    }
}

TEST_F(ReportDefControllerTest, SubControllersAreMadeOnceEach)
{
    // Shared by the getters below. Their interface types differ, so each caller wraps its getter
    // to take an IUnknown pointer. A fatal assert in here leaves the lambda only, and the checks
    // for the other controllers still run.
    const auto check = [&](const char* what, const IID& iid, auto call) {
        SCOPED_TRACE(what);
        EXPECT_EQ(call(nullptr), E_POINTER);
        EXPECT_EQ(takeReported().hr, E_POINTER);
        ComPtr<IUnknown> first;
        ComPtr<IUnknown> second;
        ASSERT_EQ(call(first.put()), S_OK);
        ASSERT_EQ(call(second.put()), S_OK);
        ASSERT_TRUE(first);
        // Equal pointers mean that the first call made the object and the second handed it out
        // again. A client may thus rely on getting one sub-controller of each kind.
        EXPECT_EQ(first.get(), second.get());  // the same object each time
        ComPtr<IUnknown> answered;
        EXPECT_EQ(first->QueryInterface(iid, answered.putVoid()), S_OK);
        EXPECT_EQ(identityOf(answered.get()).get(), identityOf(first.get()).get());
        ComPtr<IUnknown> dispatch;
        EXPECT_EQ(first->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
    };
    check("ReportAreaController", IPQXReportAreaController::iid, [&](IUnknown** out) {
        return controller_->get_ReportAreaController(reinterpret_cast<IPQXReportAreaController**>(out));
    });
    check("ReportSectionController", IPQXReportSectionController::iid, [&](IUnknown** out) {
        return controller_->get_ReportSectionController(reinterpret_cast<IPQXReportSectionController**>(out));
    });
    check("ReportObjectController", IPQXReportObjectController::iid, [&](IUnknown** out) {
        return controller_->get_ReportObjectController(reinterpret_cast<IPQXReportObjectController**>(out));
    });

    // The data-definition controller is reached through the internal interface, while the three
    // others come from the public one.
    const ComPtr<IPQXReportDefControllerInternal2> internal =
        testsupport::query<IPQXReportDefControllerInternal2>(controller_);
    ASSERT_TRUE(internal);
    check("DataDefController", IPQXDataDefController::iid, [&](IUnknown** out) {
        return internal->get_DataDefController(reinterpret_cast<IPQXDataDefController**>(out));
    });
}

TEST_F(ReportDefControllerTest, ASubControllerKeepsItsControllerAlive)
{
    ComPtr<IPQXReportObjectController> objects;
    ASSERT_EQ(controller_->get_ReportObjectController(objects.put()), S_OK);
    // COM offers no way to read a reference count, so AddRef is called for its return value and
    // undone at once. If the count was n, held is n + 1. After one more reference to the
    // sub-controller the same probe gives n + 2, which is the held + 1 expected below.
    const ULONG held = controller_->AddRef();
    controller_->Release();
    ComPtr<IPQXReportObjectController> again;
    ASSERT_EQ(controller_->get_ReportObjectController(again.put()), S_OK);
    // Each reference to the sub-controller is one to the controller too.
    const ULONG withAnother = controller_->AddRef();
    controller_->Release();
    EXPECT_EQ(withAnother, held + 1);
    // The extra reference and the fixture's own one are dropped, so that objects is what still
    // keeps the controller alive.
    again = nullptr;
    controller_ = nullptr;
    // The client's sub-controller still answers: its controller lives on through it.
    EXPECT_EQ(objects->Remove(nullptr), E_INVALIDARG);
    // Takes the error that the refused call reported, so it is not left behind when the test ends.
    takeReported();
}

// ---- The class made by its ProgID ----

TEST_F(ReportDefControllerTest, IsMadeFromTheBuiltLibraryByItsProgIdAndLetsItUnload)
{
    using DllCanUnloadNowFunction = HRESULT (*)();
    // The library's entry points are called directly, so the test does not depend on the class
    // being registered on the machine.
    const auto getClassObject =
        testsupport::libraryEntry<DllGetClassObjectFunction>(TOLVARK_LIBRARY, "DllGetClassObject");
    const auto canUnloadNow = testsupport::libraryEntry<DllCanUnloadNowFunction>(TOLVARK_LIBRARY, "DllCanUnloadNow");
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);

    // The class the registration writes under the ProgIDs.
    const platform::com::ObjectMapEntry* entry = nullptr;
    // The object map read here is the one linked into the test, and its CLSID is then used to ask
    // the built library. The two have to agree for the creation below to work. If no row has the
    // ProgID, entry stays null and the assert after the loop stops the test.
    for (const platform::com::ObjectMapEntry& candidate : tolvark::objectMapEntries()) {
        if (candidate.registration.versionIndependentProgId == "OmbrelReports.ReportDefController2") {
            entry = &candidate;
        }
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->registration.progId, "OmbrelReports.ReportDefController2.2");
    EXPECT_EQ(entry->registration.threadingModel, "Both");
    EXPECT_EQ(platform::com::formatGuidUtf8(entry->registration.clsid), "{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}");

    {
        // The inner block makes sure that all references are released before the last question to
        // the library.
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(getClassObject(entry->registration.clsid, IID_IClassFactory, factory.putVoid()), S_OK);
        ComPtr<IPQXReportDefController> controller;
        ASSERT_EQ(factory->CreateInstance(nullptr, IPQXReportDefController::iid, controller.putVoid()), S_OK);
        // Released early so that the S_FALSE below is owed to the living controller and not to its
        // factory.
        factory.reset();
        ComPtr<IPQXReportDefController2> second;
        ASSERT_EQ(controller->QueryInterface(IPQXReportDefController2::iid, second.putVoid()), S_OK);
        LONG localeId = 0;
        ASSERT_EQ(second->get_LocaleID(&localeId), S_OK);
        EXPECT_EQ(localeId, 1024);
        EXPECT_EQ(canUnloadNow(), S_FALSE);
    }
    // A count that was not given back by either object would keep the library loaded for good, and
    // this would still be S_FALSE.
    EXPECT_EQ(canUnloadNow(), S_OK) << "the controller and the one it contains are gone";
}

// ---- The report style ----

class ReportStyleTest : public ReportDefControllerTest {
protected:
    // The base part comes first because it creates the undo manager used here.
    void SetUp() override
    {
        ReportDefControllerTest::SetUp();
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
        // One unit on the undo stack serves as the marker: unitsOn gives 1 while the history is
        // kept and 0 once it has been emptied.
        ASSERT_EQ(manager_->Add(testsupport::makeObject<testsupport::ClientUndoUnit, IOleUndoUnit>().get()), S_OK);
        // The default answer is success. A test that needs a failing send replaces it before
        // applying the style.
        agent_->respond(150, FakeRemoteAgent::makeResult(S_OK, nullptr));
        cookie_ = testsupport::advise(controller_.get(), DIID__IPQXReportDefController2Events, sink_.get());
    }
    void TearDown() override
    {
        testsupport::unadvise(controller_.get(), DIID__IPQXReportDefController2Events, cookie_);
        // Null discards everything on the manager's stacks, so no undo unit outlives the test.
        EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        ReportDefControllerTest::TearDown();
    }
    void bindBoth()
    {
        ASSERT_EQ(controller_->put_ReportDefinition(definition_.get()), S_OK);
        ASSERT_EQ(controller_->put_DataDefinition(newDataDefinition().get()), S_OK);
    }
    // Reads the definition directly and not through the controller, so it shows what was really
    // written there.
    LONG style()
    {
        LONG value = 0;
        EXPECT_EQ(definition_->get_ReportStyle(&value), S_OK);
        return value;
    }
    std::vector<DISPID> heard() const { return heardBy(*sink_); }
    // Static and given its sink, so it also serves the test that connects a separate sink for each
    // of its controllers.
    static std::vector<DISPID> heardBy(const testsupport::RecordingSink& sink)
    {
        std::vector<DISPID> ids;
        for (const testsupport::SinkCall& call : sink.calls()) {
            ids.push_back(call.dispId);
        }
        return ids;
    }

    // Base classes are constructed first, so classes_ already serves the report definition class
    // when this initialiser runs.
    const ComPtr<sa::IPQXReportDefinition> definition_ = newReportDefinition();
    const ComPtr<testsupport::RecordingSink> sink_ = testsupport::makeSink(DIID__IPQXReportDefController2Events);
    DWORD cookie_ = 0;
};

TEST_F(ReportStyleTest, AStyleIsSentWithTheResultFieldsEmptiesTheUndoHistoryAndIsSet)
{
    bindBoth();
    ASSERT_EQ(style(), sa::noReportStyle) << "a new report has no style";
    ASSERT_EQ(controller_->ApplyReportStyle(3), S_OK);

    // Both events are heard, in this order: the sinks are asked before the change and told after
    // it.
    EXPECT_EQ(heard(), (std::vector<DISPID>{events::OnChanging, events::OnChanged}));
    const std::vector<platform::reportserver::AgentCall> sends = agent_->calls();
    std::vector<platform::reportserver::AgentCall> sent;
    // The agent also records calls that are not sends, such as Prepare, so these are filtered out
    // before counting.
    for (const auto& call : sends) {
        if (call.isSend()) {
            sent.push_back(call);
        }
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 150);
    EXPECT_EQ(sent[0].option, 3);
    // The client's unit was there before the call. A style that was applied on the server leaves
    // nothing to undo, whoever added it.
    EXPECT_EQ(testsupport::unitsOn(*manager_), 0u);
    EXPECT_EQ(style(), 3);
    LONG read = 0;
    ASSERT_EQ(controller_->get_ReportStyle(&read), S_OK);
    EXPECT_EQ(read, 3);
    EXPECT_TRUE(contained().modified()) << "the change marks the data definition";
}

TEST_F(ReportStyleTest, NoStyleSendsNothingAndKeepsTheUndoHistoryButIsStillHeardAndSet)
{
    ASSERT_EQ(controller_->put_ReportDefinition(definition_.get()), S_OK);  // no data definition needed
    // Set directly on the definition, because a new one already has no style and the reset below
    // would otherwise not be visible.
    ASSERT_EQ(definition_->put_ReportStyle(3), S_OK);
    ASSERT_EQ(controller_->ApplyReportStyle(sa::noReportStyle), S_OK);
    EXPECT_EQ(heard(), (std::vector<DISPID>{events::OnChanging, events::OnChanged}));
    EXPECT_TRUE(agent_->sentIds().empty());
    // Nothing went to the server, so the client's unit is still there; the history is emptied for
    // styles that are sent.
    EXPECT_EQ(testsupport::unitsOn(*manager_), 1u);
    EXPECT_EQ(style(), sa::noReportStyle);
}

// Each refusal comes before anything is heard or sent: the undo history and the style stay.
TEST_F(ReportStyleTest, ARefusedStyleChangesNothing)
{
    // The first two flags choose what is bound to the controller and the third lets the sink
    // refuse. The rest is what must come of it.
    struct Case {
        const char* what;
        bool reportDefinition;
        bool dataDefinition;
        bool veto;
        LONG style;
        HRESULT hr;
        std::vector<DISPID> heard;
    };
    // A missing definition is found before any sink is asked, so those rows expect no event. The
    // second row shows that a report definition is needed even for no style, which does without a
    // data definition. In the last row both are bound, so the sink's refusal is all that is left
    // to stop the call, and OnChanging has been heard by then.
    const Case cases[] = {
        {"no report definition", false, true, false, 3, E_POINTER, {}},
        {"no report definition, no style", false, true, false, sa::noReportStyle, E_POINTER, {}},
        {"no data definition", true, false, false, 3, E_POINTER, {}},
        {"a sink refuses", true, true, true, 3, refusedBySinkCode, {events::OnChanging}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new controller for each case, since one that was used before would still hold the
        // definitions bound to it.
        const ComPtr<IPQXReportDefController2> fresh =
            testsupport::makeObject<CReportDefController2, IPQXReportDefController2>();
        ASSERT_EQ(fresh->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(fresh->put_UndoManager(manager_.get()), S_OK);
        if (c.reportDefinition) {
            ASSERT_EQ(fresh->put_ReportDefinition(definition_.get()), S_OK);
        }
        if (c.dataDefinition) {
            ASSERT_EQ(fresh->put_DataDefinition(newDataDefinition().get()), S_OK);
        }
        const ComPtr<testsupport::RecordingSink> sink = testsupport::makeSink(DIID__IPQXReportDefController2Events);
        sink->vetoOn(events::OnChanging, c.veto ? refusedBySinkCode : 0);
        const DWORD cookie = testsupport::advise(fresh.get(), DIID__IPQXReportDefController2Events, sink.get());

        EXPECT_EQ(fresh->ApplyReportStyle(c.style), c.hr);
        const sa_error::test::Reported reported = takeReported();
        // A failed check is reported by the controller with its unit. A veto is the sink's own
        // failure, so the controller adds no report to it.
        if (!c.veto) {
            EXPECT_EQ(reported.hr, c.hr);
            EXPECT_EQ(reported.sourceFile, reportDefControllerUnit);
        } else {
            EXPECT_EQ(reported.hr, S_OK) << "a sink's veto without an error object is passed on as its code alone";
        }
        EXPECT_EQ(heardBy(*sink), c.heard);
        EXPECT_TRUE(agent_->sentIds().empty());
        // The agent, the undo manager and the definition are shared by all cases. These checks
        // therefore also confirm that each case hands them on unchanged to the next.
        EXPECT_EQ(testsupport::unitsOn(*manager_), 1u);
        EXPECT_EQ(style(), sa::noReportStyle);
        testsupport::unadvise(fresh.get(), DIID__IPQXReportDefController2Events, cookie);
    }
}

TEST_F(ReportStyleTest, AFailedSendLeavesTheStyleAndTheUndoHistory)
{
    bindBoth();
    // Replaces the success answer from SetUp, so sinks and checks let the change through and the
    // server is what refuses it.
    agent_->respond(150, FakeRemoteAgent::makeResult(E_FAIL, nullptr));
    EXPECT_EQ(controller_->ApplyReportStyle(3), E_FAIL);
    // OnChanging without OnChanged places the send between the two events. With the unit still on
    // the stack and the style unset, it also shows that emptying the history and writing the style
    // have to wait until the send has succeeded.
    EXPECT_EQ(heard(), (std::vector<DISPID>{events::OnChanging}));
    EXPECT_EQ(testsupport::unitsOn(*manager_), 1u);
    EXPECT_EQ(style(), sa::noReportStyle);
}

}  // namespace
