// CModifyElementActionImpl: the action that replaces the content of one element of a controller's
// collection with another's, and puts the old content back on undo. The element in the collection
// keeps its identity (the controller copies the content into it), so the events of both directions
// name the same object. The action holds clones of the new content (element_) and of the old one.
// The first request id is the modify id, sent both ways.
//
// The concrete action (Derived) supplies, throwing _com_error on failure:
//
//     void replaceElement(LONG index, Element* content);
//     ComPtr<Element> getElement(LONG index);
//
// Its requests are ElementRequests carrying the content put in; an action whose server wants both
// fields declares `static constexpr bool replacesField = true` and sends a ReplaceFieldRequest (the
// field put in, then the field it replaces) instead.
//
// Before each step the action's readyToSend runs, where it has one (controllerrequestactionbase.h).
// OnChanged names the element the step changed; an action whose controller may put another object
// in its place (or one where there was none) declares `static constexpr bool namesElementAfterChange
// = true`, and OnChanged names the element at the index after the change (the one before, should
// there be none). CommitModify runs the step through the action's own commitDo or commitUndo.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/controllerrequestactionbase.h"
#include "shared/lib/veto.h"

namespace tolvark {

template <typename Derived, typename Element, typename Controller, LONG N, typename Primary = ISAOleUndoUnit>
class CModifyElementActionImpl : public CControllerRequestActionBase<Derived, Controller, N, Element, Primary> {
public:
    // Clones the element now at index (the old content) and newElement (the new one); a null
    // newElement leaves the new content unset.
    HRESULT SetModifyTarget(LONG index, Element* newElement)
    {
        return this->frame([&] {
            platform::com::ComPtr<Element> current = this->derived().getElement(index);
            platform::com::ComPtr<Element> oldClone = this->cloneOf(current.get());
            platform::com::ComPtr<Element> newClone = this->cloneOf(newElement);
            this->index_ = index;
            oldElement_ = std::move(oldClone);
            if (newClone) {
                this->element_ = std::move(newClone);
            }
            return S_OK;
        });
    }
    HRESULT CommitModify(VARIANT_BOOL reverse)
    {
        return reverse != VARIANT_FALSE ? this->CommitUndo() : this->CommitDo();
    }
    HRESULT CreateModifyRequest(ISARequest** request, VARIANT_BOOL reverse)
    {
        if (HRESULT hr = this->checkPointer(request); FAILED(hr)) {
            return hr;
        }
        *request = nullptr;
        return this->frame([&] {
            *request = createModifyRequest(reverse != VARIANT_FALSE).detach();
            return S_OK;
        });
    }

    void commitDo() { commitModify(false); }
    void commitUndo() { commitModify(true); }
    platform::com::ComPtr<ISARequest> createDoRequest() { return createModifyRequest(false); }
    platform::com::ComPtr<ISARequest> createUndoRequest() { return createModifyRequest(true); }

protected:
    CModifyElementActionImpl() = default;
    ~CModifyElementActionImpl() override = default;

    void commitModify(bool reverse)
    {
        static_assert(ChangeEvents<Controller>, "the controller raises the change events");
        const platform::com::ComPtr<Controller> controller = this->controller();
        this->readyStep(reverse ? RequestDirection::reverse : RequestDirection::forward);
        const platform::com::ComPtr<Element> current = this->derived().getElement(this->index_);
        const platform::com::ComPtr<Element>& content = reverse ? oldElement_ : this->element_;
        raiseVeto(controller->fireChanging(this->itemKind_, this->index_, this->dispatchOf(current)));
        this->derived().replaceElement(this->index_, content.get());
        if constexpr (requires { Derived::namesElementAfterChange; }) {
            const platform::com::ComPtr<Element> changed = this->derived().getElement(this->index_);
            controller->notifyChanged(this->itemKind_, this->index_, this->dispatchOf(changed ? changed : current));
        } else {
            controller->notifyChanged(this->itemKind_, this->index_, this->dispatchOf(current));
        }
    }

    platform::com::ComPtr<ISARequest> createModifyRequest(bool reverse)
    {
        const platform::com::ComPtr<Element>& putIn = reverse ? oldElement_ : this->element_;
        const platform::com::ComPtr<Element>& replaced = reverse ? this->element_ : oldElement_;
        if constexpr (requires { Derived::replacesField; }) {
            const auto request =
                this->template makeRequest<ISAReplaceFieldRequest>(CLSID_ReplaceFieldRequest, this->firstRequestId_);
            this->set([&] { return request->put_NewField(this->dispatchOf(putIn)); });
            this->set([&] { return request->put_ReplacedField(this->dispatchOf(replaced)); });
            this->finishRequest(*request);
            return platform::com::ComPtr<ISARequest>(request.get());
        } else {
            const auto request =
                this->template makeRequest<ISAElementRequest>(CLSID_ElementRequest, this->firstRequestId_);
            this->set([&] { return request->put_Element(this->dispatchOf(putIn)); });
            this->finishRequest(*request);
            return platform::com::ComPtr<ISARequest>(request.get());
        }
    }

    platform::com::ComPtr<Element> oldElement_;
};

}  // namespace tolvark
