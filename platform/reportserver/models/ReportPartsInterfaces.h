// The report-part identifiers of the report server's report-definition model: which object of
// which report, in which data context, a report-part request is about, and the collection of them.
// Header only; clients create the objects by CLSID.
//
// The IIDs and the identifier's CLSID are the model's own; the collection's CLSID is ours, made up
// once and kept stable, because the model's is not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

inline constexpr CLSID CLSID_ReportPartID = platform::com::guid("{545C6A63-AAB7-4735-A703-5D4D3E4558FA}");
inline constexpr CLSID CLSID_ReportPartIDs = platform::com::guid("{3AE2DFFB-069A-4877-AC63-451F9677F438}");

namespace sa {

// One report part: the report, the object in it and the data context (which record or group's
// instance of the object). Texts go out as new BSTRs and come in as copies.
struct IPQXReportPart : IDispatch {
    static constexpr IID iid = platform::com::guid("{74E860DA-CF25-4B9C-AD73-231203974D03}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXReportPart** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportPart* target, VARIANT_BOOL deepCopy) = 0;
    // The three texts equal, case-sensitively.
    virtual HRESULT Equals(IPQXReportPart* other, VARIANT_BOOL* equal) = 0;
    // "report!object [data context]".
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_ReportName(BSTR* reportName) = 0;
    virtual HRESULT put_ReportName(BSTR reportName) = 0;
    virtual HRESULT get_ObjectName(BSTR* objectName) = 0;
    virtual HRESULT put_ObjectName(BSTR objectName) = 0;
    virtual HRESULT get_DataContext(BSTR* dataContext) = 0;
    virtual HRESULT put_DataContext(BSTR dataContext) = 0;

protected:
    ~IPQXReportPart() = default;
};

// An ordered list of report-part identifiers.
struct IPQXReportPartIDs : IDispatch {
    static constexpr IID iid = platform::com::guid("{2D5FDED6-FE2A-437E-B25D-ED497D4C81D2}");

    // A deep clone clones every identifier, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXReportPartIDs** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportPartIDs* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXReportPartIDs* other, VARIANT_BOOL* equal) = 0;
    // The identifiers' texts joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXReportPart** item) = 0;
    // Appends the object itself, not a copy.
    virtual HRESULT Add(IPQXReportPart* item) = 0;

protected:
    ~IPQXReportPartIDs() = default;
};

}  // namespace sa
