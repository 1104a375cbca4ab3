// FakeRemoteAgent: every operation is logged and hooked the same way (enter, work, leave); the
// work itself is what a server's agent does with the call, answered by the responders.
#include "reportserver/testing/FakeRemoteAgent.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <new>
#include <thread>
#include <utility>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Utf.h"
#include "reportserver/testing/RequestSnapshot.h"

namespace platform::reportserver {

namespace {

// Plays the agent of a server: it records calls, lets hooks refuse them, and has a responder, or a
// default result, answer the requests. Operations run enter, then their work, then leave; enter
// counts, logs and runs hooks, and leave writes the outcome into the log entry. Actions and
// synchronous sends are answered on the caller's thread, while asynchronous ones go through
// deliver, there or on a delivery thread fed by a queue. One mutex guards the agent's state and
// another the queue; hooks, responders and sinks run with neither held, so they may call the agent
// again.
constexpr std::u16string_view agentSource = u"FakeRemoteAgent";

// A failure with the agent's error information, as a server's agent publishes it.
HRESULT fail(HRESULT hr, std::u16string_view description) noexcept
{
    // If publishing the error information throws, the caller still gets hr, only without the
    // information; the exception must not leave a noexcept function.
    try {
        return com::reportError(hr, ISARemoteAgent::iid, agentSource, description);
    } catch (...) {
        return hr;
    }
}

std::size_t indexOf(AgentOperation operation) noexcept
{
    return static_cast<std::size_t>(operation);
}

// The return value says whether the result object could be made; status is what the object carries
// and may itself be a failure. The object is built in made and handed over last, so result stays
// empty on each error path.
HRESULT createResult(HRESULT status, IUnknown* reply, std::u16string_view description,
                     com::ComPtr<IPQXResultInfo>& result) noexcept
{
    result.reset();
    com::ComPtr<IPQXResultInfo> made;
    HRESULT hr = CoCreateInstance(CLSID_ResultInfo, nullptr, CLSCTX_INPROC_SERVER, IPQXResultInfo::iid, made.putVoid());
    if (FAILED(hr)) {
        return hr;
    }
    if (FAILED(hr = made->put_HResult(status))) {
        return hr;
    }
    if (reply != nullptr && FAILED(hr = made->put_ReplyObject(reply))) {
        return hr;
    }
    if (!description.empty()) {
        com::ComBstr text(description);
        if (FAILED(hr = made->put_Description(text.get()))) {
            return hr;
        }
        if (FAILED(hr = made->put_Source(com::ComBstr(agentSource).get()))) {
            return hr;
        }
    }
    result = std::move(made);
    return S_OK;
}

// Makes the result the thread's error information, as a failed send publishes it.
void publishResult(IPQXResultInfo* result) noexcept
{
    com::ComPtr<IErrorInfo> info = com::ComPtr<IPQXResultInfo>(result).as<IErrorInfo>(IID_IErrorInfo);
    SetErrorInfo(0, info.get());
}

// The thread's error information, taken out of its slot; one naming hr when there is none.
com::ComPtr<IErrorInfo> takeErrorInfo(HRESULT hr, std::u16string_view description) noexcept
{
    com::ComPtr<IErrorInfo> info;
    // GetErrorInfo also empties the slot. When nothing was there, fail publishes one built from hr
    // and the same call takes it out again, so the caller normally has something to restore.
    GetErrorInfo(0, info.put());
    if (!info) {
        fail(hr, description);
        GetErrorInfo(0, info.put());
    }
    return info;
}

}  // namespace

std::string_view operationName(AgentOperation operation) noexcept
{
    static constexpr std::string_view names[agentOperationCount] = {
        "ExecuteForward",          "ExecuteReverse",   "Prepare",
        "GetOpenTransactionCount", "BeginTransaction", "EndTransaction",
        "ExecuteRequestAsync",     "ExecuteRequest",   "Close",
        "ForwardRequest",          "ReverseRequest",
    };
    const std::size_t index = indexOf(operation);
    return index < agentOperationCount ? names[index] : std::string_view("?");
}

std::string RequestValue::describe() const
{
    switch (kind) {
        case Kind::Empty:
            return {};
        case Kind::Scalar:
        case Kind::ModelObject:
            return text;
        case Kind::PropertyBag: {
            // The opening brace makes the length 1, so a longer text means an entry came before
            // and a comma is due: A=1 and B=2 give {A=1,B=2}. Nested bags are described by the
            // same call.
            std::string joined = "{";
            for (const NamedValue& entry : entries) {
                joined += (joined.size() > 1 ? "," : "") + entry.name + "=" + entry.value.describe();
            }
            return joined + "}";
        }
        case Kind::Collection: {
            // count is kept apart from itemNames, so the number is printed even without names: two
            // items a and b give [2:a,b].
            std::string joined = "[" + std::to_string(count) + ":";
            for (std::size_t index = 0; index < itemNames.size(); ++index) {
                joined += (index > 0 ? "," : "") + itemNames[index];
            }
            return joined + "]";
        }
        case Kind::Object:
            return "<object>";
    }
    return {};
}

bool AgentCall::isSend() const noexcept
{
    return operation == AgentOperation::ExecuteRequest || operation == AgentOperation::ExecuteRequestAsync ||
           operation == AgentOperation::ForwardRequest || operation == AgentOperation::ReverseRequest;
}

const RequestValue* AgentCall::argument(std::string_view name) const noexcept
{
    // Searched from the back, so of two arguments with one name the later one is found. The
    // pointer goes into this call and lasts only as long as it does; with a call taken from
    // calls(), the returned copy must be kept while the pointer is used.
    for (auto entry = arguments.rbegin(); entry != arguments.rend(); ++entry) {
        if (entry->name == name) {
            return &entry->value;
        }
    }
    return nullptr;
}

std::string AgentCall::text() const
{
    std::string text(operationName(operation));
    if (isSend()) {
        text += ":" + std::to_string(id);
    }
    return text;
}

// One asynchronous send waiting for its answer. It holds the agent, so the agent outlives every
// delivery it accepted.
struct FakeRemoteAgent::Delivering {
    com::ComPtr<FakeRemoteAgent> agent;
    com::ComPtr<IUnknown> request;
    AgentCall call;
    com::ComPtr<ISARequestResultSink> resultSink;
    com::ComPtr<ISARequestStatusSink> statusSink;
    std::vector<LONG> statuses;
};

// Kept by shared_ptr because the delivery thread can outlive the agent. The sends in both lists
// hold the agent, so a held one keeps it alive until it is released and delivered, or dropped.
struct FakeRemoteAgent::DeliveryQueue {
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable done;
    std::deque<std::unique_ptr<Delivering>> waiting;
    // Sends the test has not released yet (held delivery).
    std::deque<std::unique_ptr<Delivering>> held;
    // True from the moment a send is taken out until it is delivered and freed; without it a
    // waiter would see an empty list while a sink still runs.
    bool busy = false;
    bool stopping = false;
    std::thread thread;

