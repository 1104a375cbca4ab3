// The sends every controller carries (ControllerUtil), on a small controller and the fake remote
// agent: without an agent, the statuses a result may carry in the plain and the strict send, a
// failing agent, a missing result, the properties that hold the agent and the undo manager, and
// the making of a request object by CLSID.
#include "shared/lib/controllerutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComBstr.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/log_sa_error.h"
#include "tests/shared/lib/SendTestSupport.h"
#include "tests/support/ErrorLogOn.h"
#include "tests/support/GermanBesideTheLibrary.h"
#include "tests/support/LibraryClasses.h"

namespace {

using namespace sendtest;
using sa_error::test::codeOf;
using sa_error::test::identityOf;
using sa_error::test::innerOf;
using sa_error::test::lineOf;
using sa_error::test::textOf;
using tolvark::RequestPreparation;

// Both codes have the top bit set and so count as failures. They differ so that a status the
// server puts in its result cannot be mistaken for a call to the agent that failed.
constexpr HRESULT serverRefuses = static_cast<HRESULT>(0x80041301);
constexpr HRESULT agentFails = static_cast<HRESULT>(0x80041302);

using testsupport::ErrorLogOn;

class SendRequestTest : public SendFixture {};

// Each send has to check for the agent before it does anything else. The checks after the loop
// prove this from the side effects: no request was built or read, and no sink was called.
TEST_F(SendRequestTest, EverySendWithoutAnAgentIsTheInternalErrorWithItsMessageAndTheCallersUnit)
{
    // SetUp has already given the controller an agent, so it is taken away again here. The fixture
    // still holds it, which is why its log can be read at the end.
    ASSERT_EQ(probe_->put_RemoteAgent(nullptr), S_OK);
    ComPtr<ISARequest> request = newRequest(201);
    ComPtr<TestAction> action = newAction(109, 110);
    ComPtr<RecordingResultSink> sink = newResultSink();
    // The entries capture different things or nothing, and std::function lets them share one
    // column.
    const struct {
        const char* what;
        std::function<void(ControllerUtil&)> send;
    } cases[] = {
        {"SendRequest", [](ControllerUtil& u) { u.SendRequest(275, 0, nullptr); }},
        {"SendRequest without Prepare",
         [](ControllerUtil& u) { u.SendRequest(203, 0, nullptr, RequestPreparation::none); }},
        {"SendActionRequest", [&](ControllerUtil& u) { u.SendActionRequest(request.get()); }},
        {"SendStrictRequest", [](ControllerUtil& u) { u.SendStrictRequest(267, nullptr); }},
        {"SuspendTransactions", [](ControllerUtil& u) { u.SuspendTransactions(); }},
        {"ResumeTransactions", [](ControllerUtil& u) { u.ResumeTransactions(2); }},
        {"outside the transactions",
         [&](ControllerUtil& u) {
             u.SendActionRequestOutsideTransactions(action.get(), tolvark::RequestDirection::forward);
         }},
        {"FetchRequest", [&](ControllerUtil& u) { u.FetchRequest(300, 0, nullptr, sink.get()); }},
        {"FetchRequestAsync", [&](ControllerUtil& u) { u.FetchRequestAsync(300, 0, nullptr, sink.get(), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.send), tolvark::qxErrInternal);
        ComPtr<IPQXResultInfo> error = publishedError();
        ASSERT_TRUE(error);
        EXPECT_EQ(codeOf(*error), tolvark::qxErrInternal);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), u"The remote agent is not set");
        // The unit is the name the probe gave its ControllerUtil when it was built. The error
        // therefore names the controller that called, not the shared code that found the fault.
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), probeUnit);
    }
    EXPECT_TRUE(action->steps().empty()) << "nothing is built without an agent";
    // SendActionRequest would read the id and option from the request, so an empty list shows that
    // it stopped before that. The null test comes first because the cast pointer is used.
    EXPECT_TRUE(request.get() != nullptr && static_cast<TestRequest*>(request.get())->reads().empty());
    EXPECT_TRUE(sink->results().empty());
    EXPECT_EQ(agent_->logText(), "");
}

