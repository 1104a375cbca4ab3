// CMoveElementActionImpl: the action that moves one element of a controller's collection from one
// index to another; undo moves it back from where it really went. The first request id is the
// move id, sent both ways with From and To exchanged in reverse.
//
// The concrete action (Derived) supplies, throwing _com_error on failure:
//
//     LONG moveElement(LONG from, LONG to);   // the index where the element now stands
//     ComPtr<Element> getElement(LONG index);
//
// The indexes are the caller's to check; the action passes them on.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/controllerrequestactionbase.h"
#include "shared/lib/veto.h"

namespace tolvark {

template <typename Derived, typename Element, typename Controller, LONG N, typename Primary = ISAOleUndoUnit>
class CMoveElementActionImpl : public CControllerRequestActionBase<Derived, Controller, N, Element, Primary> {
public:
    // Remembers both indexes and a clone of the element now at from.
    HRESULT SetMoveTarget(LONG from, LONG to)
    {
        return this->frame([&] {
            platform::com::ComPtr<Element> current = this->derived().getElement(from);
            platform::com::ComPtr<Element> clone = this->cloneOf(current.get());
            from_ = from;
            to_ = to;
            this->element_ = std::move(clone);
            return S_OK;
        });
    }
    HRESULT CreateMoveRequest(ISARequest** request, VARIANT_BOOL reverse)
    {
        if (HRESULT hr = this->checkPointer(request); FAILED(hr)) {
            return hr;
        }
        *request = nullptr;
        return this->frame([&] {
            *request = createMoveRequest(reverse != VARIANT_FALSE).detach();
            return S_OK;
        });
    }

    void commitDo()
    {
        static_assert(MoveEvents<Controller>, "the controller raises the move events");
        const platform::com::ComPtr<Controller> controller = this->controller();
        const platform::com::ComPtr<Element> current = this->derived().getElement(from_);
        raiseVeto(controller->fireMoving(this->itemKind_, from_, to_, this->dispatchOf(current)));
        const LONG newIndex = this->derived().moveElement(from_, to_);
        // The undo and its request move back from where the element really went.
        to_ = newIndex;
        controller->fireMoved(this->itemKind_, from_, newIndex, this->dispatchOf(current));
    }
    void commitUndo()
    {
        static_assert(MoveEvents<Controller>, "the controller raises the move events");
        const platform::com::ComPtr<Controller> controller = this->controller();
        const platform::com::ComPtr<Element> current = this->derived().getElement(to_);
        raiseVeto(controller->fireMoving(this->itemKind_, to_, from_, this->dispatchOf(current)));
        static_cast<void>(this->derived().moveElement(to_, from_));
        controller->fireMoved(this->itemKind_, to_, from_, this->dispatchOf(current));
    }
    platform::com::ComPtr<ISARequest> createDoRequest() { return createMoveRequest(false); }
    platform::com::ComPtr<ISARequest> createUndoRequest() { return createMoveRequest(true); }

protected:
    CMoveElementActionImpl() = default;
    ~CMoveElementActionImpl() override = default;

    platform::com::ComPtr<ISARequest> createMoveRequest(bool reverse)
    {
        const auto request =
            this->template makeRequest<ISAMoveElementRequest>(CLSID_MoveElementRequest, this->firstRequestId_);
        this->set([&] { return request->put_Element(this->dispatchOf(this->element_)); });
        this->set([&] { return request->put_FromIndex(reverse ? to_ : from_); });
        this->set([&] { return request->put_ToIndex(reverse ? from_ : to_); });
        this->finishRequest(*request);
        return platform::com::ComPtr<ISARequest>(request.get());
    }

    LONG from_ = -1;
    LONG to_ = -1;
};

}  // namespace tolvark