    // The delivery thread's loop; the queue is kept alive by the thread's own reference.
    static void run(const std::shared_ptr<DeliveryQueue>& queue)
    {
        std::unique_lock lock(queue->mutex);
        for (;;) {
            // The list is tested after each wake-up, so work queued before stopping is still
            // delivered: the loop ends only on an empty list.
            queue->ready.wait(lock, [&] { return queue->stopping || !queue->waiting.empty(); });
            if (queue->waiting.empty()) {
                return;
            }
            std::unique_ptr<Delivering> next = std::move(queue->waiting.front());
            queue->waiting.pop_front();
            queue->busy = true;
            // Unlocked while the sinks run, because they may send again or release held sends, and
            // both take this mutex.
            lock.unlock();
            next->agent->deliver(*next);
            // May release the agent's last reference: the agent's destructor then runs here and
            // leaves this thread to end on its own.
            next.reset();
            lock.lock();
            queue->busy = false;
            queue->done.notify_all();
        }
    }
};

com::ComPtr<FakeRemoteAgent> FakeRemoteAgent::create()
{
    com::ComPtr<ISARemoteAgent> made;
    if (FAILED(Create(nullptr, ISARemoteAgent::iid, made.putVoid()))) {
        return {};
    }
    return com::ComPtr<FakeRemoteAgent>(static_cast<FakeRemoteAgent*>(made.get()));
}

com::ComPtr<IPQXResultInfo> FakeRemoteAgent::makeResult(HRESULT status, IUnknown* reply,
                                                        std::u16string_view description)
{
    com::ComPtr<IPQXResultInfo> result;
    createResult(status, reply, description, result);
    return result;
}

FakeRemoteAgent::FakeRemoteAgent() : queue_(std::make_shared<DeliveryQueue>()) {}

FakeRemoteAgent::~FakeRemoteAgent()
{
    {
        std::lock_guard lock(queue_->mutex);
        // Set under the mutex, so the thread cannot miss it between testing its condition and
        // going to sleep.
        queue_->stopping = true;
    }
    queue_->ready.notify_all();
    if (queue_->thread.joinable()) {
        // The last reference can be dropped by the delivery thread itself, which cannot join
        // itself; it is detached and ends after its loop sees stopping. From another thread, join
        // waits until the loop is over.
        if (queue_->thread.get_id() == std::this_thread::get_id()) {
            queue_->thread.detach();
        } else {
            queue_->thread.join();
        }
    }
}

void FakeRemoteAgent::respond(LONG id, com::ComPtr<IPQXResultInfo> result)
{
    respond(id, [result](IUnknown*, const AgentCall&) { return result; });
}

void FakeRemoteAgent::respond(LONG id, Responder responder)
{
    std::lock_guard lock(mutex_);
    responders_[id] = std::move(responder);
}

void FakeRemoteAgent::respondToOthers(Responder responder)
{
    std::lock_guard lock(mutex_);
    otherResponder_ = std::move(responder);
}

void FakeRemoteAgent::clearResponders()
{
    std::map<LONG, Responder> dropped;
    Responder droppedOther;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(responders_);
        droppedOther.swap(otherResponder_);
    }
    // What the responders hold is released outside the lock.
}