TEST_F(SendRequestTest, TheMissingAgentIsReportedInTheCallersLanguageAtTheCallersLine)
{
    ASSERT_EQ(probe_->put_RemoteAgent(nullptr), S_OK);
    // Kept for the whole test, as the German round needs it in place when its message is looked
    // up.
    const testsupport::GermanBesideTheLibrary german(TEST_RES_GERMAN);
    const struct {
        LCID localeId;
        std::u16string text;
    } cases[] = {
        {0x0407, u"Der Remote-Agent ist nicht gesetzt"},
        {0x0409, u"The remote agent is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localeId);
        // The controller and its ControllerUtil already exist, so the new locale has to take
        // effect on the next send without either being made again.
        probe().setLocaleId(c.localeId);
        LONG line = 0;
        // Outside a test macro, so the line is the call's own.
        const HRESULT hr = run([&](ControllerUtil& u) {
            // The call must stay on the line directly below this one. A line put between them
            // would make the expected number one too low.
            line = __LINE__ + 1;
            u.SendRequest(275, 0, nullptr);
        });
        EXPECT_EQ(hr, tolvark::qxErrInternal);
        ComPtr<IPQXResultInfo> error = publishedError();
        ASSERT_TRUE(error);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), c.text);
        EXPECT_EQ(lineOf(*error), line);
    }
}

// Status 1 separates the two sends: the plain one hands the result back, the strict one raises.
// Since 1 is not a failure code, the strict send raises E_FAIL in its place, whereas a status
// below zero keeps its own value in both.
TEST_F(SendRequestTest, AStatusBelowZeroFailsBothSendsAndAPositiveOneOnlyTheStrictSend)
{
    const struct {
        const char* what;
        HRESULT status;
        bool strict;
        HRESULT expected;
    } cases[] = {
        {"plain, -1", static_cast<HRESULT>(-1), false, static_cast<HRESULT>(-1)},
        {"plain, a failure code", serverRefuses, false, serverRefuses},
        {"plain, 0", S_OK, false, S_OK},
        {"plain, 1", S_FALSE, false, S_OK},
        {"strict, -1", static_cast<HRESULT>(-1), true, static_cast<HRESULT>(-1)},
        {"strict, 0", S_OK, true, S_OK},
        {"strict, 1", S_FALSE, true, E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so that the record count covers this send alone: 0 after a
        // success, 1 after a failure.
        ErrorLogOn log;
        agent_->clearLog();
        ComPtr<IPQXResultInfo> given = FakeRemoteAgent::makeResult(c.status, nullptr, u"what the server says");
        ASSERT_TRUE(given);
        const LONG id = c.strict ? 267 : 275;
        agent_->respond(id, given);
        // Stays null when the send raises, because the assignment is then never reached. It is
        // therefore compared only in the successful rounds.
        ComPtr<IPQXResultInfo> returned;
        const HRESULT hr = run([&](ControllerUtil& u) {
            // The plain send is given 3, which differs from the 0 of the strict send, so an option
            // lost on the way would show. The strict send has no option parameter.
            returned = c.strict ? u.SendStrictRequest(id, nullptr) : u.SendRequest(id, 3, nullptr);
        });
        EXPECT_EQ(hr, c.expected);
        if (SUCCEEDED(c.expected)) {
            EXPECT_EQ(returned, given) << "the result itself is handed back";
            EXPECT_EQ(log.records(), 0);
        } else {
            ComPtr<IPQXResultInfo> error = publishedError();
            // The failed result is published as it is and not wrapped in a new error, so what the
            // server said in it stays available to the client.
            EXPECT_EQ(identityOf(error.get()), identityOf(given.get())) << "the result is the error object";
            EXPECT_EQ(log.records(), 1) << "logged once";
        }
        EXPECT_EQ(agent_->logText(), "Prepare,ExecuteRequest:" + std::to_string(id));
        const std::vector<platform::reportserver::AgentCall> calls = agent_->calls();
        // Prepare is the first call and the request the second. A fatal check is needed, as
        // reading the second entry of a shorter list would be undefined.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].option, c.strict ? 0 : 3) << "the strict send always passes option 0";
        EXPECT_EQ(calls[1].mode, requestSendMode);
    }
}

// Here the call to the agent fails, so there is no result to publish. A new error naming the
// caller's unit is raised, and the agent's own error hangs beneath it as the inner one.
TEST_F(SendRequestTest, AFailingAgentCallIsRaisedWithItsOwnErrorAtTheCallersUnitAndNothingFollowsIt)
{
    const struct {
        const char* what;
        AgentOperation failing;
        std::string log;
    } cases[] = {
        {"Prepare: nothing is sent", AgentOperation::Prepare, "Prepare"},
        {"ExecuteRequest", AgentOperation::ExecuteRequest, "Prepare,ExecuteRequest:275"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the failure set by the round before. If Prepare still failed, the second round
        // would stop there and never reach ExecuteRequest.
        agent_->clearHooks();
        agent_->clearLog();
        agent_->failAt(c.failing, 1, agentFails);
        EXPECT_EQ(run([](ControllerUtil& u) { u.SendRequest(275, 0, nullptr); }), agentFails);
        ComPtr<IPQXResultInfo> error = publishedError();
        ASSERT_TRUE(error);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), probeUnit);
        ComPtr<IPQXResultInfo> inner = innerOf(*error);
        ASSERT_TRUE(inner) << "the agent's own error information is chained";
        EXPECT_EQ(codeOf(*inner), agentFails);
        EXPECT_EQ(agent_->logText(), c.log);
        // A failed ExecuteRequest is in the log of calls, but its id is not among those sent.
        EXPECT_TRUE(agent_->sentIds().empty());
    }
}

