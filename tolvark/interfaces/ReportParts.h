// The report-part family of the controller library's interfaces: the value objects with which the
// report source fetches parts of a report by their identifiers rather than whole pages. Fetch
// options say which page of parts and in which direction to search; the request contexts name
// the parts (to fetch or to drill into) or the one part whose place is sought, each with the
// report state; a navigation result answers where that part lies. Each dual interface lists its
// properties in slot order, then the value frame's four members.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "tolvark/interfaces/RequestContexts.h"
#include "tolvark/interfaces/ValueObjects.h"

struct IPQXReportPartFetchOptions : IDispatch {
    static constexpr IID iid = platform::com::guid("{81B9BBF7-876D-49E9-987D-36136EF92367}");
    virtual HRESULT get_BookmarkDataContext(BSTR* value) = 0;
    virtual HRESULT put_BookmarkDataContext(BSTR value) = 0;
    virtual HRESULT get_IsSearchForward(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_IsSearchForward(VARIANT_BOOL value) = 0;
    virtual HRESULT get_PageNumber(LONG* value) = 0;
    virtual HRESULT put_PageNumber(LONG value) = 0;
    virtual HRESULT get_PageSize(LONG* value) = 0;
    virtual HRESULT put_PageSize(LONG value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXReportPartFetchOptions** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportPartFetchOptions* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXReportPartFetchOptions* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXReportPartFetchOptions() = default;
};

struct IPQXReportPartRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{16D7D65A-02E5-4A63-8683-B50835090247}");
    virtual HRESULT get_ReportPartIDs(sa::IPQXReportPartIDs** value) = 0;
    virtual HRESULT put_ReportPartIDs(sa::IPQXReportPartIDs* value) = 0;
    virtual HRESULT get_ReportPartFetchOptions(IPQXReportPartFetchOptions** value) = 0;
    virtual HRESULT put_ReportPartFetchOptions(IPQXReportPartFetchOptions* value) = 0;
    virtual HRESULT get_ReportStateInfo(IPQXReportStateInfo** value) = 0;
    virtual HRESULT put_ReportStateInfo(IPQXReportStateInfo* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXReportPartRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportPartRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXReportPartRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXReportPartRequestContext() = default;
};

// DISPID 2 is left unused: clients call the offsets by 3 and 4.
struct IPQXDrillReportPartRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{74B5C04C-DB5C-4F8B-AA0C-B3C39BB8A208}");
    virtual HRESULT get_ReportPartIDs(sa::IPQXReportPartIDs** value) = 0;
    virtual HRESULT put_ReportPartIDs(sa::IPQXReportPartIDs* value) = 0;
    virtual HRESULT get_XOffset(LONG* value) = 0;
    virtual HRESULT put_XOffset(LONG value) = 0;
    virtual HRESULT get_YOffset(LONG* value) = 0;
    virtual HRESULT put_YOffset(LONG value) = 0;
    virtual HRESULT get_ReportStateInfo(IPQXReportStateInfo** value) = 0;
    virtual HRESULT put_ReportStateInfo(IPQXReportStateInfo* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXDrillReportPartRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXDrillReportPartRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXDrillReportPartRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXDrillReportPartRequestContext() = default;
};

struct IPQXReportPartNavigationRequestContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{499C547F-1B31-4750-8C85-CAF73060C07F}");
    // Makes an empty report part on first use, so a context always names one once read.
    virtual HRESULT get_ReportPart(sa::IPQXReportPart** value) = 0;
    virtual HRESULT put_ReportPart(sa::IPQXReportPart* value) = 0;
    virtual HRESULT get_ReportStateInfo(IPQXReportStateInfo** value) = 0;
    virtual HRESULT put_ReportStateInfo(IPQXReportStateInfo* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXReportPartNavigationRequestContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportPartNavigationRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXReportPartNavigationRequestContext* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXReportPartNavigationRequestContext() = default;
};

struct IPQXReportPartNavigationResult : IDispatch {
    static constexpr IID iid = platform::com::guid("{4B9A0116-A30B-4031-BB2D-7188453EE034}");
    virtual HRESULT get_PageNumber(LONG* value) = 0;
    virtual HRESULT put_PageNumber(LONG value) = 0;
    virtual HRESULT get_SectionNumber(LONG* value) = 0;
    virtual HRESULT put_SectionNumber(LONG value) = 0;
    virtual HRESULT get_DrillDownContext(IPQXTotallerNodeID** value) = 0;
    virtual HRESULT put_DrillDownContext(IPQXTotallerNodeID* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXReportPartNavigationResult** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportPartNavigationResult* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXReportPartNavigationResult* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXReportPartNavigationResult() = default;
};
