// The sends every controller carries: the agent and undo manager it holds, and each way of
// handing a request to the remote agent.
#include "shared/lib/controllerutil.h"

#include <string>
#include <utility>

#include "shared/lib/fetchingstatussinkadapter.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

// Picks the request that takes a step back: a change sent by its do request is undone by its undo
// request, and a sent undo by the do request.
RequestDirection opposite(RequestDirection direction) noexcept
{
    return direction == RequestDirection::forward ? RequestDirection::reverse : RequestDirection::forward;
}

// The description an error carries, or the system text of its code when it has no error object.
std::u16string descriptionOf(const _com_error& error)
{
    return error.ErrorInfo() != nullptr ? error.Description() : error.ErrorMessage();
}

}  // namespace

ControllerUtil::ControllerUtil(platform::com::CriticalSection& ownerLock, std::string_view unit,
                               const LocaleIdHolder& localeId) noexcept
    : ownerLock_(ownerLock), unit_(unit), localeId_(localeId)
{
}

ControllerUtil::~ControllerUtil() = default;

void ControllerUtil::putRemoteAgent(IUnknown* agent) noexcept
{
    // Queried before the lock is taken: the query is a call into another object. A value without
    // the interface leaves `held` empty, which clears the property.
    ComPtr<ISARemoteAgent> held = ComPtr<IUnknown>(agent).as<ISARemoteAgent>(ISARemoteAgent::iid);
    {
        platform::com::CriticalSectionLock lock(ownerLock_);
        // The swap leaves the previous agent in `held`, which is declared outside the inner block
        // so that it outlives the lock.
        agent_.swap(held);
    }
    // The old agent is released here, with no lock held.
}

// The returned pointer is copied, with its own reference, while the lock is still held, so a
// putRemoteAgent on another thread can't release the agent between the read and the caller's use.
ComPtr<ISARemoteAgent> ControllerUtil::remoteAgent() const noexcept
{
    platform::com::CriticalSectionLock lock(ownerLock_);
    return agent_;
}

void ControllerUtil::putUndoManager(IUnknown* manager) noexcept
{
    ComPtr<IOleUndoManager> held = ComPtr<IUnknown>(manager).as<IOleUndoManager>(IOleUndoManager::iid);
    {
        platform::com::CriticalSectionLock lock(ownerLock_);
        // Same order as in putRemoteAgent: query first, swap under the lock, and let `held`
        // release the old manager once the lock is gone.
        manager_.swap(held);
    }
}

ComPtr<IOleUndoManager> ControllerUtil::undoManager() const noexcept
{
    platform::com::CriticalSectionLock lock(ownerLock_);
    return manager_;
}

// Callers count on this not returning: requireAgent, execute and build use it as the guard right
// before they hand out a pointer that must not be null.
void ControllerUtil::raise(HRESULT hr, UINT messageId, const Where& where) const
{
    sa_error::ThrowErrorId(langId(), hr, messageId, unit_, nullptr, where);
}

// Gives the caller a counted reference of its own, so one operation talks to the same agent
// throughout, even if the property is replaced meanwhile. No lock is held while requests run.
ControllerUtil::AgentPtr ControllerUtil::requireAgent(const Where& where) const
{
    AgentPtr agent = remoteAgent();
    if (!agent) {
        raise(qxErrInternal, remoteAgentNotSetMessage, where);
    }
    return agent;
}

// Checks only that the call succeeded and brought a result object. The status inside the result is
// left to the callers, which judge it differently.
ComPtr<IPQXResultInfo> ControllerUtil::execute(ISARemoteAgent& agent, LONG id, LONG option, IUnknown* request,
                                               const Where& where) const
{
    ComPtr<IPQXResultInfo> result;
    callOut(where, [&] { return agent.ExecuteRequest(id, option, request, requestSendMode, result.put()); });
    if (!result) {
        raise(E_POINTER, 0, where);
    }
    return result;
}

// A request can fail at two levels: the call itself, caught in execute, and the status the result
// carries, checked here. Only negative statuses raise; a positive one such as S_FALSE (1) passes,
// whereas SendStrictRequest rejects it.
ComPtr<IPQXResultInfo> ControllerUtil::send(ISARemoteAgent& agent, LONG id, LONG option, IUnknown* request,
                                            RequestPreparation preparation, const Where& where) const
{
    if (preparation == RequestPreparation::prepare) {
        callOut(where, [&] { return agent.Prepare(); });
    }
    ComPtr<IPQXResultInfo> result = execute(agent, id, option, request, where);
    HRESULT status = E_FAIL;
    if (FAILED(result->get_HResult(&status)) || status < 0) {
        sa_error::ThrowErrorObject(result.get());
    }
    return result;
}

