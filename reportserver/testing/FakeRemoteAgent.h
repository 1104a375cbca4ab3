// FakeRemoteAgent: a remote agent that lives in the test process, for tests, benchmarks and the
// client program. It records every call in order (a send with its id, option, request class, the
// transactions open at the time and the request's arguments by value), answers each request id
// through a responder, runs a hook before any operation (to fail it, block it or call back into
// the agent), keeps the nested transaction count, runs actions forward and back as a server's agent
// does (commit, build, send; a failed build or send taken back), and delivers asynchronous results
// at once or on its own thread.
//
//     ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
//     agent->respond(114, FakeRemoteAgent::makeResult(S_OK, serverCopy.get()));   // a fixed answer
//     agent->respond(275, [](IUnknown* request, const AgentCall& call) {          // a computed one
//         return FakeRemoteAgent::makeResult(call.option == 0 ? S_OK : E_FAIL);
//     });
//     agent->failAt(AgentOperation::BeginTransaction, 2, E_FAIL);   // the second Begin from now fails
//     agent->onCall(AgentOperation::Prepare, [&](const AgentCall&) { latch.wait(); return S_OK; });
//     controller->putref_RemoteAgent(agent->asAgent());
//     ... exercise the controller ...
//     EXPECT_EQ(agent->logText(), "Prepare,ExecuteRequest:114");
//     const AgentCall send = agent->calls().back();
//     EXPECT_EQ(send.requestClass, "AddElementRequest");
//     EXPECT_EQ(send.argument("Element")->text, "Customer (kind 1)");   // the field's one-line text
//
// ExecuteForward runs the action's CommitDo, then CreateDoRequest, then sends that request, logged
// as "ExecuteForward" and then "ForwardRequest:<id>" (calls the commit makes on the agent fall in
// between); ExecuteReverse does the same with CommitUndo, CreateUndoRequest and "ReverseRequest".
// A failing commit is returned as it is and nothing is built. A request numbered -1 (an action's
// no-request flag) is logged, marked unsent and given to no responder. A failed build or send (the
// send's hook failing, no result, a result whose status is below 0) is taken back by the opposite
// commit, and the failure is returned with its error information (the result itself for a failing
// status).
//
// Results are ResultInfo objects made by CLSID, so the process must be able to create
// CLSID_ResultInfo (libreportserver.so registered, as the report server tests do).
//
// Held delivery keeps each asynchronous send until the test releases it (on the agent's thread) or
// drops it; a held send holds the agent, so a test releases or drops every one before it ends.
//
// Every operation may be called from any thread. The agent's lock is never held while it calls
// out (an action, a request, a responder, a hook or a sink), so any of them may call the agent
// again.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/ResultInfoInterfaces.h"

namespace platform::reportserver {

// The agent's operations, and the two steps of ExecuteForward / ExecuteReverse that send the
// request the action built (logged and hookable like operations of their own).
enum class AgentOperation : std::size_t {
    ExecuteForward,
    ExecuteReverse,
    Prepare,
    GetOpenTransactionCount,
    BeginTransaction,
    EndTransaction,
    ExecuteRequestAsync,
    ExecuteRequest,
    Close,
    ForwardRequest,  // the request ExecuteForward sends after CommitDo and CreateDoRequest
    ReverseRequest,  // the request ExecuteReverse sends after CommitUndo and CreateUndoRequest
};
inline constexpr std::size_t agentOperationCount = 11;

// "ExecuteRequest", "BeginTransaction", ...
std::string_view operationName(AgentOperation operation) noexcept;

struct NamedValue;

// One value a request carried, taken when it was sent, so later changes to the objects do not
// change the log.
struct RequestValue {
    enum class Kind {
        Empty,        // VT_EMPTY, VT_NULL or a null object
        Scalar,       // a number, text, date or Boolean: text holds it as text
        ModelObject,  // an object with Clone: clone is its deep clone, text its one-line text
        PropertyBag,  // entries are its names and values, in order
        Collection,   // count and the names of its items (each item's Name, or its Text)
        Object,       // any other object
    };
    Kind kind = Kind::Empty;
    std::string text;
    com::ComPtr<IDispatch> clone;
    std::vector<NamedValue> entries;
    LONG count = 0;
    std::vector<std::string> itemNames;

