// ControllerUtil: what every controller that talks to the report server carries, written once. It
// holds the controller's remote agent and undo manager and does the sends: a plain request, an
// action's request, the report source's strict send, the suspension of the client's server
// transactions around a request an action sends itself (taking the change back when they cannot be
// begun again), and the two forms of a directory fetch. One helper makes a request object by CLSID.
//
// A controller holds one as a member, made with its lock, unit name and LocaleID, and runs every
// operation inside its lock-free frame:
//
//     ControllerUtil server_{criticalSection(), unitName, LocaleID};
//
//     HRESULT CCustomFunctionController::GetCustomFunctions(IDispatch** functions)
//     {
//         if (HRESULT hr = checkPointer(functions); FAILED(hr)) return hr;
//         return lockFreeFrame([&] {
//             const ComPtr<IPQXResultInfo> result = server_.SendRequest(275, 0, nullptr);
//             ... take the reply object from result ...
//             return S_OK;
//         });
//     }
//
// The agent is read under the owner's lock and used with no lock held, through a counted copy
// taken for the whole operation: the agent may call back into the controller from any thread.
// Every operation raises _com_error: no agent is qxErrInternal with message 16897 in the owner's
// language, a failing agent call its own code and error information chained at the caller's unit
// and line (each operation takes the caller's line as its last, defaulted, argument).
#pragma once

#include <atomic>
#include <concepts>
#include <optional>
#include <source_location>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/CriticalSection.h"
#include "platform/com/Hresult.h"
#include "platform/com/Locale.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/saobject.h"
#include "shared/lib/fetchingstatussink.h"

namespace tolvark {

inline constexpr HRESULT qxErrInternal = static_cast<HRESULT>(0x80041014);
inline constexpr UINT remoteAgentNotSetMessage = 16897;
// Request classes may live in any kind of server.
inline constexpr DWORD requestClassContext = 0x17;

// Whether a send readies the link first. Only the refreshing of formula texts (request 203) goes
// straight through.
enum class RequestPreparation { prepare, none };
// Which of an action's two requests: its change (forward) or the change taken back (reverse).
enum class RequestDirection : LONG { forward = 0, reverse = 1 };

class ControllerUtil {
public:
    using Where = std::source_location;

    // The owner's lock is the one its methods take; the two references held here have a small lock
    // of their own (see referencesLock_). unit and localeId are the owner's and must outlive this
    // object (they are its members). The LocaleID is read at each raise.
    ControllerUtil(platform::com::CriticalSection& ownerLock, std::string_view unit,
                   const LocaleIdHolder& localeId) noexcept;
    ~ControllerUtil();
    ControllerUtil(const ControllerUtil&) = delete;
    ControllerUtil& operator=(const ControllerUtil&) = delete;

    // The properties. A put with null or with an object that lacks the interface clears the held
    // reference; a get hands out what is held (a counted copy, empty when none).
    void putRemoteAgent(IUnknown* agent) noexcept;
    platform::com::ComPtr<ISARemoteAgent> remoteAgent() const noexcept;
    void putUndoManager(IUnknown* manager) noexcept;
    platform::com::ComPtr<IOleUndoManager> undoManager() const noexcept;

    // Prepare (unless told not to), then ExecuteRequest. No result object is E_POINTER; a status
    // below 0 raises the result itself as the error; 0 and above is success. The result is handed
    // out for its reply object.
    platform::com::ComPtr<IPQXResultInfo> SendRequest(LONG id, LONG option, IUnknown* request,
                                                      RequestPreparation preparation = RequestPreparation::prepare,
                                                      Where where = Where::current());
    // SendRequest with the request's own id and option, read in that order.
    platform::com::ComPtr<IPQXResultInfo> SendActionRequest(ISARequest* request, Where where = Where::current());
    // The report source's send: option 0, and only status 0 succeeds. Any other status raises the
    // result as the error, a positive one as E_FAIL; the caller's frame logs and publishes it once.
    platform::com::ComPtr<IPQXResultInfo> SendStrictRequest(LONG id, IUnknown* request, Where where = Where::current());

    // Ends every open server transaction and readies the link; the number ended. When an end or the
    // readying fails, the transactions already ended are begun again before the error is raised,
    // so the client keeps what it had open.
    LONG SuspendTransactions(Where where = Where::current());
    // Readies the link and begins as many transactions as are missing for `count` to be open.
    void ResumeTransactions(LONG count, Where where = Where::current());
    // An action's own request sent with the client's transactions suspended: built (forward or
    // reverse), sent, and the transactions resumed. A failed build resumes and raises the build's
    // error. When the request went through but the transactions cannot be resumed, the change is
    // taken back (the opposite request, itself sent outside the transactions) and the resumption's
    // error is raised; a failure of the take-back (a build that fails sends nothing) is chained to
    // it as its inner error. The caller holds its action's lock across the run.
    platform::com::ComPtr<IPQXResultInfo> SendActionRequestOutsideTransactions(ISARequestAction* action,
                                                                               RequestDirection direction,
                                                                               Where where = Where::current());

