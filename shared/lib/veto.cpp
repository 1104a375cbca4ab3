// A sink's veto as an error or as a return code.
#include "shared/lib/veto.h"

#include "platform/com/ErrorInfo.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

void raiseVeto(const platform::com::VetoResult& veto)
{
    if (veto.vetoed()) {
        throw _com_error(veto.code, veto.info);
    }
}

HRESULT publishVeto(const platform::com::VetoResult& veto) noexcept
{
    return veto.vetoed() ? veto.publish() : S_OK;
}

void refuseInOutArguments(HRESULT failure, LONG* errorCode, VARIANT* errorInfo) noexcept
{
    IErrorInfo* info = nullptr;
    GetErrorInfo(0, &info);
    if (errorCode != nullptr) {
        *errorCode = failure;
    }
    if (errorInfo != nullptr && info != nullptr) {
        errorInfo->vt = VT_UNKNOWN;
        errorInfo->punkVal = info;  // the reference GetErrorInfo gave
        return;
    }
    if (info != nullptr) {
        info->Release();
    }
}

}  // namespace tolvark
