// CBaseRequestAction: the bottom of every action above the undo unit. It holds the controller the
// action changes and offers ISARequestAction, running each of its four calls under the action's
// own lock so that an agent committing and building from several threads sees each step whole.
// Derived supplies the steps as throwing members:
//
//     void commitDo();  void commitUndo();
//     ComPtr<ISARequest> createDoRequest();  ComPtr<ISARequest> createUndoRequest();
//
// The action's lock is its own: the controller's lock is never held while the steps run, so the
// controller's events fire with no lock of the controller held.
#pragma once

#include <source_location>
#include <type_traits>

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/saoleundounit.h"

namespace tolvark {

template <typename Derived, typename Controller, typename Primary = ISAOleUndoUnit>
class CBaseRequestAction
    : public SAOleUndoUnitBase<Derived, Primary, platform::com::DispatchImpl<Derived, ISARequestAction>> {
    using UnitBase = SAOleUndoUnitBase<Derived, Primary, platform::com::DispatchImpl<Derived, ISARequestAction>>;

public:
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        return requestActionDispatchTable<Derived>();
    }

    // The action itself, as the unit's request action.
    HRESULT get_RequestAction(ISARequestAction** action) override
    {
        if (HRESULT hr = this->checkPointer(action); FAILED(hr)) {
            return hr;
        }
        *action = static_cast<ISARequestAction*>(this);
        (*action)->AddRef();
        return S_OK;
    }

    // Holds controller (null allowed), releasing the one held before.
    HRESULT put_Controller(Controller* controller)
    {
        platform::com::ComPtr<Controller> held(controller);
        this->locked([&] { controller_.swap(held); });
        return S_OK;
    }

    HRESULT CommitDo() override
    {
        return this->frame([&] {
            derived().commitDo();
            return S_OK;
        });
    }
    HRESULT CommitUndo() override
    {
        return this->frame([&] {
            derived().commitUndo();
            return S_OK;
        });
    }
    HRESULT CreateDoRequest(ISARequest** request) override
    {
        return handOut(request, [&] { return derived().createDoRequest(); });
    }
    HRESULT CreateUndoRequest(ISARequest** request) override
    {
        return handOut(request, [&] { return derived().createUndoRequest(); });
    }

protected:
    CBaseRequestAction() = default;
    ~CBaseRequestAction() override = default;

    Derived& derived() noexcept { return static_cast<Derived&>(*this); }

    // The controller; an action that was never given one cannot commit (E_UNEXPECTED).
    platform::com::ComPtr<Controller> controller(std::source_location where = std::source_location::current())
    {
        platform::com::ComPtr<Controller> held = this->locked([&] { return controller_; });
        if (!held) {
            sa_error::ThrowErrorText(this->langId(), E_UNEXPECTED, nullptr, this->unit(), nullptr, where);
        }
        return held;
    }

    // A new request of Interface with its id set before anything else, raised at the caller's line.
    // A class that cannot give the interface, or gives no object, is E_NOINTERFACE.
    template <typename Interface>
    platform::com::ComPtr<Interface> makeRequest(REFCLSID clsid, LONG id,
                                                 std::source_location where = std::source_location::current())
    {
        return CreateRequest<Interface>(clsid, id, this->unit(), where);
    }
    // A setter of a request: a failure is raised at the caller's line.
    template <typename Call>
    void set(Call&& setter, std::source_location where = std::source_location::current())
    {
        this->call(std::forward<Call>(setter), where);
    }

private:
    template <typename Build>
    HRESULT handOut(ISARequest** request, Build&& build)
    {
        if (HRESULT hr = this->checkPointer(request); FAILED(hr)) {
            return hr;
        }
        *request = nullptr;
        return this->frame([&] {
            platform::com::ComPtr<ISARequest> made = build();
            *request = made.detach();
            return S_OK;
        });
    }

    platform::com::ComPtr<Controller> controller_;
};

}  // namespace tolvark
