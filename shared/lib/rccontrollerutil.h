// RCControllerUtil: what every editing controller of the library repeats, written once, so that a
// controller is only its own members. It stands between the controller and tolvark::Controller and
// implements the five members each editing controller's dual interface starts with:
//
//     RemoteAgent  get/put   the agent the sends go through; a put of anything else clears it
//     Advise, Unadvise       accepted and ignored: clients listen through the connection points
//     LocaleID     get/put   the language of the error texts
//     UndoManager  get/put   where the changes are filed; a put of anything else clears it and fails
//
// and binds the submit of an action and the plain send to the controller's agent, undo manager,
// language and unit. The dual interface declares the members (with these signatures); the
// controller's dispatch table names them under the DISPIDs its interface gives with one line:
//
//     class CNamesController final
//         : public RCControllerUtil<CNamesController, IPQXNamesController, Events<DIID_NamesEvents>> {
//         static const DispatchTable<CNamesController>& dispatchTable()
//         {
//             static const DispatchTable<CNamesController> table{
//                 controllerMembers({.remoteAgent = 1, .advise = 2, .unadvise = 3, .localeId = 4, .undoManager = 5}),
//                 method(u"Rename", 6, &CNamesController::Rename),
//             };
//             return table;
//         }
//         HRESULT Rename(LONG index, BSTR name) override
//         {
//             return lockFreeFrame([&] {
//                 const ComPtr<IUnknown> action = ... made, given this controller and its target ...;
//                 submit(action.get());                             // agent, manager, language, unit
//                 return S_OK;
//             });
//         }
//     };
//
// The agent and the manager are held by the ControllerUtil (server()), under the controller's lock;
// each submit and send takes its own counted copies and runs with no lock held.
#pragma once

#include <cstddef>
#include <source_location>

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/submitaction.h"

namespace tolvark {

// The DISPIDs an interface gives the five shared members.
struct ControllerDispIds {
    DISPID remoteAgent = 1;
    DISPID advise = 2;
    DISPID unadvise = 3;
    DISPID localeId = 4;
    DISPID undoManager = 5;
};

namespace detail {

// Hands out what is held as IUnknown (null when nothing is): a client compares identities.
HRESULT handOutUnknown(IUnknown* held, IUnknown** out) noexcept;

// The shared members as one line of a dispatch table (eight entries: three properties of two
// accessors each, and the two methods). Owner is the class that implements them.
template <typename Owner>
struct ControllerMembersLine {
    static constexpr std::size_t entryCount = 8;

    ControllerDispIds ids;

