// CModifyGenericElementActionImpl: the action that changes an element as two property bags of named
// values, one forward (the new values) and one backward (the old ones). Do sends the forward bag as
// the only argument of a GenericRequest and hands it to the applier; undo does the same with the
// backward bag. One request number serves both directions.
//
// The concrete action (Derived) supplies the change, throwing _com_error:
//
//     void Apply(sa::IPQXPropertyBag* parameters);
//
// The controller raises N with the bag of the step as the element in its events:
//
//     VetoResult fireChanging(LONG kind, IDispatch* object); void FireOnChangedAndMark(LONG kind, IDispatch* object);
//
// With the no-request flag set both requests are numbered -1. A step without its bag fails with
// E_POINTER before anyone hears of it. The action promises error information for ISARequestAction
// only.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/controllerrequestactionbase.h"
#include "shared/lib/veto.h"

namespace tolvark {

template <typename Derived, typename Controller, LONG N>
class CModifyGenericElementActionImpl
    : public CControllerRequestActionBase<Derived, Controller, N, IDispatch,
                                          ErrorInfoOnRequestActionOnly<ISAOleUndoUnit>> {
public:
    HRESULT CommitModify(VARIANT_BOOL backward)
    {
        return this->frame([&] {
            commitModify(backward != VARIANT_FALSE);
            return S_OK;
        });
    }
    HRESULT CreateModifyRequest(VARIANT_BOOL backward, ISARequest** request)
    {
        if (HRESULT hr = this->checkPointer(request); FAILED(hr)) {
            return hr;
        }
        *request = nullptr;
        return this->frame([&] {
            *request = createModifyRequest(backward != VARIANT_FALSE).detach();
            return S_OK;
        });
    }
    // Keeps both bags as they are passed (the builder made them for the action alone); a null one
    // leaves the bag held before.
    HRESULT SetParameters(sa::IPQXPropertyBag* forward, sa::IPQXPropertyBag* backward)
    {
        platform::com::ComPtr<sa::IPQXPropertyBag> newForward(forward);
        platform::com::ComPtr<sa::IPQXPropertyBag> newBackward(backward);
        this->locked([&] {
            if (newForward) {
                forward_.swap(newForward);
            }
            if (newBackward) {
                backward_.swap(newBackward);
            }
        });
        return S_OK;
    }

    // Set after SetParameters by a builder whose step the server takes itself.
    void SetNoRequest(bool noRequest)
    {
        this->locked([&] { noRequest_ = noRequest; });
    }

    void commitDo() { commitModify(false); }
    void commitUndo() { commitModify(true); }
    platform::com::ComPtr<ISARequest> createDoRequest() { return createModifyRequest(false); }
    platform::com::ComPtr<ISARequest> createUndoRequest() { return createModifyRequest(true); }

protected:
    CModifyGenericElementActionImpl() = default;
    ~CModifyGenericElementActionImpl() override = default;

    void commitModify(bool backward)
    {
        const platform::com::ComPtr<Controller> controller = this->controller();
        sa::IPQXPropertyBag* parameters = backward ? backward_.get() : forward_.get();
        if (parameters == nullptr) {
            this->raise(E_POINTER, 0);
        }
        raiseVeto(controller->fireChanging(this->itemKind_, parameters));
        this->derived().Apply(parameters);
        controller->FireOnChangedAndMark(this->itemKind_, parameters);
    }
    platform::com::ComPtr<ISARequest> createModifyRequest(bool backward)
    {
        const LONG number = noRequest_ ? -1 : this->firstRequestId_;
        const auto request = this->template makeRequest<ISAGenericRequest>(CLSID_GenericRequest, number);
        this->set([&] { return request->put_PropertyBag((backward ? backward_ : forward_).get()); });
        return platform::com::ComPtr<ISARequest>(request.get());
    }

    platform::com::ComPtr<sa::IPQXPropertyBag> forward_;
    platform::com::ComPtr<sa::IPQXPropertyBag> backward_;
    bool noRequest_ = false;
};

}  // namespace tolvark
