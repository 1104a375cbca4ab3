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
// A step without its bag fails with E_POINTER before anyone hears of it. The no-request flag and
// the request are CGenericElementActionBase's.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "shared/lib/genericelementactionbase.h"
#include "shared/lib/veto.h"

namespace tolvark {

template <typename Derived, typename Controller, LONG N>
class CModifyGenericElementActionImpl : public CGenericElementActionBase<Derived, Controller, N> {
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
        sa::IPQXPropertyBag* parameters = this->requireParameters((backward ? backward_ : forward_).get());
        raiseVeto(controller->fireChanging(this->itemKind_, parameters));
        this->derived().Apply(parameters);
        controller->FireOnChangedAndMark(this->itemKind_, parameters);
    }
    platform::com::ComPtr<ISARequest> createModifyRequest(bool backward)
    {
        return this->createGenericRequest(this->firstRequestId_, (backward ? backward_ : forward_).get());
    }

    platform::com::ComPtr<sa::IPQXPropertyBag> forward_;
    platform::com::ComPtr<sa::IPQXPropertyBag> backward_;
};

}  // namespace tolvark
