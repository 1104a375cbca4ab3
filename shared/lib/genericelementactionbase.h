// CGenericElementActionBase: what the generic add/remove and modify actions share above
// CControllerRequestActionBase. Their change travels as a property bag of named values, the only
// argument of a GenericRequest; a builder whose step the server takes itself sets the no-request
// flag, and both requests are then numbered -1, so the agent sends neither. These actions promise
// error information for ISARequestAction only.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/controllerrequestactionbase.h"

namespace tolvark {

template <typename Derived, typename Controller, LONG N>
class CGenericElementActionBase : public CControllerRequestActionBase<Derived, Controller, N, IDispatch,
                                                                      ErrorInfoOnRequestActionOnly<ISAOleUndoUnit>> {
public:
    // Set after the parameters by a builder whose step the server takes itself.
    void SetNoRequest(bool noRequest)
    {
        this->locked([&] { noRequest_ = noRequest; });
    }

protected:
    CGenericElementActionBase() = default;
    ~CGenericElementActionBase() override = default;

    // A GenericRequest numbered number (-1 under the no-request flag) carrying parameters.
    platform::com::ComPtr<ISARequest> createGenericRequest(LONG number, sa::IPQXPropertyBag* parameters)
    {
        const auto request =
            this->template makeRequest<ISAGenericRequest>(CLSID_GenericRequest, noRequest_ ? -1 : number);
        this->set([&] { return request->put_PropertyBag(parameters); });
        return platform::com::ComPtr<ISARequest>(request.get());
    }
    // The bag a step runs on; none is E_POINTER, raised before anyone hears of the step.
    sa::IPQXPropertyBag* requireParameters(sa::IPQXPropertyBag* parameters)
    {
        if (parameters == nullptr) {
            this->raise(E_POINTER, 0);
        }
        return parameters;
    }

private:
    bool noRequest_ = false;
};

}  // namespace tolvark