TEST_F(SendRequestTest, Request203GoesStraightThroughWithoutPrepare)
{
    agent_->failAt(AgentOperation::Prepare, 1, agentFails);  // would stop a send that readies first
    EXPECT_EQ(run([](ControllerUtil& u) { u.SendRequest(203, 0, nullptr, RequestPreparation::none); }), S_OK);
    // The result alone would not show which calls were made, so the log is compared in full: one
    // entry and no Prepare.
    EXPECT_EQ(agent_->logText(), "ExecuteRequest:203");
}

TEST_F(SendRequestTest, AnActionRequestGoesWithItsOwnIdAndOptionReadInThatOrder)
{
    // Option 2 differs from the default of 0, so the check on the call fails if the request's own
    // option is not used.
    ComPtr<ISARequest> request = newRequest(201, 2);
    EXPECT_EQ(run([&](ControllerUtil& u) { u.SendActionRequest(request.get()); }), S_OK);
    // The full list is compared, so a property read twice or in the other order fails as well.
    EXPECT_EQ(static_cast<TestRequest*>(request.get())->reads(), (std::vector<std::string>{"id", "option"}));
    const std::vector<platform::reportserver::AgentCall> calls = agent_->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text(), "ExecuteRequest:201");
    EXPECT_EQ(calls[1].option, 2);

    agent_->clearLog();
    // The null request is refused before Prepare, as the empty log shows, so the agent is not
    // readied for a send that cannot follow.
    EXPECT_EQ(run([](ControllerUtil& u) { u.SendActionRequest(nullptr); }), E_POINTER);
    EXPECT_EQ(agent_->logText(), "");
}

// The agent's call succeeds here but yields no result object. The sends must check for that
// themselves, since there is no status to read. The asynchronous fetch is not in the table because
// its result goes to the sinks and not back to the sender.
TEST_F(SendRequestTest, EverySendTakesAMissingResultAsEPointer)
{
    agent_->respondToOthers(
        [](IUnknown*, const platform::reportserver::AgentCall&) { return ComPtr<IPQXResultInfo>(); });
    ComPtr<ISARequest> request = newRequest(201);
    ComPtr<RecordingResultSink> sink = newResultSink();
    const struct {
        const char* what;
        std::function<void(ControllerUtil&)> send;
    } cases[] = {
        {"SendRequest", [](ControllerUtil& u) { u.SendRequest(275, 0, nullptr); }},
        {"SendRequest without Prepare",
         [](ControllerUtil& u) { u.SendRequest(203, 0, nullptr, RequestPreparation::none); }},
        {"SendActionRequest", [&](ControllerUtil& u) { u.SendActionRequest(request.get()); }},
        {"SendStrictRequest", [](ControllerUtil& u) { u.SendStrictRequest(267, nullptr); }},
        {"FetchRequest", [&](ControllerUtil& u) { u.FetchRequest(300, 0, nullptr, sink.get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.send), E_POINTER);
        ComPtr<IPQXResultInfo> error = publishedError();
        ASSERT_TRUE(error);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), probeUnit);
    }
    EXPECT_TRUE(sink->results().empty()) << "the synchronous fetch stops before its sink";
}