    template <typename Object>
    void bindTo(platform::com::DispatchEntry* out) const noexcept
    {
        using platform::com::method;
        using platform::com::property;
        property(u"RemoteAgent", ids.remoteAgent, &Owner::get_RemoteAgent, &Owner::put_RemoteAgent)
            .template bindTo<Object>(out);
        method(u"Advise", ids.advise, &Owner::Advise).template bindTo<Object>(out + 2);
        method(u"Unadvise", ids.unadvise, &Owner::Unadvise).template bindTo<Object>(out + 3);
        property(u"LocaleID", ids.localeId, &Owner::get_LocaleID, &Owner::put_LocaleID)
            .template bindTo<Object>(out + 4);
        property(u"UndoManager", ids.undoManager, &Owner::get_UndoManager, &Owner::put_UndoManager)
            .template bindTo<Object>(out + 6);
    }
};

}  // namespace detail

template <typename Derived, typename Dual, typename... Parts>
class RCControllerUtil : public Controller<Derived, Dual, Parts...> {
public:
    // A value that is no agent clears the held one, as null does.
    HRESULT get_RemoteAgent(IUnknown** agent) override
    {
        if (HRESULT hr = this->checkPointer(agent); FAILED(hr)) {
            return hr;
        }
        return detail::handOutUnknown(server_.remoteAgent().get(), agent);
    }
    HRESULT put_RemoteAgent(IUnknown* agent) override
    {
        server_.putRemoteAgent(agent);
        return S_OK;
    }
    HRESULT Advise(IUnknown*) override { return S_OK; }
    HRESULT Unadvise(IUnknown*) override { return S_OK; }
    HRESULT get_LocaleID(LONG* localeId) override
    {
        if (HRESULT hr = this->checkPointer(localeId); FAILED(hr)) {
            return hr;
        }
        *localeId = static_cast<LONG>(this->locked([&] { return this->LocaleID; }));
        return S_OK;
    }
    HRESULT put_LocaleID(LONG localeId) override
    {
        this->locked([&] { this->LocaleID = static_cast<LCID>(localeId); });
        return S_OK;
    }
    HRESULT get_UndoManager(IUnknown** manager) override
    {
        if (HRESULT hr = this->checkPointer(manager); FAILED(hr)) {
            return hr;
        }
        return detail::handOutUnknown(server_.undoManager().get(), manager);
    }
    HRESULT put_UndoManager(IUnknown* manager) override
    {
        platform::com::ComPtr<IOleUndoManager> queried;
        const HRESULT hr = manager != nullptr ? manager->QueryInterface(IOleUndoManager::iid, queried.putVoid()) : S_OK;
        // The held manager goes in any case, so an object that is no manager leaves none behind.
        server_.putUndoManager(queried.get());
        return FAILED(hr) ? this->reportError(hr) : S_OK;
    }

    // The agent and the manager, and every send of ControllerUtil, for the controller's actions.
    ControllerUtil& server() noexcept { return server_; }

protected:
    RCControllerUtil() = default;
    ~RCControllerUtil() override = default;

    // The five members for the controller's dispatch table, under its interface's DISPIDs.
    static constexpr detail::ControllerMembersLine<RCControllerUtil> controllerMembers(ControllerDispIds ids) noexcept
    {
        return {ids};
    }

    // Runs an action the controller made and gave its target: through the agent (or committing
    // itself when direct) as a unit on the undo manager, in the controller's language and unit.
    // Raises _com_error at the caller's line.
    void submit(IUnknown* action, SubmitOptions options = {},
                std::source_location where = std::source_location::current())
    {
        submitAction(action, server_.remoteAgent().get(), server_.undoManager().get(), options, this->langId(),
                     Derived::unitName, where);
    }
    // A change that is to reach the server (not client-only) fails without an agent (16897) before
    // its first local step, not after it.
    void requireAgentUnless(bool clientOnly, std::source_location where = std::source_location::current())
    {
        if (!clientOnly && !server_.remoteAgent()) {
            sa_error::ThrowErrorId(this->langId(), qxErrInternal, remoteAgentNotSetMessage, Derived::unitName, nullptr,
                                   where);
        }
    }
    // BeginTransaction or EndTransaction on the agent (E_UNEXPECTED without one); only a
    // transaction that really began or ended is told to the listeners, by the event announced. The
    // agent's answer is the result.
    HRESULT runTransaction(bool begin, DISPID announced)
    {
        const platform::com::ComPtr<ISARemoteAgent> agent = server_.remoteAgent();
        if (!agent) {
            this->raise(E_UNEXPECTED, 0);
        }
        const HRESULT hr = this->call([&] { return begin ? agent->BeginTransaction() : agent->EndTransaction(); });
        this->checkFired(this->fire(announced));
        return hr;
    }
    // A plain request with the controller's agent: prepared, sent, its status checked; the result
    // is handed out for its reply object. Raises _com_error at the caller's line.
    platform::com::ComPtr<IPQXResultInfo> sendRequest(LONG id, LONG option, IUnknown* request,
                                                      std::source_location where = std::source_location::current())
    {
        return server_.SendRequest(id, option, request, RequestPreparation::prepare, where);
    }

private:
    ControllerUtil server_{this->criticalSection(), Derived::unitName, this->LocaleID};
};

}  // namespace tolvark