void FakeRemoteAgent::onCall(AgentOperation operation, AgentHook hook)
{
    // Shared, so that runHooks can copy the list cheaply and still run a hook that clearHooks
    // removes meanwhile.
    auto shared = std::make_shared<const AgentHook>(std::move(hook));
    std::lock_guard lock(mutex_);
    hooks_.emplace_back(operation, std::move(shared));
}

// Counts from the moment it is installed and not from the log: with n = 2 the next call passes,
// the one after fails and later ones pass. A call that does not reach this hook, because the agent
// is closed or an earlier hook failed, is not counted.
void FakeRemoteAgent::failAt(AgentOperation operation, int n, HRESULT hr)
{
    const std::u16string description =
        com::utf8ToUtf16("Call " + std::to_string(n) + " of " + std::string(operationName(operation)) + " fails");
    auto seen = std::make_shared<std::atomic<int>>(0);
    onCall(operation, [seen, n, hr, description](const AgentCall&) {
        return seen->fetch_add(1) + 1 == n ? fail(hr, description) : S_OK;
    });
}

void FakeRemoteAgent::clearHooks()
{
    // Declared before the lock, so it is destroyed after it: what the hooks hold is released once
    // the mutex is free. A call already running keeps the hooks it collected.
    std::vector<std::pair<AgentOperation, std::shared_ptr<const AgentHook>>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(hooks_);
}

void FakeRemoteAgent::setDelivery(Delivery delivery)
{
    {
        std::lock_guard lock(mutex_);
        delivery_ = delivery;
    }
    // The thread starts at the first mode that needs one and then stays, even when delivery goes
    // back to the calling thread. Sends already queued or held are not moved by a change of mode.
    if (delivery != Delivery::OnCallingThread) {
        std::lock_guard lock(queue_->mutex);
        if (!queue_->thread.joinable()) {
            queue_->thread = std::thread(&DeliveryQueue::run, queue_);
        }
    }
}

void FakeRemoteAgent::waitForDeliveries()
{
    std::unique_lock lock(queue_->mutex);
    // A sink that waits on the delivery thread would wait for itself.
    if (queue_->thread.get_id() == std::this_thread::get_id()) {
        return;
    }
    // Held sends are not waited for; only releasing moves them to this list.
    queue_->done.wait(lock, [&] { return queue_->waiting.empty() && !queue_->busy; });
}

bool FakeRemoteAgent::waitForDeliveries(std::chrono::milliseconds limit)
{
    std::unique_lock lock(queue_->mutex);
    if (queue_->thread.get_id() == std::this_thread::get_id()) {
        return queue_->waiting.empty();
    }
    return queue_->done.wait_for(lock, limit, [&] { return queue_->waiting.empty() && !queue_->busy; });
}