// A stand-in undo manager: only its identity matters here.
class StubUndoManager final : public platform::com::ComObject<StubUndoManager, IOleUndoManager> {
public:
    // All the methods refuse with E_NOTIMPL, so code that tried to record an undo step through
    // this object would get a failure and not a false success.
    HRESULT Open(IOleParentUndoUnit*) override { return E_NOTIMPL; }
    HRESULT Close(IOleParentUndoUnit*, BOOL) override { return E_NOTIMPL; }
    HRESULT Add(IOleUndoUnit*) override { return E_NOTIMPL; }
    HRESULT GetOpenParentState(DWORD*) override { return E_NOTIMPL; }
    HRESULT DiscardFrom(IOleUndoUnit*) override { return E_NOTIMPL; }
    HRESULT UndoTo(IOleUndoUnit*) override { return E_NOTIMPL; }
    HRESULT RedoTo(IOleUndoUnit*) override { return E_NOTIMPL; }
    HRESULT EnumUndoable(IEnumOleUndoUnits**) override { return E_NOTIMPL; }
    HRESULT EnumRedoable(IEnumOleUndoUnits**) override { return E_NOTIMPL; }
    HRESULT GetLastUndoDescription(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetLastRedoDescription(BSTR*) override { return E_NOTIMPL; }
    HRESULT Enable(BOOL) override { return E_NOTIMPL; }
};

class SendPropertiesTest : public SendFixture {};

// Each property is tried with the object that belongs in the other one: the undo manager is put as
// the agent and the agent as the undo manager. Such a put answers S_OK and leaves the property
// empty, so a caller cannot learn from the return value that its object was not taken.
TEST_F(SendPropertiesTest, PuttingNullOrAnObjectWithoutTheInterfaceClearsTheHeldReference)
{
    ComPtr<IUnknown> manager = testsupport::makeObject<StubUndoManager, IUnknown>();
    ComPtr<IUnknown> agent(agent_->asAgent());
    const struct {
        const char* what;
        std::function<HRESULT(IUnknown*)> put;
        std::function<ComPtr<IUnknown>()> get;
        ComPtr<IUnknown> held;
        ComPtr<IUnknown> other;  // an object of the other kind
    } cases[] = {
        {"RemoteAgent", [&](IUnknown* value) { return probe_->put_RemoteAgent(value); },
         [&] {
             // The getter passes a reference to its caller, and this local pointer releases it on
             // return. What is handed back is the object's identity, so it can be compared with
             // the held one whatever the interface.
             ComPtr<ISARemoteAgent> value;
             EXPECT_EQ(probe_->get_RemoteAgent(value.put()), S_OK);
             return identityOf(value.get());
         },
         agent, manager},
        {"UndoManager", [&](IUnknown* value) { return probe_->put_UndoManager(value); },
         [&] {
             ComPtr<IOleUndoManager> value;
             EXPECT_EQ(probe_->get_UndoManager(value.put()), S_OK);
             return identityOf(value.get());
         },
         manager, agent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.put(c.held.get()), S_OK);
        EXPECT_EQ(c.get(), identityOf(c.held.get()));
        EXPECT_EQ(c.put(nullptr), S_OK);
        EXPECT_EQ(c.get(), nullptr);
        // Put back first, because the property is already empty after the null. Without this the
        // next put would have nothing to clear and the last check would prove nothing.
        EXPECT_EQ(c.put(c.held.get()), S_OK);
        EXPECT_EQ(c.put(c.other.get()), S_OK);
        EXPECT_EQ(c.get(), nullptr) << "an object of another kind clears it too";
    }
    // The first round ended with the agent cleared and the second touched only the undo manager. A
    // send now meets the same missing agent as one after a plain null.
    EXPECT_EQ(run([](ControllerUtil& u) { u.SendRequest(275, 0, nullptr); }), tolvark::qxErrInternal);
}

// Makes TestRequest objects, or answers success with no object at all.
class TestRequestFactory final : public platform::com::ComObject<TestRequestFactory, IClassFactory> {
public:
    explicit TestRequestFactory(bool yieldsNothing) : yieldsNothing_(yieldsNothing) {}

    // With yieldsNothing the factory reports success and a null pointer, so a caller that looks
    // only at the HRESULT would go on to use null. Otherwise the wanted interface is passed on to
    // TestRequest, which decides whether it can be served. The outer object is ignored.
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** ppv) override
    {
        if (yieldsNothing_) {
            *ppv = nullptr;
            return S_OK;
        }
        return TestRequest::Create(nullptr, riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    const bool yieldsNothing_;
};

constexpr CLSID CLSID_TestRequest = platform::com::guid("{3B0E6C51-7A2F-4D18-9E44-51C0D7A3E210}");
constexpr CLSID CLSID_EmptyRequest = platform::com::guid("{3B0E6C51-7A2F-4D18-9E44-51C0D7A3E211}");
// Never registered by the fixture, so that making this class fails at the lookup, before any
// factory is asked.
constexpr CLSID CLSID_Unregistered = platform::com::guid("{3B0E6C51-7A2F-4D18-9E44-51C0D7A3E212}");

class SendCreateRequestTest : public SendFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since it sets up what every send test needs. Each registration
        // then fills in a cookie, which is the only handle for taking it back.
        SendFixture::SetUp();
        ASSERT_EQ(platform::com::registerClassObject(CLSID_TestRequest, factory(false), &made_), S_OK);
        ASSERT_EQ(platform::com::registerClassObject(CLSID_EmptyRequest, factory(true), &empty_), S_OK);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the classes go before the base fixture is taken
        // down, so that later tests do not find them registered.
        platform::com::revokeClassObject(made_);
        platform::com::revokeClassObject(empty_);
        SendFixture::TearDown();
    }

private:
    static ComPtr<IUnknown> factory(bool yieldsNothing)
    {
        // The caller's pointer is a temporary that ends with the registering statement, so from
        // then on the registration has to keep the factory alive.
        return testsupport::makeObject<TestRequestFactory, IUnknown>(yieldsNothing);
    }

