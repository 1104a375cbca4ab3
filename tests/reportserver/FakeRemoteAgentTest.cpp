// Tests of the fake remote agent that later tests, benchmarks and the client program rely on: its
// log of calls and request arguments by value, responders, hooks, transactions, the forward and
// reverse runs of an action with their take-back, asynchronous delivery, quiet mode and Close.
// Results, model objects, bags and the request classes come from the registered library.
#include "reportserver/testing/FakeRemoteAgent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/testing/RequestSnapshot.h"
#include "tests/reportserver/ModelStandInTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::RequestValue;
using platform::reportserver::test::create;
using platform::reportserver::test::ModelStandInFixture;
using testsupport::variantOf;

// Checks a fake remote agent that stands in for a server connection: it logs calls, answers sends
// through responders, can be made to fail by hooks, and runs actions forwards and backwards. The
// test's own request, action and sinks feed it and write down what it does to them, so a test
// compares the agent's log with the steps or events recorded on the other side. Synchronous tests
// go through one send helper; asynchronous ones share a locked record, since results may arrive on
// another thread. Errors are compared by code and by the calling thread's error description.
constexpr HRESULT qxErrInternal = static_cast<HRESULT>(0x80041014u);
// The code a vetoed commit returns. The set top bit makes it a failure for FAILED(), and the cast
// is needed because HRESULT is signed.
constexpr HRESULT vetoCode = static_cast<HRESULT>(0x80040201u);

// A request of the test's own: any arguments, logged as the request classes log their setters.
class TestRequest final : public platform::com::ComClass<TestRequest, ISARequest, ISARequestLog> {
public:
    static const platform::com::DispatchTable<TestRequest>& dispatchTable()
    {
        // Built once, on the first call, and then shared by every instance; the initialization of
        // a local static is thread-safe. The other classes of this kind here do the same.
        static const platform::com::DispatchTable<TestRequest> table{
            platform::com::property(u"RequestCommandId", 1, &TestRequest::get_RequestCommandId,
                                    &TestRequest::put_RequestCommandId),
            platform::com::property(u"RequestOption", 2, &TestRequest::get_RequestOption,
                                    &TestRequest::put_RequestOption),
        };
        return table;
    }

    static ComPtr<TestRequest> make(LONG id)
    {
        ComPtr<ISARequest> made;
        EXPECT_EQ(Create(nullptr, ISARequest::iid, made.putVoid()), S_OK);
        // Create() hands out an interface pointer. The downcast is valid because this class's own
        // Create() made the object.
        ComPtr<TestRequest> request(static_cast<TestRequest*>(made.get()));
        // Goes through the setter and not straight to the field, so RequestCommandId is the first
        // entry in the log of each request made here. The tests on argument order count on that.
        request->put_RequestCommandId(id);
        return request;
    }

    void set(std::u16string name, ComVariant value)
    {
        // Entries are appended and not replaced: setting a name twice logs it twice, in order. The
        // function takes the lock itself, and std::mutex isn't recursive, so a caller must not
        // hold mutex_ already.
        std::lock_guard lock(mutex_);
        setters_.emplace_back(std::move(name), std::move(value));
    }

    HRESULT get_RequestCommandId(LONG* id) override
    {
        std::lock_guard lock(mutex_);
        *id = id_;
        return S_OK;
    }
    HRESULT put_RequestCommandId(LONG id) override
    {
        set(u"RequestCommandId", variantOf(id));
        // Locked only after set() has returned, because set() takes the same mutex. Moving this
        // line above that call would make the thread lock a mutex it already holds.
        std::lock_guard lock(mutex_);
        id_ = id;
        return S_OK;
    }
    HRESULT get_RequestOption(LONG* option) override
    {
        std::lock_guard lock(mutex_);
        *option = option_;
        return S_OK;
    }
    HRESULT put_RequestOption(LONG option) override
    {
        set(u"RequestOption", variantOf(option));
        std::lock_guard lock(mutex_);
        option_ = option;
        return S_OK;
    }

    HRESULT get_ClassName(BSTR* name) override
    {
        *name = SysAllocString(u"TestRequest");
        return S_OK;
    }
    HRESULT get_SetterCount(LONG* count) override
    {
        // The count and each entry are read under separate locks. A reader that goes by this count
        // gets a consistent list as long as no setter runs in between.
        std::lock_guard lock(mutex_);
        *count = static_cast<LONG>(setters_.size());
        return S_OK;
    }
    HRESULT GetSetter(LONG index, BSTR* name, VARIANT* value) override
    {
        std::lock_guard lock(mutex_);
        // The negative case has to be tested first: cast to std::size_t, -1 would become a huge
        // number. With two setters, the valid indexes are 0 and 1.
        if (index < 0 || static_cast<std::size_t>(index) >= setters_.size()) {
            return DISP_E_BADINDEX;
        }
        *name = ComBstr(setters_[index].first).detach();
        // VariantCopy clears its destination before it copies, so the caller's VARIANT has to be
        // initialized first; whatever it held before would otherwise be freed as if it were a
        // value.
        VariantInit(value);
        return VariantCopy(value, &setters_[index].second.get());
    }

private:
    std::mutex mutex_;
    LONG id_ = 0;
    LONG option_ = 0;
    std::vector<std::pair<std::u16string, ComVariant>> setters_;
};

// An action whose steps are written into a shared list and can be made to fail; its commit may run
// a callback (to call the agent from inside the commit).
class TestAction final : public platform::com::ComClass<TestAction, ISARequestAction> {
public:
    static const platform::com::DispatchTable<TestAction>& dispatchTable()
    {
        static const platform::com::DispatchTable<TestAction> table{
            platform::com::method(u"CommitDo", 1, &TestAction::CommitDo),
            platform::com::method(u"CommitUndo", 2, &TestAction::CommitUndo),
            platform::com::method(u"CreateDoRequest", 3, &TestAction::CreateDoRequest),
            platform::com::method(u"CreateUndoRequest", 4, &TestAction::CreateUndoRequest),
        };
        return table;
    }

    static ComPtr<TestAction> make(LONG doId, LONG undoId)
    {
        ComPtr<ISARequestAction> made;
        EXPECT_EQ(Create(nullptr, ISARequestAction::iid, made.putVoid()), S_OK);
        ComPtr<TestAction> action(static_cast<TestAction*>(made.get()));
        // The two ids become the command ids of the requests this action builds, one for each
        // direction. With -1 the agent logs the request but does not send it.
        action->doId = doId;
        action->undoId = undoId;
        return action;
    }

    LONG doId = 0;
    LONG undoId = 0;
    // What each step returns. All four start as S_OK; a test puts a failure code into one of them
    // to break the run at exactly that step.
    HRESULT commitDoHr = S_OK;
    HRESULT commitUndoHr = S_OK;
    HRESULT buildDoHr = S_OK;
    HRESULT buildUndoHr = S_OK;
    // Called inside CommitDo, after the step is recorded and before its result is returned. It may
    // therefore call the agent while the agent is in the middle of a forward run.
    std::function<void()> onCommitDo;
    // Steps in the order they were entered. The list has no lock, so one action should be run by
    // one thread at a time.
    std::vector<std::string> steps;

