// CAddRemoveGenericElementActionImpl: the action that carries its whole change as one property bag
// of named values. It sends that bag as the only argument of a GenericRequest, and hands the same
// bag to its applier to change the controller's local copy. An add action applies forward and
// unapplies back; a remove action is the same class with the add flag cleared, so every mapping
// swaps. The first request number is the add request's, the second the remove request's.
//
// The concrete action (Derived) supplies the two directions of the change, throwing _com_error:
//
//     void Apply(sa::IPQXPropertyBag* parameters);    // the add
//     void Unapply(sa::IPQXPropertyBag* parameters);  // the remove
//
// The controller raises N with the bag as the element in its events:
//
//     VetoResult fireAdding(LONG kind, IDispatch* object);   void FireOnAddedAndMark(LONG kind, IDispatch* object);
//     VetoResult fireRemoving(LONG kind, IDispatch* object); void FireOnRemovedAndMark(LONG kind, IDispatch* object);
//
// A step without a bag fails with E_POINTER before anyone hears of it. The no-request flag and the
// request are CGenericElementActionBase's.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "shared/lib/genericelementactionbase.h"
#include "shared/lib/veto.h"

namespace tolvark {

template <typename Derived, typename Controller, LONG N>
class CAddRemoveGenericElementActionImpl : public CGenericElementActionBase<Derived, Controller, N> {
public:
    // Keeps the bag's own deep copy, so that later changes to the caller's bag do not reach the
    // action; a null bag is accepted and changes nothing.
    HRESULT SetParameters(sa::IPQXPropertyBag* parameters)
    {
        if (parameters == nullptr) {
            return S_OK;
        }
        return this->frame([&] {
            platform::com::ComPtr<sa::IPQXPropertyBag> copy;
            this->call([&] { return parameters->Copy(VARIANT_TRUE, copy.put()); });
            parameters_.swap(copy);
            return S_OK;
        });
    }
    HRESULT CommitAdd()
    {
        return this->frame([&] {
            commitAdd();
            return S_OK;
        });
    }
    HRESULT CommitRemove()
    {
        return this->frame([&] {
            commitRemove();
            return S_OK;
        });
    }
    HRESULT CreateAddRequest(ISARequest** request) { return handOutRequest(request, true); }
    HRESULT CreateRemoveRequest(ISARequest** request) { return handOutRequest(request, false); }

    // The steps ISARequestAction runs (under the action's lock), mapped by the add flag.
    void commitDo() { this->addFlag_ ? commitAdd() : commitRemove(); }
    void commitUndo() { this->addFlag_ ? commitRemove() : commitAdd(); }
    platform::com::ComPtr<ISARequest> createDoRequest() { return createRequest(this->addFlag_); }
    platform::com::ComPtr<ISARequest> createUndoRequest() { return createRequest(!this->addFlag_); }

protected:
    CAddRemoveGenericElementActionImpl() = default;
    ~CAddRemoveGenericElementActionImpl() override = default;

    void commitAdd()
    {
        const platform::com::ComPtr<Controller> controller = this->controller();
        sa::IPQXPropertyBag* parameters = this->requireParameters(parameters_.get());
        raiseVeto(controller->fireAdding(this->itemKind_, parameters));
        this->derived().Apply(parameters);
        controller->FireOnAddedAndMark(this->itemKind_, parameters);
    }
    void commitRemove()
    {
        const platform::com::ComPtr<Controller> controller = this->controller();
        sa::IPQXPropertyBag* parameters = this->requireParameters(parameters_.get());
        raiseVeto(controller->fireRemoving(this->itemKind_, parameters));
        this->derived().Unapply(parameters);
        controller->FireOnRemovedAndMark(this->itemKind_, parameters);
    }
    platform::com::ComPtr<ISARequest> createRequest(bool add)
    {
        return this->createGenericRequest(add ? this->firstRequestId_ : this->secondRequestId_, parameters_.get());
    }

    platform::com::ComPtr<sa::IPQXPropertyBag> parameters_;

private:
    HRESULT handOutRequest(ISARequest** request, bool add)
    {
        if (HRESULT hr = this->checkPointer(request); FAILED(hr)) {
            return hr;
        }
        *request = nullptr;
        return this->frame([&] {
            *request = createRequest(add).detach();
            return S_OK;
        });
    }
};

}  // namespace tolvark