    // A directory fetch, waited for: ExecuteRequest without readying the link, the result handed to
    // resultSink, then a status below 0 raised. No result is E_POINTER, before the sink hears of it.
    void FetchRequest(LONG id, LONG option, IUnknown* request, ISARequestResultSink* resultSink,
                      Where where = Where::current());
    // The same, not waited for: the agent delivers the result to resultSink and the progress to a
    // new adapter around the client's statusSink (which may be null), on its own threads.
    void FetchRequestAsync(LONG id, LONG option, IUnknown* request, ISARequestResultSink* resultSink,
                           IPQXFetchingStatusSink* statusSink, Where where = Where::current());

private:
    using AgentPtr = platform::com::ComPtr<ISARemoteAgent>;

    LANGID langId() const noexcept { return LANGIDFROMLCID(localeId_.load()); }
    [[noreturn]] void raise(HRESULT hr, UINT messageId, const Where& where) const;
    AgentPtr requireAgent(const Where& where) const;
    template <typename Call>
    HRESULT callOut(const Where& where, Call&& outgoing) const
    {
        return sa_error::Call(unit_, static_cast<LONG>(where.line()), std::forward<Call>(outgoing));
    }

    platform::com::ComPtr<IPQXResultInfo> execute(ISARemoteAgent& agent, LONG id, LONG option, IUnknown* request,
                                                  const Where& where) const;
    platform::com::ComPtr<IPQXResultInfo> send(ISARemoteAgent& agent, LONG id, LONG option, IUnknown* request,
                                               RequestPreparation preparation, const Where& where) const;
    platform::com::ComPtr<IPQXResultInfo> sendAction(ISARemoteAgent& agent, ISARequest* request,
                                                     const Where& where) const;
    LONG suspend(ISARemoteAgent& agent, const Where& where) const;
    void resume(ISARemoteAgent& agent, LONG count, const Where& where) const;
    // Resumes; a failure is dropped, as the caller is already raising the error that matters.
    void resumeQuietly(ISARemoteAgent& agent, LONG count, const Where& where) const noexcept;
    platform::com::ComPtr<ISARequest> build(ISARequestAction& action, RequestDirection direction,
                                            const Where& where) const;
    // Sends the `direction` request outside the transactions and resumes `count`; the first failure.
    std::optional<_com_error> takeBack(ISARemoteAgent& agent, ISARequestAction& action, RequestDirection direction,
                                       LONG count, const Where& where) const;

    std::string_view unit_;
    const LocaleIdHolder& localeId_;
    // Every send copies the agent out, so the two references have a lock of their own rather than
    // the owner's recursive critical section: a flag taken with one exchange, since it is held only
    // for a swap or a counted copy (an AddRef), a few instructions. The object that leaves is
    // released after it, so no call that could come back runs under it, and it nests inside the
    // owner's lock without a cycle. A thread that finds it taken yields rather than burn its slice
    // while the holder may be descheduled.
    class ReferencesLock {
    public:
        void lock() noexcept
        {
            while (busy_.test_and_set(std::memory_order_acquire)) {
                std::this_thread::yield();
            }
        }
        void unlock() noexcept { busy_.clear(std::memory_order_release); }

    private:
        std::atomic_flag busy_;
    };
    mutable ReferencesLock referencesLock_;
    platform::com::ComPtr<ISARemoteAgent> agent_;     // guarded by referencesLock_
    platform::com::ComPtr<IOleUndoManager> manager_;  // guarded by referencesLock_
};

namespace detail {
// The failure of making a request object at the caller's unit and line: E_NOINTERFACE with its
// system text when the class lacks the interface or yields no object, any other code chained to
// the creation's own error information.
[[noreturn]] void raiseRequestCreation(HRESULT hr, std::string_view unit, const std::source_location& where);
}  // namespace detail

// A new request object of class `clsid` under interface I, its RequestCommandId already set to `id`;
// every failure is raised at the caller's unit and line (see detail::raiseRequestCreation).
template <std::derived_from<ISARequest> I>
platform::com::ComPtr<I> CreateRequest(REFCLSID clsid, LONG id, std::string_view unit,
                                       const std::source_location& where = std::source_location::current())
{
    platform::com::ComPtr<I> request;
    SetErrorInfo(0, nullptr);
    const HRESULT hr =
        CoCreateInstance(clsid, nullptr, requestClassContext, platform::com::iidOf<I>(), request.putVoid());
    if (FAILED(hr) || !request) {
        detail::raiseRequestCreation(FAILED(hr) ? hr : E_NOINTERFACE, unit, where);
    }
    sa_error::Call(unit, static_cast<LONG>(where.line()), [&] { return request->put_RequestCommandId(id); });
    return request;
}

}  // namespace tolvark
