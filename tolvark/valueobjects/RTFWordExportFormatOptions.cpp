// The RTFWordExportFormatOptions class's entry of the library's class table.
#include "tolvark/valueobjects/RTFWordExportFormatOptions.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CRTFWordExportFormatOptions::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

HRESULT CRTFWordExportFormatOptions::copyCompareCore(CoreMode mode, Options* target, bool& equal)
{
    platform::com::ComPtr<IPQXRTFWordExportFormatOptions> own;
    if (FAILED(target->QueryInterface(IPQXRTFWordExportFormatOptions::iid, own.putVoid())) || !own) {
        equal = false;
        return mode == CoreMode::copy ? E_NOINTERFACE : S_OK;
    }
    return pageRangeCore(mode, target, equal);
}

}  // namespace tolvark