    HRESULT CommitDo() override
    {
        // Recorded before the outcome is decided, so a vetoed commit still appears in the steps.
        steps.push_back("CommitDo");
        if (onCommitDo) {
            onCommitDo();
        }
        return failing(commitDoHr, u"commit vetoed");
    }
    HRESULT CommitUndo() override
    {
        steps.push_back("CommitUndo");
        return failing(commitUndoHr, u"commit vetoed");
    }
    HRESULT CreateDoRequest(ISARequest** request) override
    {
        steps.push_back("CreateDoRequest");
        // Adds the step first and then builds, so a build that fails is listed as well; the
        // failure rows expect CreateDoRequest in their steps.
        return build(doId, buildDoHr, request);
    }
    HRESULT CreateUndoRequest(ISARequest** request) override
    {
        steps.push_back("CreateUndoRequest");
        return build(undoId, buildUndoHr, request);
    }

private:
    static HRESULT failing(HRESULT hr, std::u16string_view description)
    {
        // A failure also leaves error information for the calling thread, which lets the tests
        // check that the agent passes on the description and not just the code. Success is
        // returned as it is.
        return FAILED(hr) ? platform::com::reportError(hr, ISARequestAction::iid, u"TestAction", description) : hr;
    }
    static HRESULT build(LONG id, HRESULT hr, ISARequest** request)
    {
        *request = nullptr;
        // The out-parameter was cleared above, so the caller finds null when the build fails. When
        // it succeeds, detach() hands over the reference to the new request, and the caller has to
        // release it.
        if (FAILED(hr)) {
            return failing(hr, u"the request could not be built");
        }
        *request = static_cast<ISARequest*>(TestRequest::make(id).detach());
        return S_OK;
    }
};

// Everything both sinks receive, in order, with the thread it arrived on.
struct SinkRecord {
    // Guards both lists, as the sinks may be called on the agent's thread while the test reads on
    // its own.
    std::mutex mutex;
    std::vector<std::string> events;
    // Runs parallel to events: threads[i] is the thread on which events[i] arrived. Both are
    // extended under one lock, so they keep the same length.
    std::vector<std::thread::id> threads;
    // Kept when the result sink is released.
    std::promise<void> resultSinkGone;

    void add(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> all()
    {
        std::lock_guard lock(mutex);
        // Returns a copy made under the lock, so a test can compare it while more events are still
        // arriving.
        return events;
    }
};

class ResultSink final : public platform::com::ComClass<ResultSink, ISARequestResultSink> {
public:
    explicit ResultSink(std::shared_ptr<SinkRecord> record) : record_(std::move(record)) {}
    // Tells a waiting test that the last reference to the sink is gone. A promise can be fulfilled
    // once, so a record must not be given to more than one ResultSink.
    ~ResultSink() override { record_->resultSinkGone.set_value(); }
    static const platform::com::DispatchTable<ResultSink>& dispatchTable()
    {
        static const platform::com::DispatchTable<ResultSink> table{
            platform::com::method(u"OnResult", 1, &ResultSink::OnResult),
        };
        return table;
    }
    HRESULT OnResult(IPQXResultInfo* result) override
    {
        HRESULT status = S_OK;
        // A null result, or one whose status can't be read, becomes "result:none". Otherwise the
        // status is written as a decimal number: S_OK gives "result:0", and a failure code a
        // negative number.
        if (result == nullptr || FAILED(result->get_HResult(&status))) {
            record_->add("result:none");
        } else {
            record_->add("result:" + std::to_string(status));
        }
        return S_OK;
    }

private:
    std::shared_ptr<SinkRecord> record_;
};

class StatusSink final : public platform::com::ComClass<StatusSink, ISARequestStatusSink> {
public:
    explicit StatusSink(std::shared_ptr<SinkRecord> record) : record_(std::move(record)) {}
    static const platform::com::DispatchTable<StatusSink>& dispatchTable()
    {
        static const platform::com::DispatchTable<StatusSink> table{
            platform::com::method(u"OnStatusChanged", 1, &StatusSink::OnStatusChanged),
            platform::com::method(u"OnStatusFailed", 2, &StatusSink::OnStatusFailed),
        };
        return table;
    }
    HRESULT OnStatusChanged(LONG status, LONG progress, LONG progressMax, BSTR) override
    {
        // The form is status, progress and maximum, so status 1 at 33 of 100 reads
        // "status:1@33/100". The text argument isn't recorded.
        record_->add("status:" + std::to_string(status) + "@" + std::to_string(progress) + "/" +
                     std::to_string(progressMax));
        return S_OK;
    }
    HRESULT OnStatusFailed() override
    {
        record_->add("failed");
        return S_OK;
    }

private:
    std::shared_ptr<SinkRecord> record_;
};

ComPtr<sa::IPQXModelField> makeField(std::u16string_view name, LONG kind = 1)
{
    ComPtr<sa::IPQXModelField> field = create<sa::IPQXModelField>(CLSID_Field);
    // If creation failed, the caller gets the empty pointer and nothing is called through it. With
    // the default kind, a field named Customer is described as "Customer (kind 1)".
    if (field) {
        EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
        EXPECT_EQ(field->put_Kind(kind), S_OK);
    }
    return field;
}

ComPtr<sa::IPQXPropertyBag> makeBag(std::initializer_list<std::pair<std::u16string_view, ComVariant>> entries)
{
    ComPtr<sa::IPQXPropertyBag> bag = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    // Entries are put in the order given, and the expected texts depend on it, as in
    // {ReportName=Sales,NewTable=...}.
    for (const auto& [name, value] : entries) {
        EXPECT_EQ(bag->put_Value(ComBstr(name).get(), value.get()), S_OK);
    }
    return bag;
}

std::string errorDescription()
{
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the calling thread's error object and clears it there, so a second
    // call would find none. It must therefore be called on the thread of the failing call, before
    // something else there reports an error.
    if (GetErrorInfo(0, info.put()) != S_OK || !info) {
        return "<none>";
    }
    ComBstr text;
    info->GetDescription(text.receive());
    return text.toUtf8();
}

HRESULT statusOf(IPQXResultInfo* result)
{
    HRESULT status = S_OK;
    // Checks that the status could be read, not that it is a success; callers compare the returned
    // value themselves.
    EXPECT_EQ(result->get_HResult(&status), S_OK);
    return status;
}

ComPtr<IUnknown> replyOf(IPQXResultInfo* result)
{
    ComPtr<IUnknown> reply;
    // An empty pointer is a valid outcome: it is what a result without a reply object gives.
    EXPECT_EQ(result->get_ReplyObject(reply.put()), S_OK);
    return reply;
}

std::vector<std::string> namesOf(const AgentCall& call)
{
    std::vector<std::string> names;
    // Keeps the logged order and any repeated names, so a comparison with the returned list checks
    // order as well as content.
    for (const auto& argument : call.arguments) {
        names.push_back(argument.name);
    }
    return names;
}

// The library registered for each test and every object of it freed at the end: the agent goes
// first, with what its log holds.
class FakeAgentTest : public ModelStandInFixture {
protected:
    void SetUp() override
    {
        ModelStandInFixture::SetUp();
        agent = FakeRemoteAgent::create();
        ASSERT_TRUE(agent);
    }
    void TearDown() override
    {
        // A test may have let go of the agent already, as the one that releases it before delivery
        // does. Otherwise pending deliveries have to finish first, since they hold objects that
        // should be gone before the base fixture ends.
        if (agent) {
            agent->waitForDeliveries();
        }
        agent.reset();
        ModelStandInFixture::TearDown();
    }

