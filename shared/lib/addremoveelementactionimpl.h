// CAddRemoveElementActionImpl: the action that adds one element to a controller's collection at an
// index, or removes one; undo does the other. An add action runs "add" forward and "remove" back; a
// remove action is the same class with the add flag cleared, so every mapping swaps. The first
// request id is the add request's, the second the remove request's.
//
// The concrete action (Derived) supplies the collection operations on its controller, throwing
// _com_error on failure:
//
//     LONG insertElement(LONG index, Element* element);  // -1 appends; the index actually used
//     void removeElement(LONG index);
//     ComPtr<Element> getElement(LONG index);            // the element now at index
//
// A remove request names the element and gives its index; an action whose server finds the element
// by index alone declares `static constexpr bool removesByIndex = true` and sends only the index.
//
// The concrete action may supply `void sendChange(ISARequest& request)`: it then sends the step's
// own request itself (the request of the direction being committed) after the veto and before the
// collection changes, as the database actions that commit directly do through their controller.
// Without it the change is local, and a request reaches the server only through the agent. An
// action that sends through a path which builds the request from the action itself (and may build
// the opposite one to take the change back) supplies `void sendChange(RequestDirection direction)`
// instead: it is told which of its two requests the step is, and nothing is built for it here.
// Before either step the action's readyToSend runs, where it has one (controllerrequestactionbase.h).
//
// CommitAdd and CommitRemove run the step through the action's own commitDo or commitUndo, so an
// action that wraps its steps (a filter action reads its text after each) is run the same way.
#pragma once

#include <source_location>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/controllerrequestactionbase.h"
#include "shared/lib/veto.h"

namespace tolvark {

template <typename Derived, typename Element, typename Controller, LONG N, typename Primary = ISAOleUndoUnit>
class CAddRemoveElementActionImpl : public CControllerRequestActionBase<Derived, Controller, N, Element, Primary> {
    using Base = CControllerRequestActionBase<Derived, Controller, N, Element, Primary>;

public:
    // The element to add (cloned; null stores null) and where (-1 appends). An add action only.
    HRESULT SetAddTarget(LONG index, Element* element)
    {
        if (!this->addFlag_) {
            return this->reportError(E_INVALIDARG);
        }
        return this->frame([&] {
            platform::com::ComPtr<Element> clone = this->cloneOf(element);
            this->index_ = index;
            this->element_ = std::move(clone);
            return S_OK;
        });
    }
    // The element to remove: the one now at index, cloned, so that an undo puts back an equal one.
    // A remove action only.
    HRESULT SetRemoveTarget(LONG index)
    {
        if (this->addFlag_) {
            return this->reportError(E_INVALIDARG);
        }
        return this->frame([&] {
            platform::com::ComPtr<Element> current = this->derived().getElement(index);
            platform::com::ComPtr<Element> clone = this->cloneOf(current.get());
            this->index_ = index;
            this->element_ = std::move(clone);
            return S_OK;
        });
    }

    // The add step is the do of an add action and the undo of a remove action.
    HRESULT CommitAdd() { return this->addFlag_ ? this->CommitDo() : this->CommitUndo(); }
    HRESULT CommitRemove() { return this->addFlag_ ? this->CommitUndo() : this->CommitDo(); }
    HRESULT CreateAddRequest(ISARequest** request) { return this->CreateRequestOf(request, true); }
    HRESULT CreateRemoveRequest(ISARequest** request) { return this->CreateRequestOf(request, false); }

    // The steps ISARequestAction runs (under the action's lock), mapped by the add flag.
    void commitDo() { this->addFlag_ ? commitAdd() : commitRemove(); }
    void commitUndo() { this->addFlag_ ? commitRemove() : commitAdd(); }
    platform::com::ComPtr<ISARequest> createDoRequest()
    {
        return this->addFlag_ ? createAddRequest() : createRemoveRequest();
    }
    platform::com::ComPtr<ISARequest> createUndoRequest()
    {
        return this->addFlag_ ? createRemoveRequest() : createAddRequest();
    }

protected:
    CAddRemoveElementActionImpl() = default;
    ~CAddRemoveElementActionImpl() override = default;

    void commitAdd()
    {
        static_assert(AddRemoveEvents<Controller>, "the controller raises the add and remove events");
        const platform::com::ComPtr<Controller> controller = this->controller();
        readyStep(true);
        raiseVeto(controller->fireAdding(this->itemKind_, this->index_, this->dispatchOf(this->element_)));
        sendStep(true);
        const LONG newIndex = this->derived().insertElement(this->index_, this->element_.get());
        // Where the element really went: an undo removes it from there.
        this->index_ = newIndex;
        controller->notifyAdded(this->itemKind_, newIndex, this->dispatchOf(this->element_));
    }
    void commitRemove()
    {
        static_assert(AddRemoveEvents<Controller>, "the controller raises the add and remove events");
        const platform::com::ComPtr<Controller> controller = this->controller();
        // The events name the object in the collection, not the action's clone.
        const platform::com::ComPtr<Element> current = this->derived().getElement(this->index_);
        readyStep(false);
        raiseVeto(controller->fireRemoving(this->itemKind_, this->index_, this->dispatchOf(current)));
        sendStep(false);
        this->derived().removeElement(this->index_);
        controller->notifyRemoved(this->itemKind_, this->index_, this->dispatchOf(current));
    }

    platform::com::ComPtr<ISARequest> createAddRequest()
    {
        const auto request =
            this->template makeRequest<ISAAddElementRequest>(CLSID_AddElementRequest, this->firstRequestId_);
        this->set([&] { return request->put_Element(this->dispatchOf(this->element_)); });
        this->set([&] { return request->put_Index(this->index_); });
        this->finishRequest(*request);
        return platform::com::ComPtr<ISARequest>(request.get());
    }
    platform::com::ComPtr<ISARequest> createRemoveRequest()
    {
        const auto request =
            this->template makeRequest<ISARemoveElementRequest>(CLSID_RemoveElementRequest, this->secondRequestId_);
        if constexpr (!requires { Derived::removesByIndex; }) {
            this->set([&] { return request->put_Element(this->dispatchOf(this->element_)); });
        }
        this->set([&] { return request->put_Index(this->index_); });
        this->finishRequest(*request);
        return platform::com::ComPtr<ISARequest>(request.get());
    }

private:
    HRESULT CreateRequestOf(ISARequest** request, bool add)
    {
        if (HRESULT hr = this->checkPointer(request); FAILED(hr)) {
            return hr;
        }
        *request = nullptr;
        return this->frame([&] {
            *request = (add ? createAddRequest() : createRemoveRequest()).detach();
            return S_OK;
        });
    }
    // The add step is the forward one of an add action and the reverse one of a remove action.
    RequestDirection directionOf(bool add) const noexcept
    {
        return add == this->addFlag_ ? RequestDirection::forward : RequestDirection::reverse;
    }
    void readyStep(bool add) { Base::readyStep(directionOf(add)); }
    void sendStep(bool add)
    {
        if constexpr (requires(Derived & action, RequestDirection direction) { action.sendChange(direction); }) {
            this->derived().sendChange(directionOf(add));
        } else if constexpr (requires(Derived & action, ISARequest & request) { action.sendChange(request); }) {
            const platform::com::ComPtr<ISARequest> request = add ? createAddRequest() : createRemoveRequest();
            this->derived().sendChange(*request);
        }
    }
};

}  // namespace tolvark