// The command id and option come from the request itself, so a built request is all a caller
// needs. The agent is always prepared first.
ComPtr<IPQXResultInfo> ControllerUtil::sendAction(ISARemoteAgent& agent, ISARequest* request, const Where& where) const
{
    if (request == nullptr) {
        raise(E_POINTER, 0, where);
    }
    LONG id = 0;
    LONG option = 0;
    callOut(where, [&] { return request->get_RequestCommandId(&id); });
    callOut(where, [&] { return request->get_RequestOption(&option); });
    return send(agent, id, option, request, RequestPreparation::prepare, where);
}

ComPtr<IPQXResultInfo> ControllerUtil::SendRequest(LONG id, LONG option, IUnknown* request,
                                                   RequestPreparation preparation, Where where)
{
    const AgentPtr agent = requireAgent(where);
    return send(*agent, id, option, request, preparation, where);
}

ComPtr<IPQXResultInfo> ControllerUtil::SendActionRequest(ISARequest* request, Where where)
{
    const AgentPtr agent = requireAgent(where);
    return sendAction(*agent, request, where);
}

ComPtr<IPQXResultInfo> ControllerUtil::SendStrictRequest(LONG id, IUnknown* request, Where where)
{
    const AgentPtr agent = requireAgent(where);
    callOut(where, [&] { return agent->Prepare(); });
    ComPtr<IPQXResultInfo> result = execute(*agent, id, 0, request, where);
    HRESULT status = E_FAIL;
    if (FAILED(result->get_HResult(&status)) || status != S_OK) {
        // A positive status is no failure code; the error object still names what went wrong and
        // the caller answers E_FAIL with it.
        sa_error::ThrowErrorObject(result.get());
    }
    return result;
}

// Ends the open transactions and returns how many there were, the count resume needs to restore
// them. A negative count from the agent ends nothing and comes back as 0.
LONG ControllerUtil::suspend(ISARemoteAgent& agent, const Where& where) const
{
    LONG open = 0;
    callOut(where, [&] { return agent.GetOpenTransactionCount(&open); });
    LONG ended = 0;
    try {
        // `ended` grows only after an end has succeeded, so the handler reopens exactly those.
        // With three open and the second end failing, `ended` is 1 and one transaction is begun
        // again; if Prepare fails, all three are.
        for (; ended < open; ++ended) {
            callOut(where, [&] { return agent.EndTransaction(); });
        }
        callOut(where, [&] { return agent.Prepare(); });
    } catch (const _com_error&) {
        // Give the client back what it had open; the end's or readying's error is what it hears.
        for (LONG begun = 0; begun < ended && SUCCEEDED(agent.BeginTransaction()); ++begun) {
        }
        throw;
    }
    return open < 0 ? 0 : open;
}

// Tops the agent up to `count` open transactions rather than beginning that many. With count 3 and
// one already open, two are begun; with three or more open, none. It can therefore be called again
// after an attempt that stopped halfway.
void ControllerUtil::resume(ISARemoteAgent& agent, LONG count, const Where& where) const
{
    callOut(where, [&] { return agent.Prepare(); });
    LONG open = 0;
    callOut(where, [&] { return agent.GetOpenTransactionCount(&open); });
    for (LONG begun = open < 0 ? 0 : open; begun < count; ++begun) {
        callOut(where, [&] { return agent.BeginTransaction(); });
    }
}

// For handlers that are about to rethrow: a second failure while restoring must not replace the
// error the caller is to hear.
void ControllerUtil::resumeQuietly(ISARemoteAgent& agent, LONG count, const Where& where) const noexcept
{
    try {
        resume(agent, count, where);
    } catch (...) {
    }
}

LONG ControllerUtil::SuspendTransactions(Where where)
{
    const AgentPtr agent = requireAgent(where);
    return suspend(*agent, where);
}

void ControllerUtil::ResumeTransactions(LONG count, Where where)
{
    const AgentPtr agent = requireAgent(where);
    resume(*agent, count, where);
}

ComPtr<ISARequest> ControllerUtil::build(ISARequestAction& action, RequestDirection direction, const Where& where) const
{
    ComPtr<ISARequest> request;
    callOut(where, [&] {
        return direction == RequestDirection::forward ? action.CreateDoRequest(request.put())
                                                      : action.CreateUndoRequest(request.put());
    });
    if (!request) {
        raise(E_POINTER, 0, where);
    }
    return request;
}