std::size_t FakeRemoteAgent::heldCount() const
{
    std::lock_guard lock(queue_->mutex);
    return queue_->held.size();
}

bool FakeRemoteAgent::releaseNext()
{
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->held.empty()) {
            return false;
        }
        queue_->waiting.push_back(std::move(queue_->held.front()));
        queue_->held.pop_front();
    }
    queue_->ready.notify_one();
    return true;
}

std::size_t FakeRemoteAgent::releaseAll()
{
    std::size_t released = 0;
    while (releaseNext()) {
        ++released;
    }
    return released;
}

bool FakeRemoteAgent::dropNext()
{
    std::unique_ptr<Delivering> dropped;
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->held.empty()) {
            return false;
        }
        dropped = std::move(queue_->held.front());
        queue_->held.pop_front();
    }
    // The sinks, the request and the agent it holds are released here, outside the queue's lock:
    // a sink's last release may run anything, the agent's own end included.
    dropped.reset();
    return true;
}

void FakeRemoteAgent::setProgressStatuses(std::vector<LONG> statuses)
{
    std::lock_guard lock(mutex_);
    progressStatuses_ = std::move(statuses);
}

void FakeRemoteAgent::setQuiet(bool quiet)
{
    // Quiet turns off the log and the request snapshots; call counts, hooks and responders work
    // on.
    quiet_.store(quiet, std::memory_order_relaxed);
}

std::vector<AgentCall> FakeRemoteAgent::calls() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> FakeRemoteAgent::callTexts() const
{
    std::vector<std::string> texts;
    for (const AgentCall& call : calls()) {
        texts.push_back(call.text());
    }
    return texts;
}

std::string FakeRemoteAgent::logText() const
{
    std::string joined;
    for (const std::string& text : callTexts()) {
        joined += (joined.empty() ? "" : ",") + text;
    }
    return joined;
}

std::vector<LONG> FakeRemoteAgent::sentIds() const
{
    std::vector<LONG> ids;
    for (const AgentCall& call : calls()) {
        // The flag is written by leave, so a send shows up once its call has returned, and one
        // refused by a hook or for a wrong mode does not.
        if (call.sent) {
            ids.push_back(call.id);
        }
    }
    return ids;
}

std::size_t FakeRemoteAgent::callCount(AgentOperation operation) const
{
    const std::size_t index = indexOf(operation);
    return index < agentOperationCount ? counts_[index].load(std::memory_order_relaxed) : 0;
}

LONG FakeRemoteAgent::openTransactions() const
{
    std::lock_guard lock(mutex_);
    return transactions_;
}

bool FakeRemoteAgent::isClosed() const
{
    std::lock_guard lock(mutex_);
    return closed_;
}

void FakeRemoteAgent::clearLog()
{
    std::vector<AgentCall> dropped;
    std::lock_guard lock(mutex_);
    // Log positions count from the first call logged and not from the last clear: after five calls
    // and a clear, logStart_ is 5 and the next call gets position 5, so leave for an older call
    // finds its position below the start.
    logStart_ += log_.size();
    dropped.swap(log_);
    for (std::atomic<std::size_t>& count : counts_) {
        count.store(0, std::memory_order_relaxed);
    }
}