    // ExecuteRequest with mode 5; the result's status, or the failure of the call itself.
    HRESULT send(LONG id, IUnknown* request = nullptr, LONG option = 0, ComPtr<IPQXResultInfo>* result = nullptr)
    {
        ComPtr<IPQXResultInfo> answered;
        // The value returned is that of the call alone. A failure the responder put into its
        // result still gives S_OK here, and tests read it with statusOf() from the result handed
        // back.
        const HRESULT hr = agent->ExecuteRequest(id, option, request, requestSendMode, answered.put());
        if (result != nullptr) {
            *result = answered;
        }
        return hr;
    }

    ComPtr<FakeRemoteAgent> agent;
};

using FakeAgentLogTest = FakeAgentTest;

// Sends a request with one object and two plain values, changes the object afterwards, and then
// reads the log entry field by field.
TEST_F(FakeAgentLogTest, SendIsLoggedWithIdOptionClassOpenTransactionsAndArgumentsAsTheyWereWhenSent)
{
    const ComPtr<sa::IPQXModelField> field = makeField(u"Customer");
    const ComPtr<TestRequest> request = TestRequest::make(114);
    request->set(u"Element", variantOf(field.get()));
    request->set(u"Index", variantOf(LONG{3}));
    request->set(u"Label", variantOf(u"first"));
    // Called last, so RequestOption stands at the end of the expected names, after the three
    // arguments set above and the command id that make() put first.
    request->put_RequestOption(2);
    ASSERT_EQ(agent->BeginTransaction(), S_OK);

    // TestRequest implements two interfaces, each with IUnknown as its base, so the cast has to
    // say through which one it is passed.
    ASSERT_EQ(send(114, static_cast<ISARequest*>(request.get()), 2), S_OK);
    // Changed after the send: the log keeps what was sent.
    ASSERT_EQ(field->put_Name(ComBstr(u"Changed").get()), S_OK);

    EXPECT_EQ(agent->logText(), "BeginTransaction,ExecuteRequest:114");
    // A copy of the entry; the references and pointers taken from it below stay valid while this
    // local exists.
    const AgentCall call = agent->calls().back();
    EXPECT_EQ(call.operation, AgentOperation::ExecuteRequest);
    EXPECT_EQ(call.id, 114);
    EXPECT_EQ(call.option, 2);
    EXPECT_EQ(call.mode, requestSendMode);
    EXPECT_EQ(call.requestClass, "TestRequest");
    EXPECT_EQ(call.openTransactions, 1);
    EXPECT_TRUE(call.sent);
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.hr, S_OK);
    EXPECT_EQ(namesOf(call),
              (std::vector<std::string>{"RequestCommandId", "Element", "Index", "Label", "RequestOption"}));
    ASSERT_NE(call.argument("Element"), nullptr);
    const RequestValue& element = *call.argument("Element");
    EXPECT_EQ(element.kind, RequestValue::Kind::ModelObject);
    EXPECT_EQ(element.text, "Customer (kind 1)");
    // The clone is checked before its address is compared: an empty pointer would also differ from
    // the field and let the next check pass.
    ASSERT_TRUE(element.clone);
    EXPECT_NE(static_cast<IUnknown*>(element.clone.get()), static_cast<IUnknown*>(field.get()))
        << "a clone, not the object itself";
    EXPECT_EQ(platform::reportserver::test::textOf(element.clone.as<sa::IPQXModelField>(sa::IPQXModelField::iid).get()),
              u"Customer (kind 1)");
    EXPECT_EQ(call.argument("Index")->describe(), "3");
    EXPECT_EQ(call.argument("Label")->describe(), "first");
    EXPECT_EQ(call.argument("Missing"), nullptr);
}

TEST_F(FakeAgentLogTest, RealRequestClassesAreLoggedByTheirClassNameAndSetterOrder)
{
    const ComPtr<sa::IPQXModelField> field = makeField(u"Amount", 2);
    const ComPtr<ISAAddElementRequest> add = create<ISAAddElementRequest>(CLSID_AddElementRequest);
    ASSERT_TRUE(add);
    // The order of these three calls is the order expected in the log; the agent takes it from the
    // request and does not sort the names.
    ASSERT_EQ(add->put_RequestCommandId(114), S_OK);
    ASSERT_EQ(add->put_Element(field.get()), S_OK);
    ASSERT_EQ(add->put_Index(-1), S_OK);

    ASSERT_EQ(send(114, add.get()), S_OK);

    const AgentCall call = agent->calls().back();
    EXPECT_EQ(call.requestClass, "AddElementRequest");
    EXPECT_EQ(namesOf(call), (std::vector<std::string>{"RequestCommandId", "Element", "Index"}));
    EXPECT_EQ(call.argument("Element")->text, "Amount (kind 2)");
    EXPECT_EQ(call.argument("Index")->describe(), "-1");

    const ComPtr<ISAGenericRequest> generic = create<ISAGenericRequest>(CLSID_GenericRequest);
    ASSERT_TRUE(generic);
    // The bag mixes text and a model object. The request has the bag as one argument, and its
    // description is nested: the field appears inside the braces as Amount (kind 2).
    const ComPtr<sa::IPQXPropertyBag> bag =
        makeBag({{u"ReportName", variantOf(u"Sales")}, {u"NewTable", variantOf(field.get())}});
    ASSERT_EQ(generic->put_RequestCommandId(250), S_OK);
    ASSERT_EQ(generic->put_PropertyBag(bag.get()), S_OK);

    ASSERT_EQ(send(250, generic.get()), S_OK);

    const AgentCall genericCall = agent->calls().back();
    EXPECT_EQ(genericCall.requestClass, "GenericRequest");
    ASSERT_NE(genericCall.argument("PropertyBag"), nullptr);
    EXPECT_EQ(genericCall.argument("PropertyBag")->describe(), "{ReportName=Sales,NewTable=Amount (kind 2)}");
}

TEST_F(FakeAgentLogTest, BareBagNullRequestAndForeignObjectAreLoggedByWhatTheyAre)
{
    const ComPtr<sa::IPQXPropertyBag> bag =
        makeBag({{u"ReportName", variantOf(u"Sales")}, {u"All", testsupport::boolVariant(true)}});
    // An action is neither a bag nor a request that logs its setters, so it serves as the object
    // the agent can't look into; its class is logged as "?".
    const ComPtr<TestAction> foreign = TestAction::make(1, 2);

    ASSERT_EQ(send(212, bag.get()), S_OK);
    ASSERT_EQ(send(275), S_OK);
    ASSERT_EQ(send(200, static_cast<ISARequestAction*>(foreign.get())), S_OK);

    const std::vector<AgentCall> calls = agent->calls();
    ASSERT_EQ(calls.size(), 3u);
    // A bag sent without a request around it is logged under its own class name, and its entries
    // become the arguments of the call.
    EXPECT_EQ(calls[0].requestClass, "PropertyBag");
    EXPECT_EQ(namesOf(calls[0]), (std::vector<std::string>{"ReportName", "All"}));
    EXPECT_EQ(calls[0].argument("All")->describe(), "True");
    // No request gives an empty class name, which keeps it apart from the "?" of an object that
    // was sent but can't be read.
    EXPECT_EQ(calls[1].requestClass, "");
    EXPECT_TRUE(calls[1].arguments.empty());
    EXPECT_EQ(calls[2].requestClass, "?");
}

