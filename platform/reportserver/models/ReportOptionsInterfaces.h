// The report options of the report server's report-definition model, as far as a report viewer
// reads them: which report parts it opens on (their object names, separated by ";") and in which
// data context. Header only; clients create the object by CLSID. Its IID and CLSID are ours, made
// up once and kept stable, because the model's are not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

inline constexpr CLSID CLSID_ReportOptions = platform::com::guid("{F0A84B5F-B10F-43E5-BE58-CF6358521652}");

namespace sa {

struct IPQXReportOptions : IDispatch {
    static constexpr IID iid = platform::com::guid("{C23647E3-0C52-4764-B08B-1BEC31AA4FF2}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXReportOptions** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportOptions* target, VARIANT_BOOL deepCopy) = 0;
    // Both texts equal, case-sensitively.
    virtual HRESULT Equals(IPQXReportOptions* other, VARIANT_BOOL* equal) = 0;
    // "initial parts <names> [<data context>]".
    virtual HRESULT get_Text(BSTR* text) = 0;
    // One text: the object names of the initial report parts, separated by ";" (empty pieces are
    // allowed and mean nothing). A new BSTR the caller frees.
    virtual HRESULT get_InitialReportPartNames(BSTR* names) = 0;
    virtual HRESULT put_InitialReportPartNames(BSTR names) = 0;
    virtual HRESULT get_InitialDataContext(BSTR* dataContext) = 0;
    virtual HRESULT put_InitialDataContext(BSTR dataContext) = 0;

protected:
    ~IPQXReportOptions() = default;
};

}  // namespace sa