// Opens each operation. The call is counted and logged before the closed test and the hooks, so
// refused calls are in the log too; the entry stores the transactions open before the call.
// position stays empty when quiet, and leave then has nothing to write.
HRESULT FakeRemoteAgent::enter(AgentCall& call, LogPosition& position)
{
    counts_[indexOf(call.operation)].fetch_add(1, std::memory_order_relaxed);
    bool closed = false;
    try {
        std::lock_guard lock(mutex_);
        call.openTransactions = transactions_;
        closed = closed_;
        if (!quiet_.load(std::memory_order_relaxed)) {
            log_.push_back(call);
            position = logStart_ + log_.size() - 1;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (closed) {
        return fail(E_UNEXPECTED, u"The agent is closed");
    }
    return runHooks(call);
}

// Returns hr unchanged, so an operation can end with it in one statement. Each path after enter
// must go through here, or its log entry gets no outcome.
HRESULT FakeRemoteAgent::leave(const LogPosition& position, HRESULT hr, bool sent)
{
    if (position) {
        std::lock_guard lock(mutex_);
        // A call that a clearLog dropped while it ran is not written back.
        if (*position >= logStart_ && *position - logStart_ < log_.size()) {
            AgentCall& call = log_[*position - logStart_];
            call.hr = hr;
            call.returned = true;
            call.sent = sent;
        }
    }
    return hr;
}

HRESULT FakeRemoteAgent::runHooks(const AgentCall& call)
{
    // Collected under the lock and run outside it, since a hook may call the agent. The first
    // failure stops the rest; a success code other than S_OK is not passed on.
    std::vector<std::shared_ptr<const AgentHook>> matching;
    try {
        std::lock_guard lock(mutex_);
        for (const auto& [operation, hook] : hooks_) {
            if (operation == call.operation) {
                matching.push_back(hook);
            }
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (const std::shared_ptr<const AgentHook>& hook : matching) {
        HRESULT hr = S_OK;
        try {
            hr = (*hook)(call);
        } catch (...) {
            hr = fail(E_FAIL, u"A hook of the agent threw");
        }
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

// result may come back empty with S_OK, when a responder gives an empty pointer. The return value
// is a failure only when the responder threw, memory ran out or the default result could not be
// made.
HRESULT FakeRemoteAgent::answer(IUnknown* request, const AgentCall& call, com::ComPtr<IPQXResultInfo>& result)
{
    result.reset();
    Responder responder;
    com::ComPtr<IPQXResultInfo> quietResult;
    try {
        std::lock_guard lock(mutex_);
        const auto found = responders_.find(call.id);
        // A responder for the exact id comes before the one for all others. The copy lets it run
        // after the unlock and survive being replaced meanwhile.
        responder = found != responders_.end() ? found->second : otherResponder_;
        quietResult = quietResult_;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (responder) {
        try {
            result = responder(request, call);
        } catch (...) {
            return fail(E_FAIL, u"A responder of the agent threw");
        }
        return S_OK;
    }
    // A quiet agent serves benchmarks: one shared default result keeps the agent's own cost out of
    // what they measure.
    if (quietResult && quiet_.load(std::memory_order_relaxed)) {
        result = std::move(quietResult);
        return S_OK;
    }
    const HRESULT hr = createResult(S_OK, nullptr, {}, result);
    if (SUCCEEDED(hr) && quiet_.load(std::memory_order_relaxed)) {
        std::lock_guard lock(mutex_);
        quietResult_ = result;
    }
    return hr;
}

HRESULT FakeRemoteAgent::ExecuteForward(ISARequestAction* action)
{
    return execute(AgentOperation::ExecuteForward, action);
}

HRESULT FakeRemoteAgent::ExecuteReverse(ISARequestAction* action)
{
    return execute(AgentOperation::ExecuteReverse, action);
}

HRESULT FakeRemoteAgent::execute(AgentOperation operation, ISARequestAction* action)
{
    AgentCall call;
    call.operation = operation;
    LogPosition position;
    HRESULT hr = enter(call, position);
    if (FAILED(hr)) {
        return leave(position, hr);
    }
    // Tested after enter, so a call with a null action is still counted and logged.
    if (action == nullptr) {
        return leave(position, fail(E_POINTER, u"No action to run"));
    }
    const bool forward = operation == AgentOperation::ExecuteForward;
    // The local step first: a veto stops the change before anything reaches the server. A failed
    // commit is the action's own failure, with its own error information.
    hr = forward ? action->CommitDo() : action->CommitUndo();
    if (FAILED(hr)) {
        return leave(position, hr);
    }
    // Clears what the commit may have left, so error information found after a failure belongs to
    // the request and not to the commit.
    SetErrorInfo(0, nullptr);
    com::ComPtr<ISARequest> request;
    hr = forward ? action->CreateDoRequest(request.put()) : action->CreateUndoRequest(request.put());
    // A success without a request counts as a failure, so the commit is taken back in this case
    // too.
    if (SUCCEEDED(hr) && !request) {
        hr = fail(E_POINTER, u"The action built no request");
    }
    if (SUCCEEDED(hr)) {
        SetErrorInfo(0, nullptr);
        hr =
            sendActionRequest(forward ? AgentOperation::ForwardRequest : AgentOperation::ReverseRequest, request.get());
    }
    if (FAILED(hr)) {
        // The change the commit made locally never reached the server: the opposite commit takes
        // it back, and the caller sees why the build or send failed, not how the take-back went.
        const com::ComPtr<IErrorInfo> info = takeErrorInfo(hr, u"The action's request failed");
        static_cast<void>(forward ? action->CommitUndo() : action->CommitDo());
        // The take-back may have changed the thread's error information, so the saved one goes
        // back in.
        SetErrorInfo(0, info.get());
    }
    return leave(position, hr);
}

HRESULT FakeRemoteAgent::sendActionRequest(AgentOperation step, ISARequest* request)
{
    AgentCall call;
    call.operation = step;
    call.mode = requestSendMode;
    HRESULT hr = request->get_RequestCommandId(&call.id);
    if (SUCCEEDED(hr)) {
        hr = request->get_RequestOption(&call.option);
    }
    if (FAILED(hr)) {
        return hr;
    }
    if (!quiet_.load(std::memory_order_relaxed)) {
        snapshotRequest(request, call.requestClass, call.arguments);
    }
    LogPosition position;
    hr = enter(call, position);
    // The no-request id: the action runs locally only, nothing goes to the server.
    if (FAILED(hr) || call.id == -1) {
        return leave(position, hr);
    }
    // Only the responder sees this flag; the log entry holds an earlier copy and gets it from
    // leave.
    call.sent = true;
    com::ComPtr<IPQXResultInfo> result;
    hr = answer(request, call, result);
    if (SUCCEEDED(hr)) {
        HRESULT status = S_OK;
        if (!result) {
            hr = fail(E_POINTER, u"The send gave no result");
        } else if (FAILED(hr = result->get_HResult(&status))) {
            // hr says why the status could not be read
        } else if (FAILED(status)) {
            // A failing status inside a good result becomes the return value here, unlike in
            // ExecuteRequest, where the caller reads it from the result.
            publishResult(result.get());
            hr = status;
        }
    }
    return leave(position, hr, true);
}

HRESULT FakeRemoteAgent::Prepare()
{
    AgentCall call;
    call.operation = AgentOperation::Prepare;
    LogPosition position;
    // position is passed by reference, so leave reads what enter has stored in it by then.
    return leave(position, enter(call, position));
}

HRESULT FakeRemoteAgent::GetOpenTransactionCount(LONG* count)
{
    if (count != nullptr) {
        *count = 0;
    }
    AgentCall call;
    call.operation = AgentOperation::GetOpenTransactionCount;
    LogPosition position;
    HRESULT hr = enter(call, position);
    if (SUCCEEDED(hr)) {
        if (count == nullptr) {
            hr = E_POINTER;
        } else {
            std::lock_guard lock(mutex_);
            *count = transactions_;
        }
    }
    return leave(position, hr);
}

HRESULT FakeRemoteAgent::BeginTransaction()
{
    AgentCall call;
    call.operation = AgentOperation::BeginTransaction;
    LogPosition position;
    HRESULT hr = enter(call, position);
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(mutex_);
        ++transactions_;
    }
    return leave(position, hr);
}

HRESULT FakeRemoteAgent::EndTransaction()
{
    AgentCall call;
    call.operation = AgentOperation::EndTransaction;
    LogPosition position;
    HRESULT hr = enter(call, position);
    if (SUCCEEDED(hr)) {
        bool ended = false;
        {
            std::lock_guard lock(mutex_);
            if (transactions_ > 0) {
                --transactions_;
                ended = true;
            }
        }
        if (!ended) {
            hr = fail(E_UNEXPECTED, u"No transaction is open");
        }
    }
    return leave(position, hr);
}

HRESULT FakeRemoteAgent::enterSend(AgentOperation operation, LONG id, LONG option, IUnknown* request, LONG mode,
                                   AgentCall& call, LogPosition& position)
{
    call.operation = operation;
    call.id = id;
    call.option = option;
    call.mode = mode;
    if (!quiet_.load(std::memory_order_relaxed)) {
        snapshotRequest(request, call.requestClass, call.arguments);
    }
    if (HRESULT hr = enter(call, position); FAILED(hr)) {
        return hr;
    }
    // Checked last, so a send with a wrong mode is logged but not marked as sent.
    return mode == requestSendMode ? S_OK : fail(E_INVALIDARG, u"The send mode must be 5");
}

HRESULT FakeRemoteAgent::ExecuteRequestAsync(LONG id, LONG option, IUnknown* request, LONG mode,
                                             ISARequestResultSink* resultSink, ISARequestStatusSink* statusSink)
{
    AgentCall call;
    LogPosition position;
    if (HRESULT hr = enterSend(AgentOperation::ExecuteRequestAsync, id, option, request, mode, call, position);
        FAILED(hr)) {
        return leave(position, hr);
    }
    call.sent = true;
    Delivery delivery = Delivery::OnCallingThread;
    try {
        auto delivering = std::make_unique<Delivering>();
        delivering->agent = com::ComPtr<FakeRemoteAgent>(this);
        delivering->request = com::ComPtr<IUnknown>(request);
        delivering->resultSink = com::ComPtr<ISARequestResultSink>(resultSink);
        delivering->statusSink = com::ComPtr<ISARequestStatusSink>(statusSink);
        {
            std::lock_guard lock(mutex_);
            delivering->statuses = progressStatuses_;
            delivery = delivery_;
        }
        delivering->call = std::move(call);
        if (delivery == Delivery::OnCallingThread) {
            deliver(*delivering);
        } else {
            {
                std::lock_guard lock(queue_->mutex);
                (delivery == Delivery::Held ? queue_->held : queue_->waiting).push_back(std::move(delivering));
            }
            queue_->ready.notify_one();
        }
    } catch (const std::bad_alloc&) {
        return leave(position, E_OUTOFMEMORY);
    }
    // S_OK means accepted. A failed answer reaches the caller through the sinks, and on the
    // delivery thread it may come before this call returns.
    return leave(position, S_OK, true);
}

void FakeRemoteAgent::deliver(const Delivering& delivering)
{
    com::ComPtr<IPQXResultInfo> result;
    HRESULT status = answer(delivering.request.get(), delivering.call, result);
    // The sender's return value does not tell of a failed answer, so the failure is turned into a
    // result that carries it to the sinks.
    if (FAILED(status)) {
        createResult(status, nullptr, u"The agent could not answer", result);
    } else if (!result || FAILED(result->get_HResult(&status))) {
        // The status sink sees this as a failure; the result sink still gets what there is, which
        // can be null.
        status = E_POINTER;
    }
    if (ISARequestStatusSink* sink = delivering.statusSink.get()) {
        const std::vector<LONG>& statuses = delivering.statuses;
        if (FAILED(status)) {
            // On failure only the first status is shown, at 0 of 100, before the failure itself.
            if (!statuses.empty()) {
                sink->OnStatusChanged(statuses.front(), 0, 100, nullptr);
            }
            sink->OnStatusFailed();
        } else {
            for (std::size_t index = 0; index < statuses.size(); ++index) {
                // Integer steps that end at 100: three statuses give 33, 66 and 100.
                const auto progress = static_cast<LONG>((index + 1) * 100 / statuses.size());
                sink->OnStatusChanged(statuses[index], progress, 100, nullptr);
            }
        }
    }
    if (delivering.resultSink) {
        delivering.resultSink->OnResult(result.get());
    }
}

HRESULT FakeRemoteAgent::ExecuteRequest(LONG id, LONG option, IUnknown* request, LONG mode, IPQXResultInfo** result)
{
    if (result != nullptr) {
        *result = nullptr;
    }
    AgentCall call;
    LogPosition position;
    if (HRESULT hr = enterSend(AgentOperation::ExecuteRequest, id, option, request, mode, call, position); FAILED(hr)) {
        return leave(position, hr);
    }
    // Tested after enterSend, so the call is logged, but before answer, so the responder does not
    // run.
    if (result == nullptr) {
        return leave(position, E_POINTER);
    }
    call.sent = true;
    com::ComPtr<IPQXResultInfo> answered;
    const HRESULT hr = answer(request, call, answered);
    // detach hands the reference to the caller, who must release it. The result's own status is
    // not looked at: S_OK can come with a result that says failure.
    if (SUCCEEDED(hr)) {
        *result = answered.detach();
    }
    return leave(position, hr, true);
}

HRESULT FakeRemoteAgent::Close()
{
    AgentCall call;
    call.operation = AgentOperation::Close;
    LogPosition position;
    const HRESULT hr = enter(call, position);
    // Only one Close gets this far: after it each operation, a second Close included, is refused
    // in enter with E_UNEXPECTED. Transactions still open stay counted.
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    return leave(position, hr);
}

}  // namespace platform::reportserver
