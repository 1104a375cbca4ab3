// The ReportPartNavigationRequestContext's accessor that makes the report part on first use.
#include "tolvark/valueobjects/ReportPartNavigationRequestContext.h"

#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"

namespace tolvark {

HRESULT CPQXReportPartNavigationRequestContext::get_ReportPart(sa::IPQXReportPart** value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // A context is never without a part once read: the report source and Equals rely on that.
    auto& held = stored<&Interface::get_ReportPart>();
    if (!held) {
        platform::com::ComPtr<sa::IPQXReportPart> part;
        const HRESULT hr = CoCreateInstance(CLSID_ReportPartID, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXReportPart::iid,
                                            part.putVoid());
        if (FAILED(hr)) {
            return hr;
        }
        held = part;
    }
    return getValue<&Interface::get_ReportPart>(value);
}

}  // namespace tolvark