    // Compact: a scalar or model object as its text, a bag as "{Name=value,...}", a collection as
    // "[count:name,name]", another object as "<object>", nothing as "".
    std::string describe() const;
};

struct NamedValue {
    std::string name;
    RequestValue value;
};

// One call of the agent, as the agent saw it.
struct AgentCall {
    AgentOperation operation = AgentOperation::Prepare;
    // Server transactions open when the call arrived.
    LONG openTransactions = 0;
    // What the call answered; set when it returns (returned tells whether it has).
    HRESULT hr = S_OK;
    bool returned = false;

    // A send (ExecuteRequest, ExecuteRequestAsync, ForwardRequest, ReverseRequest):
    LONG id = 0;
    LONG option = 0;
    LONG mode = 0;  // the fourth argument; requestSendMode for the steps of ExecuteForward/Reverse
    // The request's class name from its log ("AddElementRequest"), "PropertyBag" for a bare bag,
    // "" for no request, "?" for an object that is neither.
    std::string requestClass;
    // The request's setter calls in order (its id and option setters included), or a bare bag's
    // names and values.
    std::vector<NamedValue> arguments;
    // False for a request that never reached a responder: the no-request id -1 of an action's
    // request.
    bool sent = false;

    bool isSend() const noexcept;
    // The last argument of that name (names compared as given), or null.
    const RequestValue* argument(std::string_view name) const noexcept;
    // "ExecuteRequest:114", "ForwardRequest:-1", "BeginTransaction".
    std::string text() const;
};

// Makes the answer to a send: the result object (a null result is handed out as such).
using Responder = std::function<com::ComPtr<IPQXResultInfo>(IUnknown* request, const AgentCall& call)>;
// Runs before an operation; a failure code makes the operation fail with it (before it does
// anything). The hook may set the thread's error information itself.
using AgentHook = std::function<HRESULT(const AgentCall& call)>;

class FakeRemoteAgent final : public com::ComClass<FakeRemoteAgent, ISARemoteAgent> {
public:
    // Where ExecuteRequestAsync delivers its progress and result.
    enum class Delivery {
        OnCallingThread,  // before ExecuteRequestAsync returns
        OnAgentThread,    // later, in order, on the agent's own thread
        Held,             // on the agent's own thread, each once the test releases it
    };

    // A new agent; empty when it could not be made.
    static com::ComPtr<FakeRemoteAgent> create();

    // A new result object with the status, the reply (may be null) and a description; empty when
    // ResultInfo cannot be created or does not take the reply.
    static com::ComPtr<IPQXResultInfo> makeResult(HRESULT status, IUnknown* reply = nullptr,
                                                  std::u16string_view description = {});

    // The agent as clients take it.
    ISARemoteAgent* asAgent() noexcept { return this; }

    // Answers: a fixed result for an id (handed out again for every send), a responder for an id,
    // or one for every id without its own. Without any, a send gets a new result with S_OK and no
    // reply.
    void respond(LONG id, com::ComPtr<IPQXResultInfo> result);
    void respond(LONG id, Responder responder);
    void respondToOthers(Responder responder);
    void clearResponders();

    // Hooks, run in the order given before each call of the operation, outside the agent's lock.
    void onCall(AgentOperation operation, AgentHook hook);
    // The n-th call of the operation from now on (1 for the next) fails with hr, with error
    // information naming the operation.
    void failAt(AgentOperation operation, int n, HRESULT hr);
    void clearHooks();

    void setDelivery(Delivery delivery);
    // Blocks until every asynchronous delivery handed to the agent's thread has been made.
    void waitForDeliveries();
    // The same with a time limit: false when deliveries were still waiting or running at its end.
    bool waitForDeliveries(std::chrono::milliseconds limit);
    // Held delivery: the sends waiting for the test, oldest first. Releasing hands the oldest one
    // (or all) to the agent's thread, in order; dropping lets the oldest go undelivered, its sinks
    // released on the calling thread. Each answers whether there was one (release all: how many).
    std::size_t heldCount() const;
    bool releaseNext();
    std::size_t releaseAll();
    bool dropNext();
    // The statuses each asynchronous send reports before its result (default 1, 2, 4: started,
    // processing, completed). A failing result reports the first of them, then OnStatusFailed.
    void setProgressStatuses(std::vector<LONG> statuses);

