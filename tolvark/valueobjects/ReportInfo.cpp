// The report info's accessors, dispatch table and class-table entry.
#include "tolvark/valueobjects/ReportInfo.h"

#include "platform/com/DispatchTable.h"
#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CReportInfo::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

const platform::com::DispatchTable<CReportInfo>& CReportInfo::dispatchTable()
{
    using platform::com::property;
    // Built on the first call and shared by all instances, which works because it holds member
    // pointers and no values. Callers may bind by the numbers 1 to 3, so they must stay as they
    // are.
    static const platform::com::DispatchTable<CReportInfo> table{
        property(u"PageWidth", 1, &CReportInfo::get_PageWidth, &CReportInfo::put_PageWidth),
        property(u"PageHeight", 2, &CReportInfo::get_PageHeight, &CReportInfo::put_PageHeight),
        property(u"ReportStateInfo", 3, &CReportInfo::get_ReportStateInfo, &CReportInfo::put_ReportStateInfo),
    };
    return table;
}

HRESULT CReportInfo::get_PageWidth(LONG* value)
{
    if (HRESULT hr = checkPointer(value); FAILED(hr)) {
        return hr;
    }
    *value = pageWidth_;
    return S_OK;
}

HRESULT CReportInfo::put_PageWidth(LONG value)
{
    // Stored unchecked: zero and negative widths are accepted too.
    pageWidth_ = value;
    return S_OK;
}

HRESULT CReportInfo::get_PageHeight(LONG* value)
{
    if (HRESULT hr = checkPointer(value); FAILED(hr)) {
        return hr;
    }
    *value = pageHeight_;
    return S_OK;
}

HRESULT CReportInfo::put_PageHeight(LONG value)
{
    pageHeight_ = value;
    return S_OK;
}

// The temporary ComPtr takes its own reference and detach() passes it to the caller, who must
// release it, while reportState_ keeps its own. With no state set, the caller gets null and S_OK.
HRESULT CReportInfo::get_ReportStateInfo(IPQXReportStateInfo** value)
{
    if (HRESULT hr = checkPointer(value); FAILED(hr)) {
        return hr;
    }
    *value = platform::com::ComPtr<IPQXReportStateInfo>(reportState_).detach();
    return S_OK;
}

HRESULT CReportInfo::put_ReportStateInfo(IPQXReportStateInfo* value)
{
    // The state is held by pointer, not cloned, so later changes to it show through the getter.
    // Null clears it.
    reportState_ = platform::com::ComPtr<IPQXReportStateInfo>(value);
    return S_OK;
}

}  // namespace tolvark