// How each kind of value is kept, one row per kind.
TEST_F(FakeAgentLogTest, EachKindOfValueIsKeptByValue)
{
    const ComPtr<sa::IPQXModelField> first = makeField(u"Name");
    const ComPtr<sa::IPQXModelField> second = makeField(u"City", 3);
    // The collection holds both fields, and its description puts the count first and then the
    // names: [2:Name,City].
    const ComPtr<sa::IPQXFields> fields = create<sa::IPQXFields>(CLSID_Fields);
    ASSERT_EQ(fields->Add(first.get()), S_OK);
    ASSERT_EQ(fields->Add(second.get()), S_OK);
    const ComPtr<sa::IPQXPropertyBag> inner = makeBag({{u"Depth", variantOf(LONG{2})}});
    // A bag with a scalar, a model object and another bag, so that the description has to go down
    // one more level for Inner.
    const ComPtr<sa::IPQXPropertyBag> bag = makeBag(
        {{u"OldName", variantOf(u"A")}, {u"NewObject", variantOf(first.get())}, {u"Inner", variantOf(inner.get())}});
    const ComPtr<TestAction> foreign = TestAction::make(1, 2);

    struct Row {
        const char* label;
        ComVariant value;
        RequestValue::Kind kind;
        std::string described;
    };
    const Row rows[] = {
        {"number", variantOf(LONG{42}), RequestValue::Kind::Scalar, "42"},
        {"double", variantOf(2.5), RequestValue::Kind::Scalar, "2.5"},
        {"text", variantOf(u"North"), RequestValue::Kind::Scalar, "North"},
        {"flag", testsupport::boolVariant(false), RequestValue::Kind::Scalar, "False"},
        {"empty", ComVariant(), RequestValue::Kind::Empty, ""},
        {"model object", variantOf(second.get()), RequestValue::Kind::ModelObject, "City (kind 3)"},
        {"collection", variantOf(fields.get()), RequestValue::Kind::Collection, "[2:Name,City]"},
        {"bag", variantOf(bag.get()), RequestValue::Kind::PropertyBag,
         "{OldName=A,NewObject=Name (kind 1),Inner={Depth=2}}"},
        {"other object", variantOf(static_cast<ISARequestAction*>(foreign.get())), RequestValue::Kind::Object,
         "<object>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const RequestValue value = platform::reportserver::snapshotValue(row.value.get());
        EXPECT_EQ(value.kind, row.kind);
        EXPECT_EQ(value.describe(), row.described);
    }

    const RequestValue collection = platform::reportserver::snapshotValue(variantOf(fields.get()).get());
    EXPECT_EQ(collection.count, 2);
    EXPECT_TRUE(collection.clone) << "a collection that clones is cloned too";
    const RequestValue inBag = platform::reportserver::snapshotValue(variantOf(bag.get()).get());
    // Stops the test if entries are missing, because the next line reads the one at index 1,
    // NewObject.
    ASSERT_EQ(inBag.entries.size(), 3u);
    EXPECT_TRUE(inBag.entries[1].value.clone) << "a model object in a bag is cloned";
}

TEST_F(FakeAgentLogTest, FailedCallsAreLoggedWithTheirOutcomeAndClearLogForgetsCallsAndCounts)
{
    // Ending a transaction when none is open fails, and that is the failed call this test needs in
    // the log, at index 0.
    ASSERT_EQ(agent->EndTransaction(), E_UNEXPECTED);
    ASSERT_EQ(agent->Prepare(), S_OK);

    std::vector<AgentCall> calls = agent->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].hr, E_UNEXPECTED);
    EXPECT_EQ(calls[1].hr, S_OK);
    EXPECT_EQ(agent->callCount(AgentOperation::EndTransaction), 1u);

    // Clears the counts along with the entries; the log then starts over, as the single Prepare
    // below shows.
    agent->clearLog();
    EXPECT_TRUE(agent->calls().empty());
    EXPECT_EQ(agent->callCount(AgentOperation::EndTransaction), 0u);
    ASSERT_EQ(agent->Prepare(), S_OK);
    EXPECT_EQ(agent->logText(), "Prepare");
}

