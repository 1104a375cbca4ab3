// The report source's two small result objects: the report info (a report's page size and its
// current report state) and the destination page info (where a record lies in the paged report).
// Neither is a value object: they are not cloned, compared or saved.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tolvark/interfaces/ReportState.h"

struct IPQXReportInfo : IDispatch {
    static constexpr IID iid = platform::com::guid("{B1F0499E-0599-40CF-B1BD-69FFB50D456C}");
    virtual HRESULT get_PageWidth(LONG* value) = 0;
    virtual HRESULT put_PageWidth(LONG value) = 0;
    virtual HRESULT get_PageHeight(LONG* value) = 0;
    virtual HRESULT put_PageHeight(LONG value) = 0;
    virtual HRESULT get_ReportStateInfo(IPQXReportStateInfo** value) = 0;
    virtual HRESULT put_ReportStateInfo(IPQXReportStateInfo* value) = 0;

protected:
    ~IPQXReportInfo() = default;
};

// Read-only for clients; the report source fills it through the class's own operations.
struct IPQXDestinationPageInfo : IDispatch {
    static constexpr IID iid = platform::com::guid("{F39C9EFB-CFF7-4E8F-86D1-EACE301D5B1F}");
    virtual HRESULT get_PageNumber(LONG* value) = 0;
    virtual HRESULT get_SectionNumber(LONG* value) = 0;
    virtual HRESULT get_GroupPath(sa::IPQXGroupPath** value) = 0;
    virtual HRESULT get_IsFullMatch(VARIANT_BOOL* value) = 0;

protected:
    ~IPQXDestinationPageInfo() = default;
};