// Sends the opposite request and restores the transactions, returning the first failure instead of
// throwing, because the caller is already handling an error. Empty means that both the reversal
// and the restoring succeeded.
std::optional<_com_error> ControllerUtil::takeBack(ISARemoteAgent& agent, ISARequestAction& action,
                                                   RequestDirection direction, LONG count, const Where& where) const
{
    std::optional<_com_error> failure;
    try {
        const ComPtr<ISARequest> request = build(action, direction, where);
        // A resume that broke off may have left some transactions open, and the reversal has to
        // run outside them too. The returned count is ignored: it covers only that part, while
        // `count` is what the client had at first.
        suspend(agent, where);
        try {
            sendAction(agent, request.get(), where);
        } catch (const _com_error& error) {
            failure = error;
        }
    } catch (const _com_error& error) {
        // Nothing was sent: the build failed, or the transactions could not be ended.
        failure = error;
    }
    // Runs whether or not the reversal was sent, since the client's transactions are owed back
    // either way. Its error counts only when nothing failed earlier.
    try {
        resume(agent, count, where);
    } catch (const _com_error& error) {
        if (!failure) {
            failure = error;
        }
    }
    return failure;
}

ComPtr<IPQXResultInfo> ControllerUtil::SendActionRequestOutsideTransactions(ISARequestAction* action,
                                                                            RequestDirection direction, Where where)
{
    const AgentPtr agent = requireAgent(where);
    if (action == nullptr) {
        raise(E_POINTER, 0, where);
    }
    // From here on each way out has to give the transactions back. The agent and null checks come
    // earlier, where there is nothing to restore yet.
    const LONG open = suspend(*agent, where);
    ComPtr<ISARequest> request;
    try {
        request = build(*action, direction, where);
    } catch (const _com_error&) {
        resumeQuietly(*agent, open, where);
        throw;
    }
    // Tells the handler which call threw: false means sendAction, so restoring is enough; true
    // means resume, after the server had accepted the change.
    bool sent = false;
    try {
        ComPtr<IPQXResultInfo> result = sendAction(*agent, request.get(), where);
        sent = true;
        resume(*agent, open, where);
        return result;
    } catch (const _com_error& failure) {
        if (!sent) {
            resumeQuietly(*agent, open, where);
            throw;
        }
        // The server made the change but the client's transactions are not all back: take the
        // change back, so that the failure leaves the server as it was.
        const std::optional<_com_error> takeBackFailure = takeBack(*agent, *action, opposite(direction), open, where);
        // The error raised keeps the code and text of the failed resume and passes the take-back's
        // failure along with it. Without such a failure, the plain rethrow below reports the
        // resume error alone.
        if (takeBackFailure) {
            const std::u16string description = descriptionOf(failure);
            sa_error::ThrowErrorText(langId(), failure.Error(), description.c_str(), unit_, &*takeBackFailure, where);
        }
        throw;
    }
}

void ControllerUtil::FetchRequest(LONG id, LONG option, IUnknown* request, ISARequestResultSink* resultSink,
                                  Where where)
{
    const AgentPtr agent = requireAgent(where);
    if (resultSink == nullptr) {
        raise(E_POINTER, 0, where);
    }
    const ComPtr<IPQXResultInfo> result = execute(*agent, id, option, request, where);
    // The sink gets the result before its status is checked, so it sees failed results as well;
    // the caller then gets the error too.
    callOut(where, [&] { return resultSink->OnResult(result.get()); });
    HRESULT status = E_FAIL;
    if (FAILED(result->get_HResult(&status)) || status < 0) {
        sa_error::ThrowErrorObject(result.get());
    }
}

// Returns once the agent has accepted the request. The outcome goes to resultSink, so no status is
// checked here, and a raised error concerns only the start.
void ControllerUtil::FetchRequestAsync(LONG id, LONG option, IUnknown* request, ISARequestResultSink* resultSink,
                                       IPQXFetchingStatusSink* statusSink, Where where)
{
    const AgentPtr agent = requireAgent(where);
    if (resultSink == nullptr) {
        raise(E_POINTER, 0, where);
    }
    const ComPtr<ISARequestStatusSink> adapter = CreateFetchingStatusSinkAdapter(statusSink);
    callOut(where, [&] {
        return agent->ExecuteRequestAsync(id, option, request, requestSendMode, resultSink, adapter.get());
    });
}

namespace detail {

// A free function with no controller's locale at hand, hence the user's default language for
// E_NOINTERFACE. Other codes are turned into a _com_error and rethrown with the unit and location
// added.
void raiseRequestCreation(HRESULT hr, std::string_view unit, const std::source_location& where)
{
    if (hr == E_NOINTERFACE) {
        sa_error::ThrowErrorId(sa_error::userDefaultLangId, E_NOINTERFACE, 0, unit, nullptr, where);
    }
    sa_error::RethrowWithLocation(unit, sa_error::ComErrorFromHResult(hr), where);
}

}  // namespace detail

}  // namespace tolvark