    DWORD made_ = 0;
    DWORD empty_ = 0;
};

TEST_F(SendCreateRequestTest, ARequestIsMadeUnderTheWantedInterfaceWithItsIdSet)
{
    ComPtr<ISARequest> request;
    // CreateRequest reports failure by raising, so it runs in the controller's frame, which turns
    // that into an HRESULT. The ControllerUtil is not needed for it.
    ASSERT_EQ(run([&](ControllerUtil&) {
                  request = tolvark::CreateRequest<ISARequest>(CLSID_TestRequest, 117, "sendprobe");
              }),
              S_OK);
    ASSERT_TRUE(request);
    // A new TestRequest also starts with id 0, so 117 can only come from CreateRequest having set
    // it.
    LONG id = 0;
    EXPECT_EQ(request->get_RequestCommandId(&id), S_OK);
    EXPECT_EQ(id, 117);
}

TEST_F(SendCreateRequestTest, AFieldHeadingRenameGoesWithTheOptionItsBuilderSet)
{
    // The real request class is used here in place of TestRequest. The object making it available
    // has to last until the send is over, so it is declared at the top of the test.
    testsupport::ServedClasses served;
    ASSERT_TRUE(served.addFrom(REPORTSERVER_LIBRARY, CLSID_ModifyAliasRequest));
    const HRESULT hr = run([](ControllerUtil& u) {
        const ComPtr<ISAModifyAliasRequest> request =
            tolvark::CreateRequest<ISAModifyAliasRequest>(CLSID_ModifyAliasRequest, 201, "sendprobe");
        request->put_TargetText(platform::com::ComBstr(u"Berat Bersih").get());
        // Set on the request and not passed to the send, so the 2 seen by the agent shows that
        // SendActionRequest read it back from the object.
        request->put_RequestOption(2);
        u.SendActionRequest(request.get());
    });
    EXPECT_EQ(hr, S_OK);
    const std::vector<platform::reportserver::AgentCall> calls = agent_->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text(), "ExecuteRequest:201");
    EXPECT_EQ(calls[1].option, 2);
    EXPECT_EQ(calls[1].requestClass, "ModifyAliasRequest");
    // The lookup gives a pointer, null for an argument the request does not carry. The fatal check
    // keeps the next line from following a null.
    ASSERT_NE(calls[1].argument("TargetText"), nullptr);
    EXPECT_EQ(calls[1].argument("TargetText")->text, "Berat Bersih");
}

// A missing registration keeps its own code, REGDB_E_CLASSNOTREG. The other two end as
// E_NOINTERFACE: a class that lacks the wanted interface, and a factory that answers S_OK with no
// object, where the code has to be supplied because the factory reported no failure.
TEST_F(SendCreateRequestTest, ARequestThatCannotBeMadeIsENoInterfaceAndAnyOtherFailureIsRaisedAsIs)
{
    const struct {
        const char* what;
        std::function<void()> create;
        HRESULT expected;
    } cases[] = {
        {"not registered", [] { tolvark::CreateRequest<ISARequest>(CLSID_Unregistered, 117, "sendprobe"); },
         REGDB_E_CLASSNOTREG},
        {"without the interface",
         [] { tolvark::CreateRequest<ISAModifyAliasRequest>(CLSID_TestRequest, 201, "sendprobe"); }, E_NOINTERFACE},
        {"no object", [] { tolvark::CreateRequest<ISARequest>(CLSID_EmptyRequest, 117, "sendprobe"); }, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Run in the frame so that the raised error is published. The checks below then see that
        // it carries the same code as the return value and the unit name given to CreateRequest.
        EXPECT_EQ(run([&](ControllerUtil&) { c.create(); }), c.expected);
        ComPtr<IPQXResultInfo> error = publishedError();
        ASSERT_TRUE(error);
        EXPECT_EQ(codeOf(*error), c.expected);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), probeUnit);
    }
}

}  // namespace