    // Quiet: calls are counted but not logged and requests are not read, and a send without a
    // responder gets one shared result with S_OK (for benchmarks).
    void setQuiet(bool quiet);

    // What the agent saw.
    std::vector<AgentCall> calls() const;
    std::vector<std::string> callTexts() const;
    // The call texts joined by ",".
    std::string logText() const;
    // The ids of the requests that reached a responder, in order.
    std::vector<LONG> sentIds() const;
    // Calls of the operation since creation or the last clearLog, counted in quiet mode too.
    std::size_t callCount(AgentOperation operation) const;
    LONG openTransactions() const;
    bool isClosed() const;
    // Forgets the logged calls and the counts (hooks, responders and transactions stay).
    void clearLog();

    // ISARemoteAgent
    HRESULT ExecuteForward(ISARequestAction* action) override;
    HRESULT ExecuteReverse(ISARequestAction* action) override;
    HRESULT Prepare() override;
    HRESULT GetOpenTransactionCount(LONG* count) override;
    HRESULT BeginTransaction() override;
    HRESULT EndTransaction() override;
    HRESULT ExecuteRequestAsync(LONG id, LONG option, IUnknown* request, LONG mode, ISARequestResultSink* resultSink,
                                ISARequestStatusSink* statusSink) override;
    HRESULT ExecuteRequest(LONG id, LONG option, IUnknown* request, LONG mode, IPQXResultInfo** result) override;
    HRESULT Close() override;

private:
    friend com::ClassAccess;
    FakeRemoteAgent();
    ~FakeRemoteAgent() override;

    struct Delivering;
    struct DeliveryQueue;
    // A call's place in the log (its sequence number), so its outcome can be written once it
    // returns; empty when it was not logged.
    using LogPosition = std::optional<std::size_t>;

    // Counts and logs a call, then checks that the agent is open and runs the hooks: S_OK when the
    // call may go on.
    HRESULT enter(AgentCall& call, LogPosition& position);
    // enter for a send: the call filled from the arguments and logged, then its mode checked.
    HRESULT enterSend(AgentOperation operation, LONG id, LONG option, IUnknown* request, LONG mode, AgentCall& call,
                      LogPosition& position);
    // Writes the outcome into the logged call and returns hr.
    HRESULT leave(const LogPosition& position, HRESULT hr, bool sent = false);
    HRESULT runHooks(const AgentCall& call);
    // The responder's answer to a send (a default result when there is none).
    HRESULT answer(IUnknown* request, const AgentCall& call, com::ComPtr<IPQXResultInfo>& result);
    HRESULT execute(AgentOperation operation, ISARequestAction* action);
    HRESULT sendActionRequest(AgentOperation step, ISARequest* request);
    void deliver(const Delivering& delivering);

    mutable std::mutex mutex_;
    std::vector<AgentCall> log_;
    std::size_t logStart_ = 0;  // the sequence number of log_.front()
    std::array<std::atomic<std::size_t>, agentOperationCount> counts_{};
    std::map<LONG, Responder> responders_;
    Responder otherResponder_;
    std::vector<std::pair<AgentOperation, std::shared_ptr<const AgentHook>>> hooks_;
    com::ComPtr<IPQXResultInfo> quietResult_;
    LONG transactions_ = 0;
    bool closed_ = false;
    std::atomic<bool> quiet_{false};
    Delivery delivery_ = Delivery::OnCallingThread;
    std::vector<LONG> progressStatuses_{1, 2, 4};
    // Shared with the delivery thread, which may outlive the agent by a moment: a delivery holds
    // the agent, and its release on that thread can be the agent's last.
    std::shared_ptr<DeliveryQueue> queue_;
};

}  // namespace platform::reportserver