TEST_F(FakeAgentLogTest, CallsFromManyThreadsAreAllLoggedAndCounted)
{
    constexpr int threads = 4;
    constexpr int rounds = 50;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker) {
        // The worker number is captured by value because the loop changes it while the threads
        // run. The rest is captured by reference, which holds because the threads are joined
        // before this test returns.
        workers.emplace_back([&, worker] {
            for (int round = 0; round < rounds; ++round) {
                EXPECT_EQ(agent->BeginTransaction(), S_OK);
                EXPECT_EQ(send(1000 + worker), S_OK);
                // Each thread ends a transaction it has begun itself, so at least one is open at
                // this point whatever the other threads do, and the call can't run into
                // E_UNEXPECTED.
                EXPECT_EQ(agent->EndTransaction(), S_OK);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    EXPECT_EQ(agent->openTransactions(), 0);
    // 4 threads with 50 rounds each make 200 sends. Each round makes 3 calls, which gives the 600
    // log entries checked next.
    EXPECT_EQ(agent->callCount(AgentOperation::ExecuteRequest), std::size_t{threads * rounds});
    EXPECT_EQ(agent->calls().size(), std::size_t{3 * threads * rounds});
    std::vector<int> perWorker(threads, 0);
    for (const LONG id : agent->sentIds()) {
        // The ids 1000 to 1003 map to the slots 0 to 3, and each must reach 50. at() throws for an
        // id outside that range, which would be one that no worker sent.
        ++perWorker.at(id - 1000);
    }
    EXPECT_EQ(perWorker, std::vector<int>(threads, rounds));
}

using FakeAgentResponderTest = FakeAgentTest;

TEST_F(FakeAgentResponderTest, WithoutResponderASendGetsSuccessAndNoReply)
{
    ComPtr<IPQXResultInfo> result;
    // No responder is set, so this is the agent's own default answer: a result object with S_OK
    // and no reply in it.
    ASSERT_EQ(send(275, nullptr, 0, &result), S_OK);
    ASSERT_TRUE(result);
    EXPECT_EQ(statusOf(result.get()), S_OK);
    EXPECT_FALSE(replyOf(result.get()));
}

TEST_F(FakeAgentResponderTest, FixedResultIsHandedOutForItsIdAndOthersAnswerTheRest)
{
    const ComPtr<sa::IPQXModelField> serverCopy = makeField(u"ServerCopy");
    // 1 is a success code other than S_OK. Finding it again later shows that the status comes from
    // this result and not from a default.
    const ComPtr<IPQXResultInfo> fixed = FakeRemoteAgent::makeResult(1, serverCopy.get());
    ASSERT_TRUE(fixed);
    agent->respond(109, fixed);
    int othersCalled = 0;
    // Used for ids that have no responder of their own. Of the two sends below, 109 is answered by
    // the fixed result and 110 by this one, hence the count of 1.
    agent->respondToOthers([&](IUnknown*, const AgentCall&) {
        ++othersCalled;
        return FakeRemoteAgent::makeResult(qxErrInternal, nullptr, u"not here");
    });

    ComPtr<IPQXResultInfo> result;
    ASSERT_EQ(send(109, nullptr, 0, &result), S_OK);
    // Compares pointers: the agent hands out the registered result object itself, not a copy of
    // it.
    EXPECT_EQ(result, fixed);
    EXPECT_EQ(statusOf(result.get()), 1);
    const ComPtr<IUnknown> reply = replyOf(result.get());
    ASSERT_TRUE(reply);
    EXPECT_TRUE(platform::reportserver::test::sameObject(reply.get(), serverCopy.get()));

    ASSERT_EQ(send(110, nullptr, 0, &result), S_OK) << "a failure status is the result's, not the call's";
    EXPECT_EQ(statusOf(result.get()), qxErrInternal);
    ComBstr description;
    ASSERT_EQ(result->get_Description(description.receive()), S_OK);
    EXPECT_EQ(description.toU16String(), u"not here");
    EXPECT_EQ(othersCalled, 1);

    agent->clearResponders();
    // With both kinds of responder removed, 109 falls back to the default answer, a different
    // object with S_OK.
    ASSERT_EQ(send(109, nullptr, 0, &result), S_OK);
    EXPECT_NE(result, fixed);
    EXPECT_EQ(statusOf(result.get()), S_OK);
}

TEST_F(FakeAgentResponderTest, ResponderSeesTheRequestAndTheCallAndMayGiveNoResult)
{
    const ComPtr<TestRequest> request = TestRequest::make(201);
    request->put_RequestOption(2);
    ComPtr<IUnknown> seenRequest;
    AgentCall seenCall;
    agent->respond(201, [&](IUnknown* sent, const AgentCall& call) {
        seenRequest = ComPtr<IUnknown>(sent);
        // The entry the responder gets is already filled in: id, option, request class and the
        // sent flag are there before an answer exists.
        seenCall = call;
        return ComPtr<IPQXResultInfo>();
    });

    ComPtr<IPQXResultInfo> result;
    ASSERT_EQ(send(201, static_cast<ISARequest*>(request.get()), 2, &result), S_OK);
    EXPECT_FALSE(result) << "a responder without result: the caller finds none";
    // The responder gets the very object that was sent, while the log keeps its arguments by
    // value.
    EXPECT_EQ(seenRequest.get(), static_cast<IUnknown*>(static_cast<ISARequest*>(request.get())));
    EXPECT_EQ(seenCall.id, 201);
    EXPECT_EQ(seenCall.option, 2);
    EXPECT_EQ(seenCall.requestClass, "TestRequest");
    EXPECT_TRUE(seenCall.sent);
}

using FakeAgentHookTest = FakeAgentTest;

TEST_F(FakeAgentHookTest, FailAtFailsOnlyTheNthCallFromNowWithErrorInformation)
{
    ASSERT_EQ(agent->Prepare(), S_OK);  // before failAt: not counted
    // Counting starts here. The Prepare above is left out, so the second one after this line
    // fails, which is the third in the log and has index 2 there.
    agent->failAt(AgentOperation::Prepare, 2, qxErrInternal);

    EXPECT_EQ(agent->Prepare(), S_OK);
    EXPECT_EQ(agent->Prepare(), qxErrInternal);
    // Read directly after the failing call, because the error information belongs to this thread
    // and can be taken once.
    EXPECT_EQ(errorDescription(), "Call 2 of Prepare fails");
    EXPECT_EQ(agent->Prepare(), S_OK);
    EXPECT_EQ(agent->BeginTransaction(), S_OK) << "other operations are not affected";

    const std::vector<AgentCall> calls = agent->calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2].hr, qxErrInternal);

    agent->clearHooks();
    agent->failAt(AgentOperation::ExecuteRequest, 1, E_ACCESSDENIED);
    ComPtr<IPQXResultInfo> result;
    EXPECT_EQ(send(114, nullptr, 0, &result), E_ACCESSDENIED);
    EXPECT_FALSE(result);
    // A hook runs before the send reaches a responder. Failing there leaves the call in the log
    // but marks it unsent, and its id stays out of sentIds().
    EXPECT_FALSE(agent->calls().back().sent) << "a send failed by its hook reached no responder";
    EXPECT_TRUE(agent->sentIds().empty());
}

TEST_F(FakeAgentHookTest, HookMayCallTheAgentAgain)
{
    agent->onCall(AgentOperation::Prepare, [&](const AgentCall& call) {
        EXPECT_EQ(call.operation, AgentOperation::Prepare);
        // What the hook returns becomes the outcome of Prepare. The outer call is logged before
        // its hook runs, so Prepare comes first in the log and BeginTransaction second.
        return agent->BeginTransaction();
    });

    ASSERT_EQ(agent->Prepare(), S_OK);

    EXPECT_EQ(agent->logText(), "Prepare,BeginTransaction");
    EXPECT_EQ(agent->openTransactions(), 1);
}

// Holds a send inside its hook by means of two promises, one saying that the hook was entered and
// one letting it go on, and uses the agent from this thread in between.
TEST_F(FakeAgentHookTest, HookBlockingOneThreadLeavesTheAgentFreeForOthers)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    agent->onCall(AgentOperation::ExecuteRequest, [&](const AgentCall&) {
        // A promise can be set once, so this hook suits a test with a single ExecuteRequest; a
        // second one would throw here.
        entered.set_value();
        released.wait();
        return S_OK;
    });

    HRESULT sendHr = E_FAIL;
    std::thread sender([&] { sendHr = send(128); });
    // Without this wait the main thread might begin its transaction before the send is logged, and
    // the order checked at the end would depend on timing.
    entered.get_future().wait();
    // The blocked send holds no lock of the agent.
    EXPECT_EQ(agent->BeginTransaction(), S_OK);
    // The entry is in the log as soon as the call begins, and is marked returned later. Here the
    // send is still waiting in its hook.
    EXPECT_FALSE(agent->calls().front().returned);
    release.set_value();
    // The join also makes it valid to read sendHr here, which the other thread wrote. The release
    // has to come before it, or both threads would wait for each other.
    sender.join();

    EXPECT_EQ(sendHr, S_OK);
    EXPECT_EQ(agent->logText(), "ExecuteRequest:128,BeginTransaction");
    EXPECT_TRUE(agent->calls().front().returned);
    EXPECT_EQ(agent->sentIds(), std::vector<LONG>{128});
}

using FakeAgentTransactionTest = FakeAgentTest;

TEST_F(FakeAgentTransactionTest, TransactionsNestAndEndingNoneIsUnexpected)
{
    LONG count = -1;
    ASSERT_EQ(agent->GetOpenTransactionCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(agent->BeginTransaction(), S_OK);
    ASSERT_EQ(agent->BeginTransaction(), S_OK);
    ASSERT_EQ(agent->GetOpenTransactionCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(send(114), S_OK);
    // The entry keeps the number of transactions open at the time of the send, 2, and is not
    // changed by the ends that follow.
    EXPECT_EQ(agent->calls().back().openTransactions, 2);

    EXPECT_EQ(agent->EndTransaction(), S_OK);
    EXPECT_EQ(agent->EndTransaction(), S_OK);
    // The third end finds nothing open. It fails and leaves the count at 0 instead of taking it to
    // -1.
    EXPECT_EQ(agent->EndTransaction(), E_UNEXPECTED);
    EXPECT_EQ(agent->openTransactions(), 0);
    EXPECT_EQ(agent->GetOpenTransactionCount(nullptr), E_POINTER);
}

using FakeAgentSendTest = FakeAgentTest;

TEST_F(FakeAgentSendTest, ModeOtherThanFiveIsInvalidAndNullResultIsAPointerError)
{
    // A marker that is not null and is never dereferenced. It makes visible that the agent clears
    // the out-parameter even when it rejects the call.
    IPQXResultInfo* raw = reinterpret_cast<IPQXResultInfo*>(0x1);
    EXPECT_EQ(agent->ExecuteRequest(114, 0, nullptr, 4, &raw), E_INVALIDARG);
    EXPECT_EQ(raw, nullptr) << "the out-parameter is cleared on failure";
    EXPECT_EQ(agent->ExecuteRequest(114, 0, nullptr, requestSendMode, nullptr), E_POINTER);
    auto record = std::make_shared<SinkRecord>();
    const auto resultSink = testsupport::makeObject<ResultSink, ISARequestResultSink>(record);
    EXPECT_EQ(agent->ExecuteRequestAsync(114, 0, nullptr, 0, resultSink.get(), nullptr), E_INVALIDARG);

    EXPECT_TRUE(record->all().empty());
    EXPECT_TRUE(agent->sentIds().empty());
    // The two rejected synchronous calls are counted although nothing was sent; the asynchronous
    // one is counted under its own operation.
    EXPECT_EQ(agent->callCount(AgentOperation::ExecuteRequest), 2u);
}

using FakeAgentActionTest = FakeAgentTest;

// The steps recorded by the action and the log kept by the agent are compared separately: the
// first shows commit before build, the second that the request was sent after both.
TEST_F(FakeAgentActionTest, ForwardCommitsBuildsAndSendsAndReverseDoesTheOpposite)
{
    const ComPtr<TestAction> action = TestAction::make(901, 902);
    ASSERT_EQ(agent->BeginTransaction(), S_OK);

    ASSERT_EQ(agent->ExecuteForward(action.get()), S_OK);
    ASSERT_EQ(agent->ExecuteReverse(action.get()), S_OK);

    EXPECT_EQ(action->steps,
              (std::vector<std::string>{"CommitDo", "CreateDoRequest", "CommitUndo", "CreateUndoRequest"}));
    EXPECT_EQ(agent->logText(), "BeginTransaction,ExecuteForward,ForwardRequest:901,ExecuteReverse,ReverseRequest:902");
    EXPECT_EQ(agent->sentIds(), (std::vector<LONG>{901, 902}));
    // Index 2 is the send that belongs to the forward run; BeginTransaction and ExecuteForward
    // stand before it.
    const AgentCall forwardSend = agent->calls()[2];
    EXPECT_EQ(forwardSend.requestClass, "TestRequest");
    EXPECT_EQ(forwardSend.mode, requestSendMode);
    EXPECT_EQ(forwardSend.openTransactions, 1);
}

TEST_F(FakeAgentActionTest, NoRequestIdIsLoggedUnsentAndReachesNoResponder)
{
    // With -1 in both directions the action still commits and builds its requests. The agent logs
    // them with that id but sends neither.
    const ComPtr<TestAction> action = TestAction::make(-1, -1);
    int answered = 0;
    agent->respondToOthers([&](IUnknown*, const AgentCall&) {
        ++answered;
        return FakeRemoteAgent::makeResult(E_FAIL);
    });

    ASSERT_EQ(agent->ExecuteForward(action.get()), S_OK);
    ASSERT_EQ(agent->ExecuteReverse(action.get()), S_OK);

    EXPECT_EQ(answered, 0);
    EXPECT_EQ(agent->logText(), "ExecuteForward,ForwardRequest:-1,ExecuteReverse,ReverseRequest:-1");
    EXPECT_FALSE(agent->calls()[1].sent);
    EXPECT_TRUE(agent->sentIds().empty());
    EXPECT_EQ(action->steps.size(), 4u) << "the commits ran all the same";
}

// A failed build or send is taken back by the opposite commit, and the caller sees the failure's
// own code and error information; a failed commit stops everything.
TEST_F(FakeAgentActionTest, FailedBuildOrSendIsTakenBackAndFailedCommitStopsTheRun)
{
    // Where a run breaks: the commit, the building of the request, a hook on the send, a failed
    // status in the answer, or no answer at all.
    enum class Fault { commit, build, hook, status, noResult };
    struct Row {
        const char* label;
        bool forward;
        Fault fault;
        std::vector<std::string> steps;
        HRESULT hr;
        std::string description;
        std::string log;
    };
    // Each row lists the steps, code, description and log expected from one fault. Where a request
    // was built or attempted, the steps end with the opposite commit. A build failure shows no
    // request in the log, while a failed send does, as the send was logged before it failed.
    const std::vector<Row> rows = {
        {"forward commit vetoed", true, Fault::commit, {"CommitDo"}, vetoCode, "commit vetoed", "ExecuteForward"},
        {"reverse commit vetoed", false, Fault::commit, {"CommitUndo"}, vetoCode, "commit vetoed", "ExecuteReverse"},
        {"forward build fails",
         true,
         Fault::build,
         {"CommitDo", "CreateDoRequest", "CommitUndo"},
         E_NOINTERFACE,
         "the request could not be built",
         "ExecuteForward"},
        {"reverse build fails",
         false,
         Fault::build,
         {"CommitUndo", "CreateUndoRequest", "CommitDo"},
         E_NOINTERFACE,
         "the request could not be built",
         "ExecuteReverse"},
        {"forward send fails",
         true,
         Fault::hook,
         {"CommitDo", "CreateDoRequest", "CommitUndo"},
         E_ACCESSDENIED,
         "Call 1 of ForwardRequest fails",
         "ExecuteForward,ForwardRequest:901"},
        {"reverse send fails",
         false,
         Fault::hook,
         {"CommitUndo", "CreateUndoRequest", "CommitDo"},
         E_ACCESSDENIED,
         "Call 1 of ReverseRequest fails",
         "ExecuteReverse,ReverseRequest:902"},
        {"forward send answers a failure",
         true,
         Fault::status,
         {"CommitDo", "CreateDoRequest", "CommitUndo"},
         qxErrInternal,
         "server refused",
         "ExecuteForward,ForwardRequest:901"},
        {"reverse send answers no result",
         false,
         Fault::noResult,
         {"CommitUndo", "CreateUndoRequest", "CommitDo"},
         E_POINTER,
         "The send gave no result",
         "ExecuteReverse,ReverseRequest:902"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts from an empty log with no hooks or responders. A responder set for one
        // row would otherwise answer the sends of the rows after it.
        agent->clearLog();
        agent->clearHooks();
        agent->clearResponders();
        const ComPtr<TestAction> action = TestAction::make(901, 902);
        // The first two faults are set in the action, the other three in the agent. The
        // conditional picks the step that belongs to the row's direction.
        switch (row.fault) {
            case Fault::commit:
                (row.forward ? action->commitDoHr : action->commitUndoHr) = vetoCode;
                break;
            case Fault::build:
                (row.forward ? action->buildDoHr : action->buildUndoHr) = E_NOINTERFACE;
                break;
            case Fault::hook:
                agent->failAt(row.forward ? AgentOperation::ForwardRequest : AgentOperation::ReverseRequest, 1,
                              E_ACCESSDENIED);
                break;
            case Fault::status:
                agent->respondToOthers([](IUnknown*, const AgentCall&) {
                    return FakeRemoteAgent::makeResult(qxErrInternal, nullptr, u"server refused");
                });
                break;
            case Fault::noResult:
                agent->respondToOthers([](IUnknown*, const AgentCall&) { return ComPtr<IPQXResultInfo>(); });
                break;
        }

        const HRESULT hr = row.forward ? agent->ExecuteForward(action.get()) : agent->ExecuteReverse(action.get());

        EXPECT_EQ(hr, row.hr);
        // The opposite commit has run between the fault and this check, so a match also shows that
        // taking the action back did not lose the original description.
        EXPECT_EQ(errorDescription(), row.description);
        EXPECT_EQ(action->steps, row.steps);
        EXPECT_EQ(agent->logText(), row.log);
        // The first entry is the run itself, ExecuteForward or ExecuteReverse, and it carries the
        // same code that the caller received.
        EXPECT_EQ(agent->calls().front().hr, row.hr);
    }
}

TEST_F(FakeAgentActionTest, CallsNestedInACommitAreAccepted)
{
    const ComPtr<TestAction> action = TestAction::make(901, 902);
    action->onCommitDo = [&] {
        // A direct send from inside the commit, around the suspension of the open transaction.
        EXPECT_EQ(agent->EndTransaction(), S_OK);
        EXPECT_EQ(send(250), S_OK);
        // Opens the transaction again after the direct send, so that the forward request that
        // follows the commit goes out inside one.
        EXPECT_EQ(agent->BeginTransaction(), S_OK);
    };
    ASSERT_EQ(agent->BeginTransaction(), S_OK);

    ASSERT_EQ(agent->ExecuteForward(action.get()), S_OK);

    EXPECT_EQ(agent->logText(),
              "BeginTransaction,ExecuteForward,EndTransaction,ExecuteRequest:250,BeginTransaction,ForwardRequest:901");
    // Index 3 is the send made by the callback. It shows 0 open transactions, because the callback
    // had ended the only one just before.
    EXPECT_EQ(agent->calls()[3].openTransactions, 0);
    // 250 comes before 901 because the commit, with its nested send, is finished before the
    // action's own request is built and sent.
    EXPECT_EQ(agent->sentIds(), (std::vector<LONG>{250, 901}));
}

TEST_F(FakeAgentActionTest, NullActionIsAPointerError)
{
    EXPECT_EQ(agent->ExecuteForward(nullptr), E_POINTER);
    EXPECT_EQ(agent->ExecuteReverse(nullptr), E_POINTER);
}

class FakeAgentAsyncTest : public FakeAgentTest {
protected:
    void SetUp() override
    {
        FakeAgentTest::SetUp();
        // One record for both sinks, so that status and result events end up in a single ordered
        // list.
        record = std::make_shared<SinkRecord>();
        resultSink = testsupport::makeObject<ResultSink, ISARequestResultSink>(record);
        statusSink = testsupport::makeObject<StatusSink, ISARequestStatusSink>(record);
    }
    HRESULT sendAsync(LONG id)
    {
        // Passes whatever sinks the fixture holds at that moment. The returned value tells whether
        // the send was accepted; the answer arrives through the sinks.
        return agent->ExecuteRequestAsync(id, 0, nullptr, requestSendMode, resultSink.get(), statusSink.get());
    }

    std::shared_ptr<SinkRecord> record;
    ComPtr<ISARequestResultSink> resultSink;
    ComPtr<ISARequestStatusSink> statusSink;
};

TEST_F(FakeAgentAsyncTest, AtOnceDeliversProgressThenResultBeforeReturningOnTheCallingThread)
{
    ASSERT_EQ(sendAsync(330), S_OK);

    // Three statuses share the range evenly, rounded down: 1 of 3 gives 33, 2 of 3 gives 66, and
    // the last gives 100. The result comes after them.
    EXPECT_EQ(record->all(),
              (std::vector<std::string>{"status:1@33/100", "status:2@66/100", "status:4@100/100", "result:0"}));
    for (const std::thread::id thread : record->threads) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(agent->logText(), "ExecuteRequestAsync:330");
    EXPECT_EQ(agent->sentIds(), std::vector<LONG>{330});
}

TEST_F(FakeAgentAsyncTest, FailingResponderReportsStatusFailedBeforeTheResult)
{
    agent->respond(330, FakeRemoteAgent::makeResult(qxErrInternal));

    ASSERT_EQ(sendAsync(330), S_OK) << "acceptance only";

    // After a failed answer there is a single status, at progress 0, followed by the failure
    // notice. The result still arrives last and carries the code.
    EXPECT_EQ(record->all(),
              (std::vector<std::string>{"status:1@0/100", "failed", "result:" + std::to_string(qxErrInternal)}));
}

TEST_F(FakeAgentAsyncTest, OnTheAgentThreadDeliversInOrderOnAnotherThread)
{
    agent->setDelivery(FakeRemoteAgent::Delivery::OnAgentThread);
    // Two statuses divide the range into 50 and 100; the second number, 7, is passed through as it
    // is.
    agent->setProgressStatuses({1, 7});
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The shared future is captured by value, so the responder, which runs on another thread, has
    // its own handle to wait on.
    agent->respond(331, [released](IUnknown*, const AgentCall&) {
        released.wait();  // the send returned long before this answer
        return FakeRemoteAgent::makeResult(S_OK);
    });

    ASSERT_EQ(sendAsync(331), S_OK);
    ASSERT_EQ(sendAsync(332), S_OK);
    // The first send is still waiting for its answer. No event at all has arrived, so even the
    // statuses come after the responder, and 332 waits its turn behind 331.
    EXPECT_TRUE(record->all().empty());
    release.set_value();
    agent->waitForDeliveries();

    EXPECT_EQ(record->all(), (std::vector<std::string>{"status:1@50/100", "status:7@100/100", "result:0",
                                                       "status:1@50/100", "status:7@100/100", "result:0"}));
    for (const std::thread::id thread : record->threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST_F(FakeAgentAsyncTest, AgentReleasedByItsClientBeforeDeliveryStillDeliversAndGoes)
{
    agent->setDelivery(FakeRemoteAgent::Delivery::OnAgentThread);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    agent->respond(333, [released](IUnknown*, const AgentCall&) {
        released.wait();
        return FakeRemoteAgent::makeResult(S_OK);
    });
    ASSERT_EQ(sendAsync(333), S_OK);
    // The pending delivery now holds the last references to the agent and the sinks; they are
    // dropped on the agent's own thread once the result is delivered.
    agent.reset();
    resultSink.reset();
    statusSink.reset();
    // The record belongs to the fixture and outlives the sinks, so the future is taken from there.
    // The agent pointer is gone, which leaves the end of the sink as the thing to wait for.
    std::future<void> sinkGone = record->resultSinkGone.get_future();
    release.set_value();
    sinkGone.wait();

    EXPECT_EQ(record->all().back(), "result:0");
}

using FakeAgentQuietTest = FakeAgentTest;

TEST_F(FakeAgentQuietTest, QuietAgentCountsAndAnswersButLogsNothing)
{
    // From here on calls leave no entries, but they are still counted, answered and applied to the
    // transaction count.
    agent->setQuiet(true);
    const ComPtr<TestRequest> request = TestRequest::make(114);
    agent->respond(115, FakeRemoteAgent::makeResult(1));

    ComPtr<IPQXResultInfo> first;
    ComPtr<IPQXResultInfo> second;
    ASSERT_EQ(send(114, static_cast<ISARequest*>(request.get()), 0, &first), S_OK);
    // Sent once with a request object and once without; a quiet agent answers both with S_OK.
    ASSERT_EQ(send(114, nullptr, 0, &second), S_OK);
    ComPtr<IPQXResultInfo> answered;
    ASSERT_EQ(send(115, nullptr, 0, &answered), S_OK);
    ASSERT_EQ(agent->BeginTransaction(), S_OK);

    EXPECT_TRUE(agent->calls().empty());
    EXPECT_EQ(agent->callCount(AgentOperation::ExecuteRequest), 3u);
    EXPECT_EQ(agent->callCount(AgentOperation::BeginTransaction), 1u);
    EXPECT_EQ(statusOf(first.get()), S_OK);
    EXPECT_EQ(statusOf(second.get()), S_OK);
    EXPECT_EQ(statusOf(answered.get()), 1) << "responders still answer";
    EXPECT_EQ(agent->openTransactions(), 1);
}

using FakeAgentCloseTest = FakeAgentTest;

TEST_F(FakeAgentCloseTest, AfterCloseEveryOperationIsUnexpected)
{
    ASSERT_EQ(agent->Close(), S_OK);
    EXPECT_TRUE(agent->isClosed());
    const ComPtr<TestAction> action = TestAction::make(901, 902);
    LONG count = -1;

    EXPECT_EQ(agent->Prepare(), E_UNEXPECTED);
    EXPECT_EQ(agent->BeginTransaction(), E_UNEXPECTED);
    EXPECT_EQ(agent->EndTransaction(), E_UNEXPECTED);
    // Even reading the transaction count is refused after Close, with E_UNEXPECTED and not with a
    // count of zero.
    EXPECT_EQ(agent->GetOpenTransactionCount(&count), E_UNEXPECTED);
    EXPECT_EQ(send(114), E_UNEXPECTED);
    EXPECT_EQ(agent->ExecuteRequestAsync(114, 0, nullptr, requestSendMode, nullptr, nullptr), E_UNEXPECTED);
    // The refusal comes before the first commit, so the action has no steps to take back.
    EXPECT_EQ(agent->ExecuteForward(action.get()), E_UNEXPECTED);
    EXPECT_EQ(agent->Close(), E_UNEXPECTED);

    EXPECT_TRUE(action->steps.empty()) << "nothing was committed";
    // The refused calls are logged like any others, the second Close included, but none of the ids
    // counts as sent.
    EXPECT_EQ(agent->logText(),
              "Close,Prepare,BeginTransaction,EndTransaction,GetOpenTransactionCount,ExecuteRequest:114,"
              "ExecuteRequestAsync:114,ExecuteForward,Close");
    EXPECT_TRUE(agent->sentIds().empty());
}

// Held delivery: the test decides when, and on which thread, each asynchronous answer comes.
class DirectoryModelHeldDeliveryTest : public FakeAgentAsyncTest {
protected:
    void SetUp() override
    {
        FakeAgentAsyncTest::SetUp();
        // Set after the base has created the agent and the sinks, and before the test sends
        // anything, so each send of these tests is held.
        agent->setDelivery(FakeRemoteAgent::Delivery::Held);
    }
    // Waits, with a time limit, until the record holds n events.
    bool eventsReach(std::size_t n)
    {
        for (int tries = 0; tries < 2000 && record->all().size() < n; ++tries) {
            agent->waitForDeliveries(std::chrono::milliseconds(5));
        }
        // The record is read again, because the last events may have come in during the final
        // wait. False means the limit was reached first.
        return record->all().size() >= n;
    }
};

TEST_F(DirectoryModelHeldDeliveryTest, NothingComesBeforeReleaseThenEachReleaseDeliversOneOnTheAgentThread)
{
    // A single status makes two events for each send, one status and one result, which is why the
    // test waits for 2 events and then for 4.
    agent->setProgressStatuses({4});
    ASSERT_EQ(sendAsync(401), S_OK);
    ASSERT_EQ(sendAsync(402), S_OK);
    EXPECT_EQ(agent->heldCount(), 2u);
    // Held sends don't count as pending deliveries: the wait succeeds although two of them are
    // still held.
    EXPECT_TRUE(agent->waitForDeliveries(std::chrono::milliseconds(20)));
    EXPECT_TRUE(record->all().empty()) << "held sends wait for the test";

    // Releases one of the two held sends. The wait that follows is needed because delivery happens
    // on the agent's thread, after this call may have returned.
    ASSERT_TRUE(agent->releaseNext());
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(record->all(), (std::vector<std::string>{"status:4@100/100", "result:0"}));
    EXPECT_EQ(agent->heldCount(), 1u);

    EXPECT_EQ(agent->releaseAll(), 1u);
    ASSERT_TRUE(eventsReach(4));
    for (const std::thread::id thread : record->threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    // With nothing held any more, both calls report false and have no effect on the record.
    EXPECT_FALSE(agent->releaseNext());
    EXPECT_FALSE(agent->dropNext());
}

TEST_F(DirectoryModelHeldDeliveryTest, ADroppedSendIsNeverDeliveredAndLetsGoOfItsSinks)
{
    ASSERT_EQ(sendAsync(403), S_OK);
    std::future<void> gone = record->resultSinkGone.get_future();
    // The test gives up its own reference, so that the held send is the last owner of the result
    // sink.
    resultSink.reset();

    ASSERT_TRUE(agent->dropNext());

    // A wait of zero seconds checks that the sink was already released when dropNext() returned,
    // and not some time later.
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "the held send held the last reference to the result sink";
    EXPECT_TRUE(agent->waitForDeliveries(std::chrono::seconds(5)));
    EXPECT_TRUE(record->all().empty());
    EXPECT_EQ(agent->heldCount(), 0u);
}

}  // namespace
